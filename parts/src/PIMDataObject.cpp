// The data object of the parts' drags and copies, and its format enumerator.
#include "PIMDataObject.h"

#include <shlobj.h>
#include <shlwapi.h>

#include <cstring>
#include <new>
#include <vector>

#include "CWnd.h"
#include "PartsGlobals.h"
#include "PartsTransfer.h"
#include "TransferBlocks.h"

namespace {

// Offers the data of a drag or copy through IDataObject, lists its formats with an enumerator, and
// runs the drag. The object is filled first, by SetData with a CPIMDropData, by
// FilesToIDataObject, or both; GetData, QueryGetData and EnumFormatEtc then go by the offered
// formats and the shell's data object. Memory blocks are built anew for each request. Tip
// identifiers and the image record are kept as pointers only, so they must stay valid as long as
// data may be asked for. Both classes delete themselves when their reference count runs out.
const char kMappingName[] = "VEMO Memory File Object";

FORMATETC Format(UINT cf, DWORD tymed)
{
    FORMATETC f = {};
    f.cfFormat = static_cast<CLIPFORMAT>(cf);
    f.dwAspect = DVASPECT_CONTENT;
    // -1 stands for the whole content; the zeroed ptd means no particular target device.
    f.lindex = -1;
    f.tymed = tymed;
    return f;
}

// A movable, shareable block holding `bytes`; NULL when it cannot be had.
HGLOBAL BlockOf(const void* bytes, SIZE_T size)
{
    // The caller owns the block it gets. With null bytes the block keeps its zeros.
    HGLOBAL block = ::GlobalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE | GMEM_ZEROINIT, size);
    if (!block)
        return nullptr;
    void* p = ::GlobalLock(block);
    if (!p) {
        ::GlobalFree(block);
        return nullptr;
    }
    if (bytes)
        std::memcpy(p, bytes, size);
    ::GlobalUnlock(block);
    return block;
}

bool IsContent(const FORMATETC* f) { return f->dwAspect == DVASPECT_CONTENT; }

}  // namespace

// The count starts at 0, unlike the enumerator's 1, so the creator must call AddRef before the
// object is handed to code that may release it.
CPIMDataObject::CPIMDataObject()
    : m_hBitmap(nullptr), m_lSourceDb(0), m_dwTipCount(0), m_pTipIds(nullptr), m_pImage(nullptr), m_dwExtraValue(0),
      m_dwSourceKind(0), m_dwFileMode(0), m_dwOffer(0), m_lRef(0), m_pShellData(nullptr), m_hMapping(nullptr)
{
}

CPIMDataObject::~CPIMDataObject()
{
    if (m_pShellData)
        m_pShellData->Release();
    // Frees the last tip mapping. The bitmap is not deleted here: this object only borrows its
    // handle.
    if (m_hMapping)
        ::CloseHandle(m_hMapping);
}

void CPIMDataObject::SetData(CPIMDropData* data)
{
    if (!data)
        return;
    m_dwOffer = data->format;
    m_lSourceDb = data->sourceDb;
    m_dwTipCount = data->tipCount;
    // Only the pointer is taken; TipBlock reads the identifiers each time the block is requested.
    m_pTipIds = data->tipIds;
    m_pImage = static_cast<PIMImageRecord*>(data->image);
    m_dwSourceKind = data->sourceKind;
    m_dwFileMode = data->fileMode;
    m_dwExtraValue = data->extraValue;
    m_strText = data->text;
    // The handle is taken only when the format is exactly PIMDROP_BITMAP; for other values the
    // previous one stays.
    if (data->format == PIMDROP_BITMAP)
        m_hBitmap = data->bitmap;
    data->taken = TRUE;
}

