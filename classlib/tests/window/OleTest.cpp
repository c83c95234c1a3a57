/*
 * Checks that AfxOleInit and AfxOleTerm switch OLE on and off for the calling thread. The state is
 * seen from outside: registering a drop target fails on a thread without OLE. A second thread,
 * already in the multithreaded apartment, covers the case where initialising has to fail.
 */
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include "ClassLib.h"

namespace {

// A drop target that refuses everything: enough to see whether OLE lets it register.
class NoDrop : public IDropTarget {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = this;
        return S_OK;
    }
    // Fixed counts are enough, since the one instance is a static whose life does not depend on
    // them.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD* e) override { *e = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD* e) override { *e = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD* e) override { *e = 0; return S_OK; }
};

HRESULT RegisterOn(HWND hWnd)
{
    static NoDrop target;
    HRESULT hr = RegisterDragDrop(hWnd, &target);
    // Undone at once, because a window that already has a drop target refuses another and the next
    // probe would fail.
    if (SUCCEEDED(hr))
        RevokeDragDrop(hWnd);
    return hr;
}

DWORD WINAPI InitInTheMultithreadedApartment(LPVOID result)
{
    // OLE needs a single-threaded apartment, and a thread cannot change its kind once it has
    // joined one.
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    *static_cast<BOOL*>(result) = AfxOleInit();
    AfxOleTerm();
    CoUninitialize();
    return 0;
}

}  // namespace

TEST(OleTest, InitialisesTheThreadOnceUntilTerm)
{
    CWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "ole", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr));
    EXPECT_TRUE(FAILED(RegisterOn(wnd))) << "no OLE yet";
    ASSERT_TRUE(AfxOleInit());
    EXPECT_TRUE(AfxOleInit());
    EXPECT_EQ(S_OK, RegisterOn(wnd));
    AfxOleTerm();
    EXPECT_TRUE(FAILED(RegisterOn(wnd))) << "one term undoes both calls";
    AfxOleTerm();   // nothing left to undo

    // Starts as TRUE, so FALSE at the end must have come from the thread.
    BOOL result = TRUE;
    HANDLE thread = CreateThread(nullptr, 0, InitInTheMultithreadedApartment, &result, 0, nullptr);
    ASSERT_NE(nullptr, thread);
    WaitForSingleObject(thread, 10000);
    CloseHandle(thread);
    EXPECT_FALSE(result) << "no OLE in the multithreaded apartment";
    wnd.DestroyWindow();
}
