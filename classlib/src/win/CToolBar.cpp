/*
 * Implements the tool bar and status bar of a frame window on top of the Windows common controls.
 * The shared base places a bar along the top or bottom of an area and takes its height off that
 * area, so bars laid out in turn stack up. A tool bar needs its sizes first, then the bitmap, then
 * the buttons, as the later steps count images by the earlier ones. The status bar keeps ids,
 * styles and widths of its panes in three parallel arrays and sends the control the right edges
 * worked out from them.
 */
#include "CToolBar.h"

#include <vector>

#include "ModuleState.h"
#include "ThreadState.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)
CControlBar::CControlBar() : m_dwStyle(0) {}
CControlBar::~CControlBar() {}
int CControlBar::GetCount() const { return 0; }
void CControlBar::SetBarStyle(DWORD dwStyle) { m_dwStyle = dwStyle; }

// The base answers with the window's present height and ignores the width; CToolBar and CStatusBar
// work theirs out.
int CControlBar::CalcBarHeight(int)
{
    RECT me;
    ::GetWindowRect(m_hWnd, &me);
    return me.bottom - me.top;
}

// Lays the bar out against the parent's whole client area, so space taken by other bars is not
// considered here.
int CControlBar::RecalcLayout()
{
    HWND parent = ::GetParent(m_hWnd);
    if (!parent)
        return 0;
    CRect area;
    ::GetClientRect(parent, &area);
    return RecalcLayout(area);
}

int CControlBar::RecalcLayout(CRect& area)
{
    if (!m_hWnd)
        return 0;
    int h = CalcBarHeight(area.Width());
    int y;
    // In an area from 0 to 300, a top bar 26 high goes to y 0 and leaves 26 to 300; a bottom bar
    // 20 high then goes to y 280 and leaves 26 to 280.
    if (m_dwStyle & CBRS_ALIGN_BOTTOM) {
        y = area.bottom - h;
        area.bottom -= h;
    } else {
        y = area.top;
        area.top += h;
    }
    ::SetWindowPos(m_hWnd, nullptr, area.left, y, area.Width(), h, SWP_NOZORDER | SWP_NOACTIVATE);
    return h;
}

// ---- CToolBar ----
IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

BEGIN_MESSAGE_MAP(CToolBar, CControlBar)
    ON_NOTIFY_RANGE(TTN_GETDISPINFOA, 0, 0xFFFF, OnToolTipText)
    ON_NOTIFY_RANGE(TTN_GETDISPINFOW, 0, 0xFFFF, OnToolTipText)
END_MESSAGE_MAP()

CToolBar::CToolBar() : m_hbmImage(nullptr)
{
    // The image size in force until SetSizes or LoadToolBar gives another; LoadBitmap divides by
    // it.
    m_sizeImage.cx = 16;
    m_sizeImage.cy = 15;
    m_szTipA[0] = 0;
    m_szTipW[0] = 0;
}

CToolBar::~CToolBar()
{
    if (m_hbmImage)
        ::DeleteObject(m_hbmImage);
}

BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) { return CreateEx(pParentWnd, 0, dwStyle, nID); }

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID)
{
    ClassLibInitCommonControls();
    // The low 16 bits of dwStyle are bar styles, kept here and not given to Windows; the high half
    // holds the window styles.
    m_dwStyle = dwStyle & 0xFFFF;
    // The CCS flags stop the control from moving and sizing itself, which would undo what
    // RecalcLayout does.
    DWORD style = (dwStyle & 0xFFFF0000) | dwCtrlStyle | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER;
    if (dwStyle & CBRS_TOOLTIPS)
        style |= TBSTYLE_TOOLTIPS;
    if (!CWnd::CreateEx(0, TOOLBARCLASSNAMEA, nullptr, style | WS_CHILD, CRect(0, 0, 100, 26), pParentWnd, nID))
        return FALSE;
    // The control needs the structure size before any button is added, as it tells from it which
    // TBBUTTON layout the caller uses.
    SendMessage(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    return TRUE;
}

void CToolBar::SetBarStyle(DWORD dwStyle)
{
    CControlBar::SetBarStyle(dwStyle);
    if (!m_hWnd)
        return;
    HWND tips = reinterpret_cast<HWND>(SendMessage(TB_GETTOOLTIPS));
    // Tips are switched off but the tip control stays, so that a later call can simply activate it
    // again.
    if (!(dwStyle & CBRS_TOOLTIPS)) {
        if (tips)
            ::SendMessageA(tips, TTM_ACTIVATE, FALSE, 0);
        return;
    }
    if (!tips) {
        // A bar made without TBSTYLE_TOOLTIPS has no tip control: make one, with a tool for
        // each button there is now (buttons added later get theirs from the control).
        tips = ::CreateWindowExA(0, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                 CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, m_hWnd, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
        if (!tips)
            return;
        SendMessage(TB_SETTOOLTIPS, reinterpret_cast<WPARAM>(tips));
        int n = GetCount();
        for (int i = 0; i < n; ++i) {
            UINT id = GetItemID(i);
            if (id == ID_SEPARATOR)
                continue;
            TTTOOLINFOA ti = {};
            // The shorter structure size is accepted by older common controls too, which refuse
            // the longer one.
            ti.cbSize = TTTOOLINFOA_V1_SIZE;
            ti.hwnd = m_hWnd;
            ti.uId = id;
            // No text is stored with the tool: the control asks for it when the tip is due, and
            // OnToolTipText answers. uId is the command id and comes back there as idFrom.
            ti.lpszText = LPSTR_TEXTCALLBACKA;
            GetItemRect(i, &ti.rect);
            ::SendMessageA(tips, TTM_ADDTOOLA, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
    ::SendMessageA(tips, TTM_ACTIVATE, TRUE, 0);
}

// A command's string holds the status text and, after a line break, the tip: "Save the file\nSave"
// gives the tip "Save". Without a string or a line break the tip is empty.
void CToolBar::OnToolTipText(UINT, NMHDR* pNMHDR, LRESULT* pResult)
{
    CString full, tip;
    if (full.LoadString(static_cast<UINT>(pNMHDR->idFrom))) {
        int nl = full.Find('\n');
        if (nl >= 0)
            tip = full.Mid(nl + 1);
    }
    // The text goes into members because the control reads it through the pointer after this
    // handler has returned. A tip longer than the buffer is cut.
    lstrcpynA(m_szTipA, tip, sizeof m_szTipA);
    if (!::MultiByteToWideChar(CP_ACP, 0, m_szTipA, -1, m_szTipW, sizeof m_szTipW / sizeof m_szTipW[0]))
        m_szTipW[0] = 0;
    // The control asks in the form the bar's window answers WM_NOTIFYFORMAT with.
    if (pNMHDR->code == TTN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTTDISPINFOW*>(pNMHDR);
        info->lpszText = m_szTipW;
        // A null instance says that lpszText points to text and is not a string resource id.
        info->hinst = nullptr;
    } else {
        auto* info = reinterpret_cast<NMTTDISPINFOA*>(pNMHDR);
        info->lpszText = m_szTipA;
        info->hinst = nullptr;
    }
    *pResult = 0;
}

namespace {

WORD Word(const BYTE* p) { return static_cast<WORD>(p[0] | (p[1] << 8)); }
// The top byte is shifted as a DWORD, since 0x80 or more shifted by 24 would not fit a signed int.
DWORD Dword(const BYTE* p) { return static_cast<DWORD>(p[0] | (p[1] << 8) | (p[2] << 16)) | (static_cast<DWORD>(p[3]) << 24); }

// A tool-bar resource, in either of the two layouts resource compilers write: words
// (version 1, image width, height, item count, the items) or double words (width, height,
// count, the items). FALSE when the data fits neither.
bool ParseToolBar(const BYTE* data, DWORD size, SIZE& image, std::vector<UINT>& ids)
{
    ids.clear();
    // The first word tells the layouts apart: a double-word width of 16 begins with the word 16,
    // not with 1. If the count does not fit the size, the second layout is still tried.
    if (size >= 8 && Word(data) == 1) {
        DWORD count = Word(data + 6);
        // The count is at most 65535, so the product cannot overflow; 5 items need 8 + 10 = 18
        // bytes.
        if (size >= 8 + count * 2) {
            image.cx = Word(data + 2);
            image.cy = Word(data + 4);
            for (DWORD i = 0; i < count; ++i)
                ids.push_back(Word(data + 8 + i * 2));
            return image.cx > 0 && image.cy > 0;
        }
    }
    if (size >= 12) {
        DWORD count = Dword(data + 8);
        // Dividing the remaining bytes avoids count * 4, which could wrap for a large count and
        // pass the test.
        if (count <= (size - 12) / 4) {
            image.cx = static_cast<LONG>(Dword(data));
            image.cy = static_cast<LONG>(Dword(data + 4));
            for (DWORD i = 0; i < count; ++i)
                ids.push_back(Dword(data + 12 + i * 4));
            // Sizes of 0x10000 and more are refused; SetSizes packs width and height into 16 bits
            // each.
            return image.cx > 0 && image.cy > 0 && image.cx < 0x10000 && image.cy < 0x10000;
        }
    }
    return false;
}

}  // namespace

BOOL CToolBar::LoadToolBar(LPCSTR lpszResourceName)
{
    LPCSTR type = MAKEINTRESOURCEA(241);   // RT_TOOLBAR
    HINSTANCE h = AfxFindResourceHandle(lpszResourceName, type);
    HRSRC res = ::FindResourceA(h, lpszResourceName, type);
    if (!res)
        return FALSE;
    DWORD size = ::SizeofResource(h, res);
    HGLOBAL g = ::LoadResource(h, res);
    const BYTE* data = g ? static_cast<const BYTE*>(::LockResource(g)) : nullptr;
    SIZE image;
    std::vector<UINT> ids;
    if (!data || !ParseToolBar(data, size, image, ids))
        return FALSE;
    m_sizeImage = image;
    // The button is 7 pixels larger than its image each way: 16 by 15 gives 23 by 22.
    SIZE button = {image.cx + 7, image.cy + 7};
    // Has to come before LoadBitmap, because the control cuts the strip into images by the size it
    // knows at that time.
    SetSizes(button, m_sizeImage);
    if (!LoadBitmap(lpszResourceName))
        return FALSE;
    // The resource lists ids in the order of the images, separators included, which is the form
    // SetButtons expects.
    return SetButtons(ids.data(), static_cast<int>(ids.size()));
}

BOOL CToolBar::LoadBitmap(LPCSTR lpszResourceName)
{
    HINSTANCE h = AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    HBITMAP bmp = static_cast<HBITMAP>(::LoadImageA(h, lpszResourceName, IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
    if (!bmp)
        return FALSE;
    BITMAP bm;
    ::GetObjectA(bmp, sizeof bm, &bm);
    // With a null instance the second field is taken as a bitmap handle and not as a resource id.
    TBADDBITMAP add = {nullptr, reinterpret_cast<UINT_PTR>(bmp)};
    // The strip holds the images side by side: 160 pixels at 16 each make 10, and a remainder is
    // not counted.
    int images = m_sizeImage.cx > 0 ? bm.bmWidth / m_sizeImage.cx : 0;
    if (SendMessage(TB_ADDBITMAP, static_cast<WPARAM>(images), reinterpret_cast<LPARAM>(&add)) == -1) {
        ::DeleteObject(bmp);
        return FALSE;
    }
    // The earlier bitmap goes only once the control has accepted the new one, so a failed load
    // leaves m_hbmImage as it was.
    if (m_hbmImage)
        ::DeleteObject(m_hbmImage);
    m_hbmImage = bmp;
    return TRUE;
}

BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount)
{
    // The buttons behind a deleted one move up, so deleting index 0 again and again empties the
    // bar.
    while (SendMessage(TB_BUTTONCOUNT) > 0)
        SendMessage(TB_DELETEBUTTON, 0);
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        TBBUTTON b = {};
        // A null array makes nIDCount separators.
        UINT id = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        if (id == ID_SEPARATOR) {
            b.fsStyle = TBSTYLE_SEP;
            // For a separator this field is its width in pixels, not an image number.
            b.iBitmap = 6;
        } else {
            // Separators use up no image: the ids 10, separator, 11 get the images 0 and 1.
            b.iBitmap = image++;
            b.idCommand = static_cast<int>(id);
            b.fsState = TBSTATE_ENABLED;
            b.fsStyle = TBSTYLE_BUTTON;
        }
        if (!SendMessage(TB_ADDBUTTONSA, 1, reinterpret_cast<LPARAM>(&b)))
            return FALSE;
    }
    // The height comes from the buttons, so the bar is laid out again once they are in.
    RecalcLayout();
    return TRUE;
}

void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage)
{
    m_sizeImage = sizeImage;
    SendMessage(TB_SETBITMAPSIZE, 0, MAKELONG(sizeImage.cx, sizeImage.cy));
    SendMessage(TB_SETBUTTONSIZE, 0, MAKELONG(sizeButton.cx, sizeButton.cy));
}

int CToolBar::GetCount() const { return static_cast<int>(SendMessage(TB_BUTTONCOUNT)); }

int CToolBar::CommandToIndex(UINT nIDFind) const { return static_cast<int>(SendMessage(TB_COMMANDTOINDEX, nIDFind)); }

UINT CToolBar::GetItemID(int nIndex) const
{
    TBBUTTON b = {};
    if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&b)))
        return 0;
    return (b.fsStyle & TBSTYLE_SEP) ? ID_SEPARATOR : static_cast<UINT>(b.idCommand);
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (!SendMessage(TB_GETITEMRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)))
        ::SetRectEmpty(lpRect);
}

