// The edit field with input-method support.
#include "PimEdit.h"

#include <ole2.h>

#include <string>

#include "KanaText.h"
#include "PIMDataObject.h"
#include "PIMDropSource.h"
#include "PIMDropTarget.h"
#include "PIMIme.h"
#include "PartsDll.h"
#include "PartsTransfer.h"

namespace {

// The conversion mode of full-width alphanumerics: nothing typed then is a reading.
const DWORD kFullWidthAlphanumeric = 0x18;
// The composition message of an input method that gives its reading back (the reading
// field's own text is taken again then).
const LPARAM kReadingAgain = 0x1F99;

// A blank is an ASCII space or the Shift-JIS full-width space 0x81 0x40. CaptureReading ignores a
// reading that starts with one.
bool StartsWithBlank(const CString& s)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(s.GetString());
    return s.GetLength() > 0 && (p[0] == ' ' || (s.GetLength() > 1 && p[0] == 0x81 && p[1] == 0x40));
}

bool HasLeadByte(const CString& text)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text.GetString());
    for (int i = 0; i < text.GetLength(); ++i)
        if ((p[i] >= 0x81 && p[i] <= 0x9F) || (p[i] >= 0xE0 && p[i] <= 0xFC))
            return true;
    return false;
}

std::string Bytes(const CString& text) { return std::string(text.GetString(), text.GetLength()); }

}  // namespace

IMPLEMENT_DYNAMIC(CPimEdit, CEdit)

BEGIN_MESSAGE_MAP(CPimEdit, CEdit)
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_LBUTTONDOWN()
    ON_WM_LBUTTONDBLCLK()
    ON_WM_SETCURSOR()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CPimEdit::CPimEdit()
    : m_nDropStart(0), m_nDropEnd(0), m_bKeepReading(FALSE), m_bAppendReading(FALSE), m_bImeOpen(FALSE),
      m_hYomiWnd(nullptr), m_pDropTarget(new CPIMDropTarget(static_cast<CPIMNotifyClass*>(this))),
      m_bTargetRegistered(FALSE), m_nDragStart(0), m_nDragEnd(0), m_bDragging(FALSE), m_bDroppedHere(FALSE),
      m_nOpenOnFocus(0), m_nDblClickMessage(0)
{
    // This is the field's own reference, given back in the destructor. OLE takes another while the
    // target is registered, so the target outlives whichever lets go first.
    m_pDropTarget->AddRef();
    m_pDropTarget->SetDropFormat(PIMDROP_TEXT);
}

CPimEdit::~CPimEdit()
{
    // OnDestroy normally has revoked the target and cleared the flag; this covers an edit object
    // that dies while its window is still attached.
    if (m_bTargetRegistered && m_hWnd)
        ::RevokeDragDrop(m_hWnd);
    m_pDropTarget->Release();
}

// Only the window handle is kept, so the reading field must have its window before this call;
// without one the link is null and no readings are captured.
BOOL CPimEdit::SetYomiWnd(CPimEdit* yomi)
{
    m_hYomiWnd = yomi ? yomi->GetSafeHwnd() : nullptr;
    return TRUE;
}

// Each option acts only at the value 1: the first opens the input method on focus and closes it on
// leaving, the second sends a double click to the parent.
void CPimEdit::SetProPerty(int openOnFocus, int dblClickMessage)
{
    m_nOpenOnFocus = openOnFocus;
    m_nDblClickMessage = dblClickMessage;
}

// m_bImeOpen is what lets CaptureReading work, so readings are collected only between this call
// and OnKillfocusHiraganaKanji.
void CPimEdit::OnSetfocusHiraganaKanji()
{
    CPIMIme(this).Open(this);
    m_bImeOpen = TRUE;
}

void CPimEdit::OnKillfocusHiraganaKanji()
{
    CPIMIme(this).Close(this);
    m_bImeOpen = FALSE;
}

