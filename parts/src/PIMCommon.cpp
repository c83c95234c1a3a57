// Message boxes, error messages, palette and Edit commands (see PIMCommon.h).
#include "PIMCommon.h"

#include <commctrl.h>

#include <cstdio>

#include "CDC.h"
#include "CGdiObject.h"
#include "CWinApp.h"
#include "CWnd.h"
#include "ModuleState.h"
#include "PartsDll.h"
#include "PartsGlobals.h"
#include "PartsResource.h"
#include "VEMOPartsApp.h"

namespace {

// Shows the library's message boxes, realises the application palette and carries out the Edit
// commands for one served window. Every box ends in the PimMessageBox that takes a CString; the
// forms with an id load their text first. For the Edit commands FindEditMap turns a window into a
// kind from 1 to 6, or 0 when the commands do not apply, and the methods that act or answer go by
// that kind. m_EditMap holds the identifiers of the controls left out of this. The CanEdit answers
// for single commands are reversed: 0 means the command is possible.
const char kCaption[] = "Solvandra";

// Keeps the button bits and everything above the low byte, and puts the warning icon in place of
// the caller's. Example: 0x44 (Yes/No with the information icon) becomes 0x04 | 0x30 = 0x34.
UINT WarnStyle(UINT type) { return (type & ~0xFFu) | ((type & 0x3Fu) | 0x30u); }
// The same for the error icon: the narrower mask also drops bit 0x20, so 0x34 becomes 0x14 and not
// a mixture of two icons.
UINT ErrorStyle(UINT type) { return (type & ~0xFFu) | ((type & 0x1Fu) | 0x10u); }

CString LibraryText(UINT id)
{
    // Must stand before the load: the string is looked up under the library's instance for as long
    // as this object lives, which is until the function returns.
    CResourceScope own(g_hPartsInstance);
    CString text;
    text.LoadString(id);
    return text;
}

bool IsClass(HWND h, const char* name)
{
    char cls[64];
    // A null handle or a failed class query counts as no match. The comparison ignores case.
    return h && ::GetClassNameA(h, cls, sizeof cls) > 0 && lstrcmpiA(cls, name) == 0;
}

CPalette* AppPalette()
{
    CVEMOPartsApp* app = GetPartsApp();
    CPalette* palette = app ? app->GetAppPalette() : nullptr;
    // A palette object without a GDI handle counts as none, so callers have a single pointer to
    // test.
    return palette && palette->GetSafeHandle() ? palette : nullptr;
}

// Realises the application palette in the window's client area; TRUE when it was.
BOOL RealizeAppPalette(CWnd* pWnd, BOOL bBackground)
{
    CPalette* palette = AppPalette();
    if (!palette)
        return FALSE;
    CClientDC dc(pWnd);
    // Only a display of 8 bits a pixel has palette entries to realise; at other depths nothing is
    // selected and the answer is FALSE.
    if (dc.GetDeviceCaps(BITSPIXEL) != 8)
        return FALSE;
    CPalette* old = dc.SelectPalette(palette, bBackground);
    dc.RealizePalette();
    // The application palette must not stay selected in a context that is about to be released.
    if (old)
        dc.SelectPalette(old, TRUE);
    return TRUE;
}

}  // namespace

CPIMCommon::CPIMCommon(CWnd* pWnd) : m_pWnd(pWnd) {}

CPIMCommon::~CPIMCommon()
{
    m_EditMap.RemoveAll();
}

// ---- message boxes ----------------------------------------------------------------------

int CPIMCommon::PimMessageBox(CString& text, UINT type, const char* a1, const char* a2)
{
    CString shown;
    // Inserts are made only when a1 is given. With a null a1 the text shows unchanged and a2 is
    // ignored; an empty a1 does count, and replaces "%1" with nothing.
    if (a1) {
        // Without a second insert "%2" stays as it stands.
        const char* inserts[2] = {a1, a2 ? a2 : "%2"};
        AfxFormatStrings(shown, text, inserts, 2);
    } else {
        shown = text;
    }
    HWND served = m_pWnd ? m_pWnd->GetSafeHwnd() : nullptr;
    CWnd* main = AfxGetMainWnd();
    HWND mainWnd = main ? main->GetSafeHwnd() : nullptr;
    bool disabledHere = false;
    // The served window owns the box and is disabled by it, so only a different main window needs
    // this. EnableWindow returns nonzero when the window was already disabled; a box opened while
    // another is up therefore leaves disabledHere false and does not enable the main window too
    // early.
    if (mainWnd && mainWnd != served && ::IsWindow(mainWnd))
        disabledHere = !::EnableWindow(mainWnd, FALSE);   // it was enabled before
    UINT style = type & ~static_cast<UINT>(MB_SYSTEMMODAL);
    // State and style are set only while the box is up, since AfxShowMessageBox returns once it
    // has been closed.
    mDllComMsgBoxState = 1;
    mDllComMsgBoxStyle = style;
    int result = AfxShowMessageBox(served, shown, kCaption, style);
    mDllComMsgBoxState = 0;
    mDllComMsgBoxStyle = 0;
    // Messages run while the box is open and the main window may be destroyed meanwhile, so the
    // handle is tested again.
    if (disabledHere && ::IsWindow(mainWnd))
        ::EnableWindow(mainWnd, TRUE);
    return result;
}

