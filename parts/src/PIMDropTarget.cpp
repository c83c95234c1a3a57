// The drop target of the receiving controls.
#include "PIMDropTarget.h"

#include <cstring>

#include "PartsGlobals.h"
#include "TransferBlocks.h"

namespace {

// Reading::Read opens the mapping by this name, so identifiers arrive only from a source that
// created it under the same name.
const char kMappingName[] = "VEMO Memory File Object";
// A receiver's answer meaning "no decision of mine": the target then applies its own rules. It
// differs from 0, which is DROPEFFECT_NONE and refuses the drag.
const DWORD kDefault = 0xFFFFFFFF;

// Ties one bit of the drop mask to the clipboard format and the kind of medium asked for it.
struct Entry {
    UINT bit;
    UINT cf;
    DWORD tymed;
};

// The formats in the order they are tried.
const int kFormats = 8;
void FormatOrder(Entry out[kFormats])
{
    // FirstFormat takes the first match, so the order is a ranking: a source offering both
    // PIMDROP_CLIPBORD and plain text is read as PIMDROP_CLIPBORD. The table is filled at each
    // call because its first four formats are variables, not constants. kFormats has to follow the
    // number of rows.
    const Entry order[kFormats] = {
        {PIMDROP_CLIPBORD, g_cfSolvandraClipBord, TYMED_HGLOBAL},
        {PIMDROP_CAB, g_cfSolvandraCab, TYMED_HGLOBAL},
        {PIMDROP_BRAMWICK, g_cfSolvandraBramwick, TYMED_HGLOBAL},
        {PIMDROP_IMAGE, g_cfVemoImage, TYMED_HGLOBAL},
        {PIMDROP_TEXT, CF_TEXT, TYMED_HGLOBAL},
        {PIMDROP_HDROP, CF_HDROP, TYMED_HGLOBAL},
        {PIMDROP_BITMAP, CF_BITMAP, TYMED_GDI},
        {PIMDROP_DIB, CF_DIB, TYMED_HGLOBAL},
    };
    std::memcpy(out, order, sizeof order);
}

// Builds the request used both for asking (Gives) and for fetching (Read), so the two cannot
// differ. An lindex of -1 asks for the whole of the data.
FORMATETC FormatOf(const Entry& e)
{
    FORMATETC f = {};
    f.cfFormat = static_cast<CLIPFORMAT>(e.cf);
    f.dwAspect = DVASPECT_CONTENT;
    f.lindex = -1;
    f.tymed = e.tymed;
    return f;
}

bool Gives(IDataObject* data, const Entry& e)
{
    FORMATETC f = FormatOf(e);
    // Only S_OK counts as a yes; S_FALSE is a success code too, so SUCCEEDED would not do here.
    return data->QueryGetData(&f) == S_OK;
}

// The first format of the mask the data object says it gives; 0 when none.
UINT FirstFormat(IDataObject* data, UINT mask, Entry* found)
{
    Entry order[kFormats];
    FormatOrder(order);
    for (const Entry& e : order) {
        // The mask is tested first, so the data object is not asked about formats the receiver
        // does not want. When nothing fits, *found stays unset and the caller must go by the 0
        // returned.
        if ((mask & e.bit) && Gives(data, e)) {
            *found = e;
            return e.bit;
        }
    }
    return 0;
}

// One format read from a data object into a record, and what has to be let go after the
// receiver's call. Every block is checked before the record points into it.
class Reading {
public:
    Reading() : m_medium(), m_have(false), m_locked(nullptr), m_mapping(nullptr), m_view(nullptr), m_ownedDrop(nullptr), m_image() {}
    ~Reading() { Release(); }
    // A copy would release the same medium, lock and view a second time.
    Reading(const Reading&) = delete;
    Reading& operator=(const Reading&) = delete;

