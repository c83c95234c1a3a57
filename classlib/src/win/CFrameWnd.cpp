/*
 * Implements the document/view side of the class library: documents, views, scrolling views, frame
 * windows and the templates that tie them together. A template creates a document, then a frame
 * whose WM_CREATE handling creates the view, and the view attaches itself to the document through
 * the creation context. Commands start at the frame and pass through its active view, the document
 * and the template before the frame's own handlers and the application are tried. Closing runs the
 * other way: destroying frames removes views, and an auto-deleting document goes with its last
 * view. Frames and views delete themselves once their windows are gone.
 */
#include "CFrameWnd.h"

#include <vector>

#include "CDC.h"
#include "CMenu.h"
#include "CToolBar.h"
#include "CWinApp.h"
#include "ModuleState.h"

// ---- CDocument ------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocument, CCmdTarget)

CDocument::CDocument() : m_pDocTemplate(nullptr), m_bModified(FALSE), m_bAutoDelete(TRUE) {}

// Clearing the back pointers matters because a view's own clean-up calls RemoveView on any
// document it still has.
CDocument::~CDocument()
{
    // Views still pointing here lose their document rather than keep a dead one.
    for (POSITION p = m_viewList.GetHeadPosition(); p;)
        static_cast<CView*>(m_viewList.GetNext(p))->m_pDocument = nullptr;
    m_viewList.RemoveAll();
    if (m_pDocTemplate)
        m_pDocTemplate->RemoveDocument(this);
}

void CDocument::SetTitle(LPCSTR lpszTitle)
{
    m_strTitle = lpszTitle;
    for (POSITION p = m_viewList.GetHeadPosition(); p;) {
        CFrameWnd* frame = static_cast<CView*>(m_viewList.GetNext(p))->GetParentFrame();
        // Only frames with FWS_ADDTOTITLE show the document's title; the others keep their own
        // caption.
        if (frame && frame->m_hWnd && (frame->GetStyle() & FWS_ADDTOTITLE))
            frame->SetWindowText(m_strTitle);
    }
}

void CDocument::SetPathName(LPCSTR lpszPathName, BOOL bAddToMRU)
{
    m_strPathName = lpszPathName;
    int slash = m_strPathName.ReverseFind('\\');
    // For "C:\docs\a.txt" the last backslash is at 7, so the title is "a.txt". Without a backslash
    // the -1 becomes 0 and the whole string is the title.
    SetTitle(m_strPathName.Mid(slash + 1));
    if (bAddToMRU) {
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
    }
}

