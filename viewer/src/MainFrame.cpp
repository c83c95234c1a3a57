/*
 * Runs one viewer window: it builds the bars, switches the range mode, copies to the clipboard and
 * limits the frame's size. The checked menu item is the store of the range mode: SelectRangeMode
 * sets it along with the tool bar and status text, and RangeMode reads it back. A copy goes from
 * the view's selection through the document's picture to a CF_DIB block. OnCreate measures the
 * menu's width, which OnGetMinMaxInfo later uses as the narrowest frame. Activation and
 * destruction keep the module's main window on a live viewer frame while there is one.
 */
#include "MainFrame.h"

#include "GlobalBlock.h"

#include "PartsDll.h"
#include "VEMOPartsApp.h"
#include "ViewerApp.h"
#include "ViewerDoc.h"
#include "ViewerRules.h"
#include "ViewerView.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

BEGIN_MESSAGE_MAP(CMainFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_RANGE_FACE, OnRangeFace)
    ON_COMMAND(ID_RANGE_WHOLE, OnRangeWhole)
    ON_COMMAND(ID_RANGE_DRAG, OnRangeDrag)
    ON_COMMAND(ID_EDIT_COPY_STD, OnEditCopy)
    ON_COMMAND(ID_VIEW_TOOLBAR_STD, OnViewToolBar)
    ON_COMMAND(ID_VIEW_STATUS_PANE, OnViewStatusBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_TOOLBAR_STD, OnUpdateViewToolBar)
    ON_UPDATE_COMMAND_UI(ID_VIEW_STATUS_PANE, OnUpdateViewStatusBar)
    ON_COMMAND(ID_HELP_OPERATION, OnHelpOperation)
    ON_WM_CLOSE()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_WM_GETMINMAXINFO()
    ON_WM_ACTIVATE()
    ON_WM_DESTROY()
    ON_REGISTERED_MESSAGE(MsgId[32], OnToolTip)
END_MESSAGE_MAP()

namespace {

// RangeMode searches this list and SelectRangeMode releases its buttons, so a new mode has to be
// added here too.
const UINT kModes[3] = {ID_RANGE_FACE, ID_RANGE_WHOLE, ID_RANGE_DRAG};

UINT StatusTextOf(UINT mode)
{
    switch (mode) {
    case ID_RANGE_FACE: return IDS_MODE_FACE;
    case ID_RANGE_DRAG: return IDS_MODE_DRAG;
    default: return IDS_MODE_WHOLE;
    }
}

// The CF_DIB block of a DIB section, its colour table or masks included; NULL when the
// bitmap is not a DIB section.
HGLOBAL DibBlockOf(HBITMAP hBitmap)
{
    DIBSECTION ds;
    // GetObject fills a whole DIBSECTION only for a DIB section; for an ordinary bitmap it returns
    // the smaller size of a BITMAP, so the size tells them apart.
    if (!hBitmap || ::GetObjectA(hBitmap, sizeof ds, &ds) != sizeof ds || !ds.dsBm.bmBits)
        return nullptr;
    viewer::DibFacts f;
    f.width = ds.dsBmih.biWidth;
    f.height = ds.dsBmih.biHeight;
    f.bitCount = ds.dsBmih.biBitCount;
    f.compression = ds.dsBmih.biCompression == BI_BITFIELDS ? 3 : 0;
    f.xPelsPerMeter = static_cast<std::uint32_t>(ds.dsBmih.biXPelsPerMeter);
    f.yPelsPerMeter = static_cast<std::uint32_t>(ds.dsBmih.biYPelsPerMeter);
    f.stride = static_cast<std::size_t>(ds.dsBm.bmWidthBytes);
    if (f.compression == 3) {
        for (int i = 0; i < 3; ++i)
            f.masks[i] = ds.dsBitfields[i];
    } else if (f.bitCount <= 8) {
        RGBQUAD table[256];
        // The colour table can be read only through a device context holding the bitmap. GDI
        // allows a bitmap in one context at a time, so it must not be selected elsewhere now; it
        // is taken out again before the context is deleted.
        HDC dc = ::CreateCompatibleDC(nullptr);
        HGDIOBJ old = ::SelectObject(dc, hBitmap);
        // Asks for 16 entries at 4 bits and 256 at 8, the size of the table. Only the n entries
        // really read are passed on.
        UINT n = ::GetDIBColorTable(dc, 0, 1u << f.bitCount, table);
        ::SelectObject(dc, old);
        ::DeleteDC(dc);
        for (UINT i = 0; i < n; ++i) {
            std::uint32_t v;
            // Copying the bytes keeps the RGBQUAD order (blue, green, red, reserved), which
            // PackDib writes back low byte first.
            std::memcpy(&v, &table[i], sizeof v);
            f.colours.push_back(v);
        }
    }
    return GlobalCopyOf(viewer::PackDib(f, static_cast<const unsigned char*>(ds.dsBm.bmBits)));
}

}  // namespace