UINT CToolBar::GetButtonStyle(int nIndex) const
{
    TBBUTTON b = {};
    if (!SendMessage(TB_GETBUTTON, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&b)))
        return 0;
    // The style fills the low word and the state the high word, the form SetButtonStyle takes: an
    // enabled plain button gives 0x00040000.
    return static_cast<UINT>(b.fsStyle) | (static_cast<UINT>(b.fsState) << 16);
}

void CToolBar::SetButtonStyle(int nIndex, UINT nStyle)
{
    TBBUTTONINFOA info = {};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_STYLE | TBIF_STATE | TBIF_BYINDEX;
    info.fsStyle = static_cast<BYTE>(nStyle & 0xFF);
    info.fsState = static_cast<BYTE>((nStyle >> 16) & 0xFF);
    // A caller who passes a style alone leaves the state bits 0, which would disable the button;
    // it is made enabled instead.
    if (!info.fsState)
        info.fsState = TBSTATE_ENABLED;
    SendMessage(TB_SETBUTTONINFOA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(&info));
}

int CToolBar::CalcBarHeight(int nWidth)
{
    SendMessage(TB_AUTOSIZE);
    RECT r;
    int count = static_cast<int>(SendMessage(TB_BUTTONCOUNT));
    // A bar without buttons is measured from its image: 15 + 7 + 4 is 26. Otherwise the bottom of
    // the first button plus 2 decides, so a single row of buttons is assumed.
    int h = m_sizeImage.cy + 7 + 4;
    if (count > 0 && SendMessage(TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r)))
        h = r.bottom + 2;
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, nWidth, h, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    return h;
}

