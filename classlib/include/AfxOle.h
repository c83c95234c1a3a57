// OLE start-up of the user-interface thread: clipboard, drag and drop and the shell's
// objects need OLE initialised on the thread that owns the windows.
//
// A host calls AfxOleInit once in InitInstance (tests: at the start of their process); OLE
// stays initialised until AfxOleTerm, which AfxWinTerm calls when the application's life
// ends. A data object left on the OLE clipboard should be flushed (OleFlushClipboard)
// before then, or its data go with it.
#pragma once

#include "ClassLibApi.h"

#if defined(_WIN32)
#include <objbase.h>

// COM for the calling thread while the object lives: initialised (single-threaded
// apartment) and undone again, unless the thread was already in an apartment, which it keeps.
class CComScope {
public:
    CComScope() : m_bUninit(SUCCEEDED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {}
    ~CComScope()
    {
        if (m_bUninit)
            ::CoUninitialize();
    }
    CComScope(const CComScope&) = delete;
    CComScope& operator=(const CComScope&) = delete;

private:
    bool m_bUninit;
};
#endif

// TRUE when OLE is initialised on the calling thread, by this call or by an earlier one;
// FALSE when the thread is already in the multithreaded apartment (OLE cannot run there)
// or initialisation fails. A second call on the same thread does nothing more.
CLASSLIB_API BOOL AfxOleInit();
// Undoes what AfxOleInit did on the calling thread; nothing when it did nothing.
CLASSLIB_API void AfxOleTerm();
