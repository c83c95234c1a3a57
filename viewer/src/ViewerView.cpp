/*
 * Shows one picture in a scrolling window and lets the user mark a part, drag it out as a file,
 * drop in another picture, save it, send it or hand it to its associated program. The document
 * owns the picture; LoadFile replaces it, then renews scroll sizes, frame, title, offset and
 * selection. The selection is kept in picture pixels: mouse points pass through ToPicture on the
 * way in, and offset and scroll position are applied again for the screen. Modal boxes run under a
 * CRuxModal, and the view's close command, its WM_CLOSE and the control's close event all end in
 * CloseViewer.
 */
#include "ViewerView.h"

#include <mbstring.h>
#include <new>
#include <shlobj.h>

#include <string>

#include "GlobalBlock.h"
#include "MainFrame.h"
#include "PartsDll.h"
#include "SendImageDlg.h"
#include "TransferBlocks.h"
#include "VEMOPartsApp.h"
#include "ViewerApp.h"
#include "ViewerDoc.h"
#include "ViewerRules.h"
#include "resource.h"

IMPLEMENT_DYNCREATE(CViewerView, CScrollView)

BEGIN_MESSAGE_MAP(CViewerView, CScrollView)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_SETCURSOR()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONUP()
    ON_WM_RBUTTONDOWN()
    ON_WM_MOUSEMOVE()
    ON_WM_CLOSE()
    ON_WM_QUERYNEWPALETTE()
    ON_WM_PALETTECHANGED()
    ON_COMMAND(ID_FILE_OPEN_STD, OnFileOpen)
    ON_COMMAND(ID_FILE_SAVE_PICTURE_AS, OnFileSaveAs)
    ON_COMMAND(ID_VIEW_REFRESH_PICTURE, OnRefresh)
    ON_COMMAND(ID_VIEW_FIT_PICTURE, OnFit)
    ON_COMMAND(ID_SEND_IRTRANP, OnSendIrTranP)
    ON_UPDATE_COMMAND_UI(ID_SEND_IRTRANP, OnUpdateSendIrTranP)
    ON_COMMAND(ID_VIEW_ASSOCIATED, OnAssociated)
    ON_COMMAND(ID_FILE_CLOSE_VIEWER, OnCloseViewer)
END_MESSAGE_MAP()

BEGIN_EVENTSINK_MAP(CViewerView, CScrollView)
    ON_EVENT(CViewerView, 0, 2, OnRuxNotice, VTS_NONE)
    ON_EVENT(CViewerView, 0, 7, OnRuxClose, VTS_NONE)
    ON_EVENT(CViewerView, 0, 14, OnRuxEnableFrame, VTS_BOOL)
END_EVENTSINK_MAP()

namespace {

const char kOpenFilter[] =
    "Image Files ( *.bmp,*.jpg,*.jpeg,*.upf )|*.bmp;*.jpg;*.jpeg;*.upf|DIB Files ( *.bmp )|*.bmp|"
    "JPEG Files ( *.jpg,*.jpeg )|*.jpg;*.jpeg|UPF Files ( *.upf )|*.upf||";
// The order matters: OnFileSaveAs hands the chosen entry's number, counted from 1, to SaveAsPath,
// so JPEG arrives there as 2.
const char kSaveFilter[] = "DIB Files|*.bmp|JPEG Files|*.jpg|UPF Files|*.upf|| ";

// Stands for no press pending. A press in the client area plus the scroll position is never
// negative, so no real press can equal it.
const CPoint kNoClick(-1, -1);

viewer::Rect ToRules(const CRect& r) { return viewer::Rect(r.left, r.top, r.right, r.bottom); }
CRect FromRules(const viewer::Rect& r) { return CRect(r.left, r.top, r.right, r.bottom); }

CLIPFORMAT OwnFormat()
{
    // Registered once per process. The same name gives the same number in every process, so a
    // viewer in another host recognises the format too.
    static const CLIPFORMAT cf = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA("viewerview"));
    return cf;
}

CLIPFORMAT PartsImageFormat()
{
    static const CLIPFORMAT cf = static_cast<CLIPFORMAT>(::RegisterClipboardFormatA("VEMO_IMG"));
    return cf;
}

// A wide file name in the system's code page; empty when a character has no place there
// (such a file could not be opened by its narrow name).
CString NarrowName(const std::u16string& wide)
{
    const wchar_t* w = reinterpret_cast<const wchar_t*>(wide.c_str());
    BOOL lost = FALSE;
    // The first call only measures and reports lost characters. The length is passed explicitly,
    // so n counts no terminator and ReleaseBuffer gets the exact length.
    int n = ::WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(wide.size()), nullptr, 0, nullptr, &lost);
    if (n <= 0 || lost)
        return CString();
    CString out;
    char* buf = out.GetBuffer(n);
    ::WideCharToMultiByte(CP_ACP, 0, w, static_cast<int>(wide.size()), buf, n, nullptr, nullptr);
    out.ReleaseBuffer(n);
    return out;
}

}  // namespace