void CDocument::AddView(CView* pView)
{
    // A duplicate entry would outlive RemoveView, which takes out one entry only, and leave a
    // pointer to a deleted view.
    if (!pView || m_viewList.Find(pView))
        return;
    m_viewList.AddTail(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView)
{
    POSITION p = m_viewList.Find(pView);
    if (!p)
        return;
    m_viewList.RemoveAt(p);
    // Must come before OnChangedViewList, which may delete this document when the list is now
    // empty. Nothing after that call may use a member, and callers must treat the document as
    // possibly gone.
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

CView* CDocument::GetNextView(POSITION& rPosition) const { return static_cast<CView*>(m_viewList.GetNext(rPosition)); }

void CDocument::UpdateAllViews(CView* pSender, LPARAM lHint, CObject* pHint)
{
    for (POSITION p = m_viewList.GetHeadPosition(); p;) {
        CView* v = GetNextView(p);
        // The sender is skipped, as the change came from it. A null sender updates every view.
        if (v != pSender)
            v->OnUpdate(pSender, lHint, pHint);
    }
}

// Drops the path, so the document counts as not yet saved anywhere. OnOpenDocument leaves the path
// alone because its callers here set it through SetPathName once loading has succeeded.
BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Reads nothing itself: a derived class loads the file, and its FALSE makes the template give up
// the open.
BOOL CDocument::OnOpenDocument(LPCSTR)
{
    DeleteContents();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnSaveDocument(LPCSTR)
{
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Takes down each view with its frame, then deletes the document if it was auto-deleting on entry.
// Callers must not use the document afterwards unless they know that flag was off.
void CDocument::OnCloseDocument()
{
    // Destroying the frames removes the views; the document must not close itself again
    // when the last one goes.
    BOOL autoDelete = m_bAutoDelete;
    // With the flag off, the RemoveView calls made by dying views reach OnChangedViewList without
    // starting a second close.
    m_bAutoDelete = FALSE;
    // The head is read afresh on each pass, because destroying one frame can remove several views
    // at once.
    while (!m_viewList.IsEmpty()) {
        CView* v = static_cast<CView*>(m_viewList.GetHead());
        CFrameWnd* frame = v->GetParentFrame();
        if (frame && frame->m_hWnd)
            frame->DestroyWindow();
        else if (v->m_hWnd)
            v->DestroyWindow();
        else
            RemoveView(v);
        // Compares only the pointer, since the view may already have been deleted. Removing it
        // here guarantees that every pass shortens the list, so the loop ends.
        if (!m_viewList.IsEmpty() && m_viewList.GetHead() == v)
            RemoveView(v);   // a view that did not go with its window
    }
    m_bAutoDelete = autoDelete;
    DeleteContents();
    if (m_bAutoDelete)
        delete this;
}

void CDocument::DeleteContents() {}
BOOL CDocument::SaveModified() { return TRUE; }

// A FALSE result stops CFrameWnd::OnClose, so SaveModified is where a derived document can refuse
// to close.
BOOL CDocument::CanCloseFrame(CFrameWnd* pFrame)
{
    // Another frame still shows the document: this one may go without asking.
    for (POSITION p = m_viewList.GetHeadPosition(); p;) {
        CFrameWnd* f = GetNextView(p)->GetParentFrame();
        if (f && f != pFrame)
            return TRUE;
    }
    return SaveModified();
}

void CDocument::OnChangedViewList()
{
    // A document that has not yet had a view is not affected, as this runs only when a view is
    // added or removed.
    if (m_viewList.IsEmpty() && m_bAutoDelete)
        OnCloseDocument();
}

void CDocument::Serialize(CArchive&) {}

// The document's own handlers come first and the template is the fallback, so a template can serve
// commands for the documents it made.
BOOL CDocument::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CCmdTarget::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocTemplate && m_pDocTemplate->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CView ----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CView, CWnd)

BEGIN_MESSAGE_MAP(CView, CWnd)
    ON_WM_CREATE()
    ON_WM_PAINT()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CView::CView() : m_pDocument(nullptr) {}

CView::~CView()
{
    // Matters for a view deleted without going through PostNcDestroy. In the usual case RemoveView
    // has already cleared the pointer.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

// Climbs the whole parent chain, so a view nested in other windows still finds its frame. Windows
// without a permanent CWnd object are passed over. The result is null once the view has no window.
CFrameWnd* CView::GetParentFrame() const
{
    for (HWND h = ::GetParent(m_hWnd); h; h = ::GetParent(h)) {
        if (CFrameWnd* f = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(h)))
            return f;
    }
    return nullptr;
}

BOOL CView::PreCreateWindow(CREATESTRUCT& cs)
{
    // CreateView passes no class name, so views get this default unless a derived class supplied
    // one. CS_HREDRAW and CS_VREDRAW repaint the whole view on a size change, and the + 1 is the
    // Win32 convention for a system colour used as a class brush.
    if (!cs.lpszClass) {
        cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                           ::LoadCursorA(nullptr, MAKEINTRESOURCEA(32512)),
                                           reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
        cs.hInstance = AfxGetClassLibInstance();
    }
    return TRUE;
}

int CView::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    // The creation parameter must be a CCreateContext or null, as the cast is unchecked. Attaching
    // here means the view has its document before OnInitialUpdate or any painting.
    auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (context && context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(this);
    return 0;
}

void CView::OnPaint()
{
    CPaintDC dc(this);
    // Must precede OnDraw: CScrollView shifts the origin here, so drawing code can use unscrolled
    // coordinates.
    OnPrepareDC(&dc);
    OnDraw(&dc);
}

void CView::OnDestroy()
{
    // Done while the window still has its parent; by PostNcDestroy the frame could no longer be
    // found and would keep a pointer to a deleted view.
    CFrameWnd* frame = GetParentFrame();
    if (frame && frame->m_pViewActive == this)
        frame->m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

// Views must be allocated with new, since this deletes them. RemoveView may delete the document
// too, but it clears m_pDocument first, so the destructor does not reach for it again.
void CView::PostNcDestroy()
{
    if (m_pDocument)
        m_pDocument->RemoveView(this);
    delete this;
}

DROPEFFECT CView::OnDragEnter(COleDataObject*, DWORD, CPoint) { return 0; }
DROPEFFECT CView::OnDragOver(COleDataObject*, DWORD, CPoint) { return 0; }
void CView::OnDragLeave() {}
BOOL CView::OnDrop(COleDataObject*, DROPEFFECT, CPoint) { return FALSE; }
// All bits set is distinct from DROPEFFECT_NONE, which is 0, so a caller can tell it from a drop
// that had no effect.
DROPEFFECT CView::OnDropEx(COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint) { return static_cast<DROPEFFECT>(-1); }

// The first display takes the same route as later changes, so a derived view that overrides
// OnUpdate is also filled at the start.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(TRUE); }
void CView::OnPrepareDC(CDC*, void*) {}
void CView::OnActivateView(BOOL bActivate, CView*, CView*)
{
    if (bActivate && m_hWnd)
        ::SetFocus(m_hWnd);
}

BOOL CView::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

// ---- CScrollView ----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CScrollView, CView)

BEGIN_MESSAGE_MAP(CScrollView, CView)
    ON_WM_SIZE()
    ON_WM_HSCROLL()
    ON_WM_VSCROLL()
END_MESSAGE_MAP()

CScrollView::CScrollView() : m_nMapMode(MM_TEXT) {}
CScrollView::~CScrollView() {}

// Sizes are in device pixels. A page or line size of zero or less gets a default: a total width of
// 800 gives a page of 80 and a line of 8. A total of 50 gives a page of 5, whose tenth is 0, so
// the line becomes 1. The line default depends on the page, so the page must be settled first.
void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage, const SIZE& sizeLine)
{
    m_nMapMode = nMapMode;
    m_totalDev = sizeTotal;
    m_pageDev = sizePage;
    m_lineDev = sizeLine;
    if (m_pageDev.cx <= 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy <= 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    if (m_lineDev.cx <= 0)
        m_lineDev.cx = m_pageDev.cx / 10 > 0 ? m_pageDev.cx / 10 : 1;
    if (m_lineDev.cy <= 0)
        m_lineDev.cy = m_pageDev.cy / 10 > 0 ? m_pageDev.cy / 10 : 1;
    if (m_hWnd)
        UpdateBars();
}

CPoint CScrollView::GetScrollPosition() const
{
    return CPoint(::GetScrollPos(m_hWnd, SB_HORZ), ::GetScrollPos(m_hWnd, SB_VERT));
}

void CScrollView::UpdateBars()
{
    // The area the view would have without any scroll bar decides which bars it needs: a
    // view just large enough for its total size shows none.
    CRect client;
    GetClientRect(&client);
    int w = client.Width(), h = client.Height();
    DWORD style = GetStyle();
    int cxBar = ::GetSystemMetrics(SM_CXVSCROLL), cyBar = ::GetSystemMetrics(SM_CYHSCROLL);
    // Adding back the bars now shown gives the same area with or without them, so the WM_SIZE
    // caused by showing a bar does not flip the decision.
    if (style & WS_VSCROLL)
        w += cxBar;
    if (style & WS_HSCROLL)
        h += cyBar;
    // One bar takes room that can make the other necessary. Take a total of 300 x 200, an area of
    // 310 x 195 and bars of 17: the height needs a vertical bar, which leaves 293 of width, less
    // than 300, so the horizontal bar is needed as well.
    bool needH = m_totalDev.cx > w, needV = m_totalDev.cy > h;
    if (needH && !needV)
        needV = m_totalDev.cy > h - cyBar;
    if (needV && !needH)
        needH = m_totalDev.cx > w - cxBar;
    int pageW = w - (needV ? cxBar : 0), pageH = h - (needH ? cyBar : 0);
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE;
    si.nMin = 0;
    // The range is inclusive, hence the - 1. Windows limits the position to nMax - nPage + 1: a
    // total of 300 with a page of 293 gives 299 - 293 + 1 = 7, exactly the hidden part. An
    // unneeded bar gets an empty range, which hides it.
    si.nMax = needH && m_totalDev.cx > 0 ? m_totalDev.cx - 1 : 0;
    si.nPage = static_cast<UINT>(needH && pageW > 0 ? pageW : 0);
    ::SetScrollInfo(m_hWnd, SB_HORZ, &si, TRUE);
    si.nMax = needV && m_totalDev.cy > 0 ? m_totalDev.cy - 1 : 0;
    si.nPage = static_cast<UINT>(needV && pageH > 0 ? pageH : 0);
    ::SetScrollInfo(m_hWnd, SB_VERT, &si, TRUE);
}

void CScrollView::ScrollToPosition(POINT pt)
{
    CPoint old = GetScrollPosition();
    ::SetScrollPos(m_hWnd, SB_HORZ, pt.x, TRUE);
    ::SetScrollPos(m_hWnd, SB_VERT, pt.y, TRUE);
    // The contents must move by the distance actually reached, not the one asked for. Going from 0
    // to 30 scrolls the window by -30, and a request past the end moves only as far as the bar
    // allows.
    CPoint now = GetScrollPosition();   // clamped by the bars
    if (now != old)
        ::ScrollWindow(m_hWnd, old.x - now.x, old.y - now.y, nullptr, nullptr);
}

void CScrollView::OnPrepareDC(CDC* pDC, void* pInfo)
{
    pDC->SetMapMode(MM_TEXT);
    CPoint pos = GetScrollPosition();
    // The negative origin puts document pixel 30 at the window's top edge when the vertical
    // position is 30.
    pDC->SetViewportOrg(-pos.x, -pos.y);
    CView::OnPrepareDC(pDC, pInfo);
}

// Resizes the frame by the difference between the space the view has and the space its total size
// needs, so borders, menus and bars need no separate calculation.
void CScrollView::ResizeParentToFit(BOOL bShrinkOnly)
{
    CFrameWnd* frame = GetParentFrame();
    if (!frame || !m_hWnd)
        return;
    // A few rounds: the frame's own layout (a menu bar that wraps) may take some of a change.
    for (int round = 0; round < 3; ++round) {
        CRect client;
        GetClientRect(&client);
        int w = client.Width(), h = client.Height();
        DWORD style = GetStyle();
        // Space under a scroll bar counts as available, since the bar vanishes once everything
        // fits.
        if (style & WS_VSCROLL)
            w += ::GetSystemMetrics(SM_CXVSCROLL);
        if (style & WS_HSCROLL)
            h += ::GetSystemMetrics(SM_CYHSCROLL);
        int wantW = m_totalDev.cx, wantH = m_totalDev.cy;
        if (bShrinkOnly) {
            // Limits the target to the present size, so the frame can shrink but not grow.
            wantW = wantW < w ? wantW : w;
            wantH = wantH < h ? wantH : h;
        }
        if (wantW == w && wantH == h)
            break;
        CRect outer;
        frame->GetWindowRect(&outer);
        // With a frame 400 wide, a view area of 380 and a total of 300, the new width is 400 + 300
        // - 380 = 320.
        int cx = outer.Width() + wantW - w, cy = outer.Height() + wantH - h;
        frame->SetWindowPos(nullptr, 0, 0, cx > 0 ? cx : 0, cy > 0 ? cy : 0,
                            SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        frame->RecalcLayout();
        CRect after;
        frame->GetWindowRect(&after);
        if (after.Width() == outer.Width() && after.Height() == outer.Height())
            break;   // the frame keeps its size (its limits): nothing more to gain
    }
}

// Every size change can add or remove a scroll bar, so the bars are worked out again here.
void CScrollView::OnSize(UINT nType, int cx, int cy)
{
    CView::OnSize(nType, cx, cy);
    UpdateBars();
}

void CScrollView::Scroll(int bar, UINT code)
{
    SCROLLINFO si = {};
    si.cbSize = sizeof si;
    si.fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, bar, &si);
    int pos = si.nPos;
    int line = bar == SB_HORZ ? m_lineDev.cx : m_lineDev.cy;
    int page = bar == SB_HORZ ? m_pageDev.cx : m_pageDev.cy;
    // The up and down codes have the same values as the left and right ones, so one switch serves
    // both bars. Results may fall outside the range, such as -8 after a line up from 0, because
    // ScrollToPosition reads back the limited value.
    switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_TOP: pos = si.nMin; break;
    case SB_BOTTOM: pos = si.nMax; break;
    // The track position comes from SCROLLINFO because the one in the message is cut to 16 bits.
    case SB_THUMBTRACK: case SB_THUMBPOSITION: pos = si.nTrackPos; break;
    default: return;
    }
    // Starts from the current position so that the other axis stays where it is.
    CPoint target = GetScrollPosition();
    (bar == SB_HORZ ? target.x : target.y) = pos;
    ScrollToPosition(target);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT, CScrollBar*) { Scroll(SB_HORZ, nSBCode); }
void CScrollView::OnVScroll(UINT nSBCode, UINT, CScrollBar*) { Scroll(SB_VERT, nSBCode); }

// ---- CFrameWnd ------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

BEGIN_MESSAGE_MAP(CFrameWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_CLOSE()
    ON_WM_SETFOCUS()
    ON_WM_DESTROY()
    ON_WM_INITMENUPOPUP()
END_MESSAGE_MAP()

CFrameWnd::CFrameWnd() : m_hAccelTable(nullptr), m_bAutoMenuEnable(TRUE), m_nIDHelp(0), m_pViewActive(nullptr) {}
CFrameWnd::~CFrameWnd() {}

BOOL CFrameWnd::Create(LPCSTR lpszClassName, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect,
                       CWnd* pParentWnd, LPCSTR lpszMenuName, DWORD dwExStyle, CCreateContext* pContext)
{
    HMENU menu = nullptr;
    if (lpszMenuName) {
        HINSTANCE h = AfxFindResourceHandle(lpszMenuName, MAKEINTRESOURCEA(4) /* RT_MENU */);
        menu = ::LoadMenuA(h, lpszMenuName);
    }
    int w = rect.right - rect.left, ht = rect.bottom - rect.top;
    // Here the rectangle's edges give no real size: CW_USEDEFAULT asks the system to choose both
    // position and size, as LoadFrame does.
    if (rect.left == CW_USEDEFAULT) {
        w = CW_USEDEFAULT;
        ht = CW_USEDEFAULT;
    }
    // Once the window exists it owns the menu, and Windows destroys the menu with it.
    if (!CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, w, ht,
                  pParentWnd->GetSafeHwnd(), menu, pContext)) {
        if (menu)
            ::DestroyMenu(menu);
        return FALSE;
    }
    return TRUE;
}

BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd, CCreateContext* pContext)
{
    m_nIDHelp = nIDResource;
    CString title;
    title.LoadString(nIDResource);
    // The string resource can hold several parts split by newlines, and the caption is the first:
    // "Editor\nText" gives "Editor".
    int nl = title.Find('\n');
    if (nl >= 0)
        title = title.Left(nl);
    LPCSTR menuName = nullptr;
    // Looked up beforehand so that a resource ID without a menu still gives a working frame.
    if (::FindResourceA(AfxFindResourceHandle(MAKEINTRESOURCEA(nIDResource), MAKEINTRESOURCEA(4)),
                        MAKEINTRESOURCEA(nIDResource), MAKEINTRESOURCEA(4)))
        menuName = MAKEINTRESOURCEA(nIDResource);
    if (!Create(nullptr, title, dwDefaultStyle, CRect(CW_USEDEFAULT, CW_USEDEFAULT, 0, 0), pParentWnd, menuName, 0,
                pContext))
        return FALSE;
    // The accelerator table and the icon are optional: the frame loads successfully without them.
    LoadAccelTable(MAKEINTRESOURCEA(nIDResource));
    HINSTANCE hIcon = AfxFindResourceHandle(MAKEINTRESOURCEA(nIDResource), MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */);
    if (HICON icon = ::LoadIconA(hIcon, MAKEINTRESOURCEA(nIDResource)))
        SetIcon(icon, TRUE);
    return TRUE;
}

int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs)
{
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    auto* context = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    // Returning -1 makes window creation fail, so a frame whose view cannot be made does not come
    // up. The view therefore exists by the time LoadFrame returns.
    if (!OnCreateClient(lpcs, context))
        return -1;
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext)
{
    // Without a context or a view class the frame simply starts with an empty client area.
    if (pContext && pContext->m_pNewViewClass)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID)
{
    CObject* made = pContext->m_pNewViewClass->CreateObject();
    CWnd* view = DYNAMIC_DOWNCAST(CWnd, made);
    if (!view) {
        // Reached for an object of the wrong class or for none at all; deleting null does nothing.
        delete made;
        return nullptr;
    }
    // Set before Create so that the view's own WM_CREATE handling can read it. The view starts
    // with an empty rectangle, and RecalcLayout later finds it by its ID and gives it its place.
    pContext->m_pCurrentFrame = this;
    if (!view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID, pContext)) {
        // A view that was never made has no window to delete it.
        if (!view->m_hWnd)
            delete view;
        return nullptr;
    }
    if (CView* v = DYNAMIC_DOWNCAST(CView, view)) {
        pContext->m_pLastView = v;
        if (!m_pViewActive)
            m_pViewActive = v;
    }
    return view;
}

