/*
 * Checks how document templates, documents, frames and views cooperate, with real windows that are
 * opened without being shown. The test classes do little more than append a word to a shared log,
 * from which a test reads who was called and in what order. Each test gets a fresh multi-document
 * template registered with the one application object. Afterwards the documents are closed first
 * and the templates deleted second, and a count of living documents must be back at zero.
 */
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLib.h"

namespace {

const UINT kResource = 300;
// One command for each stop on the command route. ID_NOBODY stands in no message map here, so it
// has to stay without effect and its menu item and button disabled.
enum : UINT { ID_VIEW_CMD = 40001, ID_DOC_CMD, ID_FRAME_CMD, ID_APP_CMD, ID_NOBODY };

std::vector<std::string> g_log;
// Not reset in SetUp: the counts in a test hold only because the test before it ended at 0, which
// TearDown checks.
int g_docsAlive = 0;
bool g_failOpen = false;

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("DocViewTest") {}

protected:
    afx_msg void OnAppCmd() { g_log.push_back("app"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
    ON_COMMAND(ID_APP_CMD, OnAppCmd)
END_MESSAGE_MAP()
CTestApp theApp;

class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)
public:
    CTestDoc() { ++g_docsAlive; }
    ~CTestDoc() override { --g_docsAlive; }
    BOOL OnOpenDocument(LPCSTR path) override
    {
        // Logged before the failure switch is looked at, so a refused open leaves its entry too.
        g_log.push_back(std::string("open:") + path);
        return g_failOpen ? FALSE : CDocument::OnOpenDocument(path);
    }

protected:
    afx_msg void OnDocCmd() { g_log.push_back("doc"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestDoc, CDocument)
BEGIN_MESSAGE_MAP(CTestDoc, CDocument)
    ON_COMMAND(ID_DOC_CMD, OnDocCmd)
END_MESSAGE_MAP()

class CTestView : public CScrollView {
    DECLARE_DYNCREATE(CTestView)
public:
    int initialUpdates = 0;
    void OnDraw(CDC*) override {}
    void OnInitialUpdate() override
    {
        ++initialUpdates;
        // With MM_TEXT one unit is one pixel. 1000 by 800 is larger than the 300 by 250 frame of
        // the scroll test, so there is room to scroll both ways.
        SetScrollSizes(MM_TEXT, CSize(1000, 800));
        CScrollView::OnInitialUpdate();
    }

protected:
    afx_msg void OnViewCmd() { g_log.push_back("view"); }
    // Sets only the check mark. The menu test expects the item to be enabled as well, which
    // follows from the command having a handler.
    afx_msg void OnUpdateViewCmd(CCmdUI* ui) { ui->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestView, CScrollView)
BEGIN_MESSAGE_MAP(CTestView, CScrollView)
    ON_COMMAND(ID_VIEW_CMD, OnViewCmd)
    ON_UPDATE_COMMAND_UI(ID_VIEW_CMD, OnUpdateViewCmd)
END_MESSAGE_MAP()

class CTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTestFrame)
public:
    CToolBar bar;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpcs)
    {
        // Returning -1 from WM_CREATE makes the creation of the window fail, so a frame without
        // its tool bar never comes into use.
        if (CFrameWnd::OnCreate(lpcs) == -1)
            return -1;
        static const UINT buttons[] = {ID_VIEW_CMD, ID_SEPARATOR, ID_DOC_CMD, ID_NOBODY};
        if (!bar.Create(this) || !bar.SetButtons(buttons, 4))
            return -1;
        // The bar is added after the base class has done its part, so the client area has to be
        // divided again between bar and view.
        RecalcLayout();
        return 0;
    }
    afx_msg void OnFrameCmd() { g_log.push_back("frame"); }
    DECLARE_MESSAGE_MAP()
};
IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)
BEGIN_MESSAGE_MAP(CTestFrame, CFrameWnd)
    ON_WM_CREATE()
    ON_COMMAND(ID_FRAME_CMD, OnFrameCmd)