CViewerView::CViewerView()
    : m_ptClick(kNoClick), m_ptOffset(0, 0), m_hCursorFace(nullptr), m_hCursorDrag(nullptr), m_hCursorWhole(nullptr)
{
}

CViewerView::~CViewerView() {}

// NULL when there is no document or it is of another class, which is why the callers test it.
CViewerDoc* CViewerView::GetViewerDoc() const { return DYNAMIC_DOWNCAST(CViewerDoc, GetDocument()); }

CMainFrame* CViewerView::GetViewerFrame() const { return DYNAMIC_DOWNCAST(CMainFrame, GetParentFrame()); }

BOOL CViewerView::PreCreateWindow(CREATESTRUCT& cs)
{
    // A window class of the viewer's own: the range modes change its cursor.
    m_hCursorWhole = AfxGetApp()->LoadCursor(IDC_CURSOR_WHOLE);
    // The redraw styles repaint the whole view on a change of size, since the picture's offset,
    // and so each of its pixels, may move.
    cs.lpszClass = AfxRegisterWndClass(CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW, m_hCursorWhole,
                                       reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1));
    return CScrollView::PreCreateWindow(cs);
}

int CViewerView::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CScrollView::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Needs the window to exist, so it follows the base class; OLE was started in InitInstance.
    m_dropTarget.Register(this);
    CWinApp* app = AfxGetApp();
    m_hCursorFace = app->LoadCursor(IDC_CURSOR_FACE);
    m_hCursorDrag = app->LoadCursor(IDC_CURSOR_DRAG);
    // The system's temporary folder, where pictures dragged out are written (and where the
    // parts library's clean-up looks for them).
    char folder[MAX_PATH + 1] = {0};
    DWORD n = ::GetTempPathA(MAX_PATH, folder);
    // A result of MAX_PATH or more is the size that would have been needed, not a path. The folder
    // then stays empty, and DragOut does nothing.
    m_strTempFolder = (n > 0 && n < MAX_PATH) ? folder : "";
    if (!m_strTempFolder.IsEmpty() && m_strTempFolder.Right(1) != "\\")
        m_strTempFolder += "\\";
    // A scroll view must have its mapping mode and sizes before it is first drawn; LoadFile sets
    // the real ones.
    SetScrollSizes(MM_TEXT, CSize(0, 0));
    CMainFrame* frame = GetViewerFrame();
    // Style 0 leaves the control without WS_VISIBLE. Its identifier 0 is the one under which the
    // event sink map lists the control's events, so the two must change together. If it can't be
    // made, the view is still created.
    if (m_rux.Create(nullptr, nullptr, 0, CRect(50, 50, 100, 100), this, 0)) {
        m_rux.SetModuleType(VIEWER_MODULE_TYPE);
        m_rux.SetFrameWnd(static_cast<long>(reinterpret_cast<LONG_PTR>(frame ? frame->m_hWnd : nullptr)));
        m_rux.SetOption14(1);
        m_rux.InitControl(VIEWER_CONTROL_OPTIONS);
        m_rux.GetFilePath();
    }
    return 0;
}

void CViewerView::OnInitialUpdate()
{
    CScrollView::OnInitialUpdate();
    CString path = m_rux.GetFilePath();
    // A picture another viewer window shows already: that window comes up, this one goes.
    CWinApp* app = AfxGetApp();
    // Walks every document of every template; the GetNext calls move the positions on.
    for (POSITION tp = app->GetFirstDocTemplatePosition(); tp;) {
        CDocTemplate* t = app->GetNextDocTemplate(tp);
        for (POSITION dp = t->GetFirstDocPosition(); dp;) {
            CDocument* doc = t->GetNextDoc(dp);
            const CString& other = doc->GetPathName();
            // An exact comparison: the same file spelt with other capitals counts as another
            // picture. An empty path matches a document that has no file yet, this new one
            // included, so the window then closes without trying to load.
            if (_mbscmp(reinterpret_cast<const unsigned char*>(other.GetString()),
                        reinterpret_cast<const unsigned char*>(path.GetString())) != 0)
                continue;
            POSITION vp = doc->GetFirstViewPosition();
            if (CView* first = vp ? doc->GetNextView(vp) : nullptr) {
                if (CFrameWnd* f = first->GetParentFrame())
                    f->ActivateFrame();
            }
            CloseNewFrame();
            return;
        }
    }
    LoadFile(path);
    CViewerDoc* doc = GetViewerDoc();
    // LoadFile has already shown its box on failure; the window is not left open without a
    // picture.
    if (!doc || !doc->m_pPicture)
        CloseNewFrame();
}

