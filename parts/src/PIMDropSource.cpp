// The drop source of the parts' drags.
#include "PIMDropSource.h"

#include "PartsGlobals.h"
#include "PartsResource.h"

// Steers a drag on the source's side: QueryContinueDrag decides from Escape and the mouse buttons
// whether it goes on, and GiveFeedback picks a cursor from four slots, each pairing an effect with
// a cursor. The object owns the slots' cursors; SetDropCursor destroys those it replaces, and the
// destructor the rest. The reference count starts at 1, so the creator already holds a reference
// and ends with Release, not with delete.
CPIMDropSource::CPIMDropSource() : m_lRef(1), m_Cursors() {}

CPIMDropSource::~CPIMDropSource() { DestroyCursors(); }

void CPIMDropSource::DestroyCursors()
{
    for (CDropCursor& slot : m_Cursors) {
        if (slot.cursor)
            ::DestroyCursor(slot.cursor);
        slot.cursor = nullptr;
    }
}

// Takes over the four cursors. Each must be a handle of its own, because DestroyCursors destroys
// slot by slot.
void CPIMDropSource::SetDropCursor(CDropCursor cursors[4])
{
    if (!cursors)
        return;
    // Cursors held before and not handed back in the new slots go now.
    for (CDropCursor& old : m_Cursors) {
        bool kept = false;
        for (int i = 0; i < 4; ++i)
            kept = kept || cursors[i].cursor == old.cursor;
        if (old.cursor && !kept)
            ::DestroyCursor(old.cursor);
    }
    for (int i = 0; i < 4; ++i)
        m_Cursors[i] = cursors[i];
}

void CPIMDropSource::SetLinkCursor()
{
    // Two loads of their own (not shared), so that each slot's cursor can be destroyed.
    CDropCursor slots[4];
    slots[0].effect = DROPEFFECT_COPY;
    slots[0].cursor = static_cast<HCURSOR>(
        ::LoadImageA(g_hPartsInstance, MAKEINTRESOURCEA(IDC_PARTS_LINK), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    slots[1].effect = DROPEFFECT_MOVE;
    slots[1].cursor = static_cast<HCURSOR>(
        ::LoadImageA(g_hPartsInstance, MAKEINTRESOURCEA(IDC_PARTS_LINK), IMAGE_CURSOR, 0, 0, LR_DEFAULTSIZE));
    // Without a cursor, slots 2 and 3 are passed over by GiveFeedback whatever effect they carry.
    slots[2].effect = 9;
    slots[2].cursor = nullptr;
    slots[3].effect = 9;
    slots[3].cursor = nullptr;
    SetDropCursor(slots);
}

HRESULT CPIMDropSource::QueryInterface(REFIID riid, void** ppv)
{
    ::OutputDebugStringA("In IDS::QueryInterface\r\n");
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IDropSource)) {
        *ppv = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CPIMDropSource::AddRef()
{
    ::OutputDebugStringA("In IDS::AddRef\r\n");
    return static_cast<ULONG>(::InterlockedIncrement(&m_lRef));
}

ULONG CPIMDropSource::Release()
{
    ::OutputDebugStringA("In IDS::Release\r\n");
    LONG left = ::InterlockedDecrement(&m_lRef);
    if (left <= 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(left);
}

HRESULT CPIMDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    const bool left = (keyState & MK_LBUTTON) != 0;
    const bool right = (keyState & MK_RBUTTON) != 0;
    // Tested before the drop: pressing the second button during a drag cancels it, while releasing
    // the only one held drops.
    if (escapePressed || (left && right))
        return DRAGDROP_S_CANCEL;
    if (!left && !right)
        return DRAGDROP_S_DROP;
    return S_OK;
}

HRESULT CPIMDropSource::GiveFeedback(DWORD effect)
{
    for (const CDropCursor& slot : m_Cursors) {
        // The effect must match exactly: DROPEFFECT_COPY combined with DROPEFFECT_SCROLL finds no
        // slot and gets the system's cursor.
        if (slot.effect == effect && slot.cursor) {
            ::SetCursor(slot.cursor);
            return S_OK;
        }
    }
    return DRAGDROP_S_USEDEFAULTCURSORS;
}
