// OLE data transfer: what a data source offers, on the clipboard and in a drag, and what a
// drop target hands its window.
#include <windows.h>
#include <ole2.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "AfxOle.h"
#include "ClassLib.h"

namespace {

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("OleTransferTest") {}
};
// The drop test compares the application seen inside OnDragEnter with the address of this object.
CTestApp theApp;

// Copies the bytes into a movable global block without adding a terminating NUL. The tests hand
// the handle straight to CacheGlobalData and never free it themselves.
HGLOBAL Block(const std::string& bytes)
{
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
    std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
    GlobalUnlock(h);
    return h;
}

// Reads by block size rather than up to a NUL, so the zero bytes inside the bitmap sample are
// compared too. A null handle gives a text that none of the samples equal. The block is only read
// here, not freed.
std::string Bytes(HGLOBAL h)
{
    if (!h)
        return "<none>";
    std::string out(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
    return out;
}

class OleTransferTest : public ::testing::Test {
protected:
    // The OLE clipboard and drag calls need OLE initialised on the calling thread; once for the
    // whole suite is enough.
    static void SetUpTestSuite() { ASSERT_TRUE(AfxOleInit()); }
};

TEST_F(OleTransferTest, SourceOffersCopiesOfItsBlocksAndListsItsFormats)
{
    COleDataSource source;
    // Registered formats get their number at run time. It fits in 16 bits, which is why narrowing
    // the UINT to CLIPFORMAT loses nothing.
    CLIPFORMAT own = static_cast<CLIPFORMAT>(RegisterClipboardFormatA("viewerview"));
    source.CacheGlobalData(CF_TEXT, Block("first"));
    source.CacheGlobalData(own, Block("own"));
    source.CacheGlobalData(CF_TEXT, Block("hello"));   // replaces the earlier text

    COleDataObject data;
    data.Attach(source.GetDataObject(), FALSE);
    EXPECT_TRUE(data.IsDataAvailable(CF_TEXT));
    EXPECT_TRUE(data.IsDataAvailable(own));
    EXPECT_FALSE(data.IsDataAvailable(CF_DIB));
    // The same format is asked for twice, so that the two handles can be compared; both are freed
    // below by the receiver.
    HGLOBAL a = data.GetGlobalData(CF_TEXT);
    HGLOBAL b = data.GetGlobalData(CF_TEXT);
    EXPECT_EQ("hello", Bytes(a));
    EXPECT_NE(a, b);   // each receiver owns its own copy
    GlobalFree(a);
    GlobalFree(b);
    EXPECT_EQ(nullptr, data.GetGlobalData(CF_DIB));

    std::vector<CLIPFORMAT> listed;
    FORMATETC f;
    data.BeginEnumFormats();
    while (data.GetNextFormat(&f))
        listed.push_back(f.cfFormat);
    // Text was cached twice but is listed once, after the registered format.
    EXPECT_EQ((std::vector<CLIPFORMAT>{own, CF_TEXT}), listed);

    source.Empty();
    // The data object is still attached, so emptying the source shows through it at once: it looks
    // at the live source, not at a snapshot.
    EXPECT_FALSE(data.IsDataAvailable(CF_TEXT));
}

TEST_F(OleTransferTest, ClipboardKeepsTheDataAfterTheSourceHasGone)
{
    {
        COleDataSource source;
        // The explicit length 8 (four header bytes and "bits") is needed because the literal holds
        // NULs; without it the string would end after the first byte.
        source.CacheGlobalData(CF_DIB, Block(std::string("\x28\0\0\0bits", 8)));
        // The source is destroyed at the end of this block, before anything reads the clipboard.
        ASSERT_TRUE(source.SetClipboard());
    }
    COleDataObject clip;
    ASSERT_TRUE(clip.AttachClipboard());
    EXPECT_EQ(std::string("\x28\0\0\0bits", 8), Bytes(clip.GetGlobalData(CF_DIB)));
    clip.Release();
    COleDataSource::FlushClipboard();
    // Flushed: the plain clipboard has it too.
    ASSERT_TRUE(OpenClipboard(nullptr));
    // This handle belongs to the clipboard: it is read before CloseClipboard and not freed.
    HANDLE h = GetClipboardData(CF_DIB);
    EXPECT_EQ(std::string("\x28\0\0\0bits", 8), Bytes(static_cast<HGLOBAL>(h)));
    CloseClipboard();
}

// What PlayTarget saw, kept in a global because the hook has no parameter for test data. The
// offered list is only ever appended to, so the test checks it after the first hooked drag; a
// second one adds CF_HDROP again.
struct HookRun {
    DWORD allowed = 0;
    std::vector<CLIPFORMAT> offered;
};
HookRun g_hook;
// The effect PlayTarget reports as the target's choice; set before each drag.
DWORD g_hookAnswer = DROPEFFECT_NONE;

// Plays a whole drag without mouse or target window: it records what DoDragDrop passes in, asks
// the drop source its two questions, and reports g_hookAnswer as the chosen effect.
HRESULT PlayTarget(LPDATAOBJECT obj, LPDROPSOURCE source, DWORD allowed, DWORD* effect)
{
    g_hook.allowed = allowed;
    COleDataObject data;
    data.Attach(obj, FALSE);
    FORMATETC f;
    data.BeginEnumFormats();
    while (data.GetNextFormat(&f))
        g_hook.offered.push_back(f.cfFormat);
    // The button is let go at once: the source says drop.
    EXPECT_EQ(DRAGDROP_S_DROP, source->QueryContinueDrag(FALSE, 0));
    // Escape cancels even while the left button is still held.
    EXPECT_EQ(DRAGDROP_S_CANCEL, source->QueryContinueDrag(TRUE, MK_LBUTTON));
    *effect = g_hookAnswer;
    // The answer is "dropped" whatever the effect, so a result of NONE must come from DoDragDrop
    // itself.
    return DRAGDROP_S_DROP;
}

TEST_F(OleTransferTest, DragResultIsWhatTheTargetChoseWithinTheAllowedEffects)
{
    COleDataSource source;
    source.CacheGlobalData(CF_HDROP, Block("files"));
    // No button down and no target: the system's drag ends at once with nothing done.
    EXPECT_EQ(static_cast<DROPEFFECT>(DROPEFFECT_NONE), source.DoDragDrop(DROPEFFECT_MOVE));

    // The earlier hook is kept and put back at the end, so that later tests do not run into
    // PlayTarget.
    AFX_DODRAGDROP_HOOK old = AfxSetDoDragDropHook(PlayTarget);
    g_hookAnswer = DROPEFFECT_MOVE;
    EXPECT_EQ(static_cast<DROPEFFECT>(DROPEFFECT_MOVE), source.DoDragDrop(DROPEFFECT_MOVE));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_MOVE), g_hook.allowed);
    EXPECT_EQ(std::vector<CLIPFORMAT>{CF_HDROP}, g_hook.offered);
    g_hookAnswer = DROPEFFECT_COPY;   // not allowed: nothing happened
    // COPY is 1 and MOVE is 2, so the answer shares no bit with the allowed effects and the result
    // is 0, DROPEFFECT_NONE.
    EXPECT_EQ(static_cast<DROPEFFECT>(DROPEFFECT_NONE), source.DoDragDrop(DROPEFFECT_MOVE));
    AfxSetDoDragDropHook(old);
}