// This runs both for a control created by the class and for a dialog control subclassed later, so
// either kind gets its drop target.
void CPimEdit::PreSubclassWindow()
{
    CEdit::PreSubclassWindow();
    // Without OLE on the thread the field takes no drops; everything else still works.
    m_bTargetRegistered = SUCCEEDED(::RegisterDragDrop(m_hWnd, m_pDropTarget));
}

// The target is revoked while the window handle is still valid, and the cleared flag keeps the
// destructor from revoking it again.
void CPimEdit::OnDestroy()
{
    if (m_bTargetRegistered)
        ::RevokeDragDrop(m_hWnd);
    m_bTargetRegistered = FALSE;
    CEdit::OnDestroy();
}

// ---- positions --------------------------------------------------------------------------

CString CPimEdit::Text() const
{
    CString text;
    GetWindowText(text);
    return text;
}

bool CPimEdit::CountsCharacters(const CString& text) const
{
    // Only a double-byte character tells the two apart: the control then says its line is
    // shorter than the bytes when it counts characters.
    if (!HasLeadByte(text))
        return false;
    // For one double-byte character followed by "b" the text has 3 bytes; an answer of 2 means
    // that the control counts characters. The message measures the line holding position 0, so the
    // comparison presumes text on a single line.
    return static_cast<int>(SendMessage(EM_LINELENGTH, 0)) < text.GetLength();
}

// Offsets in this class are bytes of the text, while the control may count characters. With a
// double-byte character in front, byte 2 becomes position 1. Negative values pass unchanged
// because EM_SETSEL gives -1 a meaning of its own.
int CPimEdit::ToControl(const CString& text, int bytes) const
{
    if (bytes < 0)
        return bytes;
    return CountsCharacters(text) ? static_cast<int>(kana::CharsInBytes(Bytes(text), static_cast<size_t>(bytes))) : bytes;
}

// The reverse of ToControl. Where no conversion is needed, a position past the end is cut to the
// length of the text.
int CPimEdit::FromControl(const CString& text, int position) const
{
    if (position < 0)
        return position;
    if (CountsCharacters(text))
        return static_cast<int>(kana::BytesOfChars(Bytes(text), static_cast<size_t>(position)));
    return position < text.GetLength() ? position : text.GetLength();
}

void CPimEdit::GetSelBytes(int& start, int& end) const
{
    const CString text = Text();
    int s = 0, e = 0;
    GetSel(s, e);
    start = FromControl(text, s);
    end = FromControl(text, e);
}

void CPimEdit::SetSelBytes(int start, int end)
{
    const CString text = Text();
    SetSel(ToControl(text, start), ToControl(text, end));
}

int CPimEdit::ByteAt(CPoint point) const
{
    const CString text = Text();
    LRESULT r = SendMessage(EM_CHARFROMPOS, 0, MAKELPARAM(point.x, point.y));
    // The low word of the answer is the character position and the high word the line, which is
    // not needed here.
    return FromControl(text, static_cast<int>(LOWORD(r)));
}

// The end is exclusive: with 2 to 5 selected, bytes 2, 3 and 4 are inside and 5 is not. An empty
// selection contains nothing.
bool CPimEdit::InSelection(CPoint point) const
{
    int start = 0, end = 0;
    GetSelBytes(start, end);
    if (start >= end)
        return false;
    int at = ByteAt(point);
    return at >= start && at < end;
}

// ---- input method -------------------------------------------------------------------------

CString CPimEdit::ReadingFieldText() const
{
    CString text;
    if (m_hYomiWnd) {
        // The length leaves out the terminating null, hence n + 1 for both the buffer and the
        // call.
        int n = ::GetWindowTextLengthA(m_hYomiWnd);
        ::GetWindowTextA(m_hYomiWnd, text.GetBuffer(n + 1), n + 1);
        text.ReleaseBuffer();
    }
    return text;
}

void CPimEdit::ShowReading(const CString& text)
{
    if (!m_hYomiWnd)
        return;
    ::SetWindowTextA(m_hYomiWnd, text);
    ::InvalidateRect(m_hYomiWnd, nullptr, TRUE);
    ::UpdateWindow(m_hYomiWnd);
}