int CPIMCommon::PimMessageBox(UINT id, UINT type, const char* a1, const char* a2)
{
    // The resource scope inside LibraryText has already ended when the box opens.
    CString text = LibraryText(id);
    return PimMessageBox(text, type, a1, a2);
}

int CPIMCommon::InfoMessageBox(UINT id, const char* a1, const char* a2)
{
    return PimMessageBox(id, MB_ICONINFORMATION, a1, a2);
}

// The text comes by value so that a caller can pass a literal; PimMessageBox needs a named CString
// for its reference.
int CPIMCommon::TmpInfoMessageBox(CString text, const char* a1, const char* a2)
{
    return PimMessageBox(text, MB_ICONINFORMATION, a1, a2);
}

int CPIMCommon::WarnMessageBox(UINT id, UINT type, const char* a1, const char* a2)
{
    return PimMessageBox(id, WarnStyle(type), a1, a2);
}

int CPIMCommon::TmpWarnMessageBox(CString text, UINT type, const char* a1, const char* a2)
{
    return PimMessageBox(text, WarnStyle(type), a1, a2);
}

int CPIMCommon::ErrorMessageBox(UINT id, UINT type, const char* a1, const char* a2)
{
    return PimMessageBox(id, ErrorStyle(type), a1, a2);
}

int CPIMCommon::TmpErrorMessageBox(CString text, UINT type, const char* a1, const char* a2)
{
    return PimMessageBox(text, ErrorStyle(type), a1, a2);
}

void CPIMCommon::ErrorMessageBoxDec(UINT id, UINT type, long value)
{
    // The number goes in place of the first "%d" only: the text is not a format, so any
    // other "%" in it shows as it stands.
    CString text = LibraryText(id);
    int at = text.Find("%d");
    if (at >= 0) {
        // A long has 32 bits on Windows, so the longest number, "-2147483648", takes 11 characters
        // and the terminator.
        char number[16];
        std::snprintf(number, sizeof number, "%ld", value);
        // Example: in "Error (%d)" at is 7, so 20103 gives "Error (" + "20103" + ")". The 2 is the
        // length of "%d". A text without "%d" is shown without the number.
        text = text.Left(at) + number + text.Mid(at + 2);
    }
    PimMessageBox(text, ErrorStyle(type), "", "");
}

// Picks text and number from the code. The arguments id and value matter only when code is 0;
// otherwise the table decides. Example: 103 shows 20103 with the file-in-use text, 108 shows
// 10108, and 107 shows its text with no number.
void CPIMCommon::WexaErrMsgDisp(int code, int id, int value)
{
    struct Row {
        int code;
        UINT string;
        int offset;     // the number shown is code + offset; -1: no number
    };
    static const Row rows[] = {
        {102, IDS_PARTS_NO_DATABASE, -1},      {109, IDS_PARTS_NO_DATABASE, -1},
        {103, IDS_PARTS_FILE_IN_USE, 20000},   {113, IDS_PARTS_FILE_IN_USE, 20000},
        {3005, IDS_PARTS_FILE_IN_USE, 20000},  {104, IDS_PARTS_UNEXPECTED, 20000},
        {112, IDS_PARTS_UNEXPECTED, 20000},    {3006, IDS_PARTS_UNEXPECTED, 20000},
        {107, IDS_PARTS_FILE_VERSION, -1},     {108, IDS_PARTS_FILE_BROKEN, 10000},
        {110, IDS_PARTS_READ_ONLY, -1},        {111, IDS_PARTS_UNEXPECTED, 10000},
        {3002, IDS_PARTS_UNEXPECTED, 10000},   {114, IDS_PARTS_NO_PASSWORD, -1},
        {115, IDS_PARTS_UPDATED_ELSEWHERE, -1}, {116, IDS_PARTS_UPDATED_ELSEWHERE, -1},
        {407, IDS_PARTS_UPDATED_ELSEWHERE, -1}, {711, IDS_PARTS_UPDATED_ELSEWHERE, -1},
        {301, IDS_PARTS_NO_DATA, -1},          {303, IDS_PARTS_NO_DATA, -1},
        {707, IDS_PARTS_NO_DATA, -1},          {705, IDS_PARTS_TOO_MANY, -1},
        {708, IDS_PARTS_DISK_FULL, -1},        {3001, IDS_PARTS_DISK_FULL, -1},
    };
    // Code 0 means that the caller names the string itself; a value of 3 is shown as 30000.
    if (code == 0) {
        ErrorMessageBoxDec(static_cast<UINT>(id), 0, static_cast<long>(value) * 10000);
        return;
    }
    for (const Row& row : rows) {
        if (row.code != code)
            continue;
        if (row.offset < 0)
            ErrorMessageBox(row.string, 0);
        else
            ErrorMessageBoxDec(row.string, 0, code + row.offset);
        return;
    }
    // A code with no row still gets a box, and its own range of numbers: 999 shows as 30999.
    ErrorMessageBoxDec(IDS_PARTS_UNEXPECTED, 0, code + 30000);
}

