// The report list and its header.
#include "PIMListCtrl.h"

#include <commctrl.h>

#include <vector>

#include "CDC.h"
#include "CSelectTips.h"
#include "ModuleState.h"
#include "PIMDC.h"
#include "PartsComObj.h"
#include "PartsDll.h"
#include "PartsGlobals.h"
#include "PartsResource.h"
#include "VEMOPartsApp.h"

namespace {

// Pixels of this colour in the pictures added to m_StateList become transparent, so the cell
// behind shows through.
const COLORREF kMask = RGB(0, 128, 128);
// Bits of the option given to Create, which passes the same value on to the header. They can be
// combined: kClickMessage with kSwallowClicks reports a click and still keeps it from the header.
const UINT kNoHeader = 0x01, kFixedDividers = 0x02, kSwallowClicks = 0x04, kNoSnap = 0x08, kClickMessage = 0x10;
const int kSnapRow = 19;   // rows are 18-pixel pictures plus a line

// Messages of MsgId the lists send.
enum { kHeaderClick = 40, kCheckClick = 41, kDelete = 42, kBeginDrag = 43, kSelection = 44, kOpen = 45, kMenu = 47 };

}  // namespace

// ---- the header ---------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPIMHeaderCtrl, CHeaderCtrl)

BEGIN_MESSAGE_MAP(CPIMHeaderCtrl, CHeaderCtrl)
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_NCHITTEST()
    ON_WM_SETCURSOR()
END_MESSAGE_MAP()

CPIMHeaderCtrl::CPIMHeaderCtrl(int iconColumn, int checkColumn, UINT option)
    : m_nIconColumn(iconColumn), m_nCheckColumn(checkColumn), m_nOption(option), m_bArrow(FALSE)
{
}

CPIMHeaderCtrl::~CPIMHeaderCtrl() {}

// Decides whether a mouse press stops here (TRUE) or goes on to the standard header (FALSE). The
// double-click handler passes notify as false, because the first press of the pair has already
// been reported.
BOOL CPIMHeaderCtrl::Click(CPoint point, bool notify)
{
    HDHITTESTINFO hit = {};
    hit.pt = point;
    const int column = HitTest(&hit);
    const bool onItem = column >= 0 && (hit.flags & HHT_ONHEADER);
    const bool onDivider = (hit.flags & (HHT_ONDIVIDER | HHT_ONDIVOPEN)) != 0;
    // The report comes before the tests that swallow the click, so the list's parent hears of it
    // even when the header itself does not react. It gets the address of a local point, which is
    // valid only until SendMessage returns; posting this message would leave a dangling pointer.
    if (notify && (m_nOption & kClickMessage) && onItem) {
        CPoint screen = point;
        ClientToScreen(&screen);
        if (CWnd* list = GetParent())
            if (CWnd* parent = list->GetParent())
                parent->SendMessage(static_cast<UINT>(MsgId[kHeaderClick]), reinterpret_cast<WPARAM>(&screen),
                                    static_cast<LPARAM>(column));
    }
    if ((m_nOption & kSwallowClicks) && onItem)
        return TRUE;
    if ((m_nOption & kFixedDividers) && onDivider)
        return TRUE;
    return IsFixed(column) ? TRUE : FALSE;
}

void CPIMHeaderCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!Click(point, true))
        CHeaderCtrl::OnLButtonDown(nFlags, point);
}

void CPIMHeaderCtrl::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    if (!Click(point, false))
        CHeaderCtrl::OnLButtonDblClk(nFlags, point);
}

// Runs before OnSetCursor on a mouse move, and leaves m_bArrow behind to tell that handler to show
// the plain arrow.
UINT CPIMHeaderCtrl::OnNcHitTest(CPoint point)
{
    CPoint client = point;
    ScreenToClient(&client);
    HDHITTESTINFO hit = {};
    hit.pt = client;
    const int column = HitTest(&hit);
    if (IsFixed(column)) {
        // Answered as a button of the frame, the fixed columns can neither be clicked nor sized.
        m_bArrow = TRUE;
        return HTMINBUTTON;
    }
    // The column just right of a fixed one gets the arrow as well, but it still takes clicks
    // through the base class. Column 0 has no left neighbour, hence the test for column > 0.
    if (column > 0 && IsFixed(column - 1) && hit.flags == HHT_ONHEADER)
        m_bArrow = TRUE;
    return CHeaderCtrl::OnNcHitTest(point);
}

