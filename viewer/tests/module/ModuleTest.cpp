// The module interface as a host drives it: Init, Open, Close, Fm, Idle, GetVersionInfo;
// viewer windows in the host's loop (their own application, texts and accelerators); closing
// them in either module's state; the viewer control's calls and events.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ViewerHarness.h"

using namespace harness;

namespace {

class CTestHostApp : public CWinApp {
public:
    CTestHostApp() : CWinApp("ViewerModuleTests") {}
};
CTestHostApp theApp;

HWND g_openedBeforeInit = nullptr;

class HostEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        theApp.SetRegistryKey("ViewerModuleTests");
        ASSERT_TRUE(Load());
        // Before anything else: Open without Init.
        g_openedBeforeInit = OpenPicture(WriteBmp("first.bmp", 64, 48, 24, RGB(255, 0, 0), RGB(0, 0, 255)));
    }
    void TearDown() override { CloseAll(); }
};
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new HostEnvironment);

TEST(ViewerModuleTest, OpenBeforeInitDoesNothingAndASecondInitAddsNoTemplate)
{
    EXPECT_EQ(nullptr, g_openedBeforeInit);
    std::string picture = WorkPath("first.bmp");
    V().init();
    V().init();
    EXPECT_EQ(1, ViewerAppObject()->m_templateList.GetCount());
    HWND frame = OpenPicture(picture);
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ(1u, ViewerWindows().size());
    CloseAll();
    EXPECT_TRUE(ViewerWindows().empty());
}

TEST(ViewerModuleTest, VersionRecordCarriesModuleType25)
{
    DWORD record[5] = {0, 0, 0, 0, 0};
    EXPECT_EQ(0, V().version(record));
    EXPECT_EQ(25u, record[0]);
    EXPECT_EQ(1u, record[1]);
    EXPECT_EQ(0u, record[2]);
    EXPECT_EQ(0u, record[3]);
    EXPECT_EQ(3u, record[4]);
    EXPECT_EQ(1, V().version(nullptr));
}

TEST(ViewerModuleTest, WindowSeesTheViewersApplicationAndTexts)
{
    V().init();
    HWND frame = OpenPicture(WriteBmp("texts.bmp", 80, 60, 24, RGB(10, 20, 30), RGB(40, 50, 60)));
    ASSERT_NE(nullptr, frame);
    // The status pane's text and the title come from the viewer's own resources.
    EXPECT_EQ("クリックすると画像全体を指定できます", PaneText(frame));
    EXPECT_EQ("画像ビューア texts.bmp (80x60)", Title(frame));
    EXPECT_EQ(&theApp, AfxGetApp());
    // A box shown for the window carries the viewer's title.
    boxes.clear();
    std::string gone = WorkPath("gone.bmp");
    DeleteFileA(gone.c_str());
    V().clearLog();
    CWnd* view = CWnd::FromHandlePermanent(ViewOf(frame));
    ASSERT_NE(nullptr, view);
    fileAnswer = {gone, 1};
    Command(frame, 57601);   // Open... on a file that is not there
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("画像ビューア", boxes[0].caption);
    EXPECT_EQ("選択されたイメージの読み込みに失敗しました。\n画像ビューアでは、取り扱えないフォーマットか、\n"
              "イメージファイルが壊れている可能性があります。",
              boxes[0].text);
    EXPECT_EQ("画像ビューア texts.bmp (80x60)", Title(frame));   // nothing else changed
    EXPECT_EQ("SetModalState 0\nSetModalState 1\nSetModalState 0\nSetModalState 1\n", CallLog());
    CloseAll();
}

TEST(ViewerModuleTest, FilterAnswersOnlyForTheViewersWindows)
{
    V().init();
    HWND frame = OpenPicture(WriteBmp("fm.bmp", 64, 48, 24, RGB(1, 2, 3), RGB(4, 5, 6)));
    ASSERT_NE(nullptr, frame);
    auto* host = new CFrameWnd;
    ASSERT_TRUE(host->Create(nullptr, "host window"));
    MSG m = {host->m_hWnd, WM_KEYDOWN, VK_F1, 0, 0, {0, 0}};
    EXPECT_EQ(0, V().fm(&m));
    m.hwnd = reinterpret_cast<HWND>(0x1234);
    EXPECT_EQ(0, V().fm(&m));
    EXPECT_EQ(0, V().fm(nullptr));
    // F1 of the viewer window (its view has the keys): help topic 368 of the viewer's file.
    helps.clear();
    m.hwnd = ViewOf(frame);
    EXPECT_NE(0, V().fm(&m));
    ASSERT_EQ(1u, helps.size());
    EXPECT_EQ("quibrant.hlp", helps[0].file);
    EXPECT_EQ(static_cast<UINT>(HELP_CONTEXT), helps[0].cmd);
    EXPECT_EQ(368u, helps[0].data);
    m.wParam = VK_F7;   // no accelerator
    EXPECT_EQ(0, V().fm(&m));
    host->DestroyWindow();
    CloseAll();
}

