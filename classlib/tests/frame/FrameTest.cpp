// What a frame of a document window offers beyond creation: accelerators through its message
// filter, window rectangles from client rectangles, status-bar panes, showing bars, fitting
// the frame to a scroll view, the recent-file list and help requests.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLib.h"

namespace {

const UINT kResource = 400;
// Used both as the id of the pane and as the string shown in it: the status-bar test finds the
// text there without setting it.
const UINT kPaneText = 135;

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("FrameTest") {}
};
CTestApp theApp;

class CTestFrame : public CFrameWnd {
public:
    // Ids in the order in which their handlers ran, so a test can check both the number and the
    // sequence of commands.
    std::vector<UINT> commands;

protected:
    afx_msg void OnF6() { commands.push_back(57680); }
    afx_msg void OnClose32771() { commands.push_back(32771); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_COMMAND(57680, OnF6)
    ON_COMMAND(32771, OnClose32771)
END_MESSAGE_MAP()

class CFitView : public CScrollView {
    DECLARE_DYNCREATE(CFitView)
public:
    void OnDraw(CDC*) override {}
};
IMPLEMENT_DYNCREATE(CFitView, CScrollView)

CTestFrame* MakeFrame(CCreateContext* context = nullptr)
{
    auto* frame = new CTestFrame;
    if (!frame->LoadFrame(kResource, WS_OVERLAPPEDWINDOW, nullptr, context)) {
        delete frame;
        return nullptr;
    }
    // The same outer size for every test, well above the sizes the views are later fitted to.
    // Callers get rid of the frame with DestroyWindow, not with delete.
    frame->SetWindowPos(nullptr, 0, 0, 500, 400, SWP_NOZORDER | SWP_NOACTIVATE);
    return frame;
}

CSize ClientSize(CWnd* w)
{
    CRect r;
    w->GetClientRect(&r);
    return CSize(r.Width(), r.Height());
}

TEST(FrameAcceleratorTest, MessageFilterAppliesTheFramesTable)
{
    CTestFrame* frame = MakeFrame();
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, frame->m_hAccelTable);
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), frame, 1));

    // The message is only handed to the filter functions and never posted, so no real key press or
    // focus is needed.
    MSG m = {child.m_hWnd, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
    // The walk starts at the window the message is for and goes up through its parents to the
    // frame, whose accelerator table then matches.
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(frame->m_hWnd, &m));   // from a child of the frame
    m.hwnd = frame->m_hWnd;
    EXPECT_TRUE(theApp.PreTranslateMessage(&m));                   // and the loop's own walk
    m.wParam = VK_F7;
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(frame->m_hWnd, &m));
    // Ctrl+W only with the control key down.
    BYTE keys[256];
    GetKeyboardState(keys);
    m.wParam = 'W';
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(frame->m_hWnd, &m));
    // The high bit marks a key as held down. The accelerator lookup takes Ctrl from the thread's
    // key state, as the message itself carries only the W.
    keys[VK_CONTROL] = 0x80;
    SetKeyboardState(keys);
    EXPECT_TRUE(CWnd::WalkPreTranslateTree(frame->m_hWnd, &m));
    // Released again, since a Ctrl still held would keep the plain F6 from matching further down.
    keys[VK_CONTROL] = 0;
    SetKeyboardState(keys);
    // F6 through the child, F6 through the application, then Ctrl+W; F7 and the plain W have left
    // no entry.
    EXPECT_EQ((std::vector<UINT>{57680, 57680, 32771}), frame->commands);

    // Another top-level window is not the frame's: its keys never reach the frame's table.
    CTestFrame* other = MakeFrame();
    m = {other->m_hWnd, WM_KEYDOWN, VK_F6, 0, 0, {0, 0}};
    // Without a table of its own the second frame cannot take the key, so a TRUE could only come
    // from the first frame's table.
    other->m_hAccelTable = nullptr;
    EXPECT_FALSE(CWnd::WalkPreTranslateTree(frame->m_hWnd, &m));
    EXPECT_EQ(3u, frame->commands.size());
    other->DestroyWindow();
    child.DestroyWindow();
    frame->DestroyWindow();
}