CMainFrame::CMainFrame() : m_pAppFont(nullptr), m_nMinFrameWidth(0), m_bClosing(FALSE)
{
    // Font 1 of the parts library; the system's when the host has not initialised it.
    CVEMOPartsApp* parts = GetPartsApp();
    m_pAppFont = parts ? parts->GetAppFont(1) : nullptr;
    if (!m_pAppFont)
        m_pAppFont = ViewerApp().FallbackFont();
}

CMainFrame::~CMainFrame() {}

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs)
{
    // The view writes the title itself.
    cs.style &= ~FWS_ADDTOTITLE;
    return CFrameWnd::PreCreateWindow(cs);
}

// The caller's argument is ignored: the base class is told to notify on each layout.
void CMainFrame::RecalcLayout(BOOL) { CFrameWnd::RecalcLayout(TRUE); }

int CMainFrame::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CFrameWnd::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Returning -1 makes the creation of the window fail, so a frame does not come up without its
    // bars.
    if (!m_wndToolBar.Create(this) || !m_wndToolBar.LoadToolBar(IDR_VIEWER_TOOLBAR))
        return -1;
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    static const UINT indicators[1] = {IDS_MODE_WHOLE};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 1))
        return -1;
    // The one pane is as wide as its longest text, the face mode's.
    CString longest;
    longest.LoadString(IDS_MODE_FACE);
    {
        CClientDC dc(&m_wndStatusBar);
        // A new device context holds the system font, so the status bar's own font is selected for
        // measuring; the old one goes back before the context is released.
        HGDIOBJ old = ::SelectObject(dc.m_hDC, reinterpret_cast<HGDIOBJ>(m_wndStatusBar.SendMessage(WM_GETFONT)));
        SIZE extent = {0, 0};
        ::GetTextExtentPoint32A(dc.m_hDC, longest, longest.GetLength(), &extent);
        ::SelectObject(dc.m_hDC, old);
        m_wndStatusBar.SetPaneInfo(0, IDS_MODE_WHOLE, SBPS_NOBORDERS, extent.cx);
    }
    // At least as wide as the menu bar and the frame's borders.
    HMENU menu = ::GetMenu(m_hWnd);
    int width = 0;
    for (int i = 0, n = menu ? ::GetMenuItemCount(menu) : 0; i < n; ++i) {
        RECT r;
        if (::GetMenuItemRect(m_hWnd, menu, static_cast<UINT>(i), &r))
            width += r.right - r.left;
    }
    // Four menu items of 50 pixels and a border of 4 give 200 + 20 = 220. Item widths are summed,
    // so a menu wrapped onto two lines still counts in full.
    m_nMinFrameWidth = width + 5 * ::GetSystemMetrics(SM_CXFRAME);
    // The starting mode. It is set after the bars exist, because SelectRangeMode passes over a bar
    // that has no window.
    OnRangeWhole();
    RecalcLayout();
    return 0;
}

void CMainFrame::ActivateFrame(int nCmdShow)
{
    // A frame marked as closing is neither shown nor made the main window.
    if (m_bClosing)
        return;
    m_wndToolBar.SetWnd(this);
    // The frame can be activated many times; the balloon's window is created only when there is
    // none yet.
    if (!m_wndBalloon.GetSafeHwnd())
        m_wndBalloon.Create(this, m_pAppFont, RGB(0, 0, 0));
    m_wndBalloon.SetOffset(CPoint(0, 0), BALLOONBASE_BOTTOMLEFT);
    // The module's main window is the viewer window last brought up: the host's message
    // filter (Fm) applies its accelerators.
    ViewerApp().m_pMainWnd = this;
    CFrameWnd::ActivateFrame(nCmdShow);
}

void CMainFrame::OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized)
{
    CFrameWnd::OnActivate(nState, pWndOther, bMinimized);
    // Losing activation leaves the pointer alone, so the viewer window last used stays the main
    // window while another window of the host is active.
    if (nState != WA_INACTIVE)
        ViewerApp().m_pMainWnd = this;
}

