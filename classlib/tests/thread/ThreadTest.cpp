#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "ClassLib.h"

namespace {

class CThreadTestApp : public CWinApp {
public:
    CThreadTestApp() : CWinApp("ThreadTestApp") {}
};
CThreadTestApp theApp;

// What a worker saw of the library.
struct Seen {
    CWinThread* thread = nullptr;
    CWinApp* app = nullptr;
    AFX_MODULE_STATE* state = nullptr;
    HINSTANCE instance = nullptr;
    DWORD threadId = 0;
    UINT result = 0;
};

UINT __cdecl Observe(LPVOID p)
{
    Seen* seen = static_cast<Seen*>(p);
    seen->thread = AfxGetThread();
    seen->app = AfxGetApp();
    seen->state = AfxGetModuleState();
    seen->instance = AfxGetInstanceHandle();
    seen->threadId = GetCurrentThreadId();
    return seen->result;
}

// Starts a worker that the test owns (no auto-delete) and waits for its end.
DWORD RunOwned(AFX_THREADPROC proc, void* param, CWinThread** out = nullptr)
{
    CWinThread* t = AfxBeginThread(proc, param, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    if (!t)
        return 0xDEAD;
    t->m_bAutoDelete = FALSE;
    t->ResumeThread();
    DWORD code = 0xBAD;
    if (WaitForSingleObject(t->m_hThread, 10000) == WAIT_OBJECT_0)
        GetExitCodeThread(t->m_hThread, &code);
    if (out)
        *out = t;
    else
        delete t;
    return code;
}

TEST(WorkerThread, RunsItsFunctionAsAThreadOfItsOwn)
{
    Seen seen;
    seen.result = 42;
    CWinThread* t = nullptr;
    EXPECT_EQ(42u, RunOwned(&Observe, &seen, &t));
    ASSERT_NE(nullptr, t);
    // On the worker its own object answers; here the application still does.
    EXPECT_EQ(t, seen.thread);
    EXPECT_EQ(t->m_nThreadID, seen.threadId);
    EXPECT_NE(GetCurrentThreadId(), seen.threadId);
    EXPECT_EQ(&theApp, seen.app);
    EXPECT_EQ(&theApp, AfxGetThread());
    EXPECT_TRUE(t->IsKindOf(RUNTIME_CLASS(CWinThread)));
    delete t;
}

TEST(WorkerThread, RunsInTheModuleStateItWasStartedIn)
{
    // A module's own state (here made for a system DLL): current where the worker starts.
    HINSTANCE module = GetModuleHandleA("kernel32.dll");
    AFX_MODULE_STATE* own = AfxGetModuleStateOf(module);
    Seen seen;
    {
        AFX_MANAGE_STATE(own);
        EXPECT_EQ(0u, RunOwned(&Observe, &seen));
    }
    EXPECT_EQ(own, seen.state);
    EXPECT_EQ(module, seen.instance);
    EXPECT_EQ(AfxGetAppModuleState(), AfxGetModuleState());
    // Started from the application's state, the worker runs in that one.
    Seen plain;
    RunOwned(&Observe, &plain);
    EXPECT_EQ(AfxGetAppModuleState(), plain.state);
}

UINT __cdecl EndEarly(LPVOID p)
{
    static_cast<std::atomic<int>*>(p)->store(1);
    AfxEndThread(7);
    static_cast<std::atomic<int>*>(p)->store(2);   // never reached
    return 0;
}

TEST(WorkerThread, AfxEndThreadEndsItAtOnceWithItsCode)
{
    std::atomic<int> step{0};
    EXPECT_EQ(7u, RunOwned(&EndEarly, &step));
    EXPECT_EQ(1, step.load());
}

UINT __cdecl Signal(LPVOID p)
{
    SetEvent(static_cast<HANDLE>(p));
    return 3;
}

TEST(WorkerThread, AnAutoDeletedWorkerGoesByItself)
{
    // Default: the object deletes itself at the end; a copy of the handle sees the end.
    for (int i = 0; i < 20; ++i) {
        HANDLE ev = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        CWinThread* t = AfxBeginThread(&Signal, ev, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
        ASSERT_NE(nullptr, t);
        EXPECT_TRUE(t->m_bAutoDelete);
        HANDLE copy = nullptr;
        ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), t->m_hThread, GetCurrentProcess(), &copy, 0, FALSE,
                                    DUPLICATE_SAME_ACCESS));
        t->ResumeThread();   // t may be gone from here on
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(copy, 10000));
        DWORD code = 0;
        GetExitCodeThread(copy, &code);
        EXPECT_EQ(3u, code);
        EXPECT_EQ(WAIT_OBJECT_0, WaitForSingleObject(ev, 0));
        CloseHandle(copy);
        CloseHandle(ev);
    }
}