BOOL CPIMHeaderCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // m_bArrow serves for one cursor message and is then cleared; the next hit test must set it
    // again. With fixed dividers the arrow is shown throughout, so the sizing cursor never
    // appears. TRUE ends the handling, otherwise the base class would set its own cursor.
    if ((m_nOption & kFixedDividers) || m_bArrow) {
        m_bArrow = FALSE;
        ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
        return TRUE;
    }
    return CHeaderCtrl::OnSetCursor(pWnd, nHitTest, message);
}

// ---- the row record -----------------------------------------------------------------------

CPIMListCtrl::CPIMListCtrlDataType::CPIMListCtrlDataType() : check(0), value(0), colour(0) {}
CPIMListCtrl::CPIMListCtrlDataType::~CPIMListCtrlDataType() {}

// ---- the list -----------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPIMListCtrl, CListCtrl)

BEGIN_MESSAGE_MAP(CPIMListCtrl, CListCtrl)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_DESTROY()
    ON_WM_ERASEBKGND()
    ON_WM_LBUTTONDOWN()
    ON_WM_MOUSEWHEEL()
    ON_WM_KEYDOWN()
    ON_WM_CONTEXTMENU()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_WINDOWPOSCHANGING()
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
    ON_NOTIFY_REFLECT(NM_RETURN, OnReturn)
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
END_MESSAGE_MAP()

CPIMListCtrl::CPIMListCtrl(UINT iconBitmap)
    : m_nIconBitmap(iconBitmap), m_nColumnCount(0), m_bReport(0), m_nOption(0), m_bSubclassed(FALSE),
      m_nIconColumn(-1), m_nCheckColumn(-1), m_nHorzOffset(0), m_pHeader(nullptr), m_hHeader(nullptr),
      m_nCurrentRow(-1)
{
}

CPIMListCtrl::~CPIMListCtrl()
{
    // A list whose window outlives the object: its records go with the object, since the
    // window's destruction no longer reaches this class's handlers.
    if (m_hWnd && ::IsWindow(m_hWnd))
        DeleteAllData();
    // The header object exists from OnCreate on, even if OnSize never attached it to a window.
    // After a failed attach the pointer is null and the delete does nothing.
    delete m_pHeader;
}

BOOL CPIMListCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle, UINT option,
                          int iconColumn, int checkColumn)
{
    // These members must be set before CreateEx, because OnCreate runs inside that call and reads
    // them to build the header and the pictures. An index of -1 means the list has no such column.
    m_nOption = option;
    m_nIconColumn = iconColumn;
    m_nCheckColumn = checkColumn;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    // The owner-draw style makes the control call DrawItem for its rows in report view; in icon
    // view it draws the items itself, using m_IconList.
    DWORD full = style | LVS_OWNERDRAWFIXED | LVS_AUTOARRANGE | LVS_SHOWSELALWAYS | WS_CHILD | WS_TABSTOP;
    if (option & kNoHeader)
        full |= LVS_NOCOLUMNHEADER;
    return CWnd::CreateEx(exStyle, WC_LISTVIEWA, nullptr, full, rect, parent, id);
}

int CPIMListCtrl::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CListCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Cached copy of the view style. ChangeViewStyle must keep it in step, since sizing, scrolling
    // and mouse handling test this flag and not the window style.
    m_bReport = (GetStyle() & LVS_TYPEMASK) == LVS_REPORT;
    CResourceScope own(g_hPartsInstance);
    // Only the object is made here. OnSize attaches it to the control's header window, and until
    // then GetHeaderHeight returns 0.
    if (!(m_nOption & kNoHeader))
        m_pHeader = new CPIMHeaderCtrl(m_nIconColumn, m_nCheckColumn, m_nOption);
    // No picture is put into this list here. Set as the small image list, its 18-pixel height
    // makes the control give the report rows their height.
    m_RowHeightList.Create(18, 18, ILC_COLOR32 | ILC_PALETTE, 2, 2);
    m_StateList.Create(16, 16, ILC_COLOR32 | ILC_MASK, 3, 1);
    m_IconList.Create(32, 32, ILC_COLORDDB | ILC_PALETTE, 3, 1);
    m_CheckedBitmap.LoadBitmap(IDB_PARTS_CHECKED);
    m_UncheckedBitmap.LoadBitmap(IDB_PARTS_UNCHECKED);
    // The order fixes the indices used when drawing: 0 is checked, 1 is unchecked, and 2 is the
    // icon column's picture, if there is one.
    m_StateList.Add(&m_CheckedBitmap, kMask);
    m_StateList.Add(&m_UncheckedBitmap, kMask);
    // The icon column's picture is looked up along the chain, so a host may give its own.
    if (m_nIconColumn >= 0 && m_IconBitmap.LoadBitmap(m_nIconBitmap))
        m_StateList.Add(&m_IconBitmap, kMask);
    // The control keeps only the handles of these image lists, so they are members and live as
    // long as the list object.
    SetImageList(&m_RowHeightList, LVSIL_SMALL);
    SetImageList(&m_IconList, LVSIL_NORMAL);
    return 0;
}