// One rectangle passes through each visible bar's RecalcLayout in z-order, and whatever it holds
// at the end becomes the place of the main pane. Changing the z-order of the bars therefore
// changes the layout.
void CFrameWnd::RecalcLayout(BOOL)
{
    if (!m_hWnd)
        return;
    CRect area;
    GetClientRect(&area);
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        auto* bar = DYNAMIC_DOWNCAST(CControlBar, CWnd::FromHandlePermanent(h));
        // The style bit, not IsWindowVisible: a hidden frame lays out its bars too.
        if (!bar || !(::GetWindowLongA(h, GWL_STYLE) & WS_VISIBLE))
            continue;
        bar->RecalcLayout(area);
    }
    // The height is kept from going below zero, for a frame too low for its bars.
    if (HWND pane = ::GetDlgItem(m_hWnd, AFX_IDW_PANE_FIRST)) {
        ::SetWindowPos(pane, nullptr, area.left, area.top, area.Width(), area.Height() > 0 ? area.Height() : 0,
                       SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

BOOL CFrameWnd::LoadAccelTable(LPCSTR lpszResourceName)
{
    HINSTANCE h = AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCEA(9) /* RT_ACCELERATOR */);
    // A missing table returns early and leaves any table loaded before in use.
    if (!::FindResourceA(h, lpszResourceName, MAKEINTRESOURCEA(9)))
        return FALSE;
    m_hAccelTable = ::LoadAcceleratorsA(h, lpszResourceName);
    return m_hAccelTable != nullptr;
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg)
{
    // TranslateAccelerator has already sent the command when it returns nonzero, so the message
    // must not be dispatched again. A key that is no accelerator gives FALSE and goes on to the
    // focused window as usual.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable && m_hWnd)
        return ::TranslateAcceleratorA(m_hWnd, m_hAccelTable, pMsg) != 0;
    return CWnd::PreTranslateMessage(pMsg);
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL)
{
    if (!pBar || !pBar->m_hWnd)
        return;
    // Shown without activation, so the focus stays in the view. The layout must then run again to
    // give or take the bar's space.
    pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    RecalcLayout();
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy)
{
    CWnd::OnSize(nType, cx, cy);
    // A minimized frame has no useful client area. Restoring it sends another WM_SIZE, which lays
    // it out then.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::ActivateFrame(int nCmdShow)
{
    // A frame already visible keeps its state, such as maximized; a hidden one is shown at its
    // normal size.
    if (nCmdShow == -1)
        nCmdShow = IsWindowVisible() ? SW_SHOW : SW_SHOWNORMAL;
    ShowWindow(nCmdShow);
    BringWindowToTop();
}

// Call it after the document is loaded, since OnInitialUpdate makes each view show the contents.
// Only direct children of the frame are reached. The frame becomes visible last, with its views
// already filled.
void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible)
{
    if (!m_pViewActive) {
        CView* first = nullptr;
        for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h && !first; h = ::GetWindow(h, GW_HWNDNEXT))
            first = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(h));
        m_pViewActive = first;
    }
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (CView* v = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(h)))
            v->OnInitialUpdate();
    }
    // A document without a title leaves the caption that LoadFrame took from the resources.
    if (pDoc && (GetStyle() & FWS_ADDTOTITLE) && !pDoc->GetTitle().IsEmpty())
        SetWindowText(pDoc->GetTitle());
    if (bMakeVisible)
        ActivateFrame();
}

