// The viewer's view: selecting in the three modes with the mouse, fitting after a load,
// the picture centred, Save As, dragging out, drops, sending, the associated program and
// when sending is offered.
#include <windows.h>
#include <ole2.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "CPixmora.h"
#include "SendImageDlg.h"
#include "ViewerHarness.h"

using namespace harness;

namespace {

// Drives the view with posted mouse messages and commands, and reads the outcome from the
// clipboard, client sizes, drawn pixels, files on disk and the harness's records of boxes, file
// dialogs and drags. The answers to dialogs and drags are shared globals, so a test sets them
// before the command or gesture that will ask for them. Posted mouse input takes effect only when
// messages are pumped, so Pump comes before the check. Drawing and drops are tested by calling the
// view object directly, under the viewer's module state. The two colours fill the left and right
// halves of the pictures.
const COLORREF kA = RGB(200, 40, 10), kB = RGB(10, 80, 220);

// The harness's records and answers outlast a test, so they are cleared here, and a drag is
// refused unless a test says otherwise. fileAnswer and filesShown are not reset; tests that use
// them set or clear them themselves.
class ViewerViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        V().init();
        boxes.clear();
        boxAnswers.clear();
        drags.clear();
        dragAnswer = DROPEFFECT_NONE;
    }
    void TearDown() override { CloseAll(); }
};

// Where picture point (x, y) of a window lies in its view's client area.
POINT At(HWND frame, int width, int height, int x, int y)
{
    CSize c = ClientSize(ViewOf(frame));
    // The picture is centred only along a side where the view is larger: a view 200 wide holding a
    // picture of 120 gives an offset of 40, so x = 30 lies at 70. Otherwise the offset is 0, which
    // assumes the view is not scrolled.
    int ox = (c.cx - width) / 2, oy = (c.cy - height) / 2;
    return {x + (ox > 0 ? ox : 0), y + (oy > 0 ? oy : 0)};
}

// Posted, not sent: a test can queue a whole gesture and have it delivered in order by the next
// Pump.
void Mouse(HWND frame, UINT message, WPARAM keys, POINT p)
{
    PostMessageA(ViewOf(frame), message, keys, MAKELPARAM(p.x, p.y));
}

// Uses the copy command to measure the selection, which the view does not show otherwise. Without
// a selection the whole picture is copied, so its full size also tells that the selection has
// gone.
CSize CopiedSize(HWND frame)
{
    Command(frame, 57634);
    Dib dib = ClipboardDib();
    return CSize(dib.width, abs(dib.height));
}

