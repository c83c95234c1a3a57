/*
 * Offers data to the clipboard and to drag and drop, and reads it back from there. COleDataSource
 * fills a reference-counted ClassLibDataObject, which OLE can keep after the source is gone, and
 * DoDragDrop pairs it with a COleDropSource that decides when the drag ends. On the receiving side
 * COleDataObject wraps an IDataObject from anywhere; it has to be attached before it yields data,
 * and BeginEnumFormats has to come before GetNextFormat. Much of the code settles who frees a
 * medium: cached media belong to the data object, and global blocks are handed out as copies.
 */
#include "COleDataSource.h"

#include "ComObject.h"

#include <shlobj.h>

#include <cstring>
#include <new>
#include <vector>

namespace {

// A copy of a global block (NULL when it cannot be made).
HGLOBAL CopyGlobal(HGLOBAL h)
{
    SIZE_T size = ::GlobalSize(h);
    const void* src = ::GlobalLock(h);
    if (!src)
        return nullptr;
    // A movable block of size 0 is created discarded and cannot be locked, so an empty source
    // still gets 1 byte.
    HGLOBAL copy = ::GlobalAlloc(GMEM_MOVEABLE, size ? size : 1);
    void* dst = copy ? ::GlobalLock(copy) : nullptr;
    if (dst) {
        std::memcpy(dst, src, size);
        ::GlobalUnlock(copy);
    } else if (copy) {
        ::GlobalFree(copy);
        // A block that cannot be locked is freed, and the caller sees null as if it had not been
        // allocated.
        copy = nullptr;
    }
    ::GlobalUnlock(h);
    return copy;
}

// Builds the format to store or ask for. A given format keeps its own tymed and only its cfFormat
// is replaced, so callers that need a certain medium set tymed again afterwards. Without one it
// means the whole content (lindex -1) for no particular device.
FORMATETC FormatOf(CLIPFORMAT cf, DWORD tymed, LPFORMATETC given)
{
    if (given) {
        FORMATETC f = *given;
        f.cfFormat = cf;
        return f;
    }
    FORMATETC f = {cf, nullptr, DVASPECT_CONTENT, -1, tymed};
    return f;
}

// When set, DoDragDrop calls this in place of the system function.
AFX_DODRAGDROP_HOOK g_doDragDropHook = nullptr;

}  // namespace

// ---- the data object ----------------------------------------------------------------------

struct ClassLibDataObject final : public ClassLibComObject<IDataObject> {
    struct Entry {
        FORMATETC format;
        STGMEDIUM medium;
    };
    // Owns its media. Add keeps at most one entry for each combination of format, aspect and
    // lindex.
    std::vector<Entry> entries;

    ClassLibDataObject() : ClassLibComObject(IID_IDataObject) {}
    ~ClassLibDataObject() override { Clear(); }

    void Clear()
    {
        for (Entry& e : entries)
            ::ReleaseStgMedium(&e.medium);
        entries.clear();
    }