// Every way a viewer window closes: no WM_QUIT reaches the host's loop (Pump fails on one),
// the module keeps no main window, the host's stays; the control is told when the window
// closes itself (its close command, WM_CLOSE, the control's own event).
TEST(ViewerModuleTest, ClosingInEitherStateEndsNoLoopAndClearsTheMainWindow)
{
    V().init();
    auto* host = new CFrameWnd;
    ASSERT_TRUE(host->Create(nullptr, "host main"));
    theApp.m_pMainWnd = host;
    struct Way {
        const char* name;
        void (*close)(HWND frame);
    } ways[] = {
        {"Close (module's state)", [](HWND) { V().close(); }},
        {"WM_CLOSE through the host's loop", [](HWND f) { PostMessageA(f, WM_CLOSE, 0, 0); }},
        {"Ctrl+W through Fm", [](HWND f) {
             BYTE keys[256];
             GetKeyboardState(keys);
             keys[VK_CONTROL] = 0x80;
             SetKeyboardState(keys);
             MSG m = {ViewOf(f), WM_KEYDOWN, 'W', 0, 0, {0, 0}};
             EXPECT_NE(0, V().fm(&m));
             keys[VK_CONTROL] = 0;
             SetKeyboardState(keys);
         }},
        {"the control's close event", [](HWND f) { EXPECT_EQ(1, V().fire(f, 7, 0, FALSE)); }},
        {"DestroyWindow from the host's state", [](HWND f) { DestroyWindow(f); }},
    };
    std::string picture = WriteBmp("close.bmp", 64, 48, 24, RGB(9, 9, 9), RGB(99, 99, 99));
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        HWND frame = OpenPicture(picture);
        ASSERT_NE(nullptr, frame);
        ASSERT_NE(nullptr, ViewerAppObject()->m_pMainWnd);
        EXPECT_EQ(frame, ViewerAppObject()->m_pMainWnd->m_hWnd);
        V().clearLog();
        way.close(frame);
        Pump();
        EXPECT_FALSE(IsWindow(frame));
        EXPECT_EQ(nullptr, ViewerAppObject()->m_pMainWnd);
        EXPECT_EQ(host, theApp.m_pMainWnd);
        MSG quit;
        EXPECT_FALSE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
        std::string name = way.name;
        if (name != "DestroyWindow from the host's state" && name != "Close (module's state)") {
            EXPECT_NE(std::string::npos, CallLog().find("NotifyClose 0\n"));
        }
    }
    theApp.m_pMainWnd = nullptr;
    host->DestroyWindow();
}

TEST(ViewerModuleTest, ControlIsSetUpAtCreationAndItsEventsAreHandled)
{
    V().init();
    V().clearLog();
    HWND frame = OpenPicture(WriteBmp("control.bmp", 64, 48, 24, RGB(1, 1, 1), RGB(2, 2, 2)));
    ASSERT_NE(nullptr, frame);
    EXPECT_EQ("SetModuleType 25\nSetFrameWnd\nSetOption14 1\nInitControl 8452\nGetFilePath\nGetFilePath\n", CallLog());
    // Event 14 disables the whole frame until it enables it again; event 2 changes nothing.
    EXPECT_EQ(1, V().fire(frame, 14, 1, FALSE));
    EXPECT_FALSE(IsWindowEnabled(frame));
    EXPECT_EQ(1, V().fire(frame, 2, 0, FALSE));
    EXPECT_FALSE(IsWindowEnabled(frame));
    EXPECT_EQ(1, V().fire(frame, 14, 1, TRUE));
    EXPECT_TRUE(IsWindowEnabled(frame));
    // Event 7 closes the window without a question.
    boxes.clear();
    EXPECT_EQ(1, V().fire(frame, 7, 0, FALSE));
    Pump();
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_TRUE(boxes.empty());
}

TEST(ViewerModuleTest, SamePictureTwiceBringsTheFirstWindowUp)
{
    V().init();
    std::string picture = WriteBmp("twice.bmp", 64, 48, 24, RGB(1, 1, 1), RGB(2, 2, 2));
    HWND first = OpenPicture(picture);
    ASSERT_NE(nullptr, first);
    HWND other = OpenPicture(WriteBmp("other.bmp", 64, 48, 24, RGB(3, 3, 3), RGB(4, 4, 4)));
    ASSERT_NE(nullptr, other);
    EXPECT_EQ(nullptr, OpenPicture(picture));
    Pump(50);
    EXPECT_EQ(2u, ViewerWindows().size());
    EXPECT_TRUE(IsWindow(first));
    EXPECT_EQ(first, ViewerAppObject()->m_pMainWnd->m_hWnd);
    // No path, or a picture that cannot be read: no window is left.
    EXPECT_EQ(nullptr, OpenPicture(""));
    std::string broken = WorkPath("broken.jpg");
    FILE* f = fopen(broken.c_str(), "wb");
    fputs("not a picture", f);
    fclose(f);
    boxes.clear();
    EXPECT_EQ(nullptr, OpenPicture(broken));
    Pump(50);
    EXPECT_EQ(2u, ViewerWindows().size());
    EXPECT_EQ(1u, boxes.size());
    CloseAll();
    EXPECT_TRUE(ViewerWindows().empty());
}

}  // namespace