TEST(FrameLayoutTest, CalcWindowRectGrowsAsTheSystemDoes)
{
    CTestFrame* frame = MakeFrame();
    ASSERT_NE(nullptr, frame);
    CRect mine(0, 0, 200, 100), system(0, 0, 200, 100);
    // Grows the rectangle around the client area in place. Starting at 0, 0, its left and top
    // edges become negative.
    frame->CalcWindowRect(&mine, CWnd::adjustOutside);
    ::AdjustWindowRectEx(&system, frame->GetStyle(), TRUE, frame->GetExStyle());
    EXPECT_EQ(system, mine);   // the menu bar counts
    EXPECT_LT(mine.top, -::GetSystemMetrics(SM_CYCAPTION));

    CWnd child;
    ASSERT_TRUE(child.CreateEx(WS_EX_CLIENTEDGE, nullptr, "c", WS_CHILD | WS_VSCROLL, CRect(0, 0, 50, 50), frame, 2));
    CRect border(0, 0, 100, 100), outside(0, 0, 100, 100);
    child.CalcWindowRect(&border, CWnd::adjustBorder);
    child.CalcWindowRect(&outside, CWnd::adjustOutside);
    EXPECT_EQ(CRect(0, 0, 100, 100), border);
    // Outside means a client edge on the left and right and one vertical scroll bar. With an edge
    // of 2 and a bar of 17 the width is 100 + 4 + 17 = 121.
    EXPECT_EQ(100 + 2 * ::GetSystemMetrics(SM_CXEDGE) + ::GetSystemMetrics(SM_CXVSCROLL), outside.Width());
    child.DestroyWindow();
    frame->DestroyWindow();
}

TEST(FrameLayoutTest, StatusPaneOfItsOwnWidthAndShowingBars)
{
    // Only the view class is given, so the frame creates a CFitView that has no document.
    CCreateContext context = {RUNTIME_CLASS(CFitView), nullptr, nullptr, nullptr, nullptr};
    CTestFrame* frame = MakeFrame(&context);
    ASSERT_NE(nullptr, frame);
    CStatusBar bar;
    ASSERT_TRUE(bar.Create(frame));
    UINT ids[] = {kPaneText};
    ASSERT_TRUE(bar.SetIndicators(ids, 1));
    bar.SetPaneInfo(0, kPaneText, SBPS_NOBORDERS, 120);
    UINT id = 0, style = 0;
    int width = 0;
    bar.GetPaneInfo(0, id, style, width);
    EXPECT_EQ(kPaneText, id);
    EXPECT_EQ(static_cast<UINT>(SBPS_NOBORDERS), style);
    EXPECT_EQ(120, width);
    CRect pane;
    bar.GetItemRect(0, &pane);
    // The rectangle may include some border around the 120 asked for, so a margin of up to 20 is
    // accepted.
    EXPECT_GE(pane.Width(), 120);
    EXPECT_LE(pane.Width(), 140);
    EXPECT_STREQ("クリックすると画像全体を指定できます", bar.GetPaneText(0));
    // The status bar control answers with the text length in the low word and the drawing style in
    // the high word. This shows that the style has reached the control itself.
    EXPECT_EQ(SBT_NOBORDERS, HIWORD(bar.SendMessage(SB_GETTEXTLENGTHA, 0)));

    // The bar was created after the frame's own layout, so the view must give up its strip before
    // its height is measured.
    frame->RecalcLayout();
    CView* view = frame->GetActiveView();
    ASSERT_NE(nullptr, view);
    CSize before = ClientSize(view);
    CRect barRect;
    bar.GetWindowRect(&barRect);
    frame->ShowControlBar(&bar, FALSE, FALSE);
    EXPECT_FALSE(bar.IsWindowVisible());
    // The last FALSE asks for no delay, so the layout has already changed on return and the view
    // has gained exactly the height of the bar.
    EXPECT_EQ(before.cy + barRect.Height(), ClientSize(view).cy);
    frame->ShowControlBar(&bar, TRUE, FALSE);
    EXPECT_EQ(before.cy, ClientSize(view).cy);
    // The bar is a local object, so its window is closed here, ahead of the frame that is its
    // parent.
    bar.DestroyWindow();
    frame->DestroyWindow();
}

TEST(FrameLayoutTest, ResizeParentToFitShrinksOnlyUnlessAsked)
{
    CCreateContext context = {RUNTIME_CLASS(CFitView), nullptr, nullptr, nullptr, nullptr};
    CTestFrame* frame = MakeFrame(&context);
    ASSERT_NE(nullptr, frame);
    auto* view = static_cast<CFitView*>(frame->GetActiveView());
    ASSERT_NE(nullptr, view);
    view->SetScrollSizes(MM_TEXT, CSize(150, 100));
    view->ResizeParentToFit();
    EXPECT_EQ(CSize(150, 100), ClientSize(view));
    // Bigger than the view: shrinking only keeps the frame; otherwise it grows.
    view->SetScrollSizes(MM_TEXT, CSize(300, 200));
    view->ResizeParentToFit(TRUE);
    // The view stays at the earlier 150 by 100 while its content is 300 by 200. Scroll bars may
    // take part of that, hence "at most".
    CSize kept = ClientSize(view);
    EXPECT_LE(kept.cx, 150);
    EXPECT_LE(kept.cy, 100);
    view->ResizeParentToFit(FALSE);
    EXPECT_EQ(CSize(300, 200), ClientSize(view));
    // At full size nothing is left to scroll, so bars from the step before must have gone.
    EXPECT_FALSE(view->GetStyle() & (WS_HSCROLL | WS_VSCROLL));
    frame->DestroyWindow();
}