void CViewerView::CloseNewFrame()
{
    CMainFrame* frame = GetViewerFrame();
    if (!frame)
        return;
    frame->m_bClosing = TRUE;
    frame->SetWindowPos(nullptr, -100, -100, 1, 1, SWP_NOZORDER | SWP_NOACTIVATE);
    // Posted, not sent: OnInitialUpdate is still running for this view, and closing at once would
    // destroy the view and frame under it. Until the message is handled, the window waits as a
    // single pixel off the corner of the screen.
    frame->PostMessage(WM_CLOSE);
}

void CViewerView::ShowBox(UINT nIDText, UINT nType)
{
    CRuxModal modal(m_rux);
    AfxMessageBox(nIDText, nType);
}

void CViewerView::LoadFile(LPCSTR lpszPath)
{
    // Drops arrive through OLE and not through one of the module's exported functions, so the
    // state is set here for the texts loaded below.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CViewerDoc* doc = GetViewerDoc();
    if (!doc)
        return;
    // On failure the document keeps its old picture, and returning here leaves title, scroll sizes
    // and selection matching it.
    if (!doc->LoadPicture(lpszPath)) {
        ShowBox(IDS_LOAD_FAILED, MB_OK);
        return;
    }
    // Fetched only now, because a successful load has deleted the picture the document held
    // before.
    CPixmora* picture = doc->m_pPicture;
    CRect size;
    picture->GetSize(size, 1);
    // Must precede ResizeParentToFit, which works from these sizes; the layout is recalculated
    // first so that it starts from the view's current size.
    SetScrollSizes(MM_TEXT, CSize(size.Width(), size.Height()));
    if (CMainFrame* frame = GetViewerFrame()) {
        frame->RecalcLayout();
        // Fitting shrinks only: a bigger picture leaves the window as it is (Fit grows it).
        ResizeParentToFit(TRUE);
        // One side over the limit is enough: an 800 by 300 picture gets a 640 by 480 frame and
        // scrolls, while one of exactly 640 by 480 keeps the fitted frame.
        if (size.Width() > 640 || size.Height() > 480)
            frame->SetWindowPos(nullptr, 0, 0, 640, 480, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        CString app;
        app.LoadString(IDS_APP_TITLE);
        int year = 0, month = 0, day = 0;
        UNIPICTURE record;
        // Zeroed so that a picture without a readable record leaves the year 0, and the title gets
        // zeros for the date.
        std::memset(&record, 0, sizeof record);
        SYSTEMTIME shot;
        std::memset(&shot, 0, sizeof shot);
        // The date counts when it has a year, whatever the conversion answers.
        if (picture->GetUnipictureData(&record))
            picture->UPFToSys(record.date, &shot);
        if (shot.wYear) {
            year = shot.wYear;
            month = shot.wMonth;
            day = shot.wDay;
        }
        frame->SetWindowText(viewer::ViewerTitle(app, doc->GetTitle(), size.Width(), size.Height(), year, month, day));
    }
    // The frame may have kept its size: place the picture for the view as it is now.
    UpdateOffset();
    // The old selection was in the previous picture's pixels and means nothing in the new one.
    ClearSelection();
    Invalidate();
}

// Depends on both the client area and the picture size, so it must run again whenever either
// changes: after a load, on sizing and after a fit. Without a picture or a window the offset is
// zero.
void CViewerView::UpdateOffset()
{
    CViewerDoc* doc = GetViewerDoc();
    if (!doc || !doc->m_pPicture || !m_hWnd) {
        m_ptOffset = CPoint(0, 0);
        return;
    }
    CRect client, size;
    GetClientRect(&client);
    doc->m_pPicture->GetSize(size, 1);
    m_ptOffset = CPoint(viewer::CentredOffset(client.Width(), size.Width()),
                        viewer::CentredOffset(client.Height(), size.Height()));
}

void CViewerView::OnSize(UINT nType, int cx, int cy)
{
    // The base class goes first because it may show or hide scroll bars, which changes the client
    // area measured next.
    CScrollView::OnSize(nType, cx, cy);
    UpdateOffset();
}

// In picture pixels with the corner at 0,0. Without a picture it is empty, so InPicture answers
// FALSE for every point.
CRect CViewerView::PictureRect() const
{
    CViewerDoc* doc = GetViewerDoc();
    if (!doc || !doc->m_pPicture)
        return CRect(0, 0, 0, 0);
    CRect size;
    doc->m_pPicture->GetSize(size, 1);
    return CRect(0, 0, size.Width(), size.Height());
}

CRect CViewerView::PlacedPictureRect() const
{
    CRect r = PictureRect();
    CPoint scroll = GetScrollPosition();
    // Picture to client adds the offset and takes away the scroll position: at offset 20,
    // unscrolled, a picture 100 wide lies from 20 to 120.
    r.OffsetRect(m_ptOffset.x - scroll.x, m_ptOffset.y - scroll.y);
    return r;
}

CPoint CViewerView::ToPicture(CPoint client) const
{
    CPoint scroll = GetScrollPosition();
    // The reverse of PlacedPictureRect: at offset 20, unscrolled, client 50 is picture 30; at
    // offset 0, scrolled by 30, client 10 is picture 40.
    return CPoint(client.x - m_ptOffset.x + scroll.x, client.y - m_ptOffset.y + scroll.y);
}

BOOL CViewerView::InPicture(CPoint client) const
{
    CPoint p = ToPicture(client);
    return viewer::Contains(ToRules(PictureRect()), p.x, p.y);
}

void CViewerView::OnDraw(CDC* pDC)
{
    CViewerDoc* doc = GetViewerDoc();
    CPixmora* picture = doc ? doc->m_pPicture : nullptr;
    if (!picture || !picture->m_hBitmap)
        return;
    HDC dc = pDC->GetSafeHdc();
    HPALETTE palette = static_cast<HPALETTE>(picture->GetPalette()->GetSafeHandle());
    // Selected as a background palette, so that painting does not take the system colours from the
    // active window.
    HPALETTE oldPalette = palette ? ::SelectPalette(dc, palette, TRUE) : nullptr;
    if (palette)
        ::RealizePalette(dc);
    CRect whole = PictureRect();
    POINT old;
    ::OffsetViewportOrgEx(dc, m_ptOffset.x, m_ptOffset.y, &old);
    // The scroll view has already moved the origin by the scroll position and the call above adds
    // the offset, so the picture draws from its own 0,0.
    picture->Draw(dc, CSize(whole.Width(), whole.Height()), 1, 1);
    ::SetViewportOrgEx(dc, old.x, old.y, nullptr);
    if (!m_rectSelect.IsRectEmpty()) {
        // Only the drawn frame is pulled inside; m_rectSelect keeps its value for saving. The
        // viewport is back to scrolling alone here, so the offset is added to the frame itself.
        CRect frame = FromRules(viewer::KeepOnePixelInside(ToRules(m_rectSelect), ToRules(whole)));
        frame.OffsetRect(m_ptOffset);
        CRectTracker tracker(&frame, CRectTracker::dottedLine);
        tracker.Draw(pDC);
    }
    // The picture owns its palette and may be deleted by the next load, so the palette must not
    // stay selected in the DC.
    if (oldPalette)
        ::SelectPalette(dc, oldPalette, TRUE);
}

// The rectangle is not used: OnDraw paints the frame from m_rectSelect, so callers set that first.
// UpdateWindow paints at once, because DragOut may follow and hold the thread in the drag loop.
void CViewerView::DrawTracker(const CRect&)
{
    Invalidate(FALSE);
    UpdateWindow();
}

void CViewerView::ClearSelection() { m_rectSelect.SetRectEmpty(); }

void CViewerView::SelectFace(CPoint client)
{
    CViewerDoc* doc = GetViewerDoc();
    if (!doc || !doc->m_pPicture)
        return;
    CWaitCursor wait;
    CRect face = doc->m_pPicture->GetFaceRect(ToPicture(client));
    CRect bounds;
    doc->m_pPicture->GetFirstSize(bounds);
    // The face is held within GetFirstSize, not within the GetSize rectangle the other selections
    // use.
    m_rectSelect = FromRules(viewer::KeepFaceInBounds(ToRules(face), ToRules(bounds)));
    DrawTracker(m_rectSelect);
}

void CViewerView::SelectWhole()
{
    m_rectSelect = PictureRect();
    DrawTracker(m_rectSelect);
}

void CViewerView::SelectDragged(CPoint client)
{
    CRectTracker band;
    // Runs its own mouse loop until the button is released or the drag is cancelled, so the
    // release does not reach OnLButtonUp.
    if (band.TrackRubberBand(this, client, TRUE)) {
        // The band is in client coordinates, so it is held against the placed picture first and
        // moved into picture pixels afterwards: at offset 20, unscrolled, a left edge of 50
        // becomes 30.
        viewer::Rect inside = viewer::KeepOnePixelInside(ToRules(band.m_rect), ToRules(PlacedPictureRect()));
        CPoint scroll = GetScrollPosition();
        m_rectSelect = FromRules(viewer::Offset(inside, scroll.x - m_ptOffset.x, scroll.y - m_ptOffset.y));
        // An empty rectangle can still carry coordinates; clearing sets all four to zero.
        if (m_rectSelect.IsRectEmpty())
            ClearSelection();
    } else {
        ClearSelection();
    }
    DrawTracker(m_rectSelect);
}

void CViewerView::SelectByMode(CPoint client)
{
    CMainFrame* frame = GetViewerFrame();
    // Without a viewer frame there is no mode to ask for, and the whole picture is taken.
    switch (frame ? frame->RangeMode() : ID_RANGE_WHOLE) {
    case ID_RANGE_FACE: SelectFace(client); break;
    case ID_RANGE_DRAG: SelectDragged(client); break;
    default: SelectWhole(); break;
    }
}

void CViewerView::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!InPicture(point)) {
        CScrollView::OnLButtonDown(nFlags, point);
        return;
    }
    // Without a selection, a press makes one. A press inside a selection is only remembered:
    // OnMouseMove turns it into a drag, OnLButtonUp into a click that clears. A press elsewhere in
    // the picture clears the selection at once.
    if (m_rectSelect.IsRectEmpty()) {
        m_ptClick = kNoClick;
        SelectByMode(point);
    } else if (m_rectSelect.PtInRect(ToPicture(point))) {
        CPoint scroll = GetScrollPosition();
        // Stored with the scroll position added but the offset left in; OnLButtonUp must build its
        // point the same way for the comparison to hold.
        m_ptClick = CPoint(point.x + scroll.x, point.y + scroll.y);
    } else {
        ClearSelection();
        Invalidate();
    }
}