    // atDrop: the file list is handed over as a block of its own, which the receiver owns
    // once it takes the drop.
    bool Read(IDataObject* data, const Entry& e, CPIMDropData& record, bool atDrop);
    // The file list of a drop that nobody took, unless the receiver let go of it itself
    // (and said so by clearing the record's handle).
    void FreeUntakenDrop(HGLOBAL stillHeld)
    {
        // Frees the copy only while the record still holds that same handle. A receiver that has
        // already freed it sets the handle to null, which prevents a second free.
        if (m_ownedDrop && m_ownedDrop == stillHeld)
            ::GlobalFree(m_ownedDrop);
        m_ownedDrop = nullptr;
    }
    void Release();

private:
    STGMEDIUM m_medium;
    bool m_have;
    void* m_locked;
    HANDLE m_mapping;
    void* m_view;
    HGLOBAL m_ownedDrop;
    unsigned char m_image[transfer::kImageBlockSize];
};

// Ends the loan of the data: pointers that Read put into the record are dead afterwards. Each
// member is cleared once let go, so the destructor may run after an explicit call. m_ownedDrop is
// left out on purpose, since a taken file list belongs to the receiver.
void Reading::Release()
{
    // The unlock has to precede ReleaseStgMedium, which may free the block.
    if (m_locked)
        ::GlobalUnlock(m_medium.hGlobal);
    m_locked = nullptr;
    if (m_have)
        ::ReleaseStgMedium(&m_medium);
    m_have = false;
    if (m_view)
        ::UnmapViewOfFile(m_view);
    m_view = nullptr;
    if (m_mapping)
        ::CloseHandle(m_mapping);
    m_mapping = nullptr;
}

// Fetches one format and fills the matching fields of the record. On success the medium stays
// held, and locked if it is a memory block, because the record may point straight into it. On
// failure the caller must not use the record's fields for this format; what was fetched goes with
// Release or the destructor.
bool Reading::Read(IDataObject* data, const Entry& e, CPIMDropData& record, bool atDrop)
{
    FORMATETC f = FormatOf(e);
    if (FAILED(data->GetData(&f, &m_medium)))
        return false;
    // Set as soon as GetData succeeds, so that the early returns below still get the medium
    // released.
    m_have = true;
    // A bitmap comes as a GDI handle, not as a memory block, so it must leave before GlobalLock.
    if (e.bit == PIMDROP_BITMAP) {
        if (m_medium.tymed != TYMED_GDI || !m_medium.hBitmap)
            return false;
        record.bitmap = m_medium.hBitmap;
        return true;
    }
    if (m_medium.tymed != TYMED_HGLOBAL || !m_medium.hGlobal)
        return false;
    auto* bytes = static_cast<unsigned char*>(::GlobalLock(m_medium.hGlobal));
    if (!bytes)
        return false;
    m_locked = bytes;
    // The block's real size is the bound handed to the checks below, which do not rely on lengths
    // written inside the block alone.
    const size_t size = ::GlobalSize(m_medium.hGlobal);
    switch (e.bit) {
    case PIMDROP_CLIPBORD: {
        transfer::TipBlock tip;
        if (!transfer::ReadTipBlock(bytes, size, &tip))
            return false;
        record.sourceDb = static_cast<long>(tip.sourceDb);
        record.sourceKind = tip.sourceKind;
        if (atDrop)
            record.fileMode = tip.fileMode;
        // Cleared first, so a missing mapping still gives a successful read, with the source's
        // fields filled and no identifiers.
        record.tipCount = 0;
        record.tipIds = nullptr;
        // The identifiers: no more than the mapping really holds; none when it is gone.
        m_mapping = ::OpenFileMappingA(FILE_MAP_ALL_ACCESS, FALSE, kMappingName);
        if (m_mapping)
            m_view = ::MapViewOfFile(m_mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
        MEMORY_BASIC_INFORMATION info = {};
        if (m_view && ::VirtualQuery(m_view, &info, sizeof info) != 0) {
            // RegionSize counts whole pages, so this limit is the mapped memory rounded up to a
            // page, not the exact length the source wrote.
            record.tipCount = transfer::TipsInView(tip.count, info.RegionSize);
            record.tipIds = record.tipCount ? static_cast<DWORD*>(m_view) : nullptr;
            // The block carries the reader's own view while it reads.
            tip.view = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(m_view));
            transfer::WriteTipBlock(tip, bytes);
        }
        return true;
    }
    case PIMDROP_CAB:
    case PIMDROP_BRAMWICK: {
        transfer::KindBlock kind;
        if (!transfer::ReadKindBlock(bytes, size, &kind))
            return false;
        record.sourceDb = static_cast<long>(kind.sourceDb);
        record.extraValue = kind.extraValue;
        record.sourceKind = kind.sourceKind;
        return true;
    }
    case PIMDROP_IMAGE: {
        transfer::ImageBlock image;
        if (!transfer::ReadImageBlock(bytes, size, &image))
            return false;
        // The image block is copied into this object, so record.image stays valid as long as the
        // Reading does and does not depend on the medium.
        transfer::WriteImageBlock(image, m_image);
        record.image = m_image;
        return true;
    }
    case PIMDROP_TEXT:
        record.text = transfer::TextOfBlock(bytes, size).c_str();
        return true;
    case PIMDROP_HDROP: {
        transfer::FileList list;
        if (!transfer::ReadFileList(bytes, size, &list))
            return false;
        // While hovering the receiver only borrows the source's own handle and must not free it;
        // the copy below is made for a real drop.
        if (!atDrop) {
            record.fileDrop = m_medium.hGlobal;
            return true;
        }
        // A block of its own, whatever the source's medium says about releasing its own.
        HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, size);
        void* to = copy ? ::GlobalLock(copy) : nullptr;
        // Covers both failures, no memory and no lock; only in the second is there a block to
        // free.
        if (!to) {
            if (copy)
                ::GlobalFree(copy);
            return false;
        }
        std::memcpy(to, bytes, size);
        ::GlobalUnlock(copy);
        // Remembered so that FreeUntakenDrop can recognise the copy if the receiver declines.
        m_ownedDrop = copy;
        record.fileDrop = copy;
        return true;
    }
    case PIMDROP_DIB:
        if (!transfer::CheckPackedDib(bytes, size))
            return false;
        // Points into the locked block, which is why the lock is kept until after the receiver's
        // call.
        record.dib = bytes;
        return true;
    }
    return false;
}