END_MESSAGE_MAP()

CFrameWnd* FrameOf(CDocument* doc)
{
    // A document without views gives a null position, and the result is then null instead of a
    // frame.
    POSITION p = doc->GetFirstViewPosition();
    return p ? doc->GetNextView(p)->GetParentFrame() : nullptr;
}

class DocViewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_HIDE); }
    void SetUp() override
    {
        g_log.clear();
        g_failOpen = false;
        multi = new CMultiDocTemplate(kResource, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                      RUNTIME_CLASS(CTestView));
        // From here on the template is reached through the application's list, and TearDown
        // deletes it from there.
        theApp.AddDocTemplate(multi);
    }
    void TearDown() override
    {
        // Has to come before the templates are deleted, because an open document still refers to
        // its template.
        theApp.CloseAllDocuments(TRUE);
        EXPECT_EQ(0, g_docsAlive);
        // Empties the whole list, so a template that a test registers itself is deleted here too
        // and must not be deleted by the test.
        while (!theApp.m_templateList.IsEmpty())
            delete static_cast<CDocTemplate*>(theApp.m_templateList.RemoveHead());
        // Temporary window objects are normally dropped in the idle time of the message loop. No
        // such loop runs here, so they are dropped by hand.
        AfxDeleteTempMaps();
    }
    CMultiDocTemplate* multi = nullptr;
};

TEST_F(DocViewTest, OpeningMakesDocumentFrameAndView)
{
    CDocument* doc = multi->OpenDocumentFile("c:\\pics\\a.bmp", FALSE);
    ASSERT_NE(nullptr, doc);
    // at() throws on an empty log, so a document that was never asked to open fails the test here.
    EXPECT_EQ("open:c:\\pics\\a.bmp", g_log.at(0));
    EXPECT_TRUE(doc->IsKindOf(RUNTIME_CLASS(CTestDoc)));
    EXPECT_STREQ("a.bmp", doc->GetTitle());
    EXPECT_EQ(multi, doc->GetDocTemplate());
    CFrameWnd* frame = FrameOf(doc);
    ASSERT_NE(nullptr, frame);
    EXPECT_TRUE(frame->IsKindOf(RUNTIME_CLASS(CTestFrame)));
    CString title;
    frame->GetWindowText(title);
    EXPECT_STREQ("a.bmp", title);
    ASSERT_NE(nullptr, ::GetMenu(frame->m_hWnd));   // menu of the template's resource
    auto* view = static_cast<CTestView*>(frame->GetActiveView());
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(doc, view->GetDocument());
    EXPECT_EQ(1, view->initialUpdates);
    // The layout finds the window that gets the remaining space by this id; under another id the
    // view would not be resized with the frame.
    EXPECT_EQ(static_cast<int>(AFX_IDW_PANE_FIRST), view->GetDlgCtrlID());
    EXPECT_EQ(doc, frame->GetActiveDocument());
    // The view fills what the tool bar leaves of the client area.
    frame->MoveWindow(0, 0, 500, 400);
    CRect client, bar, pane;
    frame->GetClientRect(&client);
    static_cast<CTestFrame*>(frame)->bar.GetWindowRect(&bar);
    view->GetWindowRect(&pane);
    // Window rectangles are in screen coordinates. Both are converted so that they can be compared
    // with the client rectangle, which starts at 0, 0.
    frame->ScreenToClient(&bar);
    frame->ScreenToClient(&pane);
    EXPECT_EQ(0, bar.top);
    EXPECT_EQ(bar.bottom, pane.top);
    EXPECT_EQ(client.bottom, pane.bottom);
    EXPECT_EQ(client.Width(), pane.Width());

    ASSERT_NE(nullptr, multi->OpenDocumentFile("b.bmp", FALSE));
    int count = 0;
    // GetNextDoc moves p on and leaves it null after the last document, which ends the loop.
    for (POSITION p = multi->GetFirstDocPosition(); p; multi->GetNextDoc(p))
        ++count;
    EXPECT_EQ(2, count);
    EXPECT_EQ(2, g_docsAlive);
}

