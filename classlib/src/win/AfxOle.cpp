#include "AfxOle.h"

#include <windows.h>
#include <ole2.h>

namespace {

// Whether AfxOleInit initialised OLE on this thread and still has to undo it.
thread_local bool t_oleInitialised = false;

}  // namespace

BOOL AfxOleInit()
{
    if (t_oleInitialised)
        return TRUE;
    // S_FALSE (someone initialised it before) also counts one initialisation to undo.
    if (FAILED(::OleInitialize(nullptr)))
        return FALSE;
    t_oleInitialised = true;
    return TRUE;
}

void AfxOleTerm()
{
    if (!t_oleInitialised)
        return;
    t_oleInitialised = false;
    ::OleUninitialize();
}
