// Worker threads: CWinThread's start and end, AfxBeginThread and AfxEndThread.
#include <process.h>

#include "CWinApp.h"
#include "ModuleState.h"
#include "ThreadState.h"

CWinThread::CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam) : CWinThread()
{
    m_nThreadID = 0;
    m_pfnThreadProc = pfnThreadProc;
    m_pThreadParams = pParam;
}

namespace {

// Leaves the thread: its state first (the temporary wrappers may need the object's
// module state), then the object.
void EndWorker(CWinThread* pThread, BOOL bDelete)
{
    ClassLibFreeThreadState();
    if (bDelete && pThread && pThread->m_bAutoDelete)
        pThread->Delete();
}

}  // namespace

unsigned __stdcall ClassLibThreadEntry(void* p)
{
    CWinThread* pThread = static_cast<CWinThread*>(p);
    ClassLibThreadState* state = AfxThreadState();
    state->pCurrentThread = pThread;
    AfxSetModuleState(pThread->m_pStarterModuleState);
    UINT code = pThread->m_pfnThreadProc ? pThread->m_pfnThreadProc(pThread->m_pThreadParams) : 0;
    EndWorker(pThread, TRUE);
    return code;
}

BOOL CWinThread::CreateThread(DWORD dwCreateFlags, UINT nStackSize, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (m_hThread || !m_pfnThreadProc)
        return FALSE;
    // The thread runs where it was started: a DLL's own state stays current on the worker.
    m_pStarterModuleState = AfxGetModuleState();
    unsigned id = 0;
    // Suspended until the handle is stored, so the thread never sees a half-made object.
    uintptr_t h = _beginthreadex(lpSecurityAttrs, nStackSize, &ClassLibThreadEntry, this, CREATE_SUSPENDED, &id);
    if (!h)
        return FALSE;
    m_hThread = reinterpret_cast<HANDLE>(h);
    m_nThreadID = id;
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        ::ResumeThread(m_hThread);
    return TRUE;
}

DWORD CWinThread::ResumeThread() { return m_hThread ? ::ResumeThread(m_hThread) : static_cast<DWORD>(-1); }
DWORD CWinThread::SuspendThread() { return m_hThread ? ::SuspendThread(m_hThread) : static_cast<DWORD>(-1); }
int CWinThread::GetThreadPriority()
{
    return m_hThread ? ::GetThreadPriority(m_hThread) : THREAD_PRIORITY_ERROR_RETURN;
}
BOOL CWinThread::SetThreadPriority(int nPriority) { return m_hThread && ::SetThreadPriority(m_hThread, nPriority); }

void CWinThread::Delete()
{
    if (m_bAutoDelete)
        delete this;
}

CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs)
{
    if (!pfnThreadProc)
        return nullptr;
    CWinThread* pThread = new CWinThread(pfnThreadProc, pParam);
    if (!pThread->CreateThread(dwCreateFlags | CREATE_SUSPENDED, nStackSize, lpSecurityAttrs)) {
        delete pThread;
        return nullptr;
    }
    pThread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED))
        pThread->ResumeThread();
    return pThread;
}

void AfxEndThread(UINT nExitCode, BOOL bDelete)
{
    ClassLibThreadState* state = AfxThreadState();
    CWinThread* pThread = state->pCurrentThread;
    if (!pThread)
        return;   // not a worker of the library: nothing of ours to end
    EndWorker(pThread, bDelete);
    _endthreadex(nExitCode);
}