// Finds the named files through the shell: path to folder, folder to items, matching items to one
// data object. Names that are not found are skipped, and TRUE means that at least one matched and
// the shell supplied the object. On failure an earlier shell object stays in place.
BOOL CPIMDataObject::FilesToIDataObject(CWnd* window, CString folder, CStringArray& names)
{
    HWND owner = window ? window->GetSafeHwnd() : nullptr;
    wchar_t wide[MAX_PATH];
    // The length -1 includes the terminator, so a path that does not fit in MAX_PATH characters
    // makes the conversion return 0.
    if (folder.IsEmpty() || ::MultiByteToWideChar(CP_ACP, 0, folder, -1, wide, MAX_PATH) == 0)
        return FALSE;
    IShellFolder* desktop = nullptr;
    if (FAILED(::SHGetDesktopFolder(&desktop)))
        return FALSE;
    BOOL result = FALSE;
    LPITEMIDLIST folderId = nullptr;
    IShellFolder* shellFolder = nullptr;
    IEnumIDList* items = nullptr;
    std::vector<LPITEMIDLIST> kept;
    // The order is fixed: each call uses the pointer that the one before it delivered, and the
    // first failure skips the rest but not the clean-up.
    if (SUCCEEDED(desktop->ParseDisplayName(owner, nullptr, wide, nullptr, &folderId, nullptr)) &&
        SUCCEEDED(desktop->BindToObject(folderId, nullptr, IID_IShellFolder, reinterpret_cast<void**>(&shellFolder))) &&
        shellFolder->EnumObjects(owner, SHCONTF_FOLDERS | SHCONTF_NONFOLDERS, &items) == S_OK && items) {
        LPITEMIDLIST item = nullptr;
        while (items->Next(1, &item, nullptr) == S_OK) {
            STRRET name;
            char path[MAX_PATH] = {};
            bool keep = false;
            // The parsing name is a full path. StrRetToBufA also frees a string that the shell
            // allocated for it.
            if (SUCCEEDED(shellFolder->GetDisplayNameOf(item, SHGDN_FORPARSING, &name)) &&
                SUCCEEDED(::StrRetToBufA(&name, item, path, MAX_PATH))) {
                CString whole(path);
                // Example: in "C:\Data\a.txt" the last backslash is at 7, so Mid(8) gives "a.txt".
                // With no backslash, -1 + 1 = 0 keeps the whole name.
                CString file = whole.Mid(whole.ReverseFind('\\') + 1);
                for (int i = 0; i < names.GetSize() && !keep; ++i)
                    keep = file.CompareNoCase(names[i]) == 0;   // double-byte characters as they stand
            }
            // Each item identifier is owned here: it is either kept for the request below or freed
            // at once.
            if (keep)
                kept.push_back(item);
            else
                ::CoTaskMemFree(item);
        }
        IDataObject* shellData = nullptr;
        if (!kept.empty() &&
            SUCCEEDED(shellFolder->GetUIObjectOf(owner, static_cast<UINT>(kept.size()),
                                                 const_cast<LPCITEMIDLIST*>(kept.data()), IID_IDataObject, nullptr,
                                                 reinterpret_cast<void**>(&shellData))) &&
            shellData) {
            // The earlier object is released only when its successor is in hand.
            if (m_pShellData)
                m_pShellData->Release();
            m_pShellData = shellData;
            result = TRUE;
        }
    }
    // Runs on success and failure alike, since the kept identifiers still belong to this function.
    for (LPITEMIDLIST item : kept)
        ::CoTaskMemFree(item);
    if (items)
        items->Release();
    if (shellFolder)
        shellFolder->Release();
    if (folderId)
        ::CoTaskMemFree(folderId);
    desktop->Release();
    return result;
}

HRESULT CPIMDataObject::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDataObject)) {
        *ppv = static_cast<IDataObject*>(this);
        // The pointer handed out carries its own reference, which the receiver releases.
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CPIMDataObject::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_lRef)); }

ULONG CPIMDataObject::Release()
{
    LONG left = ::InterlockedDecrement(&m_lRef);
    // The test includes negative counts because the count starts at 0: a Release with no AddRef
    // before it gives -1 and deletes the object too.
    if (left <= 0) {
        delete this;
        return 0;
    }
    // Returned from the local value, since another thread may delete the object after the
    // decrement.
    return static_cast<ULONG>(left);
}