TEST_F(DocViewTest, CommandsGoViewDocumentFrameApplication)
{
    CDocument* doc = multi->OpenDocumentFile("c.bmp", FALSE);
    ASSERT_NE(nullptr, doc);
    CFrameWnd* frame = FrameOf(doc);
    struct Case { UINT id; const char* handler; } cases[] = {
        {ID_VIEW_CMD, "view"}, {ID_DOC_CMD, "doc"}, {ID_FRAME_CMD, "frame"}, {ID_APP_CMD, "app"}, {ID_NOBODY, ""},
    };
    for (const Case& c : cases) {
        // Opening the document has logged an entry already. Without clearing, the case for
        // ID_NOBODY would find an older word instead of nothing.
        g_log.clear();
        // Every command is sent to the frame, so "view" and "doc" can only appear if the frame
        // passes it on. Zero in the high word and in lParam marks a menu choice.
        frame->SendMessage(WM_COMMAND, MAKEWPARAM(c.id, 0), 0);
        EXPECT_EQ(c.handler, g_log.empty() ? "" : g_log.back()) << c.id;
    }
}

TEST_F(DocViewTest, MenuItemsAndToolButtonsFollowTheirCommands)
{
    CDocument* doc = multi->OpenDocumentFile("m.bmp", FALSE);
    ASSERT_NE(nullptr, doc);
    auto* frame = static_cast<CTestFrame*>(FrameOf(doc));
    HMENU file = ::GetSubMenu(::GetMenu(frame->m_hWnd), 0);
    ASSERT_NE(nullptr, file);
    ::AppendMenuA(file, MF_STRING, ID_VIEW_CMD, "view");
    ::AppendMenuA(file, MF_STRING, ID_APP_CMD, "app");
    ::AppendMenuA(file, MF_STRING, ID_NOBODY, "nobody");
    // Stands in for the user opening the first popup: the frame updates the items on this message,
    // before the menu would be drawn.
    frame->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(file), MAKELPARAM(0, FALSE));
    struct Case { UINT id; bool enabled; bool checked; } cases[] = {
        {57602, false, false},   // in the resource, handled by no one
        {ID_VIEW_CMD, true, true},
        {ID_APP_CMD, true, false},
        {ID_NOBODY, false, false},
    };
    for (const Case& c : cases) {
        // An id missing from the menu gives all bits set, which reads as disabled but checked. No
        // case expects that pair, so a missing item fails.
        UINT state = ::GetMenuState(file, c.id, MF_BYCOMMAND);
        EXPECT_EQ(c.enabled, !(state & MF_GRAYED)) << c.id;
        EXPECT_EQ(c.checked, (state & MF_CHECKED) != 0) << c.id;
    }
    // The menu message does not concern the tool bar; its buttons are updated in the first idle
    // step.
    theApp.OnIdle(0);
    HWND bar = frame->bar.m_hWnd;
    EXPECT_TRUE(::SendMessageA(bar, TB_ISBUTTONENABLED, ID_DOC_CMD, 0));
    EXPECT_TRUE(::SendMessageA(bar, TB_ISBUTTONCHECKED, ID_VIEW_CMD, 0));
    EXPECT_FALSE(::SendMessageA(bar, TB_ISBUTTONENABLED, ID_NOBODY, 0));
}

TEST_F(DocViewTest, ClosingTheFrameClosesItsDocument)
{
    CDocument* doc = multi->OpenDocumentFile("d.bmp", FALSE);
    ASSERT_NE(nullptr, doc);
    // The handle is kept instead of the frame pointer, since IsWindow can still be asked about it
    // after the close.
    HWND frame = FrameOf(doc)->m_hWnd;
    EXPECT_EQ(1, g_docsAlive);
    ::SendMessageA(frame, WM_CLOSE, 0, 0);
    EXPECT_FALSE(::IsWindow(frame));
    EXPECT_EQ(0, g_docsAlive);
    EXPECT_EQ(nullptr, multi->GetFirstDocPosition());
}

