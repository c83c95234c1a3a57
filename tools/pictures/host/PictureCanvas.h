// A child window of a scene that paints with a function of the scene's own: for pictures of
// drawing helpers, which have no window of their own.
#pragma once

#include <functional>

#include "ClassLib.h"

class CPictureCanvas : public CWnd {
public:
    explicit CPictureCanvas(std::function<void(CDC&, const CRect&)> paint) : m_paint(std::move(paint)) {}
    // A child of parent filling its client area.
    BOOL CreateIn(CWnd* parent)
    {
        CRect r;
        parent->GetClientRect(&r);
        return Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, r, parent, 1);
    }

protected:
    afx_msg void OnPaint()
    {
        CPaintDC dc(this);
        CRect r;
        GetClientRect(&r);
        m_paint(dc, r);
    }
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()

private:
    std::function<void(CDC&, const CRect&)> m_paint;
};
