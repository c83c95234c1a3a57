/*
 * Checks how window objects are tied to their handles and how messages find their handlers.
 * CProbeWnd notes what its handlers receive in a log and in counters; the tests send it messages
 * and compare the latest entry, clearing the log first where silence is the expected result. The
 * registered message numbers are globals filled in once before the first test, and the message map
 * has to use their later values. Further tests cover inherited maps, notifications handed back to
 * the child, foreign windows, the main window and the message box hook.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLib.h"

namespace {

class CWindowTestApp : public CWinApp {
public:
    CWindowTestApp() : CWinApp("WindowTestApp") {}
};
// Constructed before main runs. Its name turns up again as the default caption in the message box
// test.
CWindowTestApp theApp;

// Registered only when the first test runs, after the message map below was built.
UINT g_msgPing = 0;
// Registered numbers kept in an int array, as a library's exported table of them.
int g_intMessages[4] = {};

class CProbeWnd : public CWnd {
public:
    std::vector<std::string> log;
    CPoint lastPoint;
    int destroyedCalls = 0;
    int postNcDestroyCalls = 0;

    // Gives an empty string for an empty log, so a test can expect "" for a message nobody
    // handled.
    std::string Last() const { return log.empty() ? "" : log.back(); }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs)
    {
        // A window can be created without a title, and std::string must not be built from null.
        log.push_back(std::string("create:") + (cs->lpszName ? cs->lpszName : ""));
        // The result has to be passed on, because -1 from WM_CREATE makes the creation fail.
        return CWnd::OnCreate(cs);
    }
    afx_msg void OnSize(UINT type, int cx, int cy)
    {
        log.push_back("size:" + std::to_string(cx) + "x" + std::to_string(cy));
        CWnd::OnSize(type, cx, cy);
    }
    afx_msg void OnLButtonDown(UINT flags, CPoint point)
    {
        lastPoint = point;
        log.push_back("lbutton:" + std::to_string(flags));
    }
    afx_msg void OnDestroy()
    {
        ++destroyedCalls;
        CWnd::OnDestroy();
    }
    afx_msg LRESULT OnUser5(WPARAM w, LPARAM l)
    {
        log.push_back("user5:" + std::to_string(w) + "," + std::to_string(l));
        return 55;
    }
    afx_msg LRESULT OnPing(WPARAM w, LPARAM)
    {
        log.push_back("ping:" + std::to_string(w));
        return 77;
    }
    afx_msg LRESULT OnIntPing(WPARAM w, LPARAM)
    {
        log.push_back("intping:" + std::to_string(w));
        return 78;
    }
    afx_msg void OnCommand42() { log.push_back("command42"); }
    afx_msg void OnRange(UINT id) { log.push_back("range:" + std::to_string(id)); }
    afx_msg void OnChildClicked() { log.push_back("bn_clicked"); }
    afx_msg void OnChildNotify7(NMHDR* hdr, LRESULT* result)
    {
        // What is stored in result becomes the return value of the sender's WM_NOTIFY call.
        log.push_back("notify7:" + std::to_string(hdr->idFrom));
        *result = 9;
    }
    // Only counts and does not delete: the probes live on the stack or are deleted by their test.
    void PostNcDestroy() override { ++postNcDestroyCalls; }

    DECLARE_MESSAGE_MAP()
};

// The two registered entries name variables that are still 0 when the map is built, so their
// numbers have to be read when a message arrives. The command range includes both ends, 100 and
// 110.
BEGIN_MESSAGE_MAP(CProbeWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SIZE()
    ON_WM_LBUTTONDOWN()
    ON_WM_DESTROY()
    ON_MESSAGE(WM_USER + 5, OnUser5)
    ON_REGISTERED_MESSAGE(g_msgPing, OnPing)
    ON_REGISTERED_MESSAGE(g_intMessages[2], OnIntPing)
    ON_COMMAND(42, OnCommand42)
    ON_COMMAND_RANGE(100, 110, OnRange)
    ON_BN_CLICKED(300, OnChildClicked)
    ON_NOTIFY(7, 301, OnChildNotify7)
END_MESSAGE_MAP()

// A derived class: its own entries come first, the base's entries still apply.
class CDerivedProbeWnd : public CProbeWnd {
protected:
    // Does not call the base handler, so a click leaves this entry and no "lbutton" one.
    afx_msg void OnLButtonDown(UINT, CPoint) { log.push_back("derived-lbutton"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDerivedProbeWnd, CProbeWnd)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

// A control that handles its own notifications.
class CReflectingWnd : public CWnd {
public:
    int clicks = 0;
    int notifies = 0;

protected:
    afx_msg void OnReflectedClick() { ++clicks; }
    afx_msg void OnReflectedNotify(NMHDR*, LRESULT* result)
    {
        ++notifies;
        *result = 5;
    }
    DECLARE_MESSAGE_MAP()
};

// These notifications are sent to the parent first, which offers them back to the child they came
// from.
BEGIN_MESSAGE_MAP(CReflectingWnd, CWnd)
    ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
    ON_NOTIFY_REFLECT(7, OnReflectedNotify)
END_MESSAGE_MAP()

class WindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_HIDE);
        // The checks keep the numbers when the suite runs more than once in the same process.
        if (!g_msgPing)
            g_msgPing = RegisterWindowMessageA("ClassLibTest_Ping");
        if (!g_intMessages[2])
            g_intMessages[2] = static_cast<int>(RegisterWindowMessageA("ClassLibTest_IntPing"));
    }
    void TearDown() override { AfxDeleteTempMaps(); }

    static bool MakeTopLevel(CWnd& w, const char* title = "probe")
    {
        return w.CreateEx(0, nullptr, title, WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr) != FALSE;
    }
};

TEST_F(WindowTest, CreateRunsTheMessageMapFromTheFirstMessage)
{
    CProbeWnd w;
    ASSERT_TRUE(MakeTopLevel(w, "first"));
    ASSERT_TRUE(::IsWindow(w.m_hWnd));
    ASSERT_FALSE(w.log.empty());
    // The first entry comes from WM_CREATE, so the object was already connected to its window
    // before CreateEx returned.
    EXPECT_EQ("create:first", w.log.front());
    EXPECT_EQ(&w, CWnd::FromHandlePermanent(w.m_hWnd));
    EXPECT_EQ(&w, CWnd::FromHandle(w.m_hWnd));
    // An unhandled message goes on to the window's own procedure.
    w.SetWindowText("renamed");
    CString text;
    w.GetWindowText(text);
    EXPECT_STREQ("renamed", text);
    // Differs from the 200 x 100 the window was created with, so it brings a WM_SIZE. That message
    // carries the client area, which the frame makes smaller than 300 x 150, so the expected text
    // is taken from GetClientRect.
    w.MoveWindow(0, 0, 300, 150);
    RECT rc;
    w.GetClientRect(&rc);
    EXPECT_EQ("size:" + std::to_string(rc.right) + "x" + std::to_string(rc.bottom), w.Last());
    // Copied because the object's handle is null after DestroyWindow, while the map still has to
    // be asked about the old one.
    HWND h = w.m_hWnd;
    EXPECT_TRUE(w.DestroyWindow());
    EXPECT_EQ(1, w.destroyedCalls);
    EXPECT_EQ(1, w.postNcDestroyCalls);
    EXPECT_EQ(nullptr, w.m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(h));
}

TEST_F(WindowTest, MessageParametersAndResults)
{
    CProbeWnd w;
    ASSERT_TRUE(MakeTopLevel(w));
    // Mouse coordinates are signed 16-bit values.
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5, 12));
    EXPECT_EQ("lbutton:1", w.Last());
    // The low word holds -5 as 0xFFFB; read as unsigned it would come out as 65531.
    EXPECT_EQ(-5, w.lastPoint.x);
    EXPECT_EQ(12, w.lastPoint.y);
    EXPECT_EQ(55, w.SendMessage(WM_USER + 5, 3, 4));
    EXPECT_EQ("user5:3,4", w.Last());
    // The registered number was not known when the map was built.
    ASSERT_NE(0u, g_msgPing);
    EXPECT_EQ(77, w.SendMessage(g_msgPing, 8, 0));
    EXPECT_EQ("ping:8", w.Last());
    ASSERT_NE(0, g_intMessages[2]);
    EXPECT_EQ(78, w.SendMessage(static_cast<UINT>(g_intMessages[2]), 6, 0));
    EXPECT_EQ("intping:6", w.Last());
    UINT other = RegisterWindowMessageA("ClassLibTest_Other");
    // Emptied so that the check below would notice a handler called for a number that has no map
    // entry.
    w.log.clear();
    EXPECT_EQ(0, w.SendMessage(other, 1, 1));
    EXPECT_TRUE(w.log.empty());
    // Posted messages arrive the same way.
    w.PostMessage(g_msgPing, 9, 0);
    MSG msg;
    // Runs until no message for this window is waiting. The posted one then stands last in the
    // log.
    while (PeekMessageA(&msg, w.m_hWnd, 0, 0, PM_REMOVE))
        DispatchMessageA(&msg);
    EXPECT_EQ("ping:9", w.Last());
}

TEST_F(WindowTest, CommandsAndNotificationsAtTheParent)
{
    CProbeWnd parent;
    ASSERT_TRUE(MakeTopLevel(parent));
    // 100 and 110 are the ends of the range and 111 lies just past it. The high word is 0 for a
    // menu choice and 1 for an accelerator, and both have to reach the same handler.
    struct Case { WPARAM wParam; std::string expected; } cases[] = {
        {MAKEWPARAM(42, 0), "command42"},
        {MAKEWPARAM(42, 1), "command42"},   // accelerator
        {MAKEWPARAM(100, 0), "range:100"},
        {MAKEWPARAM(110, 0), "range:110"},
        {MAKEWPARAM(111, 0), ""},
        {MAKEWPARAM(43, 0), ""},
    };
    for (const Case& c : cases) {
        parent.log.clear();
        parent.SendMessage(WM_COMMAND, c.wParam, 0);
        EXPECT_EQ(c.expected, parent.Last()) << LOWORD(c.wParam);
    }
    HWND button = CreateWindowExA(0, "BUTTON", "b", WS_CHILD | BS_PUSHBUTTON, 0, 0, 20, 20, parent.m_hWnd,
                                  reinterpret_cast<HMENU>(300), nullptr, nullptr);
    ASSERT_NE(nullptr, button);
    parent.log.clear();
    // Sent by hand in place of a real click; the button's handle in lParam marks it as coming from
    // a control.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), reinterpret_cast<LPARAM>(button));
    EXPECT_EQ("bn_clicked", parent.Last());
    // The button was created with ID 300, but the message says 301: the map entry is matched by
    // the ID in the notification.
    NMHDR hdr = {button, 301, 7};
    EXPECT_EQ(9, parent.SendMessage(WM_NOTIFY, 301, reinterpret_cast<LPARAM>(&hdr)));
    EXPECT_EQ("notify7:301", parent.Last());
    // Same sender, but a code without a map entry, so the result stays 0.
    hdr.code = 8;
    EXPECT_EQ(0, parent.SendMessage(WM_NOTIFY, 301, reinterpret_cast<LPARAM>(&hdr)));
    parent.DestroyWindow();
}

TEST_F(WindowTest, ChildHandlesItsOwnReflectedNotifications)
{
    CProbeWnd parent;
    ASSERT_TRUE(MakeTopLevel(parent));
    CReflectingWnd child;
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 300));
    // Creating the child may already have left entries here, and the check below needs an empty
    // log.
    parent.log.clear();
    // The parent's map has its own entry for a click from 300, so its empty log afterwards shows
    // that the child is asked first.
    parent.SendMessage(WM_COMMAND, MAKEWPARAM(300, BN_CLICKED), reinterpret_cast<LPARAM>(child.m_hWnd));
    EXPECT_EQ(1, child.clicks);
    EXPECT_TRUE(parent.log.empty());   // the child took it
    NMHDR hdr = {child.m_hWnd, 301, 7};
    EXPECT_EQ(5, parent.SendMessage(WM_NOTIFY, 301, reinterpret_cast<LPARAM>(&hdr)));
    EXPECT_EQ(1, child.notifies);
    EXPECT_EQ(&parent, child.GetParent());
    EXPECT_EQ(300, child.GetDlgCtrlID());
    EXPECT_EQ(&child, parent.GetDlgItem(300));
    parent.DestroyWindow();
    EXPECT_EQ(nullptr, child.m_hWnd);   // destroyed with its parent, detached
}

TEST_F(WindowTest, DerivedMapOverridesAndInherits)
{
    CDerivedProbeWnd w;
    ASSERT_TRUE(MakeTopLevel(w));
    EXPECT_EQ("create:probe", w.log.front());   // from the base's map
    w.SendMessage(WM_LBUTTONDOWN, 0, 0);
    EXPECT_EQ("derived-lbutton", w.Last());
    // The derived map has no entry for this number, so the search must go on into the base's map.
    EXPECT_EQ(77, w.SendMessage(g_msgPing, 1, 0));
    w.DestroyWindow();
}

TEST_F(WindowTest, HandleMapOfForeignWindows)
{
    // Made directly through the system, so no object in the library knows this window yet.
    HWND raw = CreateWindowExA(0, "STATIC", "raw", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, raw);
    // The permanent lookup does not create anything, whereas FromHandle below makes a temporary
    // wrapper.
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(raw));
    CWnd* temp = CWnd::FromHandle(raw);
    ASSERT_NE(nullptr, temp);
    EXPECT_EQ(temp, CWnd::FromHandle(raw));   // one wrapper per handle until idle
    EXPECT_EQ(raw, temp->m_hWnd);
    EXPECT_EQ(nullptr, CWnd::FromHandle(nullptr));
    AfxDeleteTempMaps();
    EXPECT_TRUE(::IsWindow(raw));   // freeing the wrapper leaves the window alone

    CWnd attached;
    ASSERT_TRUE(attached.Attach(raw));
    // The handle already has its permanent object, so a second Attach is refused and the first
    // stays in force.
    EXPECT_FALSE(attached.Attach(raw));
    EXPECT_EQ(&attached, CWnd::FromHandle(raw));
    // The window outlives the object's hold on it, which is why the test destroys it itself at the
    // end.
    EXPECT_EQ(raw, attached.Detach());
    EXPECT_EQ(nullptr, CWnd::FromHandlePermanent(raw));

    CWnd* none = nullptr;
    EXPECT_EQ(nullptr, none->GetSafeHwnd());
    DestroyWindow(raw);
}

TEST_F(WindowTest, SubclassingAForeignWindowRoutesItsMessages)
{
    HWND raw = CreateWindowExA(0, "STATIC", "raw", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(nullptr, raw);
    CProbeWnd w;
    ASSERT_TRUE(w.SubclassWindow(raw));
    EXPECT_FALSE(CProbeWnd().SubclassWindow(raw));   // already someone's
    // Goes straight through the system call. The 55 shows that w still receives the messages after
    // the refused attempt above.
    EXPECT_EQ(55, ::SendMessageA(raw, WM_USER + 5, 1, 2));
    ::SetWindowTextA(raw, "still a static");   // the control's own procedure still works
    char buf[32] = {0};
    ::GetWindowTextA(raw, buf, sizeof buf);
    EXPECT_STREQ("still a static", buf);
    EXPECT_EQ(raw, w.UnsubclassWindow());
    // Cleared after the release, so that an entry from the same message sent again would prove w
    // was still connected.
    w.log.clear();
    ::SendMessageA(raw, WM_USER + 5, 1, 2);
    EXPECT_TRUE(w.log.empty());
    DestroyWindow(raw);
}

TEST_F(WindowTest, MainWindowEndsTheMessageLoop)
{
    // On the heap because the test ends its life by hand: destroying the window does not delete a
    // CProbeWnd.
    CProbeWnd* main = new CProbeWnd;
    ASSERT_TRUE(MakeTopLevel(*main));
    theApp.m_pMainWnd = main;
    EXPECT_EQ(main, AfxGetMainWnd());
    main->DestroyWindow();
    EXPECT_EQ(nullptr, theApp.m_pMainWnd);
    EXPECT_EQ(nullptr, AfxGetMainWnd());
    MSG msg;
    // Destroying the main window posts a quit message. Taking it out proves that and also keeps it
    // from ending a later message loop on this thread.
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    delete main;
}

int g_boxes = 0;
HWND g_boxOwner = nullptr;
std::string g_boxCaption;
// Answers in place of a real message box, so nothing waits for a user. It keeps owner and caption
// for the test and turns a null caption into an empty string.
int CountingHook(HWND owner, LPCSTR, LPCSTR caption, UINT)
{
    ++g_boxes;
    g_boxOwner = owner;
    g_boxCaption = caption ? caption : "";
    return IDOK;
}

TEST_F(WindowTest, WindowMessageBoxIsOwnedByTheWindow)
{
    CProbeWnd w;
    ASSERT_TRUE(MakeTopLevel(w));
    AFX_MESSAGEBOX_HOOK prev = AfxSetMessageBoxHook(CountingHook);
    // The counter is global, so it starts from 0 here whatever ran before.
    g_boxes = 0;
    EXPECT_EQ(IDOK, w.MessageBox("hello"));
    AfxSetMessageBoxHook(prev);
    EXPECT_EQ(1, g_boxes);
    EXPECT_EQ(w.m_hWnd, g_boxOwner);
    // The call gave no caption, so the application's name is used.
    EXPECT_EQ("WindowTestApp", g_boxCaption);
    w.DestroyWindow();
}

}  // namespace