// A view that takes text drops: what it was handed, in which state.
class CDropView : public CView {
    DECLARE_DYNCREATE(CDropView)
public:
    // The handlers append to this in the order they run, so one comparison checks both which were
    // called and in what sequence.
    std::vector<std::string> calls;
    CPoint lastPoint;
    CWinApp* appSeen = nullptr;
    void OnDraw(CDC*) override {}
    DROPEFFECT OnDragEnter(COleDataObject* data, DWORD, CPoint point) override
    {
        calls.push_back("enter");
        lastPoint = point;
        appSeen = AfxGetApp();
        // Entering answers with two effects and moving over with copy alone, so the test can tell
        // which handler an effect came from.
        return data->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY | DROPEFFECT_MOVE : DROPEFFECT_NONE;
    }
    DROPEFFECT OnDragOver(COleDataObject* data, DWORD, CPoint point) override
    {
        calls.push_back("over");
        lastPoint = point;
        return data->IsDataAvailable(CF_TEXT) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    }
    void OnDragLeave() override { calls.push_back("leave"); }
    BOOL OnDrop(COleDataObject* data, DROPEFFECT effect, CPoint) override
    {
        // Text and effect go into one entry; an effect other than plain copy shows up as ":?".
        calls.push_back("drop:" + Bytes(data->GetGlobalData(CF_TEXT)) + (effect == DROPEFFECT_COPY ? ":copy" : ":?"));
        return TRUE;
    }
};
IMPLEMENT_DYNCREATE(CDropView, CView)