void CViewerView::OnLButtonUp(UINT nFlags, CPoint point)
{
    CPoint scroll = GetScrollPosition();
    // Released exactly where it was pressed, with no drag in between: a plain click, which removes
    // the selection.
    if (m_ptClick != kNoClick && m_ptClick == CPoint(point.x + scroll.x, point.y + scroll.y)) {
        m_ptClick = kNoClick;
        ClearSelection();
        Invalidate();
    }
    CScrollView::OnLButtonUp(nFlags, point);
}

void CViewerView::OnMouseMove(UINT nFlags, CPoint point)
{
    // Other flags such as Shift and Ctrl are masked off, and the tests below are for equality, so
    // two buttons held together start nothing.
    UINT buttons = nFlags & (MK_LBUTTON | MK_RBUTTON | MK_MBUTTON);
    if (buttons == MK_RBUTTON && m_rectSelect.IsRectEmpty() && InPicture(point)) {
        SelectFace(point);
        DragOut(TRUE);
    } else if (buttons == MK_LBUTTON && m_ptClick != kNoClick) {
        DragOut(FALSE);
        CMainFrame* frame = GetViewerFrame();
        // DragOut clears the selection when nothing took the file; in whole mode it is set again.
        if (frame && frame->RangeMode() == ID_RANGE_WHOLE)
            SelectWhole();
        // The drag loop has taken the button's release, so OnLButtonUp won't clear the press; left
        // set, it would start another drag on a later move.
        m_ptClick = kNoClick;
    } else {
        CScrollView::OnMouseMove(nFlags, point);
    }
}