void CPIMListCtrl::OnSize(UINT nType, int cx, int cy)
{
    CListCtrl::OnSize(nType, cx, cy);
    // Tried until the header is attached once; m_bSubclassed then stops later size messages from
    // repeating it. A list that starts in icon view gets here with m_bReport set only after
    // ChangeViewStyle(1) and a further size message.
    if (m_bReport && m_pHeader && !m_bSubclassed) {
        HWND header = GetHeaderHwnd();
        if (header && m_pHeader->SubclassWindow(header)) {
            m_bSubclassed = TRUE;
        } else {
            delete m_pHeader;
            m_pHeader = nullptr;   // nothing may use it any more
        }
    }
}

void CPIMListCtrl::OnDestroy()
{
    // The records must go while the window still exists, because their pointers are held only in
    // the control's item data.
    DeleteAllData();
    CListCtrl::OnDestroy();
}

BOOL CPIMListCtrl::OnEraseBkgnd(CDC* pDC)
{
    // Dragging a divider changes widths in the control alone. Refreshing m_ColumnWidths before the
    // rows are painted makes DrawItem and the click tests use the widths the user sees.
    GetColumnWidth();
    return CListCtrl::OnEraseBkgnd(pDC);
}

// Returns the record the list owns for a row, not a copy. The result is null for a row out of
// range, and also for one whose item data DeleteData or DeleteAllData has just cleared, so callers
// test it.
CPIMListCtrl::CPIMListCtrlDataType* CPIMListCtrl::RecordOf(int row) const
{
    if (row < 0 || row >= GetItemCount())
        return nullptr;
    return reinterpret_cast<CPIMListCtrlDataType*>(GetItemData(row));
}

// The message is sent, not posted: the parent has finished with it, and may have changed the list,
// before the calling handler goes on.
void CPIMListCtrl::Notify(int index, WPARAM wParam, LPARAM lParam)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(static_cast<UINT>(MsgId[index]), wParam, lParam);
}

// Measures the first row and returns 0 for an empty list. Callers that divide by the result must
// check for 0 first, as GetHeightAdjust does.
int CPIMListCtrl::RowHeight() const
{
    CRect r;
    if (GetItemCount() > 0 && GetItemRect(0, &r, LVIR_BOUNDS) && r.Height() > 0)
        return r.Height();
    return 0;
}

int CPIMListCtrl::InsertColumn(int col, const char* title, int width, int format)
{
    if (col < 0)
        col = 0;
    if (col > m_ColumnWidths.GetSize())
        col = m_ColumnWidths.GetSize();
    // The width goes in at the same clamped position as the column, so index i means the same
    // column in the array and in the control. With two columns, a col of 7 becomes 2 and appends.
    m_ColumnWidths.InsertAt(col, static_cast<DWORD>(width));
    ++m_nColumnCount;
    LVCOLUMNA column = {};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = format;
    column.cx = width;
    // The cast is needed because the structure is shared with calls that write to the text;
    // inserting a column only reads it.
    column.pszText = const_cast<char*>(title ? title : "");
    column.iSubItem = col;
    int result = CListCtrl::InsertColumn(col, &column);
    // The first column takes its format only when set again.
    if (col == 0 && m_nIconColumn < 0)
        SetColumn(0, &column);
    return result;
}

// ---- rows ----------------------------------------------------------------------------------

int CPIMListCtrl::AddData(CPIMListCtrlDataType* record)
{
    // The list takes ownership of the record whether or not the call succeeds: it is kept as item
    // data, or deleted here if the insertion fails. The caller must not use the pointer after a 0
    // result. It must be allocated with new.
    if (!record)
        return 0;
    const int row = GetItemCount();
    const int texts = record->texts.GetSize();
    CString first = texts > 0 ? record->texts[0] : CString();
    // The row number doubles as the image index, so in icon view a row appended as number 3 shows
    // picture 3 of m_IconList.
    if (InsertItem(LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE, row, first, 0, 0, row, reinterpret_cast<LPARAM>(record)) < 0) {
        delete record;
        return 0;
    }
    for (int i = 1; i < texts && i < m_nColumnCount; ++i)
        SetItemText(row, i, record->texts[i]);
    return 1;
}