void CMainFrame::OnDestroy()
{
    // Another viewer window, if any, becomes the main window.
    CViewerApp& app = ViewerApp();
    if (app.m_pMainWnd == this) {
        // The pointer also steers the search: the two outer loops run while it is null. When no
        // other frame is found it stays null.
        app.m_pMainWnd = nullptr;
        for (POSITION tp = app.GetFirstDocTemplatePosition(); tp && !app.m_pMainWnd;) {
            CDocTemplate* t = app.GetNextDocTemplate(tp);
            for (POSITION dp = t->GetFirstDocPosition(); dp && !app.m_pMainWnd;) {
                CDocument* doc = t->GetNextDoc(dp);
                for (POSITION vp = doc->GetFirstViewPosition(); vp;) {
                    CFrameWnd* f = doc->GetNextView(vp)->GetParentFrame();
                    // This frame still has its window handle during WM_DESTROY, so it has to be
                    // left out by its address.
                    if (f && f != this && f->m_hWnd) {
                        app.m_pMainWnd = f;
                        break;
                    }
                }
            }
        }
    }
    CFrameWnd::OnDestroy();
}

UINT CMainFrame::RangeMode() const
{
    HMENU menu = ::GetMenu(m_hWnd);
    for (UINT mode : kModes) {
        UINT state = menu ? ::GetMenuState(menu, mode, MF_BYCOMMAND) : static_cast<UINT>(-1);
        // GetMenuState answers -1 for an unknown command. That value has the MF_CHECKED bit set as
        // well, so it must be ruled out first.
        if (state != static_cast<UINT>(-1) && (state & MF_CHECKED))
            return mode;
    }
    return 0;
}

void CMainFrame::SelectRangeMode(UINT nMode)
{
    // The face and whole commands are the lowest and highest ids (32775 and 32778), so the range
    // takes in drag (32776) and the mark leaves the other modes.
    if (HMENU menu = ::GetMenu(m_hWnd))
        ::CheckMenuRadioItem(menu, ID_RANGE_FACE, ID_RANGE_WHOLE, nMode, MF_BYCOMMAND);
    if (m_wndToolBar.m_hWnd) {
        // All three buttons are released before the chosen one is pressed, which leaves just that
        // one down.
        for (UINT mode : kModes)
            m_wndToolBar.SendMessage(TB_PRESSBUTTON, mode, MAKELONG(FALSE, 0));
        m_wndToolBar.SendMessage(TB_PRESSBUTTON, nMode, MAKELONG(TRUE, 0));
    }
    if (m_wndStatusBar.m_hWnd) {
        CString text;
        text.LoadString(StatusTextOf(nMode));
        m_wndStatusBar.SetPaneText(0, text);
    }
}

void CMainFrame::OnRangeFace() { SelectRangeMode(ID_RANGE_FACE); }
void CMainFrame::OnRangeWhole() { SelectRangeMode(ID_RANGE_WHOLE); }
void CMainFrame::OnRangeDrag() { SelectRangeMode(ID_RANGE_DRAG); }

// Null when no view is active or it is of another class; callers must test for it.
CViewerView* CMainFrame::ActiveViewerView() const { return DYNAMIC_DOWNCAST(CViewerView, GetActiveView()); }

void CMainFrame::OnEditCopy()
{
    CViewerView* view = ActiveViewerView();
    CViewerDoc* doc = view ? view->GetViewerDoc() : nullptr;
    if (!doc || !doc->m_pPicture)
        return;
    // The selected part as its own picture, or the whole picture.
    CPixmora part;
    HBITMAP source = doc->m_pPicture->m_hBitmap;
    CRect selection = view->Selection();
    if (!selection.IsRectEmpty()) {
        // Cleared so that a selection that cannot be cut out ends the copy with the clipboard
        // unchanged, instead of copying the whole picture.
        source = nullptr;
        // The selection travels as a BMP file image in memory: Save writes it, ReadBmpFileImage
        // finds the header and rows, and Load makes a picture of them.
        HGLOBAL image = doc->m_pPicture->Save(selection, PIXMORA_FORMAT_BMP);
        if (image) {
            const auto* bytes = static_cast<const unsigned char*>(::GlobalLock(image));
            viewer::BmpImage bmp;
            if (bytes && viewer::ReadBmpFileImage(bytes, ::GlobalSize(image), &bmp)) {
                auto* header = reinterpret_cast<BITMAPINFOHEADER*>(const_cast<unsigned char*>(bytes + bmp.headerOffset));
                source = part.Load(const_cast<unsigned char*>(bytes + bmp.bitsOffset), header);
            }
            if (bytes)
                ::GlobalUnlock(image);
            ::GlobalFree(image);
        }
    }
    HGLOBAL dib = DibBlockOf(source);
    if (!dib)
        return;
    COleDataSource data;
    data.CacheGlobalData(CF_DIB, dib);
    data.SetClipboard();
}

