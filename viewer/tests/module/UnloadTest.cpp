// The module freed while a viewer window is still open: its application ends inside the
// loader lock without a message reaching the window, and the window goes once the host
// pumps again, without ending the host's loop. (A process of its own: the module goes.)
#include <windows.h>

#include <gtest/gtest.h>

#include "ViewerHarness.h"

using namespace harness;

namespace {

class CUnloadHostApp : public CWinApp {
public:
    CUnloadHostApp() : CWinApp("ViewerUnloadTests") {}
};
CUnloadHostApp theApp;

TEST(ViewerUnloadTest, FreedWithAWindowOpenLeavesNothingBehind)
{
    ASSERT_TRUE(Load());
    V().init();
    HWND frame = OpenPicture(WriteBmp("unload.bmp", 64, 48, 24, RGB(1, 2, 3), RGB(4, 5, 6)));
    ASSERT_NE(nullptr, frame);
    HWND view = ViewOf(frame);
    ASSERT_TRUE(FreeLibrary(V().dll));
    V().dll = nullptr;
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(frame));
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(view));
    // Gone once the host pumps; nothing calls into the module any more.
    MSG m;
    for (int i = 0; i < 50 && IsWindow(frame); ++i) {
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            EXPECT_NE(static_cast<UINT>(WM_QUIT), m.message);
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        Sleep(5);
    }
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_EQ(nullptr, GetModuleHandleA("viewer.dll"));
}

}  // namespace
