// A window object built inside a view of a named mapping, the way a library shares one
// object between the modules of a process: what makes it work, pinned case by case.
#include <windows.h>

#include <gtest/gtest.h>

#include <new>

#include "ClassLib.h"

namespace {

const UINT kAskSelf = WM_APP + 1;

class CMappedWnd : public CWnd {
public:
    int calls = 0;
    int postNcDestroyCalls = 0;
    static int destructed;
    ~CMappedWnd() override { ++destructed; }

protected:
    afx_msg LRESULT OnAskSelf(WPARAM, LPARAM)
    {
        ++calls;
        return reinterpret_cast<LRESULT>(this);
    }
    // It lives in the mapping: the window's end must not free it.
    void PostNcDestroy() override { ++postNcDestroyCalls; }

    DECLARE_MESSAGE_MAP()
};
int CMappedWnd::destructed = 0;

BEGIN_MESSAGE_MAP(CMappedWnd, CWnd)
    ON_MESSAGE(kAskSelf, OnAskSelf)
END_MESSAGE_MAP()

TEST(MappedWindow, BuiltInPlaceItIsTheLiveObjectAtThatAddressOnly)
{
    HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "ClassLibMappedWndTest");
    ASSERT_NE(nullptr, map);
    void* view = MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    void* second = MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    ASSERT_NE(nullptr, view);
    ASSERT_NE(nullptr, second);
    ASSERT_NE(view, second);
    static_assert(sizeof(CMappedWnd) <= 4096, "fits the view");

    // Built where it is to live: the handle map and the window procedure name this address.
    CMappedWnd* w = new (view) CMappedWnd;
    ASSERT_TRUE(w->CreateEx(0, nullptr, "mapped", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    HWND h = w->m_hWnd;
    EXPECT_EQ(static_cast<CWnd*>(w), CWnd::FromHandlePermanent(h));
    EXPECT_EQ(reinterpret_cast<LRESULT>(view), ::SendMessageA(h, kAskSelf, 0, 0));
    // The second view shows the same bytes, but it is not the object: nothing in the process
    // knows that address, so a copy (or another process's view) is never the window's object.
    EXPECT_EQ(1, static_cast<CMappedWnd*>(second)->calls);
    EXPECT_NE(static_cast<CWnd*>(second), CWnd::FromHandlePermanent(h));

    // The window's end leaves the object in place (PostNcDestroy does not delete it) ...
    EXPECT_TRUE(w->DestroyWindow());
    EXPECT_EQ(1, w->postNcDestroyCalls);
    EXPECT_EQ(nullptr, w->m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
    // ... and its destructor is run explicitly before the view goes.
    CMappedWnd::destructed = 0;
    w->~CMappedWnd();
    EXPECT_EQ(1, CMappedWnd::destructed);
    UnmapViewOfFile(second);
    UnmapViewOfFile(view);
    CloseHandle(map);
}

TEST(MappedWindow, DestroyingTheObjectFirstTakesItsWindowWithIt)
{
    HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, nullptr);
    ASSERT_NE(nullptr, map);
    void* view = MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    ASSERT_NE(nullptr, view);
    CMappedWnd* w = new (view) CMappedWnd;
    ASSERT_TRUE(w->CreateEx(0, nullptr, "mapped", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    HWND h = w->m_hWnd;
    // A destructor run while the window lives destroys the window: nothing is left that
    // would call into the view once it is unmapped.
    w->~CMappedWnd();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
    UnmapViewOfFile(view);
    CloseHandle(map);
}

}  // namespace