void CToolBar::OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHandler)
{
    int n = GetCount();
    for (int i = 0; i < n; ++i) {
        UINT id = GetItemID(i);
        if (id == ID_SEPARATOR)
            continue;
        // A fresh object for each button, so that nothing a handler did for one command carries
        // over to the next.
        CCmdUI ui;
        ui.m_nID = id;
        ui.m_nIndex = static_cast<UINT>(i);
        ui.m_pOther = this;
        ui.DoUpdate(pTarget, bDisableIfNoHandler);
    }
}

// ---- CStatusBar ----
IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)
CStatusBar::CStatusBar() {}
CStatusBar::~CStatusBar() {}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID)
{
    ClassLibInitCommonControls();
    m_dwStyle = dwStyle & 0xFFFF;
    DWORD style = (dwStyle & 0xFFFF0000) | CCS_NOPARENTALIGN | CCS_NORESIZE | WS_CHILD;
    return CWnd::CreateEx(0, STATUSCLASSNAMEA, nullptr, style, CRect(0, 0, 100, 20), pParentWnd, nID);
}

BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount)
{
    // The limit keeps pane numbers at 254 or below; the control uses 255 for its simple mode.
    if (nIDCount < 1 || nIDCount > 255)
        return FALSE;
    m_ids.RemoveAll();
    m_paneStyles.RemoveAll();
    m_paneWidths.RemoveAll();
    for (int i = 0; i < nIDCount; ++i) {
        m_paneStyles.Add(SBPS_NORMAL);
        // -1 marks a width nobody has set: GetPaneInfo then measures the pane, and LayoutPanes
        // counts it as 80 pixels.
        m_paneWidths.Add(static_cast<DWORD>(-1));
    }
    std::vector<int> edges(static_cast<size_t>(nIDCount));
    RECT client;
    ::GetClientRect(::GetParent(m_hWnd), &client);
    // A parent without width yet, such as a minimized one, counts as 100 pixels wide.
    int width = client.right > 0 ? client.right : 100;
    // With a width of 400 and three panes the right edges are 240, 320 and -1, where -1 lets the
    // last pane run to the end of the bar.
    for (int i = 0; i < nIDCount; ++i) {
        UINT id = lpIDArray ? lpIDArray[i] : ID_SEPARATOR;
        m_ids.Add(id);
        // The first pane stretches; the others are 80 pixels each, from the right.
        edges[static_cast<size_t>(i)] = (i == nIDCount - 1) ? -1 : width - 80 * (nIDCount - 1 - i);
    }
    if (!SendMessage(SB_SETPARTS, static_cast<WPARAM>(nIDCount), reinterpret_cast<LPARAM>(edges.data())))
        return FALSE;
    for (int i = 0; i < nIDCount; ++i) {
        CString text;
        if (m_ids[i] != ID_SEPARATOR)
            text.LoadString(m_ids[i]);
        SetPaneText(i, text, FALSE);
    }
    return TRUE;
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate)
{
    if (nIndex < 0 || nIndex >= m_ids.GetSize())
        return FALSE;
    UINT style = GetPaneStyle(nIndex);
    // The pane number sits in the low byte of this parameter and the drawing flags above it, so
    // the two can be joined with OR.
    WPARAM how = static_cast<WPARAM>(nIndex) | ((style & SBPS_NOBORDERS) ? SBT_NOBORDERS : 0) |
                 ((style & SBPS_POPOUT) ? SBT_POPOUT : 0);
    BOOL ok = static_cast<BOOL>(SendMessage(SB_SETTEXTA, how, reinterpret_cast<LPARAM>(lpszNewText ? lpszNewText : "")));
    if (bUpdate)
        UpdateWindow();
    return ok;
}