void CViewerView::OnRButtonDown(UINT nFlags, CPoint point)
{
    if (InPicture(point) && m_rectSelect.IsRectEmpty()) {
        SelectFace(point);
        // Copied because DragOut may clear m_rectSelect, and the area to repaint is worked out
        // from it below.
        CRect selection = m_rectSelect;
        DragOut(TRUE);
        ClearSelection();
        // The whole window without erasing when nothing lies beside the picture, else only
        // where the frame was.
        if (m_ptOffset == CPoint(0, 0) || PictureRect() == (PictureRect() | selection)) {
            Invalidate(FALSE);
        } else {
            CPoint scroll = GetScrollPosition();
            selection.OffsetRect(m_ptOffset.x - scroll.x, m_ptOffset.y - scroll.y);
            // The tracker draws its line one pixel outside the rectangle. Erasing is needed
            // because OnDraw paints nothing beside the picture and would leave the line standing
            // there.
            selection.InflateRect(1, 1);
            InvalidateRect(&selection, TRUE);
        }
    }
    CScrollView::OnRButtonDown(nFlags, point);
}

// Saves the selected part to a temporary file and offers that file in a drag. With byPoint the
// selection goes whatever the outcome; otherwise it goes only if nothing took the file. The early
// return leaves it as it is.
void CViewerView::DragOut(BOOL byPoint)
{
    CViewerDoc* doc = GetViewerDoc();
    CPixmora* picture = doc ? doc->m_pPicture : nullptr;
    if (!picture || m_rectSelect.IsRectEmpty() || m_strTempFolder.IsEmpty())
        return;
    // A name of its own, made in the moment: the millisecond steps on while the name is
    // taken, and the file is made before anyone else can take it.
    SYSTEMTIME now;
    ::GetLocalTime(&now);
    CString extension = viewer::ExtensionOf(picture->GetSavePath());
    CString path;
    HANDLE reserved = INVALID_HANDLE_VALUE;
    // Begun at millisecond 998, the names tried are 998, 999, 0, 1 and so on, the second staying
    // as it was. CREATE_NEW fails on a name in use; any other error, such as a missing folder,
    // would only repeat and ends the loop.
    for (int step = 0; step < 1000 && reserved == INVALID_HANDLE_VALUE; ++step) {
        viewer::LocalTime t = {now.wYear, now.wMonth, now.wDay, now.wHour, now.wMinute, now.wSecond,
                               (now.wMilliseconds + step) % 1000};
        path = viewer::TempPictureName(m_strTempFolder, t, extension);
        reserved = ::CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (reserved == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS &&
            ::GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    bool saved = false;
    if (reserved != INVALID_HANDLE_VALUE) {
        ::CloseHandle(reserved);
        // The handle was opened without sharing and had to be closed before Save could write; the
        // empty file keeps the name taken meanwhile.
        saved = picture->Save(path, m_rectSelect, 0) != FALSE;
        if (!saved)
            ::DeleteFileA(path);
    }
    DROPEFFECT effect = DROPEFFECT_NONE;
    if (saved) {
        // The file as a dropped file list, also under the viewer's own format so that no
        // viewer window takes it back.
        std::vector<unsigned char> list = transfer::WriteFileList({std::string(path.GetString())});
        // Two separate blocks, because the data source takes ownership of each one it is given and
        // frees it.
        HGLOBAL files = GlobalCopyOf(list), own = GlobalCopyOf(list);
        COleDataSource source;
        FORMATETC format = {CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        source.CacheGlobalData(CF_HDROP, files, &format);
        format.cfFormat = OwnFormat();
        source.CacheGlobalData(OwnFormat(), own, &format);
        effect = source.DoDragDrop(DROPEFFECT_MOVE);
        // Nobody took the file, so it goes. After an accepted drop it stays, since the target may
        // read it later.
        if (effect == DROPEFFECT_NONE)
            ::DeleteFileA(path);
    }
    if (byPoint || effect == DROPEFFECT_NONE) {
        ClearSelection();
        Invalidate(FALSE);
    }
}

BOOL CViewerView::ResolveLink(CString& path)
{
    // S_FALSE, for COM already running, counts as success and needs its CoUninitialize as well. A
    // failure because the thread uses another model leaves COM usable but must not be balanced,
    // hence the test at the end.
    HRESULT init = ::CoInitialize(nullptr);
    BOOL resolved = FALSE;
    IShellLinkA* link = nullptr;
    if (SUCCEEDED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                     reinterpret_cast<void**>(&link))) &&
        link) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) && file) {
            WCHAR wide[MAX_PATH] = {0};
            char target[MAX_PATH] = {0};
            // IPersistFile takes wide names only. GetPath answers S_FALSE for a link whose target
            // is not a file, which SUCCEEDED would let through. The path is replaced only when all
            // steps succeed.
            if (::MultiByteToWideChar(CP_ACP, 0, path, -1, wide, MAX_PATH) > 0 &&
                SUCCEEDED(file->Load(wide, STGM_READ)) &&
                link->GetPath(target, MAX_PATH, nullptr, SLGP_UNCPRIORITY) == S_OK && target[0]) {
                path = target;
                resolved = TRUE;
            }
            file->Release();
        }
        link->Release();
    }
    if (SUCCEEDED(init))
        ::CoUninitialize();
    return resolved;
}