// ---- palette ----------------------------------------------------------------------------

BOOL CPIMCommon::QueryNewPalette(CWnd* pWnd)
{
    if (!pWnd || !pWnd->GetSafeHwnd())
        return FALSE;
    // FALSE realises in the foreground, with first claim on the system's entries. PaletteChanged
    // passes TRUE and makes do with what is left.
    return RealizeAppPalette(pWnd, FALSE);
}

BOOL CPIMCommon::PaletteChanged(CWnd* pChanger, CWnd* pWnd)
{
    if (!pWnd || !pWnd->GetSafeHwnd())
        return FALSE;
    HWND changer = pChanger ? pChanger->GetSafeHwnd() : nullptr;
    // A window that changed the palette itself does not realise again: a top-level window
    // would otherwise answer its own change for ever.
    if (changer == pWnd->m_hWnd)
        return FALSE;
    // The owner is preferred, the parent serves when there is none. A change made by a window
    // below either is ignored, so controls of one dialog do not answer one another. A null changer
    // passes both tests and the palette is realised.
    HWND family = ::GetWindow(pWnd->m_hWnd, GW_OWNER);
    if (!family)
        family = ::GetParent(pWnd->m_hWnd);
    if (family && changer && ::IsChild(family, changer))
        return FALSE;
    return RealizeAppPalette(pWnd, TRUE);
}

// ---- Edit commands ----------------------------------------------------------------------

void CPIMCommon::InitEditMap()
{
    m_EditMap.RemoveAll();
}

// TRUE means that the list changed. Adding an identifier twice gives TRUE, then FALSE, so each is
// held at most once and a removal can stop at its first match.
BOOL CPIMCommon::ModifyEditMap(int id, BOOL bRemove)
{
    for (int i = 0; i < m_EditMap.GetSize(); ++i) {
        if (m_EditMap[i] == static_cast<DWORD>(id)) {
            if (!bRemove)
                return FALSE;
            m_EditMap.RemoveAt(i);
            return TRUE;
        }
    }
    if (bRemove)
        return FALSE;
    m_EditMap.Add(static_cast<DWORD>(id));
    return TRUE;
}

// Kinds: 1 edit control, 2 edit control inside a combo box, 3 combo box, 4 list box, 5 list view,
// 6 PIMBaseList. The answer is 0 for null, for the served window itself or a window outside it,
// for other classes and for a listed identifier.
int CPIMCommon::FindEditMap(CWnd* pWnd)
{
    HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    HWND served = m_pWnd ? m_pWnd->GetSafeHwnd() : nullptr;
    if (!h || !served || !::IsChild(served, h))
        return 0;
    int kind = 0;
    HWND idOf = h;
    if (IsClass(h, "Edit")) {
        kind = 1;
        HWND parent = ::GetParent(h);
        if (IsClass(parent, "ComboBox")) {
            kind = 2;
            // The edit control inside a combo box is judged by the combo box's identifier, so
            // listing the combo box leaves out both.
            idOf = parent;
        }
    } else if (IsClass(h, "ComboBox")) {
        kind = 3;
    } else if (IsClass(h, "ListBox")) {
        kind = 4;
    } else if (IsClass(h, WC_LISTVIEWA)) {
        kind = 5;
    } else if (IsClass(h, "PIMBaseList")) {
        kind = 6;
    }
    if (kind == 0)
        return 0;
    DWORD id = static_cast<DWORD>(::GetDlgCtrlID(idOf));
    for (int i = 0; i < m_EditMap.GetSize(); ++i) {
        if (m_EditMap[i] == id)
            return 0;
    }
    return kind;
}

