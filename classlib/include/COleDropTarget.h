// COleDropTarget: a window that accepts OLE drops.
//
// Register(pWnd) registers the window with OLE (AfxOleInit first). While something is
// dragged over it, the virtual handlers run in the window's own module state, with the
// point in the window's client coordinates; the defaults hand everything to the window
// when it is a view (CView::OnDragEnter...) and refuse otherwise. The effect a handler
// answers is narrowed to what the drag source allows. The registration ends with Revoke,
// with the object or with the window, whichever comes first.
#pragma once

#include <windows.h>
#include <ole2.h>

#include "ClassLibApi.h"
#include "CCmdTarget.h"
#include "COleDataSource.h"
#include "CRect.h"

class CWnd;
struct ClassLibDropTarget;

class CLASSLIB_API COleDropTarget : public CCmdTarget {
public:
    COleDropTarget();
    ~COleDropTarget() override;
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // FALSE when the window is gone, OLE is not initialised or the window already has a
    // drop target.
    BOOL Register(CWnd* pWnd);
    virtual void Revoke();

    virtual DROPEFFECT OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point);
    virtual void OnDragLeave(CWnd* pWnd);
    virtual BOOL OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point);
    // (DROPEFFECT)-1: not handled here, OnDrop decides.
    virtual DROPEFFECT OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                DROPEFFECT dropList, CPoint point);

    // The COM drop target OLE calls (not AddRef'd for the caller); what a test drives.
    IDropTarget* GetDropTarget();

    HWND m_hWnd;   // the registered window, NULL when none

private:
    ClassLibDropTarget* m_pImpl;
};