    // Takes over the medium, so the caller must not free it afterwards. An entry with the same key
    // is released and replaced even when its medium type differs; storing text twice leaves only
    // the second.
    void Add(const FORMATETC& format, const STGMEDIUM& medium)
    {
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->format.cfFormat == format.cfFormat && it->format.dwAspect == format.dwAspect &&
                it->format.lindex == format.lindex) {
                ::ReleaseStgMedium(&it->medium);
                entries.erase(it);
                break;
            }
        }
        entries.push_back({format, medium});
    }

    // The tymed values are bit masks, and one shared bit is enough: a stored TYMED_HGLOBAL (1)
    // satisfies a request for HGLOBAL or ISTREAM (1 | 4 = 5), but not one for ISTREAM alone. A
    // requested lindex of -1 accepts any stored one. The pointer lasts only until entries changes.
    const Entry* Find(const FORMATETC* f) const
    {
        for (const Entry& e : entries) {
            if (e.format.cfFormat == f->cfFormat && (e.format.tymed & f->tymed) && e.format.dwAspect == f->dwAspect &&
                (f->lindex == -1 || e.format.lindex == f->lindex))
                return &e;
        }
        return nullptr;
    }


    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* f, STGMEDIUM* out) override
    {
        if (!f || !out)
            return E_INVALIDARG;
        const Entry* e = Find(f);
        if (!e)
            return DV_E_FORMATETC;
        *out = e->medium;
        if (e->medium.tymed == TYMED_HGLOBAL) {
            // The receiver owns what it gets: a copy of the block.
            out->hGlobal = CopyGlobal(e->medium.hGlobal);
            // Null tells the receiver to free the block itself.
            out->pUnkForRelease = nullptr;
            return out->hGlobal ? S_OK : E_OUTOFMEMORY;
        }
        // Any other medium is lent: releasing it releases this object.
        out->pUnkForRelease = static_cast<IDataObject*>(this);
        // The reference given back by ReleaseStgMedium on the receiver's side; until then it keeps
        // this object, and with it the lent medium, alive.
        AddRef();
        return S_OK;
    }
    // Copies into a block the caller supplies, which works only from global memory to global
    // memory. With 64 bytes stored, a block of 32 is refused as full, while one of 128 gets its
    // first 64 bytes written and the rest left as it was.
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* f, STGMEDIUM* medium) override
    {
        if (!f || !medium)
            return E_INVALIDARG;
        const Entry* e = Find(f);
        if (!e)
            return DV_E_FORMATETC;
        if (e->medium.tymed != TYMED_HGLOBAL || medium->tymed != TYMED_HGLOBAL)
            return DV_E_TYMED;
        SIZE_T size = ::GlobalSize(e->medium.hGlobal);
        if (::GlobalSize(medium->hGlobal) < size)
            return STG_E_MEDIUMFULL;
        const void* src = ::GlobalLock(e->medium.hGlobal);
        void* dst = ::GlobalLock(medium->hGlobal);
        if (src && dst)
            std::memcpy(dst, src, size);
        // Each block is unlocked only if its own lock succeeded, to keep the lock counts balanced.
        if (dst)
            ::GlobalUnlock(medium->hGlobal);
        if (src)
            ::GlobalUnlock(e->medium.hGlobal);
        return src && dst ? S_OK : E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* f) override
    {
        if (!f)
            return E_INVALIDARG;
        return Find(f) ? S_OK : DV_E_FORMATETC;
    }
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out) override
    {
        // The answer "same format" goes with a null target device, as the data does not depend on
        // one.
        if (out)
            out->ptd = nullptr;
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override
    {
        if (!out)
            return E_INVALIDARG;
        *out = nullptr;
        // Only formats that can be read are listed, since SetData accepts nothing.
        if (direction != DATADIR_GET)
            return E_NOTIMPL;
        std::vector<FORMATETC> formats;
        for (const Entry& e : entries)
            formats.push_back(e.format);
        return ::SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.empty() ? nullptr : formats.data(), out);
    }
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

// ---- the drop source ----------------------------------------------------------------------

struct ClassLibDropSource final : public ClassLibComObject<IDropSource> {
    // Not owned. Null once the COleDropSource is gone; a drag still running is then cancelled.
    COleDropSource* owner;
    DWORD startButtons = MK_LBUTTON;   // the buttons that carry the drag (OnBeginDrag)

    explicit ClassLibDropSource(COleDropSource* p) : ClassLibComObject(IID_IDropSource), owner(p) {}

    HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escape, DWORD keys) override
    {
        return owner ? owner->QueryContinueDrag(escape, keys) : DRAGDROP_S_CANCEL;
    }
    HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override
    {
        return owner ? owner->GiveFeedback(effect) : DRAGDROP_S_USEDEFAULTCURSORS;
    }
};

COleDropSource::COleDropSource() : m_pImpl(new ClassLibDropSource(this)) {}

COleDropSource::~COleDropSource()
{
    // OLE may still hold a reference, so the link back is cut before this one is released.
    m_pImpl->owner = nullptr;
    m_pImpl->Release();
}

// Records which buttons are down, for QueryContinueDrag to compare against. A negative GetKeyState
// means pressed. If neither is down, the left button is assumed.
BOOL COleDropSource::OnBeginDrag(CWnd*)
{
    DWORD buttons = 0;
    if (::GetKeyState(VK_LBUTTON) < 0)
        buttons |= MK_LBUTTON;
    if (::GetKeyState(VK_RBUTTON) < 0)
        buttons |= MK_RBUTTON;
    m_pImpl->startButtons = buttons ? buttons : MK_LBUTTON;
    return TRUE;
}