void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify)
{
    CView* old = m_pViewActive;
    if (old == pViewNew)
        return;
    // Stored before the notifications, so a handler that asks the frame for its active view gets
    // the new one. The old view is told first, and either view may be null.
    m_pViewActive = pViewNew;
    if (bNotify) {
        if (old)
            old->OnActivateView(FALSE, pViewNew, old);
        if (pViewNew)
            pViewNew->OnActivateView(TRUE, pViewNew, old);
    }
}

CDocument* CFrameWnd::GetActiveDocument() { return m_pViewActive ? m_pViewActive->GetDocument() : nullptr; }

// The first taker ends the search. A view or document can thus override a command that the frame
// or application also handles, and changing the active view changes which handlers are found.
BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    // A refusal, such as a cancelled save, leaves the frame open.
    if (doc && !doc->CanCloseFrame(this))
        return;
    if (doc) {
        // The last frame of a document closes the document (and with it this frame).
        bool other = false;
        for (POSITION p = doc->GetFirstViewPosition(); p;) {
            CFrameWnd* f = doc->GetNextView(p)->GetParentFrame();
            if (f && f != this)
                other = true;
        }
        if (!other) {
            // Usually deletes both the document and this frame, so the method must return without
            // touching any member.
            doc->OnCloseDocument();
            return;
        }
    }
    // Reached when there is no active document, or when another frame still shows it and the
    // document must stay open.
    DestroyWindow();
}

