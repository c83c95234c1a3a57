// OLE start-up of the user-interface thread: clipboard, drag and drop and the shell's
// objects need OLE initialised on the thread that owns the windows.
//
// A host calls AfxOleInit once in InitInstance (tests: at the start of their process); OLE
// stays initialised until AfxOleTerm, which AfxWinTerm calls when the application's life
// ends. A data object left on the OLE clipboard should be flushed (OleFlushClipboard)
// before then, or its data go with it.
#pragma once

#include "ClassLibApi.h"

// TRUE when OLE is initialised on the calling thread, by this call or by an earlier one;
// FALSE when the thread is already in the multithreaded apartment (OLE cannot run there)
// or initialisation fails. A second call on the same thread does nothing more.
CLASSLIB_API BOOL AfxOleInit();
// Undoes what AfxOleInit did on the calling thread; nothing when it did nothing.
CLASSLIB_API void AfxOleTerm();