SCODE COleDropSource::QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState)
{
    if (bEscapePressed)
        return DRAGDROP_S_CANCEL;
    // For a drag begun with the left button (1), keys of 0 drop, 1 goes on, and 3 cancels because
    // the right button (2) has joined. The drop test comes first, so a state of 2 alone also
    // drops.
    DWORD buttons = dwKeyState & (MK_LBUTTON | MK_RBUTTON);
    // Letting go of the button that started it drops; pressing the other one cancels.
    if (!(buttons & m_pImpl->startButtons))
        return DRAGDROP_S_DROP;
    if (buttons & ~m_pImpl->startButtons)
        return DRAGDROP_S_CANCEL;
    return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT) { return DRAGDROP_S_USEDEFAULTCURSORS; }

// Lent without AddRef; it is the same object for the whole life of the COleDropSource.
IDropSource* COleDropSource::GetDropSource() { return m_pImpl; }

// ---- COleDataSource -------------------------------------------------------------------------

COleDataSource::COleDataSource() : m_pObject(new ClassLibDataObject) {}

// Gives up only this object's reference; the clipboard or a receiver may keep the data alive.
COleDataSource::~COleDataSource() { m_pObject->Release(); }

void COleDataSource::CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc)
{
    // A null block is ignored. Otherwise the block belongs to the data object from here on.
    if (!hGlobal)
        return;
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = hGlobal;
    FORMATETC f = FormatOf(cfFormat, TYMED_HGLOBAL, lpFormatEtc);
    // The medium is global memory whatever the given format says, and Find relies on the stored
    // tymed being true.
    f.tymed = TYMED_HGLOBAL;
    m_pObject->Add(f, medium);
}

void COleDataSource::CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    if (!lpStgMedium)
        return;
    FORMATETC f = FormatOf(cfFormat, lpStgMedium->tymed, lpFormatEtc);
    f.tymed = lpStgMedium->tymed;
    // The medium is taken over as a plain copy of the struct, so the caller must not release its
    // own.
    m_pObject->Add(f, *lpStgMedium);
}

// Anyone still holding the data object, such as the clipboard, sees it emptied too, because it is
// shared and not copied.
void COleDataSource::Empty() { m_pObject->Clear(); }

// Lent without AddRef; a caller that wants to outlive the COleDataSource has to add its own
// reference.
LPDATAOBJECT COleDataSource::GetDataObject() { return m_pObject; }

DROPEFFECT COleDataSource::DoDragDrop(DWORD dwEffects, LPCRECT, COleDropSource* pDropSource)
{
    // Serves when the caller gives no drop source; it lives until the drag has finished.
    COleDropSource fallback;
    COleDropSource* source = pDropSource ? pDropSource : &fallback;
    // Must come before the drag, because it sets the buttons that QueryContinueDrag tests.
    if (!source->OnBeginDrag(nullptr))
        return DROPEFFECT_NONE;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT hr = g_doDragDropHook ? g_doDragDropHook(m_pObject, source->GetDropSource(), dwEffects, &effect)
                                  : ::DoDragDrop(m_pObject, source->GetDropSource(), dwEffects, &effect);
    // A cancelled drag is also a success code, so SUCCEEDED would not tell it from a drop.
    if (hr != DRAGDROP_S_DROP)
        return DROPEFFECT_NONE;
    // Limits the target's answer to what was offered: a move (2) reported when only copy (1) was
    // allowed becomes 0, DROPEFFECT_NONE.
    return effect & dwEffects;
}

// OLE takes its own reference, so the COleDataSource may be destroyed while its data is on the
// clipboard.
BOOL COleDataSource::SetClipboard() { return SUCCEEDED(::OleSetClipboard(m_pObject)); }

void COleDataSource::FlushClipboard() { ::OleFlushClipboard(); }

// Returns the previous hook so that the caller can put it back; null restores the system call.
AFX_DODRAGDROP_HOOK AfxSetDoDragDropHook(AFX_DODRAGDROP_HOOK pfnHook)
{
    AFX_DODRAGDROP_HOOK prev = g_doDragDropHook;
    g_doDragDropHook = pfnHook;
    return prev;
}

// ---- COleDataObject ---------------------------------------------------------------------------

COleDataObject::COleDataObject() : m_lpDataObject(nullptr), m_bAutoRelease(TRUE), m_lpEnumerator(nullptr) {}