// m_strYomi holds the confirmed reading. While composing, the field shows it plus the current
// reading without storing the sum, since each message brings the reading anew: with "ab" stored,
// "c" and then "cd" show "abc" and "abcd". When composition ends, the result reading is added to
// m_strYomi for good.
void CPimEdit::CaptureReading(UINT message, LPARAM lParam)
{
    if (!m_bImeOpen || !m_hYomiWnd || !::IsWindow(m_hYomiWnd))
        return;
    CPIMIme ime(this);
    DWORD conversion = 0, sentence = 0;
    if (ime.GetConversionStatus(conversion, sentence, this) && conversion == kFullWidthAlphanumeric)
        return;
    CString reading;
    if (message == WM_IME_ENDCOMPOSITION) {
        if (ime.GetCompositionString(GCS_RESULTREADSTR, reading, TRUE, this) <= 0) {
            reading.Empty();
            ShowReading(m_strYomi);   // nothing was converted: the reading so far stays
        }
        if (!m_bKeepReading)
            m_bAppendReading = TRUE;
    } else {
        if (ime.GetCompositionString(GCS_COMPREADSTR, reading, TRUE, this) <= 0)
            reading.Empty();
        // The stored reading is replaced by what the reading field shows now. m_bKeepReading
        // outlasts this message only if it brings no reading to show; an end of composition that
        // follows then displays its reading without adding it to m_strYomi.
        if (lParam == kReadingAgain) {
            m_strYomi = ReadingFieldText();
            m_bKeepReading = TRUE;
        }
        m_bAppendReading = FALSE;
    }
    if (reading.IsEmpty() || StartsWithBlank(reading))
        return;
    if (m_bAppendReading) {
        m_strYomi += reading;
        ShowReading(m_strYomi);
        m_bAppendReading = FALSE;
    } else {
        ShowReading(m_strYomi + reading);
        m_bKeepReading = FALSE;
    }
}

// The reading is fetched before the base class handles the message, and the message is passed on
// in either case, so typing itself is unaffected.
LRESULT CPimEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_IME_COMPOSITION || message == WM_IME_ENDCOMPOSITION)
        CaptureReading(message, lParam);
    return CEdit::WindowProc(message, wParam, lParam);
}

void CPimEdit::OnSetFocus(CWnd* pOldWnd)
{
    CEdit::OnSetFocus(pOldWnd);
    // The reading field may have been edited by hand meanwhile, and the next reading must be
    // appended to that text. A stored reading that is empty stays empty.
    if (m_hYomiWnd && !m_strYomi.IsEmpty())
        m_strYomi = ReadingFieldText();
    if (m_nOpenOnFocus == 1)
        OnSetfocusHiraganaKanji();
}

void CPimEdit::OnKillFocus(CWnd* pNewWnd)
{
    CEdit::OnKillFocus(pNewWnd);
    if (m_nOpenOnFocus == 1)
        OnKillfocusHiraganaKanji();
    // The selection collapses to its end when focus leaves. The raw control positions go straight
    // back to the control, so no byte conversion is needed.
    int start = 0, end = 0;
    GetSel(start, end);
    SetSel(end, end);
    SendMessage(EM_SCROLLCARET);
}

void CPimEdit::OnLButtonDblClk(UINT nFlags, CPoint point)
{
    // With the option on, the parent gets the registered message and the base class never sees the
    // double click, so no word is selected.
    if (m_nDblClickMessage == 1) {
        if (CWnd* parent = GetParent())
            parent->SendMessage(static_cast<UINT>(MsgId[22]), 0, 0);
        return;
    }
    CEdit::OnLButtonDblClk(nFlags, point);
}

BOOL CPimEdit::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message)
{
    // WM_SETCURSOR carries no position, so the mouse is asked for it. The arrow marks selected
    // text that can be dragged; returning TRUE keeps the base class from putting the text cursor
    // back.
    if (nHitTest == HTCLIENT) {
        CPoint point;
        ::GetCursorPos(&point);
        ScreenToClient(&point);
        if (InSelection(point)) {
            ::SetCursor(::LoadCursorA(nullptr, IDC_ARROW));
            return TRUE;
        }
    }
    return CEdit::OnSetCursor(pWnd, nHitTest, message);
}