TEST_F(ViewerViewTest, SelectionsOfTheThreeModesAreWhatCopyTakes)
{
    HWND frame = OpenPicture(WriteBmp("select.bmp", 120, 90, 24, kA, kB));
    ASSERT_NE(nullptr, frame);
    // Whole picture: a click selects it all.
    Mouse(frame, WM_LBUTTONDOWN, MK_LBUTTON, At(frame, 120, 90, 30, 30));
    Mouse(frame, WM_LBUTTONUP, 0, At(frame, 120, 90, 30, 30));
    Pump();
    EXPECT_EQ(CSize(120, 90), CopiedSize(frame));
    // A click inside the selection and a release at the same place let it go, so that in
    // drag mode the next press drags a band.
    Mouse(frame, WM_LBUTTONDOWN, MK_LBUTTON, At(frame, 120, 90, 20, 20));
    Mouse(frame, WM_LBUTTONUP, 0, At(frame, 120, 90, 20, 20));
    Command(frame, 32776);
    Mouse(frame, WM_LBUTTONDOWN, MK_LBUTTON, At(frame, 120, 90, 10, 10));
    Mouse(frame, WM_MOUSEMOVE, MK_LBUTTON, At(frame, 120, 90, 40, 30));
    Mouse(frame, WM_MOUSEMOVE, MK_LBUTTON, At(frame, 120, 90, 60, 40));
    Mouse(frame, WM_LBUTTONUP, 0, At(frame, 120, 90, 60, 40));
    Pump();
    // The band runs from (10, 10) to (60, 40), hence 50 by 30.
    EXPECT_EQ(CSize(50, 30), CopiedSize(frame));
    Dib dib = ClipboardDib();
    // Pixel (5, 5) of the copy is (15, 15) of the picture, in its left half.
    EXPECT_EQ(kA, dib.Pixel(5, 5));
    // The band has to be let go first; a press outside it would only clear it and start no new
    // one.
    Mouse(frame, WM_LBUTTONDOWN, MK_LBUTTON, At(frame, 120, 90, 20, 20));
    Mouse(frame, WM_LBUTTONUP, 0, At(frame, 120, 90, 20, 20));
    Pump();
    // A band dragged past the picture stays one pixel inside it.
    Mouse(frame, WM_LBUTTONDOWN, MK_LBUTTON, At(frame, 120, 90, 100, 70));
    Mouse(frame, WM_MOUSEMOVE, MK_LBUTTON, At(frame, 120, 90, 150, 120));
    Mouse(frame, WM_LBUTTONUP, 0, At(frame, 120, 90, 150, 120));
    Pump();
    // The far corner is held at (119, 89), so the band measures 119 - 100 = 19 by 89 - 70 = 19.
    EXPECT_EQ(CSize(19, 19), CopiedSize(frame));
    Mouse(frame, WM_LBUTTONDOWN, MK_LBUTTON, At(frame, 120, 90, 5, 5));   // outside it: gone
    Pump();
    // Face mode: the face around the nose, a quarter of the shorter side wide.
    Command(frame, 32775);
    Mouse(frame, WM_LBUTTONDOWN, MK_LBUTTON, At(frame, 120, 90, 60, 45));
    // The release is one pixel away from the press, because pressing and releasing at one place
    // inside a selection lets it go.
    Mouse(frame, WM_LBUTTONUP, 0, At(frame, 120, 90, 61, 45));
    Pump();
    // A quarter of 90 is 22 with the fraction dropped; the selection is taller than it is wide.
    EXPECT_EQ(CSize(22, 29), CopiedSize(frame));
}

TEST_F(ViewerViewTest, LoadingFitsShrinkingOnlyWhileFitGrowsToo)
{
    HWND frame = OpenPicture(WriteBmp("fitbig.bmp", 500, 400, 24, kA, kB));
    ASSERT_NE(nullptr, frame);
    // The picture needs less than the 640x480 limit for a new frame, so the client area matches it
    // exactly.
    EXPECT_EQ(CSize(500, 400), ClientSize(ViewOf(frame)));
    // A smaller picture: the window shrinks (down to its minimum width).
    fileAnswer = {WriteBmp("fitsmall.bmp", 300, 100, 24, kA, kB), 1};
    Command(frame, 57601);
    CSize small = ClientSize(ViewOf(frame));
    // Only the height can be exact: the frame's minimum width may keep the view wider than 300.
    EXPECT_EQ(100, small.cy);
    EXPECT_LE(small.cx, 500);
    EXPECT_GE(small.cx, 300);
    // A bigger one: the window stays, with scroll bars; Fit grows it.
    fileAnswer = {WriteBmp("fitagain.bmp", 450, 350, 24, kA, kB), 1};
    Command(frame, 57601);
    // The client area is still 100 high from the picture before, so 350 rows need the vertical
    // bar.
    EXPECT_TRUE(GetWindowLongA(ViewOf(frame), GWL_STYLE) & WS_VSCROLL);
    Command(frame, 32781);
    EXPECT_EQ(CSize(450, 350), ClientSize(ViewOf(frame)));
    // Once the area matches the picture again, neither bar may remain.
    EXPECT_FALSE(GetWindowLongA(ViewOf(frame), GWL_STYLE) & (WS_VSCROLL | WS_HSCROLL));
}

// The view drawn into a memory picture: the picture centred, placed anew by each load.
COLORREF DrawnPixel(HWND frame, int x, int y)
{
    auto* view = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(ViewOf(frame)));
    CSize size = ClientSize(ViewOf(frame));
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    HDC screen = GetDC(nullptr);
    // Made from the screen's context because a new memory context holds a monochrome bitmap, and
    // one compatible with it would have no colours.
    HBITMAP bmp = CreateCompatibleBitmap(screen, size.cx, size.cy);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc.m_hDC, bmp);
    RECT all = {0, 0, size.cx, size.cy};
    // White marks the places the view does not paint; the callers compare the margins with it.
    FillRect(dc.m_hDC, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    {
        // A direct call does not pass through the window procedure, so the switch to the viewer's
        // module state is made by hand. The block ends it before the cleanup.
        AFX_MANAGE_STATE(AfxGetModuleStateOf(V().dll));
        // The framework prepares the context before drawing, and a scroll view sets its origin
        // there; OnDraw relies on that.
        view->OnPrepareDC(&dc);
        view->OnDraw(&dc);
    }
    COLORREF c = GetPixel(dc.m_hDC, x, y);
    // A bitmap cannot be deleted while it is selected into a context.
    SelectObject(dc.m_hDC, old);
    DeleteObject(bmp);
    return c;
}