// Keyboard input belongs to the view, so the frame hands the focus on whenever it receives it.
void CFrameWnd::OnSetFocus(CWnd* pOldWnd)
{
    if (m_pViewActive && m_pViewActive->m_hWnd)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

void CFrameWnd::OnDestroy()
{
    // WM_DESTROY reaches the frame before its children, so commands can no longer be routed to a
    // view that is about to go.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

// Frames must be allocated with new and not be deleted by whoever made them once the window
// exists.
void CFrameWnd::PostNcDestroy() { delete this; }

void CFrameWnd::OnInitMenuPopup(CMenu* pPopupMenu, UINT, BOOL bSysMenu)
{
    Default();
    // The system menu belongs to Windows and its items are not routed as commands here.
    if (bSysMenu || !pPopupMenu)
        return;
    HMENU h = pPopupMenu->m_hMenu;
    int n = ::GetMenuItemCount(h);
    for (int i = 0; i < n; ++i) {
        UINT id = ::GetMenuItemID(h, i);
        // GetMenuItemID gives 0 for a separator and -1 for an item that opens a sub-menu. A
        // sub-menu is updated when it opens itself and sends its own message.
        if (id == 0 || id == static_cast<UINT>(-1))
            continue;   // separators and sub-menus
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_hMenu = h;
        ui.DoUpdate(this, m_bAutoMenuEnable);
    }
}

// Tool bars get no WM_INITMENUPOPUP, so their buttons need this separate pass. Only tool bars that
// are direct children of the frame are found.
void CFrameWnd::OnIdleUpdateCmdUI()
{
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h; h = ::GetWindow(h, GW_HWNDNEXT)) {
        if (auto* bar = DYNAMIC_DOWNCAST(CToolBar, CWnd::FromHandlePermanent(h)))
            bar->OnUpdateCmdUI(this, m_bAutoMenuEnable);
    }
}

// ---- document templates ---------------------------------------------------------------

IMPLEMENT_DYNAMIC(CDocTemplate, CCmdTarget)

CDocTemplate::CDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                           CRuntimeClass* pViewClass)
    : m_nIDResource(nIDResource), m_pDocClass(pDocClass), m_pFrameClass(pFrameClass), m_pViewClass(pViewClass)
{
}