namespace {

// The message to the focused control when the served window's Edit commands apply to it.
LRESULT SendToFocus(CPIMCommon& common, UINT message)
{
    CWnd* focus = CWnd::GetFocus();
    // FindEditMap gives 0 for a null window, so focus is used only when there is one.
    return common.FindEditMap(focus) ? focus->SendMessage(message) : 0;
}

}  // namespace

void CPIMCommon::EditCut() { SendToFocus(*this, WM_CUT); }
void CPIMCommon::EditCopy() { SendToFocus(*this, WM_COPY); }
void CPIMCommon::EditPaste() { SendToFocus(*this, WM_PASTE); }
int CPIMCommon::EditUndo() { return static_cast<int>(SendToFocus(*this, WM_UNDO)); }

// Returns 1 when everything was selected, 0 when it was not, and -1 for kind 6, to which nothing
// is sent here.
int CPIMCommon::EditSelectAll()
{
    CWnd* focus = CWnd::GetFocus();
    switch (FindEditMap(focus)) {
    case 1:
    case 2:
        focus->SendMessage(EM_SETSEL, 0, -1);
        focus->SendMessage(EM_SCROLLCARET);
        return 1;
    case 4:
        // Index -1 means all items. A list box with single selection answers LB_ERR, which becomes
        // 0.
        return focus->SendMessage(LB_SETSEL, TRUE, -1) != LB_ERR;
    case 5: {
        if (focus->GetStyle() & LVS_SINGLESEL)
            return 0;
        LVITEMA item = {};
        item.stateMask = LVIS_SELECTED;
        item.state = LVIS_SELECTED;
        // Index -1 applies the state to all items; only the bit in stateMask changes, so the
        // focused item stays as it is.
        focus->SendMessage(LVM_SETITEMSTATE, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(&item));
        return 1;
    }
    case 6:
        return -1;
    default:
        return 0;
    }
}

namespace {

bool EmptySelection(CWnd* pWnd)
{
    DWORD start = 0, end = 0;
    // Positions come through the pointers because the message's return value has only 16 bits for
    // each.
    pWnd->SendMessage(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return start == end;
}

bool IsEditKind(CWnd* pWnd, int kind) { return pWnd && pWnd->GetSafeHwnd() && (kind == 1 || kind == 2); }

}  // namespace

int CPIMCommon::CanEditCut(CWnd* pWnd, int kind)
{
    // Example: a selection from 3 to 7 is not empty, so the answer is 0, cut is possible. Other
    // kinds, or no window, give 1.
    return IsEditKind(pWnd, kind) ? EmptySelection(pWnd) : 1;
}

int CPIMCommon::CanEditCopy(CWnd* pWnd, int kind)
{
    return IsEditKind(pWnd, kind) ? EmptySelection(pWnd) : 1;
}

int CPIMCommon::CanEditPaste(CWnd* pWnd, int kind)
{
    return IsEditKind(pWnd, kind) ? !::IsClipboardFormatAvailable(CF_TEXT) : 1;
}

int CPIMCommon::CanEditUndo(CWnd* pWnd, int kind)
{
    return IsEditKind(pWnd, kind) ? pWnd->SendMessage(EM_CANUNDO) == 0 : 1;
}

// Answers 0 when there is something to select: text in an edit control, or at least one item in a
// list that allows multiple selection. Kind 6 needs only a window; kind 3 always gives 1.
int CPIMCommon::CanEditSelectAll(CWnd* pWnd, int kind)
{
    HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    switch (kind) {
    case 1:
    case 2:
        return !h || ::GetWindowTextLengthA(h) == 0;
    case 4: {
        if (!h || !(pWnd->GetStyle() & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)))
            return 1;
        LRESULT count = pWnd->SendMessage(LB_GETCOUNT);
        return count == LB_ERR || count <= 0;
    }
    case 5:
        return !h || (pWnd->GetStyle() & LVS_SINGLESEL) || pWnd->SendMessage(LVM_GETITEMCOUNT) <= 0;
    case 6:
        return !h;
    default:
        return 1;
    }
}

BOOL CPIMCommon::CanEditMenu(CWnd* pWnd, CPoint point)
{
    if (!pWnd || !pWnd->GetSafeHwnd())
        return FALSE;
    CRect r;
    pWnd->GetWindowRect(&r);
    // The point must be in screen coordinates, as GetWindowRect gives the rectangle in them.
    if (!r.PtInRect(point))
        return FALSE;
    int kind = FindEditMap(pWnd);
    return kind == 1 || kind == 2 || kind == 4 || kind == 5 || kind == 6;
}