CString CViewerView::DroppedPicture(COleDataObject* pDataObject) const
{
    // A drag from a viewer window carries the viewer's format and is refused, so a dragged part
    // does not replace the picture it came from.
    if (!pDataObject || pDataObject->IsDataAvailable(OwnFormat()) || pDataObject->IsDataAvailable(PartsImageFormat()))
        return CString();
    HGLOBAL block = pDataObject->GetGlobalData(CF_HDROP);
    if (!block)
        return CString();
    transfer::FileList list;
    const auto* bytes = static_cast<const unsigned char*>(::GlobalLock(block));
    // The block's size goes along so that the reader knows where the list ends. The block belongs
    // to the caller and is freed once read.
    bool read = bytes && transfer::ReadFileList(bytes, ::GlobalSize(block), &list);
    if (bytes)
        ::GlobalUnlock(block);
    ::GlobalFree(block);
    if (!read)
        return CString();
    // Only the first file of a drop counts, because a viewer window shows one picture.
    CString name = list.wide ? NarrowName(list.wideNames.front())
                             : CString(list.names.front().data(), static_cast<int>(list.names.front().size()));
    // The answer is not needed: if the link can't be resolved, the name stays as it was and the
    // test below decides.
    if (viewer::IsShellLinkName(name))
        ResolveLink(name);
    return viewer::IsDroppablePictureName(name) ? name : CString();
}