int CPIMListCtrl::AddData(CPIMListCtrlDataType& record)
{
    // The caller keeps its own record and the list owns this copy. Texts beyond the current
    // columns are dropped, so columns must be inserted first: with three columns, a record of five
    // texts is stored with three.
    auto* copy = new CPIMListCtrlDataType;
    for (int i = 0; i < record.texts.GetSize() && i < m_nColumnCount; ++i)
        copy->texts.Add(record.texts[i]);
    copy->check = record.check;
    copy->value = record.value;
    copy->colour = record.colour;
    return AddData(copy);
}

int CPIMListCtrl::SetData(int row, CPIMListCtrlDataType& record)
{
    CPIMListCtrlDataType* own = RecordOf(row);
    if (!own)
        return 0;
    own->texts.RemoveAll();
    for (int i = 0; i < record.texts.GetSize(); ++i)
        own->texts.Add(record.texts[i]);
    own->check = record.check;
    own->value = record.value;
    own->colour = record.colour;
    // Columns for which the new record has no text are set to an empty string, otherwise the
    // control would go on holding the old one.
    for (int i = 0; i < m_nColumnCount; ++i)
        SetItemText(row, i, i < own->texts.GetSize() ? own->texts[i].GetString() : "");
    RedrawItems(row, row);
    UpdateWindow();
    return 1;
}

// Copies the row's record into the caller's and returns the row, or -1 if the row has no record or
// the pointer is null. The texts are replaced, not appended.
int CPIMListCtrl::GetData(int row, CPIMListCtrlDataType* record)
{
    CPIMListCtrlDataType* own = RecordOf(row);
    if (!own || !record)
        return -1;
    record->texts.RemoveAll();
    for (int i = 0; i < own->texts.GetSize(); ++i)
        record->texts.Add(own->texts[i]);
    record->check = own->check;
    record->value = own->value;
    return row;
}

BOOL CPIMListCtrl::DeleteData(int row)
{
    if (row < 0 || row >= GetItemCount())
        return FALSE;
    CPIMListCtrlDataType* record = RecordOf(row);
    // The pointer is cleared before the item goes, because DeleteItem can send messages that come
    // back to this class. RecordOf then gives null instead of memory about to be freed.
    SetItemData(row, 0);
    BOOL removed = DeleteItem(row);
    delete record;
    if (m_nCurrentRow == row)
        m_nCurrentRow = -1;
    return removed;
}

void CPIMListCtrl::DeleteAllData()
{
    // First the records are freed and their pointers cleared, then the items are removed in one
    // call. A draw in between finds null and skips the row.
    for (int row = GetItemCount() - 1; row >= 0; --row) {
        CPIMListCtrlDataType* record = RecordOf(row);
        SetItemData(row, 0);
        delete record;
    }
    // An index of -1 removes all pictures, so the next rows and their icons start again from 0.
    // The handle is tested because the image list may not have been created.
    if (m_IconList.GetSafeHandle())
        m_IconList.Remove(-1);
    m_nCurrentRow = -1;
    DeleteAllItems();
}

void CPIMListCtrl::DeleteSelectData()
{
    // Works from the bottom up, so removing a row does not shift the ones still to be visited. It
    // stops as soon as nothing is selected.
    for (int row = GetItemCount() - 1; row >= 0 && GetSelectedCount() > 0; --row)
        if (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED)
            DeleteData(row);
}

int CPIMListCtrl::SetIconImage(int image, CBitmap* bitmap, DWORD)
{
    // The same bitmap is passed as picture and mask; m_IconList is created without ILC_MASK, so
    // the mask argument has no effect.
    return m_IconList.Replace(image, bitmap, bitmap);
}

int CPIMListCtrl::SetIconImage(int image, HICON icon) { return m_IconList.Replace(image, icon); }

int CPIMListCtrl::AddIconImage(HICON icon) { return m_IconList.Add(icon); }

int CPIMListCtrl::AddIconImage(CBitmap* bitmap, DWORD) { return m_IconList.Add(bitmap, bitmap); }

// ---- drawing ------------------------------------------------------------------------------

void CPIMListCtrl::DrawCheckBox(CDC* pDC, CRect cell, int check)
{
    CPIMDC dc(pDC);
    dc.DrawTextRect(cell, CString(), 0);
    // Only the value 1 counts as checked; anything else draws picture 1, unchecked. The click
    // handler follows the same rule when it toggles.
    m_StateList.Draw(pDC, check == 1 ? 0 : 1, cell.TopLeft(), ILD_TRANSPARENT);
}