TEST(WorkerThread, NoFunctionNoThread)
{
    EXPECT_EQ(nullptr, AfxBeginThread(nullptr, nullptr));
}

// Bytes in use in every heap of the process.
size_t HeapBytesInUse()
{
    HANDLE heaps[64];
    DWORD n = GetProcessHeaps(64, heaps);
    size_t total = 0;
    for (DWORD i = 0; i < n && i < 64; ++i) {
        if (!HeapLock(heaps[i]))
            continue;
        PROCESS_HEAP_ENTRY e = {};
        while (HeapWalk(heaps[i], &e)) {
            if (e.wFlags & PROCESS_HEAP_ENTRY_BUSY)
                total += e.cbData;
        }
        HeapUnlock(heaps[i]);
    }
    return total;
}

// Temporary wrappers for many handles, and a window of its own (the creation hook).
UINT __cdecl MakeTemporaries(LPVOID)
{
    for (UINT_PTR i = 1; i <= 400; ++i) {
        CWnd::FromHandle(reinterpret_cast<HWND>(0x40000 + 4 * i));
        CDC::FromHandle(reinterpret_cast<HDC>(0x80000 + 4 * i));
    }
    CWnd w;
    w.CreateEx(0, nullptr, "worker", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr);
    w.DestroyWindow();
    return 0;
}

TEST(WorkerThread, ItsThreadStateAndTemporariesGoWithIt)
{
    // Without freeing, 30 workers would leave 24000 wrappers and their map nodes (about a
    // megabyte) behind.
    RunOwned(&MakeTemporaries, nullptr);   // one-time allocations of a first worker
    const size_t before = HeapBytesInUse();
    for (int i = 0; i < 30; ++i)
        ASSERT_EQ(0u, RunOwned(&MakeTemporaries, nullptr));
    const size_t after = HeapBytesInUse();
    EXPECT_LT(after, before + 200 * 1024) << before << " -> " << after;
}

UINT __cdecl LoadOwnText(LPVOID p)
{
    auto* out = static_cast<std::vector<std::string>*>(p);
    CString text;
    out->push_back(text.LoadString(GetModuleHandleA(nullptr), 301) ? text.GetString() : "(none)");
    // Only the module asked: the class library's own resources do not hold it.
    out->push_back(text.LoadString(AfxGetClassLibInstance(), 301) ? text.GetString() : "(none)");
    out->push_back(text.LoadString(static_cast<HINSTANCE>(nullptr), 301) ? text.GetString() : "(none)");
    return 0;
}

TEST(WorkerThread, LoadsTextsFromAnExplicitModuleLeavingTheResourceHandleAlone)
{
    const HINSTANCE before = AfxGetResourceHandle();
    std::vector<std::string> texts;
    RunOwned(&LoadOwnText, &texts);
    ASSERT_EQ(3u, texts.size());
    EXPECT_EQ("作業スレッドの文字列", texts[0]);
    EXPECT_EQ("(none)", texts[1]);
    EXPECT_EQ("(none)", texts[2]);
    EXPECT_EQ(before, AfxGetResourceHandle());
}

}  // namespace