DROPEFFECT CViewerView::OnDragEnter(COleDataObject* pDataObject, DWORD, CPoint)
{
    return DroppedPicture(pDataObject).IsEmpty() ? DROPEFFECT_NONE : DROPEFFECT_COPY;
}

DROPEFFECT CViewerView::OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    // The full test runs on every movement over the view, including reading the list and resolving
    // a link.
    return OnDragEnter(pDataObject, dwKeyState, point);
}

BOOL CViewerView::OnDrop(COleDataObject* pDataObject, DROPEFFECT, CPoint)
{
    CString picture = DroppedPicture(pDataObject);
    if (picture.IsEmpty())
        return FALSE;
    LoadFile(picture);
    return TRUE;
}

BOOL CViewerView::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    if (nHitTest == HTCLIENT) {
        CMainFrame* frame = GetViewerFrame();
        UINT mode = frame ? frame->RangeMode() : ID_RANGE_WHOLE;
        HCURSOR cursor = mode == ID_RANGE_FACE ? m_hCursorFace : mode == ID_RANGE_DRAG ? m_hCursorDrag : m_hCursorWhole;
        // The default handling takes the cursor from the window class, so changing the class is
        // enough. The class is shared by the viewer's views, whose modes may differ, so it is set
        // anew each time.
        if (cursor)
            ::SetClassLongPtrA(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
    }
    return CScrollView::OnSetCursor(pWnd, nHitTest, message);
}

BOOL CViewerView::OnQueryNewPalette()
{
    CViewerDoc* doc = GetViewerDoc();
    HPALETTE palette = doc && doc->m_pPicture ? static_cast<HPALETTE>(doc->m_pPicture->GetPalette()->GetSafeHandle())
                                              : nullptr;
    if (!palette)
        return FALSE;
    HDC dc = ::GetDC(m_hWnd);
    // As a foreground palette, since the window is about to become active. A nonzero count of
    // changed entries means the pixels on screen no longer fit their colours, so the view
    // repaints.
    HPALETTE old = ::SelectPalette(dc, palette, FALSE);
    UINT changed = ::RealizePalette(dc);
    ::SelectPalette(dc, old, FALSE);
    ::ReleaseDC(m_hWnd, dc);
    if (changed)
        Invalidate();
    return changed != 0;
}

void CViewerView::OnPaletteChanged(CWnd* pFocusWnd)
{
    // Realizing a palette can send this message again; answering the view's own change would go
    // round without end.
    if (pFocusWnd && pFocusWnd->GetSafeHwnd() == m_hWnd)
        return;
    CViewerDoc* doc = GetViewerDoc();
    HPALETTE palette = doc && doc->m_pPicture ? static_cast<HPALETTE>(doc->m_pPicture->GetPalette()->GetSafeHandle())
                                              : nullptr;
    if (!palette)
        return;
    HDC dc = ::GetDC(m_hWnd);
    HPALETTE old = ::SelectPalette(dc, palette, TRUE);
    UINT changed = ::RealizePalette(dc);
    ::SelectPalette(dc, old, TRUE);
    ::ReleaseDC(m_hWnd, dc);
    if (changed)
        Invalidate();
}

void CViewerView::OnFileOpen()
{
    CFileDialog dialog(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kOpenFilter, this);
    int answer;
    {
        // The inner block ends the guard before LoadFile, whose failure box sets up its own;
        // nested, the inner guard's end would report the modal state over too early.
        CRuxModal modal(m_rux);
        answer = dialog.DoModal();
    }
    if (answer == IDOK)
        LoadFile(dialog.GetPathName());
}

void CViewerView::OnFileSaveAs()
{
    CViewerDoc* doc = GetViewerDoc();
    CPixmora* picture = doc ? doc->m_pPicture : nullptr;
    if (!picture)
        return;
    // No overwrite prompt is asked of the dialog: the final name is known only after SaveAsPath,
    // so the question comes below.
    CFileDialog dialog(FALSE, nullptr, viewer::FileTitleOf(picture->GetSavePath()), OFN_HIDEREADONLY, kSaveFilter, this);
    int answer;
    {
        CRuxModal modal(m_rux);
        answer = dialog.DoModal();
    }
    if (answer != IDOK)
        return;
    CString path = viewer::SaveAsPath(dialog.GetPathName(), static_cast<int>(dialog.m_ofn.nFilterIndex));
    if (::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
        CRuxModal modal(m_rux);
        if (MessageBox("ファイルが存在します。上書きしますか？", "名前を付けて保存", MB_YESNO | MB_ICONINFORMATION) != IDYES)
            return;
    }
    // The empty rectangle leaves the selection out of it; DragOut passes the marked part here.
    if (!picture->Save(path, CRect(0, 0, 0, 0), 0))
        ShowBox(IDS_SAVE_FAILED, MB_OK | MB_ICONEXCLAMATION);
}