TEST_F(DocViewTest, CloseAllKeepsDocumentsThatDoNotDeleteThemselves)
{
    CDocument* kept = multi->OpenDocumentFile("k.bmp", FALSE);
    ASSERT_NE(nullptr, multi->OpenDocumentFile("l.bmp", FALSE));
    ASSERT_NE(nullptr, kept);
    kept->m_bAutoDelete = FALSE;
    theApp.CloseAllDocuments(FALSE);
    EXPECT_EQ(1, g_docsAlive);   // its frames are gone, the document is still there
    EXPECT_EQ(nullptr, kept->GetFirstViewPosition());
    // With automatic deletion off the test owns the document. The next check shows that the
    // destructor also takes it out of the template's list.
    delete kept;
    EXPECT_EQ(nullptr, multi->GetFirstDocPosition());
}

TEST_F(DocViewTest, FailedOpenLeavesNothingBehind)
{
    g_failOpen = true;
    EXPECT_EQ(nullptr, multi->OpenDocumentFile("bad.bmp", FALSE));
    EXPECT_EQ(0, g_docsAlive);
    EXPECT_EQ(nullptr, multi->GetFirstDocPosition());
    // No document is left through which a frame could be reached, so the top-level windows are
    // searched by title.
    EXPECT_EQ(nullptr, ::FindWindowA(nullptr, "ビューア"));
}

TEST_F(DocViewTest, ScrollViewPositionAndOrigin)
{
    CDocument* doc = multi->OpenDocumentFile("e.bmp", FALSE);
    ASSERT_NE(nullptr, doc);
    CFrameWnd* frame = FrameOf(doc);
    frame->MoveWindow(0, 0, 300, 250);
    auto* view = static_cast<CTestView*>(frame->GetActiveView());
    EXPECT_EQ(CSize(1000, 800), view->GetTotalSize());
    view->ScrollToPosition(CPoint(50, 60));
    EXPECT_EQ(CPoint(50, 60), view->GetScrollPosition());
    view->ScrollToPosition(CPoint(5000, 5000));   // clamped to the last page
    CPoint last = view->GetScrollPosition();
    CRect client;
    view->GetClientRect(&client);
    // The last position is the total size less the visible part: a client width of 280, for
    // example, would give 1000 - 280 = 720.
    EXPECT_EQ(1000 - client.Width(), last.x);
    EXPECT_EQ(800 - client.Height(), last.y);
    view->ScrollToPosition(CPoint(10, 20));
    CClientDC dc(view);
    view->OnPrepareDC(&dc);
    // The origin moves against the scroll direction, so that logical point (10, 20) is drawn at
    // the client's corner (0, 0).
    EXPECT_EQ(CPoint(-10, -20), dc.GetViewportOrg());
    view->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    EXPECT_GT(view->GetScrollPosition().y, 20);
}

TEST_F(DocViewTest, SingleDocumentTemplateReusesItsDocument)
{
    // The fixture's multi-document template stays registered but plays no part, because the test
    // calls this one directly.
    auto* single = new CSingleDocTemplate(kResource, RUNTIME_CLASS(CTestDoc), RUNTIME_CLASS(CTestFrame),
                                          RUNTIME_CLASS(CTestView));
    theApp.AddDocTemplate(single);
    CDocument* first = single->OpenDocumentFile("f.bmp", FALSE);
    ASSERT_NE(nullptr, first);
    CFrameWnd* frame = FrameOf(first);
    CDocument* second = single->OpenDocumentFile("g.bmp", FALSE);
    EXPECT_EQ(first, second);
    EXPECT_EQ(frame, FrameOf(second));
    EXPECT_STREQ("g.bmp", second->GetTitle());
    // Rules out a second document that was created beside the reused one.
    EXPECT_EQ(1, g_docsAlive);
}

}  // namespace