CDocTemplate::~CDocTemplate() {}

void CDocTemplate::AddDocument(CDocument* pDoc) { pDoc->m_pDocTemplate = this; }
// The check keeps a document that meanwhile belongs to another template attached to it.
void CDocTemplate::RemoveDocument(CDocument* pDoc)
{
    if (pDoc->m_pDocTemplate == this)
        pDoc->m_pDocTemplate = nullptr;
}

CDocument* CDocTemplate::CreateNewDocument()
{
    // Stays null without a document class, and an object of another class is deleted below, so a
    // non-null result is always a CDocument.
    CObject* made = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    CDocument* doc = DYNAMIC_DOWNCAST(CDocument, made);
    if (!doc) {
        delete made;
        return nullptr;
    }
    AddDocument(doc);
    return doc;
}

CFrameWnd* CDocTemplate::CreateNewFrame(CDocument* pDoc, CFrameWnd* pOther)
{
    // A local is enough because the frame and view read it while LoadFrame is still running.
    // Neither may keep the pointer afterwards.
    CCreateContext context = {m_pViewClass, pDoc, this, nullptr, pOther};
    CObject* made = m_pFrameClass ? m_pFrameClass->CreateObject() : nullptr;
    CFrameWnd* frame = DYNAMIC_DOWNCAST(CFrameWnd, made);
    if (!frame) {
        delete made;
        return nullptr;
    }
    if (!frame->LoadFrame(m_nIDResource, WS_OVERLAPPEDWINDOW | FWS_ADDTOTITLE, nullptr, &context)) {
        if (!frame->m_hWnd)
            delete frame;   // never made: no window to delete it
        return nullptr;
    }
    return frame;
}