TEST_F(ViewerViewTest, PictureIsDrawnCentredAfterEveryLoad)
{
    HWND frame = OpenPicture(WriteBmp("narrow.bmp", 40, 300, 24, kA, kA));
    ASSERT_NE(nullptr, frame);
    CSize view = ClientSize(ViewOf(frame));
    // Guarantees margins: with more than 200 pixels of width, a picture of 40 leaves at least 80
    // on either side.
    ASSERT_GT(view.cx, 200);   // the frame keeps its minimum width
    int ox = (view.cx - 40) / 2;
    EXPECT_EQ(kA, DrawnPixel(frame, ox + 2, 150));
    EXPECT_EQ(RGB(255, 255, 255), DrawnPixel(frame, ox - 3, 150));
    // Another picture whose window keeps its size: drawn where it now belongs.
    fileAnswer = {WriteBmp("wider.bmp", 160, 300, 24, kB, kB), 1};
    Command(frame, 57601);
    // The size must not change here, or a size message could place the picture anew and hide a
    // load that forgets to.
    ASSERT_EQ(view, ClientSize(ViewOf(frame)));
    int ox2 = (view.cx - 160) / 2;
    // The new left edge lies 60 pixels left of the old one, so a picture still drawn at the old
    // offset would leave this point white.
    EXPECT_EQ(kB, DrawnPixel(frame, ox2 + 2, 150));
    EXPECT_EQ(RGB(255, 255, 255), DrawnPixel(frame, ox2 - 3, 150));
}

// Gives the full path, creating the folder at the first call; later calls find it there and the
// failed creation does not matter. The folder and its files stay after the run.
std::string SavedDir()
{
    CreateDirectoryA("viewer-saved", nullptr);
    char full[MAX_PATH];
    GetFullPathNameA("viewer-saved", MAX_PATH, full, nullptr);
    return full;
}