void CMainFrame::ToggleBar(CControlBar& bar)
{
    if (!bar.m_hWnd)
        return;
    CRect barRect, frame;
    bar.GetWindowRect(&barRect);
    GetWindowRect(&frame);
    BOOL show = !bar.IsWindowVisible();
    // Worked out before the bar changes, while its visibility still tells the direction: a frame
    // 400 high with a hidden bar of 28 grows to 428, and hiding the bar brings it back to 400.
    int height = frame.Height() + (show ? barRect.Height() : -barRect.Height());
    // The bar changes at once and before the frame is resized, since OnGetMinMaxInfo counts
    // visible bars in the height it allows.
    ShowControlBar(&bar, show, FALSE);
    SetWindowPos(nullptr, 0, 0, frame.Width(), height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RecalcLayout();
}

void CMainFrame::OnViewToolBar() { ToggleBar(m_wndToolBar); }
void CMainFrame::OnViewStatusBar() { ToggleBar(m_wndStatusBar); }
void CMainFrame::OnUpdateViewToolBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndToolBar.IsWindowVisible() ? 1 : 0); }
void CMainFrame::OnUpdateViewStatusBar(CCmdUI* pCmdUI) { pCmdUI->SetCheck(m_wndStatusBar.IsWindowVisible() ? 1 : 0); }

void CMainFrame::OnHelpOperation() { WinHelp(VIEWER_HELP_TOPIC, HELP_CONTEXT); }

void CMainFrame::OnClose()
{
    // The view ends the document; a frame without one closes as any frame does.
    if (CView* view = GetActiveView())
        view->SendMessage(WM_CLOSE);
    else
        CFrameWnd::OnClose();
}

BOOL CMainFrame::OnQueryNewPalette()
{
    if (CView* view = GetActiveView())
        view->SendMessage(WM_QUERYNEWPALETTE);
    // The frame realises no palette itself, so it answers FALSE; the view's answer is not passed
    // on.
    return FALSE;
}

void CMainFrame::OnPaletteChanged(CWnd* pFocusWnd)
{
    // The window that caused the change goes along, so that a receiver can recognise its own
    // change; answering that one would set off the message again.
    SendMessageToDescendants(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(pFocusWnd->GetSafeHwnd()));
}

void CMainFrame::OnGetMinMaxInfo(MINMAXINFO* lpMMI)
{
    CViewerView* view = ActiveViewerView();
    CViewerDoc* doc = view ? view->GetViewerDoc() : nullptr;
    // The message also comes while the window is being created, before there is a view or picture;
    // the limits already in the structure then stay.
    if (doc && doc->m_pPicture && doc->m_pPicture->m_hBitmap) {
        CRect size;
        doc->m_pPicture->GetSize(size, 1);
        CRect grown(0, 0, size.Width(), size.Height());
        // Growing a rectangle that starts at (0, 0) moves left and top to zero or below, the form
        // FrameSizeLimits works from.
        CalcWindowRect(&grown, CWnd::adjustOutside);
        int bars = 0;
        for (CControlBar* bar : {static_cast<CControlBar*>(&m_wndToolBar), static_cast<CControlBar*>(&m_wndStatusBar)}) {
            // While the frame is hidden its bars report themselves invisible too, so each existing
            // bar is counted then; later only those shown are.
            if (bar->m_hWnd && (bar->IsWindowVisible() || !IsWindowVisible())) {
                CRect r;
                bar->GetWindowRect(&r);
                bars += r.Height();
            }
        }
        viewer::SizeLimits s = viewer::FrameSizeLimits(viewer::Rect(grown.left, grown.top, grown.right, grown.bottom),
                                                       size.Height(), m_nMinFrameWidth, bars);
        lpMMI->ptMaxSize.x = s.maxSizeX;
        lpMMI->ptMaxSize.y = s.maxSizeY;
        lpMMI->ptMaxTrackSize.x = s.maxTrackX;
        lpMMI->ptMaxTrackSize.y = s.maxTrackY;
        lpMMI->ptMinTrackSize.x = s.minTrackX;
        lpMMI->ptMinTrackSize.y = s.minTrackY;
    }
    CFrameWnd::OnGetMinMaxInfo(lpMMI);
}

LRESULT CMainFrame::OnToolTip(WPARAM wParam, LPARAM)
{
    // The command's text above the pointer; a separator (0) or a command without a text
    // hides the balloon.
    CString text;
    if (wParam)
        text.LoadString(static_cast<UINT>(wParam));
    POINT p;
    ::GetCursorPos(&p);
    ScreenToClient(&p);
    // The point is in the frame's client coordinates, 36 pixels further down than the pointer:
    // (100, 50) gives (100, 86).
    m_wndBalloon.ShowBalloon(text, CPoint(p.x, p.y + 36), 0);
    return 1;
}