bool CtrlDown(DWORD keyState) { return (keyState & MK_CONTROL) != 0; }

// The effect the target's rules give for the found format; `allowed` is what the source
// allows (the value handed in).
DWORD DefaultEffect(UINT found, DWORD keyState, DWORD allowed, bool atDrop)
{
    switch (found) {
    // This pair of bits comes only from m_uFound, where DragEnter adds the copy bit; Drop handles
    // that case itself before calling here.
    case PIMDROP_CLIPBORD | PIMDROP_CLIPBORD_COPY:
    case PIMDROP_CAB:
    case PIMDROP_BRAMWICK:
    case PIMDROP_IMAGE:
    case PIMDROP_BITMAP:
    case PIMDROP_DIB:
        return DROPEFFECT_COPY;
    case PIMDROP_CLIPBORD:
    case PIMDROP_TEXT:
        if (CtrlDown(keyState))
            return DROPEFFECT_COPY;
        // With copy and move allowed (1 | 2 = 3) and Ctrl up the result is move; with only copy
        // allowed (1) it is copy.
        return (allowed & DROPEFFECT_MOVE) ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
    case PIMDROP_HDROP:
        // A file list shows whatever the source allows while hovering and becomes a link only at
        // the drop.
        return atDrop ? DROPEFFECT_LINK : allowed;
    default:
        return allowed;
    }
}

}  // namespace

// The count starts at 0, so the owner must call AddRef before handing the target out, or the first
// Release by someone else deletes it. The receiver is held as a plain pointer and must outlive the
// target's use.
CPIMDropTarget::CPIMDropTarget(CPIMNotifyClass* notify)
    : m_pData(nullptr), m_pNotify(notify), m_uMask(PIMDROP_TEXT | PIMDROP_HDROP | PIMDROP_CLIPBORD | PIMDROP_DIB),
      m_uFound(0), m_dwKeyState(0), m_lRef(0)
{
}

CPIMDropTarget::~CPIMDropTarget()
{
    if (m_pData)
        m_pData->Release();
}

void CPIMDropTarget::SetDropFormat(UINT mask) { m_uMask = mask; }

HRESULT CPIMDropTarget::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDropTarget)) {
        *ppv = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CPIMDropTarget::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_lRef)); }

ULONG CPIMDropTarget::Release()
{
    LONG left = ::InterlockedDecrement(&m_lRef);
    if (left <= 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(left);
}

HRESULT CPIMDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    if (!effect)
        return E_INVALIDARG;
    // Lets go of an object kept from a drag that ended without DragLeave or Drop.
    if (m_pData) {
        m_pData->Release();
        m_pData = nullptr;
    }
    m_uFound = 0;
    m_dwKeyState = keyState;
    DWORD answer = m_pNotify ? m_pNotify->OnDragEnter(keyState, CPoint(point.x, point.y), *effect) : kDefault;
    // A refusal leaves m_pData null, and DragOver then answers "none" without asking the receiver
    // again.
    if (answer == 0) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    Entry found;
    UINT bit = data ? FirstFormat(data, m_uMask, &found) : 0;
    if (!bit) {
        *effect = DROPEFFECT_NONE;
        return E_INVALIDARG;
    }
    // PIMDROP_CLIPBORD_COPY is no format of its own but a mask option that forces the copy effect
    // for PIMDROP_CLIPBORD.
    m_uFound = (bit == PIMDROP_CLIPBORD && (m_uMask & PIMDROP_CLIPBORD_COPY)) ? (bit | PIMDROP_CLIPBORD_COPY) : bit;
    // Kept with a reference because DragOver is not handed the data object.
    m_pData = data;
    m_pData->AddRef();
    if (answer != kDefault)
        *effect = answer;
    return S_OK;
}