// The "ClipBord" block: the identifiers go into a fresh page-file mapping of the fixed name,
// which stays open until the next block or the object's end.
HGLOBAL CPIMDataObject::TipBlock()
{
    // Without an array the count is 0, whatever m_dwTipCount says.
    const DWORD count = m_pTipIds ? m_dwTipCount : 0;
    // The largest count whose byte size fits in 32 bits: 0x3FFFFFFF * 4 = 0xFFFFFFFC, while one
    // more would wrap to 0.
    if (count > 0x3FFFFFFF)
        return nullptr;
    // Closed before the new one is made: while the old handle is open its name is taken, and the
    // system would return the old mapping with its old size.
    if (m_hMapping) {
        ::CloseHandle(m_hMapping);
        m_hMapping = nullptr;
    }
    const DWORD bytes = count ? count * 4 : 4;   // the system refuses a mapping of 0 bytes
    HANDLE mapping = ::CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE | SEC_COMMIT, 0, bytes, kMappingName);
    if (!mapping)
        return nullptr;
    // Must follow the creation directly, before another call can change the last error.
    const bool existed = ::GetLastError() == ERROR_ALREADY_EXISTS;
    void* view = ::MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    MEMORY_BASIC_INFORMATION info = {};
    // A mapping of the name that another object or process still holds may be smaller.
    if (!view || (existed && (::VirtualQuery(view, &info, sizeof info) == 0 || info.RegionSize < bytes))) {
        if (view)
            ::UnmapViewOfFile(view);
        ::CloseHandle(mapping);
        return nullptr;
    }
    if (count)
        std::memcpy(view, m_pTipIds, static_cast<size_t>(count) * 4);
    // The block carries the mapping handle and view address as plain 32-bit numbers. The view is
    // unmapped before the block is returned, and the identifiers live on in the mapping.
    transfer::TipBlock tip;
    tip.mapping = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(mapping));
    tip.sourceDb = static_cast<std::uint32_t>(m_lSourceDb);
    tip.count = count;
    tip.view = static_cast<std::uint32_t>(reinterpret_cast<UINT_PTR>(view));
    tip.sourceKind = m_dwSourceKind;
    tip.fileMode = m_dwFileMode;
    unsigned char bytesOut[transfer::kTipBlockSize];
    transfer::WriteTipBlock(tip, bytesOut);
    ::UnmapViewOfFile(view);
    HGLOBAL block = BlockOf(bytesOut, sizeof bytesOut);
    if (!block) {
        ::CloseHandle(mapping);
        return nullptr;
    }
    // The handle is kept only after full success. With the view gone, this open handle is what
    // keeps the mapping alive for the receiver.
    m_hMapping = mapping;
    return block;
}

// The object's own memory formats come first, then the shell's data object takes every other
// request, so the bitmap branch is reached only when there is none.
HRESULT CPIMDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium)
        return E_INVALIDARG;
    // This also clears pUnkForRelease, which tells the receiver to free the medium itself.
    std::memset(medium, 0, sizeof *medium);
    const UINT cf = format->cfFormat;
    const bool hglobal = IsContent(format) && (format->tymed & TYMED_HGLOBAL);
    HGLOBAL block = nullptr;
    bool matched = true;
    if (hglobal && cf == g_cfSolvandraClipBord && Offers(PIMDROP_CLIPBORD)) {
        block = TipBlock();
    } else if (hglobal && ((cf == g_cfSolvandraCab && Offers(PIMDROP_CAB)) ||
                           (cf == g_cfSolvandraBramwick && Offers(PIMDROP_BRAMWICK)))) {
        transfer::KindBlock kind;
        kind.sourceDb = static_cast<std::uint32_t>(m_lSourceDb);
        kind.extraValue = m_dwExtraValue;
        kind.sourceKind = m_dwSourceKind;
        // This block has the same size as the tip block, but it needs no mapping.
        unsigned char bytes[transfer::kTipBlockSize];
        transfer::WriteKindBlock(kind, bytes);
        block = BlockOf(bytes, sizeof bytes);
    } else if (hglobal && cf == g_cfVemoImage && Offers(PIMDROP_IMAGE) && m_pImage) {
        transfer::ImageBlock image;
        // The whole fixed-size path field is copied, without relying on a terminator.
        std::memcpy(image.path, m_pImage->path, sizeof image.path);
        image.words[0] = m_pImage->words[0];
        image.words[1] = m_pImage->words[1];
        unsigned char bytes[transfer::kImageBlockSize];
        transfer::WriteImageBlock(image, bytes);
        block = BlockOf(bytes, sizeof bytes);
    } else if (hglobal && cf == CF_TEXT && Offers(PIMDROP_TEXT)) {
        // The extra byte takes the terminator along: "abc" gives 4 bytes.
        block = BlockOf(m_strText.GetString(), static_cast<SIZE_T>(m_strText.GetLength()) + 1);
    } else if (IDataObject* shell = ShellData()) {
        return shell->GetData(format, medium);
    } else if (cf == CF_BITMAP && IsContent(format) && (format->tymed & TYMED_GDI) && Offers(PIMDROP_BITMAP) && m_hBitmap) {
        // A copy: the caller owns what it gets and deletes it when it releases the medium.
        HBITMAP copy = static_cast<HBITMAP>(::OleDuplicateData(m_hBitmap, CF_BITMAP, 0));
        if (!copy)
            return E_OUTOFMEMORY;
        medium->tymed = TYMED_GDI;
        medium->hBitmap = copy;
        return S_OK;
    } else {
        matched = false;
    }
    // Two failures are kept apart: no branch took the format, or one did and could not build its
    // block, which includes a failed mapping in TipBlock.
    if (!matched)
        return DV_E_FORMATETC;
    if (!block)
        return E_OUTOFMEMORY;
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = block;
    return S_OK;
}