void CDocTemplate::InitialUpdateFrame(CFrameWnd* pFrame, CDocument* pDoc, BOOL bMakeVisible)
{
    pFrame->InitialUpdateFrame(pDoc, bMakeVisible);
}

// Does not ask about unsaved changes; to let documents refuse, call SaveAllModified first and stop
// if it returns FALSE.
void CDocTemplate::CloseAllDocuments(BOOL)
{
    // From a copy of the list: closing removes a document, or keeps one that does not
    // delete itself.
    std::vector<CDocument*> docs;
    for (POSITION p = GetFirstDocPosition(); p;)
        docs.push_back(GetNextDoc(p));
    for (CDocument* doc : docs)
        doc->OnCloseDocument();
}

BOOL CDocTemplate::SaveAllModified()
{
    for (POSITION p = GetFirstDocPosition(); p;) {
        // Stops at the first refusal. Documents asked before it may already have been saved and
        // stay so.
        if (!GetNextDoc(p)->SaveModified())
            return FALSE;
    }
    return TRUE;
}

namespace {

// A document, its frame and view, opened from a path or new; NULL (and nothing left over)
// when any step fails.
CDocument* OpenInNewFrame(CDocTemplate* t, CDocument* doc, LPCSTR path, BOOL bMakeVisible)
{
    // The frame comes first because creating it attaches the view to the document. Loading
    // follows, and the views are updated only once there is something to show.
    CFrameWnd* frame = t->CreateNewFrame(doc, nullptr);
    if (!frame) {
        delete doc;
        return nullptr;
    }
    BOOL ok = path ? doc->OnOpenDocument(path) : doc->OnNewDocument();
    if (!ok) {
        frame->DestroyWindow();   // takes the view and, with its last view, the document
        return nullptr;
    }
    // The path is recorded only after a successful load, so a failed open enters neither the title
    // nor the recent file list.
    if (path)
        doc->SetPathName(path);
    t->InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}

}  // namespace