HRESULT CPIMDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect)
{
    if (!effect)
        return E_INVALIDARG;
    m_dwKeyState = keyState;
    if (!m_pData) {
        *effect = DROPEFFECT_NONE;
        return S_OK;
    }
    CPIMDropData record;
    record.point = CPoint(point.x, point.y);
    record.keyState = keyState;
    Entry order[kFormats];
    FormatOrder(order);
    // One Reading per format, since the record may point into several media at once. They must
    // live until OnDragOver has returned.
    Reading readings[kFormats];
    for (int i = 0; i < kFormats; ++i) {
        const Entry& e = order[i];
        if ((m_uMask & e.bit) && Gives(m_pData, e)) {
            // While hovering, record.format collects the bits of each format that could be read;
            // at the drop it holds just one.
            if (readings[i].Read(m_pData, e, record, false))
                record.format |= e.bit;
            else
                readings[i].Release();
        }
    }
    DWORD answer = m_pNotify ? m_pNotify->OnDragOver(&record, keyState, record.point, *effect) : kDefault;
    // The media, views and mappings go only now (the readings' destructors).
    *effect = answer != kDefault ? answer : DefaultEffect(m_uFound, keyState, *effect, false);
    return S_OK;
}

HRESULT CPIMDropTarget::DragLeave()
{
    if (m_pNotify)
        m_pNotify->OnDragLeave();
    if (m_pData) {
        m_pData->Release();
        m_pData = nullptr;
    }
    return S_OK;
}

HRESULT CPIMDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect)
{
    // Drop gets the data object anew, so the kept one goes first, even if the call fails below.
    if (m_pData) {
        m_pData->Release();
        m_pData = nullptr;
    }
    if (!effect)
        return E_INVALIDARG;
    Entry found;
    UINT bit = data ? FirstFormat(data, m_uMask, &found) : 0;
    CPIMDropData record;
    record.point = CPoint(point.x, point.y);
    // The receiver sees the key state of the last DragEnter or DragOver, while the default effect
    // below uses the one of the drop itself.
    record.keyState = m_dwKeyState;
    Reading reading;
    Reading fileList;
    // Nothing usable, or a block that does not hold what it says: nothing moves.
    if (!bit || !reading.Read(data, found, record, true)) {
        *effect = DROPEFFECT_NONE;
        return E_INVALIDARG;
    }
    record.format = bit;
    // A file mode of 0 means that files may travel along: the file list is read as well, into its
    // own Reading, while record.format stays PIMDROP_CLIPBORD.
    if (bit == PIMDROP_CLIPBORD && record.fileMode == 0) {
        Entry hdrop = {PIMDROP_HDROP, CF_HDROP, TYMED_HGLOBAL};
        if (Gives(data, hdrop) && !fileList.Read(data, hdrop, record, true))
            record.fileDrop = nullptr;
    }
    if (m_pNotify)
        m_pNotify->OnDropOperation(record);
    // The receiver must set `taken` to accept. Otherwise file lists it has not freed are released
    // here and the source is told that nothing moved.
    if (!record.taken) {
        reading.FreeUntakenDrop(record.fileDrop);
        fileList.FreeUntakenDrop(record.fileDrop);
        *effect = DROPEFFECT_NONE;
        return DRAGDROP_S_CANCEL;
    }
    // The mask's copy option outranks the receiver's effect, which in turn outranks the default
    // rules.
    if (bit == PIMDROP_CLIPBORD && (m_uMask & PIMDROP_CLIPBORD_COPY))
        *effect = DROPEFFECT_COPY;
    else if (record.effect != kDefault)
        *effect = record.effect;
    else
        *effect = DefaultEffect(bit, keyState, *effect, true);
    return S_OK;
}

// ---- the receivers' defaults --------------------------------------------------------------

CPIMNotifyClass::~CPIMNotifyClass() {}
void CPIMNotifyClass::OnDropOperation(CPIMDropData&) {}
DWORD CPIMNotifyClass::OnDragEnter(DWORD, CPoint, DWORD) { return kDefault; }
DWORD CPIMNotifyClass::OnDragOver(CPIMDropData*, DWORD, CPoint, DWORD) { return kDefault; }
void CPIMNotifyClass::OnDragLeave() {}