TEST_F(OleTransferTest, DropTargetHandsTheViewTheDataInClientCoordinates)
{
    auto* frame = new CFrameWnd;   // frames and views delete themselves with their windows
    ASSERT_TRUE(frame->Create(nullptr, "drop", WS_OVERLAPPEDWINDOW, CRect(100, 100, 400, 300)));
    auto* view = new CDropView;
    ASSERT_TRUE(view->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(10, 10, 200, 150), frame, 1));
    COleDropTarget target;
    ASSERT_TRUE(target.Register(view));
    COleDropTarget second;
    EXPECT_FALSE(second.Register(view));   // one target a window

    COleDataSource source;
    source.CacheGlobalData(CF_TEXT, Block("dropped"));
    IDropTarget* t = target.GetDropTarget();
    POINT origin = {0, 0};
    ClientToScreen(view->m_hWnd, &origin);
    // IDropTarget is given screen coordinates. Adding (5, 7) to the view's client origin means the
    // view must be handed exactly (5, 7).
    POINTL at = {origin.x + 5, origin.y + 7};
    // The effect goes both ways: the allowed effects on the way in, the chosen one on the way out.
    // That is why it is set again before the calls whose result is checked.
    DWORD effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(S_OK, t->DragEnter(source.GetDataObject(), MK_LBUTTON, at, &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY | DROPEFFECT_MOVE), effect);
    EXPECT_EQ(CPoint(5, 7), view->lastPoint);
    EXPECT_EQ(&theApp, view->appSeen);
    effect = DROPEFFECT_MOVE;   // the source allows only a move now: the view's copy is out
    t->DragOver(MK_LBUTTON, at, &effect);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
    effect = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    ASSERT_EQ(S_OK, t->Drop(source.GetDataObject(), 0, at, &effect));
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_COPY), effect);
    t->DragEnter(source.GetDataObject(), 0, at, &effect);
    t->DragLeave();
    // The first "over" is from DragOver, the second from Drop, which asks the view once more
    // before it calls OnDrop.
    EXPECT_EQ((std::vector<std::string>{"enter", "over", "over", "drop:dropped:copy", "enter", "leave"}), view->calls);

    // Data the view does not take: refused, OnDrop never runs.
    COleDataSource other;
    other.CacheGlobalData(CF_DIB, Block("dib"));
    view->calls.clear();
    effect = DROPEFFECT_COPY;
    t->DragEnter(other.GetDataObject(), 0, at, &effect);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
    effect = DROPEFFECT_COPY;
    t->Drop(other.GetDataObject(), 0, at, &effect);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
    // Drop still asks OnDragOver, gets NONE and stops there, so there is no "drop" entry.
    EXPECT_EQ((std::vector<std::string>{"enter", "over"}), view->calls);

    // The window goes first: the target lets go of it and answers nothing more.
    view->DestroyWindow();
    EXPECT_EQ(nullptr, target.m_hWnd);
    // Preset to copy, so that the NONE checked below must have been written by the call. The view
    // deleted itself with its window, so the target must answer without touching it.
    effect = DROPEFFECT_COPY;
    t->DragEnter(source.GetDataObject(), 0, at, &effect);
    EXPECT_EQ(static_cast<DWORD>(DROPEFFECT_NONE), effect);
    frame->DestroyWindow();
}

}  // namespace
