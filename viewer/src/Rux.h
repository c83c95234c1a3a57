// CRux: the window of the viewer control, the outside ActiveX control that hands each viewer
// window the path of its picture and is told of the window's frame, its closing and its
// modal boxes. Each member reaches the control by dispatch identifier.
#pragma once

#include "ClassLib.h"

class CRux : public CWnd {
    DECLARE_DYNCREATE(CRux)
public:
    static const CLSID& GetClsid();

    // The control in the given rectangle of the parent, with that name, style and
    // identifier, and no persistence data.
    BOOL Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                UINT nID, CCreateContext* pContext = nullptr) override;

    void SetModuleType(long nType);     // 1, property
    CString GetFilePath();              // 13, property
    void SetOption14(long nValue);      // 14, property
    void SetFrameWnd(long hFrame);      // 15, property
    BOOL NotifyClose(long nReason);     // 25, method
    BOOL InitControl(long nOptions);    // 26, method
    long SetModalState(long nState);    // 46, method
};

// SetModalState(0) for its lifetime and SetModalState(1) when it ends: around every modal
// box or dialog of a viewer window.
class CRuxModal {
public:
    explicit CRuxModal(CRux& control) : m_control(control) { m_control.SetModalState(0); }
    ~CRuxModal() { m_control.SetModalState(1); }
    CRuxModal(const CRuxModal&) = delete;
    CRuxModal& operator=(const CRuxModal&) = delete;

private:
    CRux& m_control;
};