void CPIMListCtrl::DrawIcon(CDC* pDC, CRect cell)
{
    CPIMDC dc(pDC);
    dc.DrawTextRect(cell, CString(), 0);
    // Picture 2 is there only if the icon column's bitmap was loaded in OnCreate; without it the
    // cell stays empty.
    if (m_StateList.GetImageCount() > 2)
        m_StateList.Draw(pDC, 2, cell.TopLeft(), ILD_TRANSPARENT);
}

// Paints a whole row from its record and m_ColumnWidths, not from the texts held by the control.
// All settings changed in the device context are put back at the end, since the context belongs to
// the control.
void CPIMListCtrl::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    const int row = static_cast<int>(lpDrawItemStruct->itemID);
    CPIMListCtrlDataType* record = GetItemCount() > 0 ? RecordOf(row) : nullptr;
    if (!record)
        return;
    CDC* pDC = CDC::FromHandle(lpDrawItemStruct->hDC);
    const bool selected = (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) != 0;
    const int oldMode = pDC->SetBkMode(TRANSPARENT);
    const COLORREF oldBack = pDC->SetBkColor(::GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    const COLORREF oldText = pDC->SetTextColor(::GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    CVEMOPartsApp* app = GetPartsApp();
    CFont* font = app ? app->GetAppFont(1) : nullptr;
    CFont* oldFont = font ? pDC->SelectObject(font) : nullptr;

    const CRect item = lpDrawItemStruct->rcItem;
    // The row's left edge moves below zero as the list is scrolled sideways. It is kept here for
    // GetHscrollMargin, which therefore reports the position of the last drawn row.
    m_nHorzOffset = item.left;
    int x = item.left;
    for (int i = 0; i < m_nColumnCount && i < m_ColumnWidths.GetSize(); ++i) {
        const int width = static_cast<int>(m_ColumnWidths[i]);
        CRect cell(x, item.top, x + width, item.bottom);
        if (i == m_nIconColumn) {
            DrawIcon(pDC, cell);
        } else if (i == m_nCheckColumn) {
            DrawCheckBox(pDC, cell, record->check);
        } else {
            COLORREF colour = record->colour;
            // Inverts red, green and blue and leaves the top byte alone, so the text stands out on
            // the highlight: black 0x000000 becomes white 0xFFFFFF, and 0x0000FF becomes 0xFFFF00.
            if (selected)
                colour = (colour & 0xFF000000) | (~colour & 0x00FFFFFF);
            pDC->SetTextColor(colour);
            CPIMDC dc(pDC);
            dc.DrawTextRect(cell, i < record->texts.GetSize() ? record->texts[i] : CString(),
                            DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
        x += width;
    }
    // After the loop x is the right edge of the last column, so the frame surrounds the cells and
    // not the empty space beyond them. It is drawn only while this window has the focus.
    if ((GetItemState(row, LVIS_FOCUSED) & LVIS_FOCUSED) && ::GetFocus() == m_hWnd) {
        CRect focus(item.left, item.top, x - 1, item.bottom - 1);
        pDC->DrawFocusRect(&focus);
    }
    if (oldFont)
        pDC->SelectObject(oldFont);
    pDC->SetTextColor(oldText);
    pDC->SetBkColor(oldBack);
    pDC->SetBkMode(oldMode);
}

// ---- fields and header --------------------------------------------------------------------

int CPIMListCtrl::CaluclatePositionToField(CPoint point, int& field)
{
    // Returns the row under the point, or -1, and sets field to 1 for the check column, 2 for the
    // icon column and 0 for others. Without a check column it returns before touching field, so
    // callers should initialise it.
    if (m_nCheckColumn < 0)
        return -1;
    field = 0;
    LVHITTESTINFO hit = {};
    hit.pt = point;
    int row = HitTest(&hit);
    if (row < 0) {
        // The owner-drawn cells beyond the label count too.
        for (int r = GetTopIndex(); r < GetItemCount() && row < 0; ++r) {
            CRect rect;
            if (GetItemRect(r, &rect, LVIR_BOUNDS) && point.y >= rect.top && point.y < rect.bottom)
                row = r;
        }
    }
    if (row < 0)
        return -1;
    CRect rect;
    GetItemRect(row, &rect, LVIR_BOUNDS);
    // Starting from the row's left edge takes sideways scrolling into account. With widths 20 and
    // 100 and a left edge of -15, column 0 covers -15 to 4 and column 1 covers 5 to 104.
    int x = rect.left;
    for (int i = 0; i < m_ColumnWidths.GetSize(); ++i) {
        const int right = x + static_cast<int>(m_ColumnWidths[i]);
        if (point.x >= x && point.x < right) {
            if (i == m_nCheckColumn)
                field = 1;
            else if (i == m_nIconColumn)
                field = 2;
            break;
        }
        x = right;
    }
    return row;
}

HWND CPIMListCtrl::GetHeaderHwnd()
{
    if (m_nOption & kNoHeader)
        return nullptr;
    // The handle is asked for until the control gives one, then kept.
    if (!m_hHeader)
        m_hHeader = reinterpret_cast<HWND>(SendMessage(LVM_GETHEADER));
    return m_hHeader;
}

int CPIMListCtrl::GetHeaderHeight()
{
    if (!m_pHeader || !m_pHeader->GetSafeHwnd())
        return 0;
    CRect r;
    m_pHeader->GetWindowRect(&r);
    return r.Height();
}

int CPIMListCtrl::GetHeightAdjust(int height)
{
    if ((m_nOption & kNoSnap) && !m_bReport)
        return 0;
    const int rowHeight = RowHeight();
    if (rowHeight <= 0)
        return 0;
    // The pixels left over below the last whole row: a height of 200 with a 20-pixel header and
    // 19-pixel rows gives 180 % 19 = 9.
    return (height - GetHeaderHeight()) % rowHeight;
}

BOOL CPIMListCtrl::IsVScrollBar() { return GetItemCount() > GetCountPerPage(); }

int CPIMListCtrl::GetColumCount() { return m_nColumnCount; }

int CPIMListCtrl::GetHscrollMargin() { return m_nHorzOffset; }

// ---- selection -----------------------------------------------------------------------------

void CPIMListCtrl::GetSelectItems(CDWordArray* rows)
{
    if (!rows)
        return;
    rows->RemoveAll();
    POSITION pos = GetFirstSelectedItemPosition();
    while (pos)
        rows->Add(static_cast<DWORD>(GetNextSelectedItem(pos)));
}

void CPIMListCtrl::GetSelectItems(CSelectTips* values)
{
    if (!values)
        return;
    // Adds the selected records' values to the collection without emptying it first, unlike the
    // version that returns row numbers.
    POSITION pos = GetFirstSelectedItemPosition();
    while (pos)
        if (CPIMListCtrlDataType* record = RecordOf(GetNextSelectedItem(pos)))
            values->Add(static_cast<long>(record->value));
}

void CPIMListCtrl::SetSelectItems(CDWordArray* rows)
{
    if (!rows)
        return;
    // Adds to the present selection; call AllSelectCancel first if only these rows should be
    // selected.
    for (int i = 0; i < rows->GetSize(); ++i)
        SetItemState(static_cast<int>((*rows)[i]), LVIS_SELECTED, LVIS_SELECTED);
}

// Selects the first row whose record holds this value and leaves other selected rows alone, which
// lets SetSelectItems call it in a loop. It returns the row, or the item count if none matches. An
// id of 0 selects nothing and returns 0, the same result as a match in row 0.
int CPIMListCtrl::SetSelectItem(long id)
{
    if (id == 0)
        return 0;
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row) {
        CPIMListCtrlDataType* record = RecordOf(row);
        if (record && static_cast<long>(record->value) == id) {
            SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
            return row;
        }
    }
    return count;
}

void CPIMListCtrl::SetSelectItems(CSelectTips& values)
{
    for (int i = 0; i < values.GetCount(); ++i)
        SetSelectItem(values.GetAt(i));
}

// An index of -1 applies the state to all items in one call.
void CPIMListCtrl::AllSelectItem() { SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED); }

void CPIMListCtrl::AllSelectCancel() { SetItemState(-1, 0, LVIS_SELECTED); }

void CPIMListCtrl::SetCurSel(int row)
{
    m_nCurrentRow = row;
    SetItemState(row, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
}

int CPIMListCtrl::GetCurSel()
{
    // Asks the control for the focused row, not the selected one, and stores the answer, so
    // m_nCurrentRow becomes -1 when no row has the focus.
    int row = GetNextItem(-1, LVNI_FOCUSED);
    m_nCurrentRow = row;
    return row;
}

void CPIMListCtrl::SetCurPos(int row, int mode)
{
    SetTopIndex(row);
    // The same bits serve as value and mask. With a mode other than 1, LVIS_SELECTED is outside
    // the mask, so the row's selection stays as it was.
    UINT state = LVIS_FOCUSED | (mode == 1 ? LVIS_SELECTED : 0);
    SetItemState(row, state, state);
    m_nCurrentRow = row;
}

void CPIMListCtrl::SetTopIndex(int row)
{
    const int top = GetTopIndex();
    if (row == top)
        return;
    if (!m_bReport) {
        EnsureVisible(row, FALSE);
        return;
    }
    int distance = row - top;
    if (distance > GetCountPerPage())
        ++distance;
    // Scroll takes pixels in report view, hence the multiplication; a negative distance moves up.
    // From top row 10 to row 4 with 19-pixel rows this is -6 * 19 = -114.
    Scroll(CSize(0, distance * RowHeight()));
}

// ---- columns --------------------------------------------------------------------------------

void CPIMListCtrl::SetTitle(CStringArray& titles)
{
    for (int i = 0; i < titles.GetSize() && i < m_nColumnCount; ++i) {
        LVCOLUMNA column = {};
        // Only the text is marked as valid, so the column keeps its width and format.
        column.mask = LVCF_TEXT;
        column.pszText = const_cast<char*>(titles[i].GetString());
        SetColumn(i, &column);
    }
}

void CPIMListCtrl::GetTitle(CStringArray* titles)
{
    if (!titles)
        return;
    titles->RemoveAll();
    for (int i = 0; i < m_nColumnCount; ++i) {
        char text[256] = {};
        LVCOLUMNA column = {};
        column.mask = LVCF_TEXT;
        column.pszText = text;
        // Leaves room for the closing zero; a longer title comes back cut to fit the buffer.
        column.cchTextMax = 255;
        GetColumn(i, &column);
        titles->Add(text);
    }
}

int CPIMListCtrl::SetSelWidth(CDWordArray& widths)
{
    for (int i = 0; i < widths.GetSize() && i < m_nColumnCount; ++i) {
        // The width goes to both the control and the array. Otherwise the header and the drawn
        // cells would disagree until the next background erase.
        SetColumnWidth(i, static_cast<int>(widths[i]));
        if (i < m_ColumnWidths.GetSize())
            m_ColumnWidths[i] = widths[i];
    }
    return 0;
}

int CPIMListCtrl::GetSelWidth(CDWordArray* widths)
{
    if (widths) {
        widths->RemoveAll();
        for (int i = 0; i < m_ColumnWidths.GetSize(); ++i)
            widths->Add(m_ColumnWidths[i]);
    }
    // The count is returned even when widths is null, so a caller can ask for that alone.
    return m_nColumnCount;
}

// Copies the control's current widths into m_ColumnWidths and returns the member itself. The
// caller must not delete it, and later calls change its contents.
CDWordArray* CPIMListCtrl::GetColumnWidth()
{
    for (int i = 0; i < m_ColumnWidths.GetSize() && i < m_nColumnCount; ++i)
        m_ColumnWidths[i] = static_cast<DWORD>(CListCtrl::GetColumnWidth(i)) & 0xFFFF;
    return &m_ColumnWidths;
}

void CPIMListCtrl::ChangeViewStyle(UINT view)
{
    // 1 is report view and 0 is icon view; other values change nothing.
    if (view == 1) {
        SetImageList(&m_RowHeightList, LVSIL_SMALL);
        ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
        m_bReport = TRUE;
        Invalidate();
    } else if (view == 0) {
        SetImageList(&m_RowHeightList, LVSIL_SMALL);
        SetImageList(&m_IconList, LVSIL_NORMAL);
        CDWordArray selected;
        GetSelectItems(&selected);
        SetSelectItems(&selected);
        ModifyStyle(LVS_TYPEMASK, LVS_ICON);
        m_bReport = FALSE;
        Scroll(CSize(0, 1));
        Scroll(CSize(0, -1));
        SetFocus();
    }
}

// ---- input ---------------------------------------------------------------------------------

void CPIMListCtrl::OnLButtonDown(UINT nFlags, CPoint point)
{
    if (!m_bReport || GetItemCount() == 0) {
        CListCtrl::OnLButtonDown(nFlags, point);
        return;
    }
    CRect top;
    GetItemRect(GetTopIndex(), &top, LVIR_BOUNDS);
    // Adds up to the right edge of the last column, measured from the row's left edge so that it
    // follows sideways scrolling. Clicks beyond it belong to no cell and clear the selection.
    int right = top.left;
    for (int i = 0; i < m_ColumnWidths.GetSize() && i < m_nColumnCount; ++i)
        right += static_cast<int>(m_ColumnWidths[i]);
    if (point.x < right) {
        int field = 0;
        const int row = CaluclatePositionToField(point, field);
        CPIMListCtrlDataType* record = RecordOf(row);
        // A click on a check box stops here without reaching the base class, so it toggles the
        // record but leaves the selection alone. The parent's message is posted, so it is handled
        // after this click, and carries the new check value and the row.
        if (field == 1 && record) {
            record->check = record->check == 1 ? 0 : 1;
            CRect rect;
            GetItemRect(row, &rect, LVIR_BOUNDS);
            InvalidateRect(&rect, FALSE);
            if (CWnd* parent = GetParent())
                parent->PostMessage(static_cast<UINT>(MsgId[kCheckClick]), static_cast<WPARAM>(record->check),
                                    static_cast<LPARAM>(row));
            return;
        }
        CListCtrl::OnLButtonDown(nFlags, point);
        return;
    }
    AllSelectCancel();
    CListCtrl::OnLButtonDown(nFlags, point);
}

BOOL CPIMListCtrl::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    const int rowHeight = RowHeight();
    // One wheel notch of 120 towards the user or away moves three rows: +120 gives -3 rows, which
    // is up, or -57 pixels with 19-pixel rows. Nothing is scrolled here while a window of this
    // thread holds the mouse capture.
    if (!::GetCapture() && rowHeight > 0)
        Scroll(CSize(0, (-zDelta / 40) * rowHeight));
    return CListCtrl::OnMouseWheel(nFlags, zDelta, pt);
}

void CPIMListCtrl::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    // The list deletes nothing itself; it tells the parent, which can then call DeleteSelectData.
    if (nChar == VK_DELETE && GetSelectedCount() > 0)
        Notify(kDelete, reinterpret_cast<WPARAM>(this), 0);
    CListCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CPIMListCtrl::OnContextMenu(CWnd* pWnd, CPoint pos)
{
    CPoint cursor = pos;
    // The parent gets the address of a local copy, valid only during the call. Changes it makes
    // there do not alter the position passed to the base class.
    Notify(kMenu, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&cursor));
    CListCtrl::OnContextMenu(pWnd, pos);
}