std::string TempIni()
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    // GetTempPathA returns the directory with a closing backslash, so the name can follow
    // directly.
    return std::string(dir) + "classlib_frame_test.ini";
}

TEST(RecentFileListTest, NewestFirstWithoutRepeatsAndKeptInTheProfile)
{
    std::string ini = TempIni();
    // A file left by an earlier run would fill the list before the first path is added.
    DeleteFileA(ini.c_str());
    theApp.m_pszProfileName = ini.c_str();
    theApp.LoadStdProfileSettings(4);
    ASSERT_NE(nullptr, theApp.m_pRecentFileList);
    // Used only until the settings are loaded again; the checks after that go through the pointer,
    // as the list may be another object.
    CRecentFileList& list = *theApp.m_pRecentFileList;
    EXPECT_EQ(4, list.GetSize());
    // Five paths for four places: a.bmp drops out, leaving e, d, c, b from the newest to the
    // oldest.
    for (const char* p : {"C:\\a.bmp", "C:\\b.jpg", "C:\\c.upf", "C:\\d.bmp", "C:\\e.bmp"})
        theApp.AddToRecentFileList(p);
    EXPECT_STREQ("C:\\e.bmp", list[0]);
    EXPECT_STREQ("C:\\b.jpg", list[3]);
    theApp.AddToRecentFileList("C:\\B.JPG");   // the same file: moves up, not kept twice
    EXPECT_STREQ("C:\\B.JPG", list[0]);
    EXPECT_STREQ("C:\\e.bmp", list[1]);
    // The list went from e, d, c, b to B, e, d, c: the entries in front of the repeated one each
    // move down a place.
    EXPECT_STREQ("C:\\c.upf", list[3]);

    CDocument doc;
    doc.SetPathName("C:\\pictures\\f.jpg");
    EXPECT_STREQ("C:\\pictures\\f.jpg", list[0]);
    EXPECT_STREQ("f.jpg", doc.GetTitle());
    // FALSE keeps the path out of the recent list, so f.jpg stays at the front.
    doc.SetPathName("C:\\pictures\\g.jpg", FALSE);
    EXPECT_STREQ("C:\\pictures\\f.jpg", list[0]);

    theApp.SaveStdProfileSettings();
    // The list is now f, B, e, d. The keys count from 1, so File2 holds the entry at index 1.
    EXPECT_STREQ("C:\\B.JPG", theApp.GetProfileString("Recent File List", "File2"));
    theApp.LoadStdProfileSettings(4);
    EXPECT_STREQ("C:\\pictures\\f.jpg", (*theApp.m_pRecentFileList)[0]);
    EXPECT_STREQ("C:\\e.bmp", (*theApp.m_pRecentFileList)[2]);
    theApp.LoadStdProfileSettings(0);
    EXPECT_EQ(nullptr, theApp.m_pRecentFileList);
    DeleteFileA(ini.c_str());
}

struct HelpCall {
    HWND owner;
    std::string file;
    UINT cmd;
    DWORD_PTR data;
};
std::vector<HelpCall> g_help;

BOOL RecordHelp(HWND owner, LPCSTR file, UINT cmd, DWORD_PTR data)
{
    // A std::string must not be built from a null pointer, so a missing file name is recorded as
    // empty text.
    g_help.push_back({owner, file ? file : "", cmd, data});
    return TRUE;
}

TEST(HelpTest, HelpRequestsNameTheApplicationsHelpFile)
{
    std::string def = theApp.m_pszHelpFilePath;
    EXPECT_NE(std::string::npos, def.find("classlib_frame_tests.HLP")) << def;
    // The hook takes the place of the real help call, so the request is recorded and no help
    // window opens.
    AFX_WINHELP_HOOK old = AfxSetWinHelpHook(RecordHelp);
    LPCSTR saved = theApp.m_pszHelpFilePath;
    theApp.m_pszHelpFilePath = "quibrant.hlp";
    CTestFrame* frame = MakeFrame();
    ASSERT_NE(nullptr, frame);
    theApp.m_pMainWnd = frame;
    frame->WinHelp(368);
    ASSERT_EQ(1u, g_help.size());
    EXPECT_EQ(frame->m_hWnd, g_help[0].owner);
    EXPECT_EQ("quibrant.hlp", g_help[0].file);
    EXPECT_EQ(static_cast<UINT>(HELP_CONTEXT), g_help[0].cmd);
    EXPECT_EQ(368u, g_help[0].data);
    // The application object is shared by the tests in this program, so its path and the hook are
    // put back.
    theApp.m_pszHelpFilePath = saved;
    AfxSetWinHelpHook(old);
    frame->DestroyWindow();
    // Destroying the application's main window posts WM_QUIT, which would end the next message
    // loop on this thread if it stayed queued.
    MSG m;
    PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
}

}  // namespace