void CViewerView::OnRefresh()
{
    if (CViewerDoc* doc = GetViewerDoc()) {
        // A copy, because the load sets the document's path name while the path passed in is still
        // in use.
        CString path = doc->GetPathName();
        LoadFile(path);
    }
}

void CViewerView::OnFit()
{
    CRect whole = PictureRect();
    SetScrollSizes(MM_TEXT, CSize(whole.Width(), whole.Height()));
    // FALSE lets the frame grow as well as shrink. The offset is worked out afterwards from the
    // client area that results.
    ResizeParentToFit(FALSE);
    UpdateOffset();
}

void CViewerView::OnSendIrTranP()
{
    CViewerDoc* doc = GetViewerDoc();
    if (!doc || !doc->m_pPicture)
        return;
    CStringList paths;
    // The file on disk is what gets sent, not the picture in memory or the selection.
    paths.AddTail(doc->m_pPicture->GetSavePath());
    // The sending library's dialog is its own and may be larger than its header tells: it
    // is made in room to spare and called and destroyed by name, never through a table of
    // virtual functions that another build of the library may lay out otherwise.
    alignas(16) unsigned char room[sizeof(CSendImageDlg) + 4096];
    CSendImageDlg* dialog = new (room) CSendImageDlg(this);
    {
        CRuxModal modal(m_rux);
        dialog->CSendImageDlg::SendImage(&paths);
    }
    // Placement new has no matching delete, so the destructor is called by hand; the room itself
    // goes with the stack frame.
    dialog->CSendImageDlg::~CSendImageDlg();
}

void CViewerView::OnUpdateSendIrTranP(CCmdUI* pCmdUI)
{
    // Sending over infrared in the IrTran-P way needs the line set to it; without the parts
    // library's settings there is no line.
    CVEMOPartsApp* parts = GetPartsApp();
    // The NULL test comes first, so nothing is asked of a missing library; one answer that differs
    // disables the command.
    pCmdUI->Enable(parts && parts->GetLineInfo() == 1 && parts->GetLineMode(1) == 1 && parts->GetSendMode() == 0 &&
                   parts->GetLineType() == 2);
}

void CViewerView::OnAssociated()
{
    CViewerDoc* doc = GetViewerDoc();
    if (!doc || !doc->m_pPicture)
        return;
    HINSTANCE result = ::ShellExecuteA(m_hWnd, nullptr, doc->m_pPicture->GetSavePath(), nullptr, nullptr, SW_SHOWNORMAL);
    UINT_PTR code = reinterpret_cast<UINT_PTR>(result);
    if (code >= 32) {
        if (CFrameWnd* frame = GetParentFrame())
            frame->PostMessage(WM_CLOSE);
        return;
    }
    // ShellExecute reports failure as a small number in place of a handle: 2 for a missing file, 3
    // for a missing path, 27 for an incomplete association and 31 for none.
    UINT text = code == 2 ? IDS_FILE_NOT_FOUND
                : code == 3 ? IDS_PATH_NOT_FOUND
                : code == 27 ? IDS_ASSOC_INVALID
                : code == 31 ? IDS_ASSOC_NONE
                             : IDS_ASSOC_FAILED;
    ShowBox(text, MB_OK);
}

void CViewerView::CloseViewer()
{
    // The control is a member of this view and has to be told while it still exists. Once the
    // document or frame is closed, this object may be gone, so neither this method nor its callers
    // may touch members afterwards.
    m_rux.NotifyClose(0);
    if (CDocument* doc = GetDocument()) {
        doc->OnCloseDocument();   // takes this view and its frame
    } else if (CFrameWnd* frame = GetParentFrame()) {
        frame->DestroyWindow();
    }
}

void CViewerView::OnCloseViewer() { CloseViewer(); }
void CViewerView::OnClose() { CloseViewer(); }

BOOL CViewerView::OnRuxNotice() { return TRUE; }

BOOL CViewerView::OnRuxClose()
{
    CloseViewer();
    return TRUE;
}

BOOL CViewerView::OnRuxEnableFrame(BOOL bEnable)
{
    // The whole frame is switched, so its menu and borders stop taking input along with the view.
    if (CFrameWnd* frame = GetParentFrame())
        frame->EnableWindow(bEnable);
    return TRUE;
}