HRESULT CPIMDataObject::GetDataHere(FORMATETC*, STGMEDIUM*) { return DV_E_FORMATETC; }

HRESULT CPIMDataObject::QueryGetData(FORMATETC* format)
{
    if (!format)
        return E_INVALIDARG;
    const UINT cf = format->cfFormat;
    const bool hglobal = IsContent(format) && (format->tymed & TYMED_HGLOBAL);
    if (hglobal && ((cf == g_cfSolvandraClipBord && Offers(PIMDROP_CLIPBORD)) ||
                    (cf == g_cfSolvandraCab && Offers(PIMDROP_CAB)) ||
                    (cf == g_cfSolvandraBramwick && Offers(PIMDROP_BRAMWICK)) || (cf == CF_TEXT && Offers(PIMDROP_TEXT))))
        return S_OK;
    if (cf == g_cfVemoImage && Offers(PIMDROP_IMAGE) && m_pImage)
        return S_OK;
    // As in GetData, the shell object answers for everything that gets this far, and its answer is
    // final.
    if (IDataObject* shell = ShellData())
        return shell->QueryGetData(format);
    if (cf == CF_BITMAP && IsContent(format) && (format->tymed & TYMED_GDI) && Offers(PIMDROP_BITMAP) && m_hBitmap)
        return S_OK;
    return DV_E_FORMATETC;
}

HRESULT CPIMDataObject::GetCanonicalFormatEtc(FORMATETC*, FORMATETC* out)
{
    // COM wants this pointer cleared even when the method is not implemented.
    if (out)
        out->ptd = nullptr;
    return E_NOTIMPL;
}

HRESULT CPIMDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL) { return E_NOTIMPL; }

HRESULT CPIMDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Formats are listed for reading only, as SetData accepts nothing from a receiver.
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    // One slot for each of the seven tests below; a further format needs a larger array.
    FORMATETC formats[7];
    ULONG n = 0;
    if (Offers(PIMDROP_CLIPBORD))
        formats[n++] = Format(g_cfSolvandraClipBord, TYMED_HGLOBAL);
    if (Offers(PIMDROP_IMAGE) && m_pImage)
        formats[n++] = Format(g_cfVemoImage, TYMED_HGLOBAL);
    if (Offers(PIMDROP_CAB))
        formats[n++] = Format(g_cfSolvandraCab, TYMED_HGLOBAL);
    if (Offers(PIMDROP_BRAMWICK))
        formats[n++] = Format(g_cfSolvandraBramwick, TYMED_HGLOBAL);
    if (Offers(PIMDROP_TEXT))
        formats[n++] = Format(CF_TEXT, TYMED_HGLOBAL);
    // The shell object is listed with CF_HDROP alone, although GetData passes other formats on to
    // it.
    if (ShellData())
        formats[n++] = Format(CF_HDROP, TYMED_HGLOBAL);
    if (Offers(PIMDROP_BITMAP) && m_hBitmap)
        formats[n++] = Format(CF_BITMAP, TYMED_GDI);
    *out = new (std::nothrow) CPIMEnumFormatEtc(n, formats);
    return *out ? S_OK : E_OUTOFMEMORY;
}

HRESULT CPIMDataObject::DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT CPIMDataObject::DUnadvise(DWORD) { return OLE_E_ADVISENOTSUPPORTED; }
HRESULT CPIMDataObject::EnumDAdvise(IEnumSTATDATA**) { return OLE_E_ADVISENOTSUPPORTED; }

// ---- the format enumerator --------------------------------------------------------------