TEST_F(ViewerViewTest, SaveAsNamesByFilterAsksBeforeOverwritingAndReportsFailure)
{
    std::string dir = SavedDir();
    HWND frame = OpenPicture(WriteBmp("tosave.bmp", 61, 37, 24, kA, kB));
    ASSERT_NE(nullptr, frame);
    // The expected names show the rule: an ending .bmp in small letters is kept whatever the
    // filter, .BMP in capitals does not count, and a missing ending is added from the filter. For
    // this bitmap the UPF filter yields a JPEG with .jpg added.
    struct Case {
        const char* chosen;
        DWORD filter;
        const char* written;
    } cases[] = {
        {"saved.BMP", 1, "saved.BMP.bmp"}, {"saved", 2, "saved.jpg"}, {"saved.upf", 3, "saved.upf.jpg"},
        {"kept.bmp", 3, "kept.bmp"},
    };
    for (const Case& c : cases) {
        // A file left by an earlier run would bring up the overwrite question and would make the
        // check for existence meaningless.
        DeleteFileA((dir + "\\" + c.written).c_str());
        filesShown.clear();
        fileAnswer = {dir + "\\" + c.chosen, c.filter};
        Command(frame, 32779);
        ASSERT_EQ(1u, filesShown.size());
        EXPECT_EQ("tosave", filesShown[0].initialName);
        EXPECT_EQ("DIB Files|*.bmp|JPEG Files|*.jpg|UPF Files|*.upf|", filesShown[0].filter);
        EXPECT_TRUE(Exists(dir + "\\" + c.written)) << c.written;
    }
    std::vector<unsigned char> jpeg = ReadFile(dir + "\\saved.upf.jpg");
    ASSERT_GE(jpeg.size(), 2u);
    // FF D8 is the start marker of a JPEG stream, so the contents follow the added ending and not
    // the .upf in the name.
    EXPECT_EQ(0xFF, jpeg[0]);
    EXPECT_EQ(0xD8, jpeg[1]);
    // An existing file: asked first; No keeps it, Yes writes it.
    std::string existing = dir + "\\saved.jpg";
    // Cuts the file to zero bytes, so that a size of 0 after the answer No proves nothing was
    // written.
    HANDLE h = CreateFileA(existing.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(h);
    V().clearLog();
    boxAnswers = {IDNO};
    fileAnswer = {existing, 2};
    Command(frame, 32779);
    // Nothing has been cleared since SetUp, so this also shows that the four saves above asked no
    // question.
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("ファイルが存在します。上書きしますか？", boxes[0].text);
    EXPECT_EQ("名前を付けて保存", boxes[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONINFORMATION), boxes[0].type);
    EXPECT_EQ(0u, ReadFile(existing).size());
    // One pair surrounds the file dialog and another the question: 0 before it is shown, 1 after
    // it.
    EXPECT_EQ("SetModalState 0\nSetModalState 1\nSetModalState 0\nSetModalState 1\n", CallLog());
    boxAnswers = {IDYES};
    fileAnswer = {existing, 2};
    Command(frame, 32779);
    EXPECT_GT(ReadFile(existing).size(), 100u);
    // A folder that is not there: the failure is reported.
    boxes.clear();
    fileAnswer = {dir + "\\missing\\x.bmp", 1};
    Command(frame, 32779);
    ASSERT_EQ(1u, boxes.size());
    // Position 0 means the text begins with this sentence; what follows it is left open.
    EXPECT_EQ(0u, boxes[0].text.find("画像を保存できませんでした。"));
    // Cancel: nothing at all.
    boxes.clear();
    // An empty answer stands for a cancelled file dialog.
    fileAnswer = {};
    Command(frame, 32779);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ViewerViewTest, DragOutOffersATemporaryFileAndTakesItBackWhenRefused)
{
    HWND frame = OpenPicture(WriteBmp("dragout.bmp", 120, 90, 24, kA, kB));
    ASSERT_NE(nullptr, frame);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // Right button on the picture: the face there, dragged out; refused.
    Mouse(frame, WM_RBUTTONDOWN, MK_RBUTTON, At(frame, 120, 90, 60, 45));
    Pump();
    ASSERT_EQ(1u, drags.size());
    // Besides the file list the drag carries a format of the viewer's own, by which its drop side
    // recognises and refuses its own drags.
    EXPECT_EQ((std::vector<std::string>{"CF_HDROP", "viewerview"}), drags[0].formats);
    EXPECT_TRUE(drags[0].fileExisted);
    EXPECT_EQ(0u, drags[0].file.find(std::string(temp) + "vemo"));
    EXPECT_EQ(".bmp", drags[0].file.substr(drags[0].file.size() - 4));
    // The name is the temporary folder, four letters of prefix, 17 further characters and the four
    // of the ending.
    EXPECT_EQ(std::string(temp).size() + 4 + 17 + 4, drags[0].file.size());
    EXPECT_EQ("BM", drags[0].fileStart.substr(0, 2));
    EXPECT_FALSE(Exists(drags[0].file));   // refused: taken back
    // With a selection, the left button drags it; a target that moves it keeps the file.
    Mouse(frame, WM_LBUTTONDOWN, MK_LBUTTON, At(frame, 120, 90, 30, 30));   // whole picture
    Mouse(frame, WM_LBUTTONUP, 0, At(frame, 120, 90, 31, 30));
    Pump();
    // Has to be set before the messages are pumped, since the drag runs inside Pump.
    dragAnswer = DROPEFFECT_MOVE;
    Mouse(frame, WM_LBUTTONDOWN, MK_LBUTTON, At(frame, 120, 90, 50, 50));
    Mouse(frame, WM_MOUSEMOVE, MK_LBUTTON, At(frame, 120, 90, 55, 50));
    Pump();
    ASSERT_EQ(2u, drags.size());
    // A fresh name for each drag: the file of an earlier one may already belong to its target.
    EXPECT_NE(drags[0].file, drags[1].file);
    EXPECT_TRUE(Exists(drags[1].file));
    CPixmora moved;
    // Reading the file back shows it is a complete picture of the full width, not the face
    // selected by the first drag.
    ASSERT_NE(nullptr, moved.Load(drags[1].file.c_str()));
    CRect size;
    moved.GetSize(size, 1);
    EXPECT_EQ(120, size.Width());
    // After a move the file belongs to the target, which is the test here, so the test removes it.
    DeleteFileA(drags[1].file.c_str());
}

TEST_F(ViewerViewTest, DragOutOfAPictureFileKeepsItsFormat)
{
    HWND frame = OpenPicture(WriteUpf("dragout.upf", 64, 48, "2002:07:01 09:00:00"));
    ASSERT_NE(nullptr, frame);
    dragAnswer = DROPEFFECT_MOVE;
    Mouse(frame, WM_RBUTTONDOWN, MK_RBUTTON, At(frame, 64, 48, 32, 24));
    Pump();
    ASSERT_EQ(1u, drags.size());
    EXPECT_EQ(".upf", drags[0].file.substr(drags[0].file.size() - 4));
    // The length is given because the signature contains a zero byte, where a plain literal would
    // end.
    EXPECT_EQ(std::string("PXMUPF1\0", 8), drags[0].fileStart);
    // Kept for the ImageMagick check of the saved pictures.
    CopyFileA(drags[0].file.c_str(), (SavedDir() + "\\dragged.upf").c_str(), FALSE);
    DeleteFileA(drags[0].file.c_str());
}

TEST_F(ViewerViewTest, DragOutWhoseSaveFailsOffersNothing)
{
    std::string picture = WriteBmp("nosave.bmp", 120, 90, 24, kA, kB);
    char old[MAX_PATH] = {0};
    GetEnvironmentVariableA("TMP", old, MAX_PATH);
    // The view takes its temporary folder when the window is created, so TMP points to a missing
    // folder only while the picture opens. The picture file itself is written before that.
    SetEnvironmentVariableA("TMP", "C:\\no\\such\\folder");
    HWND frame = OpenPicture(picture);
    // A null value removes the variable again when it had none before.
    SetEnvironmentVariableA("TMP", old[0] ? old : nullptr);
    ASSERT_NE(nullptr, frame);
    Mouse(frame, WM_RBUTTONDOWN, MK_RBUTTON, At(frame, 120, 90, 60, 45));
    Pump();
    EXPECT_TRUE(drags.empty());
    // The right button had selected a face of 22 by 29; getting the whole size shows that the
    // selection did not survive the failed drag.
    EXPECT_EQ(CSize(120, 90), CopiedSize(frame));   // and the selection has gone
}

// A CF_HDROP block of one name, narrow or wide.
HGLOBAL FileList(const std::string& name, bool wide)
{
    std::string block(20, '\0');
    // The block starts with a DROPFILES header of 20 bytes: the first field is the offset of the
    // names, the one at byte 16 tells wide from narrow.
    block[0] = 20;
    block[16] = wide ? 1 : 0;
    if (wide) {
        WCHAR w[MAX_PATH];
        int n = MultiByteToWideChar(CP_ACP, 0, name.c_str(), -1, w, MAX_PATH);
        // The count includes the terminating zero of the name, so only the extra zero that ends
        // the list is still to be added.
        block.append(reinterpret_cast<const char*>(w), static_cast<size_t>(n) * 2);
        block.append(2, '\0');
    } else {
        block += name;
        // One zero ends the name, the other ends the list.
        block.append(2, '\0');
    }
    // Clipboard-style data has to be movable global memory. The data source given this handle
    // takes it over, so the tests do not free it.
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, block.size());
    memcpy(GlobalLock(h), block.data(), block.size());
    GlobalUnlock(h);
    return h;
}