CString CStatusBar::GetPaneText(int nIndex) const
{
    CString out;
    if (nIndex < 0 || nIndex >= m_ids.GetSize())
        return out;
    // The length the control reports may count characters rather than bytes: leave room
    // for two bytes a character and take the text up to its end.
    int n = LOWORD(SendMessage(SB_GETTEXTLENGTHA, static_cast<WPARAM>(nIndex)));
    char* buf = out.GetBuffer(2 * n + 2);
    // Ends the buffer up front, so that a control that writes nothing yields an empty string.
    buf[0] = 0;
    SendMessage(SB_GETTEXTA, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(buf));
    buf[2 * n + 1] = 0;
    out.ReleaseBuffer(-1);
    return out;
}

UINT CStatusBar::GetItemID(int nIndex) const
{
    return (nIndex >= 0 && nIndex < m_ids.GetSize()) ? m_ids[nIndex] : 0;
}

int CStatusBar::CommandToIndex(UINT nIDFind) const
{
    // If several panes share an id, the first one is found.
    for (int i = 0; i < m_ids.GetSize(); ++i) {
        if (m_ids[i] == nIDFind)
            return i;
    }
    return -1;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const
{
    if (!SendMessage(SB_GETRECT, static_cast<WPARAM>(nIndex), reinterpret_cast<LPARAM>(lpRect)))
        ::SetRectEmpty(lpRect);
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth)
{
    if (nIndex < 0 || nIndex >= m_ids.GetSize())
        return;
    // Read before anything changes: text and border flags travel in one message, so a new style
    // shows only when the text is sent again.
    CString text = GetPaneText(nIndex);
    m_ids[nIndex] = nID;
    m_paneStyles[nIndex] = nStyle;
    // A negative width is stored as 0, so a pane set here no longer carries the -1 mark, and
    // LayoutPanes takes over the layout.
    m_paneWidths[nIndex] = static_cast<DWORD>(cxWidth < 0 ? 0 : cxWidth);
    LayoutPanes();
    SetPaneText(nIndex, text, FALSE);   // again, with the pane's borders
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const
{
    if (nIndex < 0 || nIndex >= m_ids.GetSize()) {
        nID = 0;
        nStyle = 0;
        cxWidth = 0;
        return;
    }
    nID = m_ids[nIndex];
    nStyle = m_paneStyles[nIndex];
    DWORD w = m_paneWidths[nIndex];
    // An unset width is measured on screen; a set one is returned as it was given, without the
    // borders LayoutPanes adds.
    if (w == static_cast<DWORD>(-1)) {
        RECT r;
        GetItemRect(nIndex, &r);
        cxWidth = r.right - r.left;
    } else {
        cxWidth = static_cast<int>(w);
    }
}

UINT CStatusBar::GetPaneStyle(int nIndex) const
{
    return (nIndex >= 0 && nIndex < m_paneStyles.GetSize()) ? m_paneStyles[nIndex] : 0;
}

void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle)
{
    if (nIndex < 0 || nIndex >= m_paneStyles.GetSize())
        return;
    CString text = GetPaneText(nIndex);
    m_paneStyles[nIndex] = nStyle;
    LayoutPanes();
    SetPaneText(nIndex, text, FALSE);
}

BOOL CStatusBar::LayoutPanes(int nWidth)
{
    int n = m_ids.GetSize();
    bool own = false;
    // True once at least one pane has been given a width.
    for (int i = 0; i < n; ++i)
        own = own || m_paneWidths[i] != static_cast<DWORD>(-1);
    if (!own || n == 0)
        return TRUE;   // the layout SetIndicators made stays
    // Each pane's text width plus the borders the control draws around a part.
    const int extra = 2 * ::GetSystemMetrics(SM_CXEDGE) + 4;
    // A negative width means that the caller has none to offer, and the bar's own client width is
    // used.
    if (nWidth < 0) {
        RECT client;
        ::GetClientRect(m_hWnd, &client);
        nWidth = client.right;
    }
    // At width 400 with extra 8, one stretching pane and two of 80 and 60, fixed is 88 + 68 = 156.
    // The stretching pane gets 244 and, if it is first, the edges are 244, 332 and 400.
    int fixed = 0, stretch = 0;
    for (int i = 0; i < n; ++i) {
        if (m_paneStyles[i] & SBPS_STRETCH)
            ++stretch;
        else
            fixed += static_cast<int>(m_paneWidths[i] == static_cast<DWORD>(-1) ? 80 : m_paneWidths[i]) + extra;
    }
    int spare = nWidth - fixed;
    std::vector<int> edges(static_cast<size_t>(n));
    int x = 0;
    for (int i = 0; i < n; ++i) {
        // The division by stretch is reached only for a stretching pane, so stretch is at least 1
        // there. With no space to spare such a pane shrinks to its borders.
        int w;
        if (m_paneStyles[i] & SBPS_STRETCH)
            w = spare > 0 ? spare / stretch : extra;
        else
            w = static_cast<int>(m_paneWidths[i] == static_cast<DWORD>(-1) ? 80 : m_paneWidths[i]) + extra;
        x += w;
        edges[static_cast<size_t>(i)] = x;
    }
    return static_cast<BOOL>(SendMessage(SB_SETPARTS, static_cast<WPARAM>(n), reinterpret_cast<LPARAM>(edges.data())));
}

int CStatusBar::CalcBarHeight(int nWidth)
{
    LayoutPanes(nWidth);   // stretching panes follow the bar's width
    RECT me;
    ::GetWindowRect(m_hWnd, &me);
    // A window less than 18 high, as before its first layout, counts as 20 high; 18 and more are
    // kept.
    return me.bottom - me.top < 18 ? 20 : me.bottom - me.top;
}