void CPIMListCtrl::OnSetFocus(CWnd* pOldWnd)
{
    CListCtrl::OnSetFocus(pOldWnd);
    // Gives the focus mark back to the row that OnKillFocus remembered. The range is checked
    // because rows may have been deleted in the meantime.
    if (!(GetStyle() & LVS_SINGLESEL) && m_nCurrentRow >= 0 && m_nCurrentRow < GetItemCount())
        SetItemState(m_nCurrentRow, LVIS_FOCUSED, LVIS_FOCUSED);
}

void CPIMListCtrl::OnKillFocus(CWnd* pNewWnd)
{
    if (!(GetStyle() & LVS_SINGLESEL)) {
        const int focused = GetNextItem(-1, LVNI_FOCUSED);
        if (focused >= 0) {
            // In a multiple-selection list the focus mark is taken off and the row remembered,
            // while its selected state stays. If no row has the mark, the earlier m_nCurrentRow is
            // kept.
            SetItemState(focused, 0, LVIS_FOCUSED);
            m_nCurrentRow = focused;
        }
    }
    CListCtrl::OnKillFocus(pNewWnd);
}

void CPIMListCtrl::OnWindowPosChanging(WINDOWPOS* lpwndpos)
{
    CListCtrl::OnWindowPosChanging(lpwndpos);
    if (!m_bReport || (m_nOption & kNoSnap) || (lpwndpos->flags & SWP_NOSIZE))
        return;
    // Whole rows and the line under them: rounded down, never below one row.
    int rows = (lpwndpos->cy - 1) / kSnapRow;
    if (rows < 1)
        rows = 1;
    // A height of 200 gives 199 / 19 = 10 rows and becomes 191; a height of 5 becomes 20. Because
    // 1 is taken off before dividing, 191 stays 191, so a height already snapped does not shrink
    // when set again.
    lpwndpos->cy = rows * kSnapRow + 1;
}

void CPIMListCtrl::OnDblClk(NMHDR*, LRESULT* pResult)
{
    if (GetSelectedCount() > 0)
        Notify(kOpen, reinterpret_cast<WPARAM>(this), 0);
    *pResult = 0;
}

void CPIMListCtrl::OnReturn(NMHDR*, LRESULT* pResult)
{
    if (GetSelectedCount() > 0)
        Notify(kOpen, reinterpret_cast<WPARAM>(this), 0);
    *pResult = 0;
}

void CPIMListCtrl::OnBeginDrag(NMHDR*, LRESULT* pResult)
{
    if (GetSelectedCount() > 0)
        Notify(kBeginDrag, reinterpret_cast<WPARAM>(this), 0);
    *pResult = 0;
}

void CPIMListCtrl::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // Testing both states reports a row losing its selection as well as one gaining it, so moving
    // the selection can send the parent more than one message. Changes made in code, such as by
    // SetSelectItem, arrive here too.
    if ((change->uNewState | change->uOldState) & LVIS_SELECTED)
        Notify(kSelection, reinterpret_cast<WPARAM>(this), 0);
    *pResult = 0;
}