CPIMEnumFormatEtc::CPIMEnumFormatEtc(ULONG count, FORMATETC* formats)
    : m_lRef(1), m_nPosition(0), m_nCount(0), m_pFormats(nullptr)
{
    // The formats are copied because EnumFormatEtc passes a local array. The count is set only
    // once the copy exists, so a failed allocation or an empty list leaves an enumerator that ends
    // at once.
    if (count && formats) {
        m_pFormats = new (std::nothrow) FORMATETC[count];
        if (m_pFormats) {
            std::memcpy(m_pFormats, formats, count * sizeof(FORMATETC));
            m_nCount = count;
        }
    }
}

CPIMEnumFormatEtc::~CPIMEnumFormatEtc() { delete[] m_pFormats; }

HRESULT CPIMEnumFormatEtc::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumFORMATETC)) {
        *ppv = static_cast<IEnumFORMATETC*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG CPIMEnumFormatEtc::AddRef() { return static_cast<ULONG>(::InterlockedIncrement(&m_lRef)); }

ULONG CPIMEnumFormatEtc::Release()
{
    LONG left = ::InterlockedDecrement(&m_lRef);
    if (left <= 0) {
        delete this;
        return 0;
    }
    return static_cast<ULONG>(left);
}

// Gives S_OK only when the full count was delivered. Example: with 3 formats and the position at
// 1, a request for 5 copies 2, moves the position to 3 and returns S_FALSE.
HRESULT CPIMEnumFormatEtc::Next(ULONG count, FORMATETC* out, ULONG* fetched)
{
    if (fetched)
        *fetched = 0;
    if (!m_pFormats || !out || m_nPosition >= m_nCount)
        return S_FALSE;
    // Without fetched a caller could not tell how many entries it received, so that is allowed
    // only for a single one.
    if (!fetched && count != 1)
        return E_POINTER;
    ULONG copied = 0;
    while (copied < count && m_nPosition < m_nCount)
        out[copied++] = m_pFormats[m_nPosition++];
    if (fetched)
        *fetched = copied;
    return copied == count ? S_OK : S_FALSE;
}

HRESULT CPIMEnumFormatEtc::Skip(ULONG count)
{
    // The position never passes the count, so the subtraction cannot go below 0, whereas adding a
    // huge count to the position could overflow. With 3 formats at position 1, skipping 2 succeeds
    // and skipping 3 goes to the end with S_FALSE.
    if (count <= m_nCount - m_nPosition) {
        m_nPosition += count;
        return S_OK;
    }
    m_nPosition = m_nCount;
    return S_FALSE;
}

HRESULT CPIMEnumFormatEtc::Reset()
{
    m_nPosition = 0;
    return S_OK;
}

HRESULT CPIMEnumFormatEtc::Clone(IEnumFORMATETC** out)
{
    if (!out)
        return E_POINTER;
    auto* copy = new (std::nothrow) CPIMEnumFormatEtc(m_nCount, m_pFormats);
    // The constructor cannot report a failed array, so it shows as a missing m_pFormats where this
    // object has entries. Deleting a null copy does nothing.
    if (!copy || (m_nCount && !copy->m_pFormats)) {
        delete copy;
        *out = nullptr;
        return E_OUTOFMEMORY;
    }
    // A clone goes on from the same place; its own reference count starts at 1 for the caller.
    copy->m_nPosition = m_nPosition;
    *out = copy;
    return S_OK;
}

// ---- a drag from the parts ----------------------------------------------------------------

namespace {

HRESULT SystemDragLoop(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect)
{
    return ::DoDragDrop(data, source, allowed, effect);
}

// Never null: PimSetDragLoop puts the system loop back when given null, so PartsRunDrag can call
// it untested.
PimDragLoop g_dragLoop = SystemDragLoop;

}  // namespace

PimDragLoop PimSetDragLoop(PimDragLoop loop)
{
    PimDragLoop previous = g_dragLoop;
    g_dragLoop = loop ? loop : SystemDragLoop;
    // The caller gets the former loop and can set it again later.
    return previous;
}

DWORD PartsRunDrag(CPIMDataObject* data, IDropSource* source, DWORD allowed, HRESULT* result)
{
    DWORD effect = DROPEFFECT_NONE;
    // The source holds the object through the whole drag (see the header).
    data->AddRef();
    HRESULT hr = g_dragLoop(data, source, allowed, &effect);
    // This may delete the object when nobody else holds a reference, so data is not touched after
    // it.
    data->Release();
    if (result)
        *result = hr;
    // The effect counts only after a completed drop; a cancelled or failed drag gives
    // DROPEFFECT_NONE, even if the loop wrote something else. The plain result goes out through
    // the optional pointer.
    return hr == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}