IMPLEMENT_DYNAMIC(CMultiDocTemplate, CDocTemplate)

CMultiDocTemplate::CMultiDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                     CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass)
{
}

// Documents can outlive their template. Without a cleared pointer, their destructor would call
// RemoveDocument on a template that is gone.
CMultiDocTemplate::~CMultiDocTemplate()
{
    for (POSITION p = m_docList.GetHeadPosition(); p;)
        static_cast<CDocument*>(m_docList.GetNext(p))->m_pDocTemplate = nullptr;
}

CDocument* CMultiDocTemplate::GetNextDoc(POSITION& rPos) const { return static_cast<CDocument*>(m_docList.GetNext(rPos)); }

void CMultiDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_docList.AddTail(pDoc);
}

void CMultiDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    if (POSITION p = m_docList.Find(pDoc))
        m_docList.RemoveAt(p);
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    // Every call makes a new document, even for a path that is already open.
    CDocument* doc = CreateNewDocument();
    return doc ? OpenInNewFrame(this, doc, lpszPathName, bMakeVisible) : nullptr;
}

IMPLEMENT_DYNAMIC(CSingleDocTemplate, CDocTemplate)

CSingleDocTemplate::CSingleDocTemplate(UINT nIDResource, CRuntimeClass* pDocClass, CRuntimeClass* pFrameClass,
                                       CRuntimeClass* pViewClass)
    : CDocTemplate(nIDResource, pDocClass, pFrameClass, pViewClass), m_pOnlyDoc(nullptr)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    if (m_pOnlyDoc)
        m_pOnlyDoc->m_pDocTemplate = nullptr;
}

// The position is just a non-null token that is never dereferenced. It lets the loops in the base
// class walk one document the same way as a list.
POSITION CSingleDocTemplate::GetFirstDocPosition() const { return m_pOnlyDoc ? reinterpret_cast<POSITION>(1) : nullptr; }

CDocument* CSingleDocTemplate::GetNextDoc(POSITION& rPos) const
{
    CDocument* d = rPos ? m_pOnlyDoc : nullptr;
    // Ends the walk after the single document.
    rPos = nullptr;
    return d;
}

void CSingleDocTemplate::AddDocument(CDocument* pDoc)
{
    CDocTemplate::AddDocument(pDoc);
    m_pOnlyDoc = pDoc;
}

void CSingleDocTemplate::RemoveDocument(CDocument* pDoc)
{
    CDocTemplate::RemoveDocument(pDoc);
    // Once the document is gone, the next OpenDocumentFile builds a fresh document and frame
    // instead of reusing them.
    if (m_pOnlyDoc == pDoc)
        m_pOnlyDoc = nullptr;
}

CDocument* CSingleDocTemplate::OpenDocumentFile(LPCSTR lpszPathName, BOOL bMakeVisible)
{
    if (!m_pOnlyDoc) {
        CDocument* doc = CreateNewDocument();
        return doc ? OpenInNewFrame(this, doc, lpszPathName, bMakeVisible) : nullptr;
    }
    // The existing document and its frame are reused, so this path creates no windows. The old
    // contents may be replaced only if SaveModified agrees.
    CDocument* doc = m_pOnlyDoc;
    if (!doc->SaveModified())
        return nullptr;
    BOOL ok = lpszPathName ? doc->OnOpenDocument(lpszPathName) : doc->OnNewDocument();
    // NULL here means the open failed, not that the document is gone: it and its frame remain.
    if (!ok)
        return nullptr;
    if (lpszPathName)
        doc->SetPathName(lpszPathName);
    // The first view leads to the frame, whose views all run OnInitialUpdate again to show the new
    // contents. A document without views is still loaded and returned.
    POSITION p = doc->GetFirstViewPosition();
    CFrameWnd* frame = p ? doc->GetNextView(p)->GetParentFrame() : nullptr;
    if (frame)
        InitialUpdateFrame(frame, doc, bMakeVisible);
    return doc;
}