// What the view answered on entry, and whether it took the drop; the second stays FALSE when the
// entry was refused.
struct DropOutcome {
    DROPEFFECT enter;
    BOOL dropped;
};

DropOutcome DropOn(HWND frame, COleDataSource& source)
{
    COleDataObject data;
    // FALSE leaves the reference to the data source, which the caller owns and which must outlive
    // this call.
    data.Attach(source.GetDataObject(), FALSE);
    auto* view = DYNAMIC_DOWNCAST(CView, CWnd::FromHandlePermanent(ViewOf(frame)));
    AFX_MANAGE_STATE(AfxGetModuleStateOf(V().dll));
    DropOutcome out;
    out.enter = view->OnDragEnter(&data, 0, CPoint(10, 10));
    // As in a real drag, the drop is delivered only after the entry has offered an effect.
    out.dropped = out.enter != DROPEFFECT_NONE && view->OnDrop(&data, out.enter, CPoint(10, 10));
    return out;
}

// Builds a real shell link: the target is set through IShellLinkA and the file written through
// IPersistFile, which wants a wide path. COM must be running on the thread. The target need not
// exist, which the case of the missing picture uses.
std::string MakeLink(const std::string& name, const std::string& target)
{
    std::string path = WorkPath(name);
    IShellLinkA* link = nullptr;
    CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, reinterpret_cast<void**>(&link));
    link->SetPath(target.c_str());
    IPersistFile* file = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    WCHAR wide[MAX_PATH];
    MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide, MAX_PATH);
    file->Save(wide, TRUE);
    file->Release();
    link->Release();
    return path;
}