COleDataObject::~COleDataObject() { Release(); }

// Drops what was attached before, then takes the pointer without AddRef. With bAutoRelease the
// caller's reference passes to this object; without it the caller keeps it and must outlast the
// use here.
void COleDataObject::Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease)
{
    Release();
    m_lpDataObject = lpDataObject;
    m_bAutoRelease = bAutoRelease;
}

LPDATAOBJECT COleDataObject::Detach()
{
    // The enumerator belongs to the old data object, so it goes even when the data object itself
    // is handed out.
    if (m_lpEnumerator) {
        m_lpEnumerator->Release();
        m_lpEnumerator = nullptr;
    }
    LPDATAOBJECT p = m_lpDataObject;
    m_lpDataObject = nullptr;
    return p;
}

void COleDataObject::Release()
{
    // Detaching first leaves the members null before the outside Release runs.
    LPDATAOBJECT p = Detach();
    if (p && m_bAutoRelease)
        p->Release();
}

BOOL COleDataObject::AttachClipboard()
{
    LPDATAOBJECT p = nullptr;
    if (FAILED(::OleGetClipboard(&p)) || !p)
        return FALSE;
    // OleGetClipboard hands over a reference, hence the automatic release. On failure the object
    // attached earlier stays.
    Attach(p, TRUE);
    return TRUE;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (!m_lpDataObject)
        return FALSE;
    FORMATETC f = FormatOf(cfFormat, TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_FILE | TYMED_GDI |
                                         TYMED_MFPICT | TYMED_ENHMF,
                           lpFormatEtc);
    // Compared with S_OK and not SUCCEEDED, so another success code such as S_FALSE does not count
    // as available. A format given by the caller is asked for with its own tymed, not with the
    // list above.
    return m_lpDataObject->QueryGetData(&f) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc)
{
    if (!m_lpDataObject || !lpStgMedium)
        return FALSE;
    FORMATETC f = FormatOf(cfFormat, TYMED_HGLOBAL | TYMED_ISTREAM | TYMED_ISTORAGE | TYMED_FILE | TYMED_GDI |
                                         TYMED_MFPICT | TYMED_ENHMF,
                           lpFormatEtc);
    // Clears the old content without releasing it. After a success the caller must call
    // ReleaseStgMedium.
    std::memset(lpStgMedium, 0, sizeof *lpStgMedium);
    return SUCCEEDED(m_lpDataObject->GetData(&f, lpStgMedium));
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc)
{
    if (!m_lpDataObject)
        return nullptr;
    FORMATETC f = FormatOf(cfFormat, TYMED_HGLOBAL, lpFormatEtc);
    f.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium = {};
    if (FAILED(m_lpDataObject->GetData(&f, &medium)))
        return nullptr;
    // Some data objects answer with another medium than the one asked for; it is released and
    // counts as no data.
    if (medium.tymed != TYMED_HGLOBAL) {
        ::ReleaseStgMedium(&medium);
        return nullptr;
    }
    // The caller must free the returned block, whether it was handed over or copied below.
    if (!medium.pUnkForRelease)
        return medium.hGlobal;   // ours now
    // Only lent: keep a copy, give the original back.
    HGLOBAL copy = CopyGlobal(medium.hGlobal);
    ::ReleaseStgMedium(&medium);
    return copy;
}

void COleDataObject::BeginEnumFormats()
{
    // Starting again drops the old enumerator, so the list begins at its first format.
    if (m_lpEnumerator) {
        m_lpEnumerator->Release();
        m_lpEnumerator = nullptr;
    }
    if (m_lpDataObject && FAILED(m_lpDataObject->EnumFormatEtc(DATADIR_GET, &m_lpEnumerator)))
        m_lpEnumerator = nullptr;
}

BOOL COleDataObject::GetNextFormat(LPFORMATETC lpFormatEtc)
{
    if (!m_lpEnumerator || !lpFormatEtc)
        return FALSE;
    ULONG got = 0;
    // FALSE marks the end of the list as well as an error.
    if (m_lpEnumerator->Next(1, lpFormatEtc, &got) != S_OK || got != 1)
        return FALSE;
    if (lpFormatEtc->ptd) {
        ::CoTaskMemFree(lpFormatEtc->ptd);   // no target devices are kept
        lpFormatEtc->ptd = nullptr;
    }
    return TRUE;
}
