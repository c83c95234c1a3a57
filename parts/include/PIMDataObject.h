// CPIMDataObject: the data object a drag source (or a copy to the clipboard) offers, with
// its format enumerator CPIMEnumFormatEtc.
//
// A drag: make the object on the heap (its reference count starts at 0), fill it with
// SetData, AddRef it, run the system's drag loop (DoDragDrop) with a CPIMDropSource and the
// allowed effects, then Release it. The system's drag loop need not hold a reference of its
// own while targets take and drop theirs, so without the source's reference a target's
// Release at its drag-leave would delete the object in the middle of the drag. The last
// Release deletes it; the tip array given to SetData must live until then.
//
// GetData hands out media the caller owns (a new block, mapping or bitmap copy each time).
#pragma once

#include <windows.h>
#include <ole2.h>

#include "CArray.h"
#include "CString.h"
#include "PIMDropData.h"
#include "PartsApi.h"

class CWnd;

// The system's drag loop (DoDragDrop) as the parts' own drags run it. A test, which cannot
// drive the real loop, may put a loop of its own in its place (it plays the targets); NULL
// puts the system's back. The loop in use before.
typedef HRESULT (*PimDragLoop)(IDataObject* data, IDropSource* source, DWORD allowed, DWORD* effect);
PARTS_API PimDragLoop PimSetDragLoop(PimDragLoop loop);

class PARTS_API CPIMDataObject : public IDataObject {
public:
    CPIMDataObject();
    virtual ~CPIMDataObject();
    CPIMDataObject(const CPIMDataObject&) = delete;
    CPIMDataObject& operator=(const CPIMDataObject&) = delete;

    // Takes the record's format bits as the offer and its database, tips (the caller's
    // array), picture record, kinds, file mode and text; its bitmap only when the format
    // is exactly 0x08. Sets the record's taken to 1.
    void SetData(CPIMDropData* data);
    // The shell's data object of the named files (name and extension, any case) of one
    // folder, offered under bit 0x02; it replaces the previous one. FALSE when the folder
    // cannot be read or none of the names is in it.
    BOOL FilesToIDataObject(CWnd* window, CString folder, CStringArray& names);

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    // IDataObject
    HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
    HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
    HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
    HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
    HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** out) override;
    HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC* format, DWORD flags, IAdviseSink* sink, DWORD* connection) override;
    HRESULT STDMETHODCALLTYPE DUnadvise(DWORD connection) override;
    HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA** out) override;

private:
    HGLOBAL TipBlock();
    bool Offers(DWORD bit) const { return (m_dwOffer & bit) != 0; }
    IDataObject* ShellData() const { return Offers(PIMDROP_HDROP) ? m_pShellData : nullptr; }

    HBITMAP m_hBitmap;
    long m_lSourceDb;
    DWORD m_dwTipCount;
    DWORD* m_pTipIds;
    PIMImageRecord* m_pImage;
    DWORD m_dwExtraValue;
    DWORD m_dwSourceKind;
    DWORD m_dwFileMode;
    DWORD m_dwOffer;
    LONG m_lRef;
    CString m_strText;
    IDataObject* m_pShellData;   // owned reference, or NULL
    HANDLE m_hMapping;           // the last "ClipBord" mapping made, kept open for the receiver
};

class PARTS_API CPIMEnumFormatEtc : public IEnumFORMATETC {
public:
    // Copies the array. The reference count starts at 1.
    CPIMEnumFormatEtc(ULONG count, FORMATETC* formats);
    virtual ~CPIMEnumFormatEtc();
    CPIMEnumFormatEtc(const CPIMEnumFormatEtc&) = delete;
    CPIMEnumFormatEtc& operator=(const CPIMEnumFormatEtc&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE Next(ULONG count, FORMATETC* out, ULONG* fetched) override;
    HRESULT STDMETHODCALLTYPE Skip(ULONG count) override;
    HRESULT STDMETHODCALLTYPE Reset() override;
    HRESULT STDMETHODCALLTYPE Clone(IEnumFORMATETC** out) override;

private:
    LONG m_lRef;
    ULONG m_nPosition;
    ULONG m_nCount;
    FORMATETC* m_pFormats;
};
