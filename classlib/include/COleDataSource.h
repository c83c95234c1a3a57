// OLE data transfer: COleDataSource (data offered for the OLE clipboard or a drag),
// COleDropSource (how a drag started here behaves) and COleDataObject (data offered by
// someone else: a drop, the clipboard).
//
// A data source holds its data in a COM data object of its own. The clipboard and a drop
// target keep that object (and with it the data) as long as they hold it, so the
// COleDataSource itself may go at any time, also right after SetClipboard: declare it on
// the stack or delete it at once. Data handed to CacheGlobalData belongs to the data object
// from then on; every GetData of a global block hands out a copy of it.
//
// OLE must be initialised on the thread (AfxOleInit).
#pragma once

#include <windows.h>
#include <ole2.h>

#include "ClassLibApi.h"
#include "CCmdTarget.h"

typedef DWORD DROPEFFECT;

class CWnd;
struct ClassLibDataObject;
struct ClassLibDropSource;

class CLASSLIB_API COleDropSource : public CCmdTarget {
public:
    COleDropSource();
    ~COleDropSource() override;
    COleDropSource(const COleDropSource&) = delete;
    COleDropSource& operator=(const COleDropSource&) = delete;

    // A drag starts: the mouse buttons down now are the ones that carry it. FALSE does not
    // start it.
    virtual BOOL OnBeginDrag(CWnd* pWnd);
    // The drag goes on while a button that started it stays down; Escape or another button
    // cancels, letting go drops.
    virtual SCODE QueryContinueDrag(BOOL bEscapePressed, DWORD dwKeyState);
    virtual SCODE GiveFeedback(DROPEFFECT dropEffect);
    // The COM drop source that calls the two above (not AddRef'd for the caller).
    IDropSource* GetDropSource();

private:
    ClassLibDropSource* m_pImpl;
};

class CLASSLIB_API COleDataSource : public CCmdTarget {
public:
    COleDataSource();
    ~COleDataSource() override;
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // Offers hGlobal as cfFormat (content aspect, TYMED_HGLOBAL unless lpFormatEtc says
    // otherwise); the same format offered again replaces the earlier data. The block belongs
    // to the data object from now on.
    void CacheGlobalData(CLIPFORMAT cfFormat, HGLOBAL hGlobal, LPFORMATETC lpFormatEtc = nullptr);
    // Any medium; it belongs to the data object from now on (released when the data goes).
    void CacheData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    // Lets go of every format offered so far (a clipboard or target still holding the data
    // object sees it empty).
    void Empty();

    // Runs a drag of the data (the system's modal loop, or the hook of AfxSetDoDragDropHook)
    // with the given drop source or a default one; the effect the target chose, or
    // DROPEFFECT_NONE when the drag was cancelled, refused or failed.
    DROPEFFECT DoDragDrop(DWORD dwEffects = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT lpRectStartDrag = nullptr, COleDropSource* pDropSource = nullptr);
    // Puts the data object on the OLE clipboard; FALSE when OLE refuses.
    BOOL SetClipboard();
    // Makes the clipboard's data independent of this process (OleFlushClipboard).
    static void FlushClipboard();

    // The COM data object (not AddRef'd for the caller).
    LPDATAOBJECT GetDataObject();

private:
    ClassLibDataObject* m_pObject;
};

// The drag loop. Tests replace it to play a target's answer; the default is the system's
// DoDragDrop. Returns the previous hook.
typedef HRESULT (*AFX_DODRAGDROP_HOOK)(LPDATAOBJECT pDataObject, LPDROPSOURCE pDropSource, DWORD dwOKEffects,
                                       DWORD* pdwEffect);
CLASSLIB_API AFX_DODRAGDROP_HOOK AfxSetDoDragDropHook(AFX_DODRAGDROP_HOOK pfnHook);

class CLASSLIB_API COleDataObject {
public:
    COleDataObject();
    ~COleDataObject();
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    // Takes a data object; bAutoRelease: this object releases it when it lets go.
    void Attach(LPDATAOBJECT lpDataObject, BOOL bAutoRelease = TRUE);
    LPDATAOBJECT Detach();
    void Release();
    // The data on the OLE clipboard; FALSE when it cannot be had.
    BOOL AttachClipboard();

    BOOL IsDataAvailable(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // The medium belongs to the caller (ReleaseStgMedium).
    BOOL GetData(CLIPFORMAT cfFormat, LPSTGMEDIUM lpStgMedium, LPFORMATETC lpFormatEtc = nullptr);
    // A global block of the data that belongs to the caller (GlobalFree); NULL when the
    // format is not offered as a global block.
    HGLOBAL GetGlobalData(CLIPFORMAT cfFormat, LPFORMATETC lpFormatEtc = nullptr);
    // The formats offered, one after the other.
    void BeginEnumFormats();
    BOOL GetNextFormat(LPFORMATETC lpFormatEtc);

    LPDATAOBJECT m_lpDataObject;
    BOOL m_bAutoRelease;

private:
    IEnumFORMATETC* m_lpEnumerator;
};