// ---- drag and drop ------------------------------------------------------------------------

void CPimEdit::OnLButtonDown(UINT nFlags, CPoint point)
{
    int start = 0, end = 0;
    GetSelBytes(start, end);
    // A press on the selection starts a drag, and the base class must not see it, because it would
    // clear the selection about to be dragged.
    if (start < end && InSelection(point)) {
        DragSelection(start, end);
        return;
    }
    CEdit::OnLButtonDown(nFlags, point);
}

// The drag loop runs inside PartsRunDrag. A drop on this same field calls OnDropOperation before
// that returns, and the two share m_bDragging, the drag range, the drop range and m_bDroppedHere.
// The text is therefore cut only afterwards, once it is known where the drop went.
void CPimEdit::DragSelection(int start, int end)
{
    const CString dragged = Text().Mid(start, end - start);
    CPIMDropData record;
    record.format = PIMDROP_TEXT;
    record.text = dragged;
    CPIMDataObject* data = new CPIMDataObject;
    data->SetData(&record);
    CPIMDropSource source;
    m_nDragStart = start;
    m_nDragEnd = end;
    m_bDragging = TRUE;
    m_bDroppedHere = FALSE;
    const DWORD effect = PartsRunDrag(data, &source, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    m_bDragging = FALSE;
    if (m_bDroppedHere) {
        // The dropped copy is already in the text, so the offsets have shifted. Moving bytes 2 to
        // 4 of "abcdefgh" to 6 gives "abcdefcdgh"; deleting 2 to 4 then leaves the copy at 4 to 6.
        // Dropped at 0 instead, the copy pushes the original to 4 to 6, and that range must go.
        if (effect == DROPEFFECT_MOVE && m_nDropEnd > m_nDropStart) {
            const kana::MoveWithin m = kana::MoveInField(static_cast<size_t>(start), static_cast<size_t>(end),
                                                        static_cast<size_t>(m_nDropStart),
                                                        static_cast<size_t>(m_nDropEnd - m_nDropStart));
            SetSelBytes(static_cast<int>(m.deleteStart), static_cast<int>(m.deleteEnd));
            ReplaceSel("", TRUE);
            SetSelBytes(static_cast<int>(m.dropStart), static_cast<int>(m.dropEnd));
        } else {
            // A copy keeps the original and selects the new text. After a drop onto the own
            // selection both ends are equal, so this only sets the caret.
            SetSelBytes(m_nDropStart, m_nDropEnd);
        }
    } else if (effect == DROPEFFECT_MOVE) {
        SetSelBytes(start, end);
        ReplaceSel("", TRUE);
        SetSelBytes(start, start);
    }
    m_bDroppedHere = FALSE;
}

void CPimEdit::OnDropOperation(CPIMDropData& data)
{
    CPoint point = data.point;
    ScreenToClient(&point);
    const int at = ByteAt(point);
    data.taken = TRUE;
    m_bDroppedHere = TRUE;
    // Unlike InSelection, both edges count: with 2 to 5 dragged, a drop at 5 would put the text
    // back where it already ends.
    if (m_bDragging && at >= m_nDragStart && at <= m_nDragEnd) {
        // Onto its own selection: only the caret moves, and the source must delete nothing.
        m_nDropStart = m_nDropEnd = at;
        SetSelBytes(at, at);
        data.effect = DROPEFFECT_NONE;
        return;
    }
    // The selection is emptied at the drop point first, so that ReplaceSel inserts there and does
    // not overwrite what was selected.
    SetSelBytes(at, at);
    ReplaceSel(data.text, TRUE);
    m_nDropStart = at;
    // Both ends are byte offsets: 3 bytes dropped at 4 give 4 to 7. SetSelBytes reads the text
    // again, so it converts them against the content after the insertion.
    m_nDropEnd = at + data.text.GetLength();
    SetSelBytes(m_nDropStart, m_nDropEnd);
}