TEST_F(ViewerViewTest, DropsOfPictureFilesAndLinksAreTakenOthersRefused)
{
    HWND frame = OpenPicture(WriteBmp("droptarget.bmp", 64, 48, 24, kA, kB));
    ASSERT_NE(nullptr, frame);
    std::string jpeg = WriteJpeg("dropped.jpg", 48, 32, kA, kB);
    std::string upf = WriteUpf("写真.upf", 40, 30, "");
    std::string text = WorkPath("notes.txt");
    FILE* f = fopen(text.c_str(), "wb");
    fputs("text", f);
    fclose(f);
    std::string damaged = WorkPath("damaged.lnk");
    f = fopen(damaged.c_str(), "wb");
    fputs("no shell link", f);
    fclose(f);
    struct Case {
        const char* name;
        std::string file;
        bool wide;
        bool taken;
        const char* title;   // NULL: unchanged
        size_t boxes;
    } cases[] = {
        {"a JPEG", jpeg, false, true, "画像ビューア dropped.jpg (48x32)", 0},
        {"a picture file with a Japanese name, wide", upf, true, true, "画像ビューア 写真.upf (40x30)", 0},
        {"a link to a JPEG", MakeLink("photo.lnk", jpeg), false, true, "画像ビューア dropped.jpg (48x32)", 0},
        {"a text file", text, false, false, nullptr, 0},
        {"a link that cannot be read", damaged, false, false, nullptr, 0},
        {"a link to a picture that is gone: taken, then reported", MakeLink("gone.lnk", WorkPath("gone.jpg")), false,
         true, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A marker title makes a load visible even when two cases bring the same picture, and
        // shows when nothing was loaded.
        SetWindowTextA(frame, "before");
        boxes.clear();
        COleDataSource source;
        source.CacheGlobalData(CF_HDROP, FileList(c.file, c.wide));
        DropOutcome out = DropOn(frame, source);
        EXPECT_EQ(c.taken ? static_cast<DROPEFFECT>(DROPEFFECT_COPY) : static_cast<DROPEFFECT>(DROPEFFECT_NONE), out.enter);
        EXPECT_EQ(c.taken, out.dropped != FALSE);
        EXPECT_EQ(c.title ? c.title : "before", Title(frame));
        // A link to a missing picture is accepted by its target's name on entry; only the load at
        // the drop fails, which gives the single box.
        EXPECT_EQ(c.boxes, boxes.size());
    }
    // The viewer's own drags and the parts' picture format are refused, even with files.
    for (const char* format : {"viewerview", "VEMO_IMG"}) {
        COleDataSource source;
        source.CacheGlobalData(CF_HDROP, FileList(jpeg, false));
        // The file list beside it is a valid one, so the refusal can only come from the marking
        // format.
        source.CacheGlobalData(static_cast<CLIPFORMAT>(RegisterClipboardFormatA(format)), FileList(jpeg, false));
        EXPECT_EQ(static_cast<DROPEFFECT>(DROPEFFECT_NONE), DropOn(frame, source).enter) << format;
    }
    // Blocks that are no file list: refused, nothing changes.
    SetWindowTextA(frame, "before");
    // Three damaged blocks: 8 bytes, shorter than the header; an offset of 0x40 = 64 in a block of
    // 25 bytes; and a correct offset of 20 with a name that has no terminating zero. The lengths
    // are spelled out because the literals contain zeros.
    for (std::string bytes : {std::string(8, '\0'), std::string("\x40\0\0\0", 4) + std::string(16, '\0') + "x.jpg",
                              std::string("\x14\0\0\0", 4) + std::string(16, '\0') + "no end.jpg"}) {
        COleDataSource source;
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
        source.CacheGlobalData(CF_HDROP, h);
        EXPECT_EQ(static_cast<DROPEFFECT>(DROPEFFECT_NONE), DropOn(frame, source).enter);
    }
    EXPECT_EQ("before", Title(frame));
}

TEST_F(ViewerViewTest, SendingHandsThePictureToTheSendingLibraryBetweenModalStates)
{
    std::string path = WriteJpeg("send.jpg", 48, 32, kA, kB);
    HWND frame = OpenPicture(path);
    ASSERT_NE(nullptr, frame);
    // The sending library keeps its list of paths between calls, so it is emptied before the
    // command.
    BolixClearSentPaths();
    V().clearLog();
    Command(frame, 32782);
    char sent[1024];
    BolixGetSentPaths(sent, sizeof sent);
    // The library receives the path of the opened file itself, once, and not a temporary copy.
    EXPECT_EQ(path + "\n", sent);
    EXPECT_EQ("SetModalState 0\nSetModalState 1\n", CallLog());
}

// Sending is offered only for an infrared line set to IrTran-P, through the host's profile.
TEST_F(ViewerViewTest, SendingIsOfferedOnlyForTheInfraredLine)
{
    HWND frame = OpenPicture(WriteBmp("offer.bmp", 64, 48, 24, kA, kB));
    ASSERT_NE(nullptr, frame);
    // The first row meets the four conditions; each later row breaks exactly one of them, so a
    // condition that is not looked at shows up by its row.
    struct Row {
        int lineInfo, irLineMode, sendMode, irMode;
        bool offered;
    } rows[] = {
        {1, 1, 0, 1, true}, {0, 1, 0, 1, false}, {1, 0, 0, 1, false}, {1, 1, 1, 1, false}, {1, 1, 0, 0, false},
    };
    // Asked for in the host's own state, this is the host's application, so the settings go to the
    // profile the viewer is expected to read.
    CWinApp* host = AfxGetApp();
    HMENU menu = GetMenu(frame);
    for (const Row& r : rows) {
        host->WriteProfileInt("CommProp", "LineInfo", r.lineInfo);
        host->WriteProfileInt("CommProp", "LineIRMode", r.irLineMode);
        host->WriteProfileInt("CommProp", "SendMode", r.sendMode);
        host->WriteProfileInt("CommProp", "irMode", r.irMode);
        // Opening a menu makes the frame bring its commands up to date; this message does the same
        // without showing it. The 2 is the position of the third submenu, FALSE says it is not the
        // system menu.
        SendMessageA(frame, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(menu, 2)), MAKELPARAM(2, FALSE));
        bool grey = (GetMenuState(menu, 32782, MF_BYCOMMAND) & MF_GRAYED) != 0;
        EXPECT_EQ(r.offered, !grey) << r.lineInfo << r.irLineMode << r.sendMode << r.irMode;
    }
}

TEST_F(ViewerViewTest, AssociatedProgramOfAMissingFileIsReported)
{
    std::string path = WriteBmp("vanish.bmp", 64, 48, 24, kA, kB);
    HWND frame = OpenPicture(path);
    ASSERT_NE(nullptr, frame);
    // Deleted only after the window is open, so the load succeeds and the failure comes from
    // starting the associated program.
    DeleteFileA(path.c_str());
    V().clearLog();
    Command(frame, 32787);
    ASSERT_EQ(1u, boxes.size());
    EXPECT_EQ("指定されたファイルが見つかりませんでした。", boxes[0].text);
    // A single pair: the box is the only modal window of this command.
    EXPECT_EQ("SetModalState 0\nSetModalState 1\n", CallLog());
    EXPECT_TRUE(IsWindow(frame));
}

}  // namespace
