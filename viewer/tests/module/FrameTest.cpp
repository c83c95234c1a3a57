// The viewer's frame: range modes, bars that keep the picture area, the balloon of the tool
// bar, size limits, pictures of every kind with their titles, and copying to the clipboard.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "PartsDll.h"
#include "ViewerHarness.h"

using namespace harness;

namespace {

// Drives viewer frames from outside with commands and messages, then reads back button and menu
// states, window rectangles, titles and the clipboard. A test writes its own picture, opens it
// through the harness and reaches the bars and the view from the frame's handle. The module's init
// runs before each test, so it is called repeatedly in one process. Windows still open at the end
// are closed in TearDown, which lets a test leave several frames behind. The bare numbers passed
// to Command are the command identifiers of resource.h.
class ViewerFrameTest : public ::testing::Test {
protected:
    void SetUp() override { V().init(); }
    void TearDown() override { CloseAll(); }
};

// The message takes the button's command identifier, not its position in the bar.
bool Pressed(HWND frame, UINT id) { return SendMessageA(ToolBarOf(frame), TB_ISBUTTONPRESSED, id, 0) != 0; }
// MF_BYCOMMAND searches the submenus too, so the handle of the menu bar is enough.
bool Checked(HWND frame, UINT id) { return (GetMenuState(GetMenu(frame), id, MF_BYCOMMAND) & MF_CHECKED) != 0; }

TEST_F(ViewerFrameTest, EachRangeModePressesItsButtonAndExplainsItself)
{
    HWND frame = OpenPicture(WriteBmp("modes.bmp", 120, 90, 24, RGB(0, 0, 0), RGB(255, 255, 255)));
    ASSERT_NE(nullptr, frame);
    struct Mode {
        UINT id;
        const char* text;
    } modes[] = {
        {32776, "ドラッグすると範囲を指定できます"},
        {32775, "顔の中心（鼻）をクリックすると顔画像を自動指定できます"},
        {32778, "クリックすると画像全体を指定できます"},
    };
    EXPECT_TRUE(Pressed(frame, 32778));   // whole picture from the start
    for (const Mode& mode : modes) {
        Command(frame, mode.id);
        // The other two modes are looked at as well, so a command that presses its own button but
        // leaves the previous one pressed or checked fails here.
        for (UINT other : {32775u, 32776u, 32778u}) {
            EXPECT_EQ(other == mode.id, Pressed(frame, other)) << mode.id << " " << other;
            EXPECT_EQ(other == mode.id, Checked(frame, other)) << mode.id << " " << other;
        }
        EXPECT_EQ(mode.text, PaneText(frame));
    }
    // The pane is wide enough for the longest text.
    RECT pane;
    SendMessageA(StatusBarOf(frame), SB_GETRECT, 0, reinterpret_cast<LPARAM>(&pane));
    HDC dc = GetDC(StatusBarOf(frame));
    // A fresh device context has the system font selected; the text must be measured in the font
    // the status bar draws with.
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HGDIOBJ>(SendMessageA(StatusBarOf(frame), WM_GETFONT, 0, 0)));
    SIZE text;
    // lstrlenA counts bytes, which is the length this function takes, so double-byte characters
    // are measured whole.
    GetTextExtentPoint32A(dc, modes[1].text, lstrlenA(modes[1].text), &text);
    SelectObject(dc, old);
    ReleaseDC(StatusBarOf(frame), dc);
    EXPECT_GE(pane.right - pane.left, text.cx);
}

TEST_F(ViewerFrameTest, HidingABarChangesTheFrameNotThePictureArea)
{
    HWND frame = OpenPicture(WriteBmp("bars.bmp", 300, 200, 24, RGB(0, 0, 0), RGB(255, 255, 255)));
    ASSERT_NE(nullptr, frame);
    HWND view = ViewOf(frame);
    // Taken once, before either bar is touched, so a picture area that drifts over several toggles
    // is noticed.
    CSize area = ClientSize(view);
    for (auto bar : {std::make_pair(StatusBarOf(frame), 32790u), std::make_pair(ToolBarOf(frame), 59392u)}) {
        RECT before, barRect;
        GetWindowRect(frame, &before);
        // The bar's height must be read while it is still part of the frame's layout, before the
        // command hides it.
        GetWindowRect(bar.first, &barRect);
        Command(frame, bar.second);
        RECT after;
        GetWindowRect(frame, &after);
        EXPECT_FALSE(IsWindowVisible(bar.first));
        // The frame loses exactly the bar's height: with a bar 20 high, a frame of 300 becomes 280
        // and the view keeps its size.
        EXPECT_EQ((before.bottom - before.top) - (barRect.bottom - barRect.top), after.bottom - after.top);
        EXPECT_EQ(area, ClientSize(view));
        // The same command shows the bar again, so the next round starts with both bars visible.
        Command(frame, bar.second);
        EXPECT_TRUE(IsWindowVisible(bar.first));
        EXPECT_EQ(area, ClientSize(view));
    }
}

// Walks the top-level windows by their text (the class argument is null), passing the last hit as
// the starting point of the next search. Several frames may have a balloon, so the owner decides;
// null when no balloon belongs to this frame.
HWND BalloonOf(HWND frame)
{
    for (HWND h = FindWindowExA(nullptr, nullptr, nullptr, "PIMBalloon"); h;
         h = FindWindowExA(nullptr, h, nullptr, "PIMBalloon")) {
        if (GetWindow(h, GW_OWNER) == frame)
            return h;
    }
    return nullptr;
}

TEST_F(ViewerFrameTest, ToolBarHoverAnswersOneAndASeparatorHidesTheBalloon)
{
    HWND frame = OpenPicture(WriteBmp("tips.bmp", 200, 150, 24, RGB(0, 0, 0), RGB(255, 255, 255)));
    ASSERT_NE(nullptr, frame);
    ASSERT_NE(nullptr, BalloonOf(frame));
    // The message number is read from the parts library's table when the test runs. The frame has
    // to answer 1 both for a button's identifier and for 0, which stands for a separator.
    EXPECT_EQ(1, SendMessageA(frame, static_cast<UINT>(MsgId[32]), 32778, 1));
    EXPECT_EQ(1, SendMessageA(frame, static_cast<UINT>(MsgId[32]), 0, 1));
    // Messages run for a while before the check, so a balloon that comes up late is caught too.
    Pump(250);
    EXPECT_FALSE(IsWindowVisible(BalloonOf(frame)));
}

TEST_F(ViewerFrameTest, SizeLimitsFollowThePicture)
{
    HWND frame = OpenPicture(WriteBmp("limits.bmp", 320, 240, 24, RGB(0, 0, 0), RGB(255, 255, 255)));
    ASSERT_NE(nullptr, frame);
    MINMAXINFO mmi = {};
    SendMessageA(frame, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&mmi));
    RECT grown = {0, 0, 320, 240};
    // Turns the client rectangle into a window rectangle: left and top become negative by the
    // border, and top also by the caption and one menu line (TRUE).
    AdjustWindowRectEx(&grown, static_cast<DWORD>(GetWindowLongA(frame, GWL_STYLE)), TRUE,
                       static_cast<DWORD>(GetWindowLongA(frame, GWL_EXSTYLE)));
    RECT tool, status;
    GetWindowRect(ToolBarOf(frame), &tool);
    GetWindowRect(StatusBarOf(frame), &status);
    int bars = (tool.bottom - tool.top) + (status.bottom - status.top);
    // The top part counts twice. If the rectangle grew to (-4, -42, 324, 244), this is 84 + 244 =
    // 328; the bars come on top of it.
    int maxHeight = abs(2 * grown.top) + abs(grown.bottom);
    EXPECT_EQ(maxHeight + bars, mmi.ptMaxTrackSize.y);
    EXPECT_EQ(mmi.ptMaxTrackSize.y, mmi.ptMaxSize.y);
    // The smallest height is the largest without the picture's 240 rows: 328 - 240 = 88 plus the
    // bars in the example above.
    EXPECT_EQ(maxHeight - 240 + bars, mmi.ptMinTrackSize.y);
    // The width has only a lower bound, so a limit raised to hold the menu bar passes as well.
    EXPECT_GE(mmi.ptMaxTrackSize.x, abs(2 * grown.left) + abs(grown.right));
    EXPECT_EQ(mmi.ptMaxTrackSize.x, mmi.ptMaxSize.x);
    EXPECT_GT(mmi.ptMinTrackSize.x, 5 * GetSystemMetrics(SM_CXFRAME));   // the menu bar's width and more
}

TEST_F(ViewerFrameTest, PicturesOfEveryKindWithTheirTitles)
{
    struct Case {
        std::string path;
        const char* title;
    } cases[] = {
        {WriteBmp("one.bmp", 33, 21, 1, RGB(0, 0, 0), RGB(255, 255, 255)), "画像ビューア one.bmp (33x21)"},
        {WriteBmp("four.bmp", 34, 22, 4, RGB(255, 0, 0), RGB(0, 255, 0)), "画像ビューア four.bmp (34x22)"},
        {WriteBmp("eight.bmp", 35, 23, 8, RGB(0, 0, 128), RGB(255, 255, 0)), "画像ビューア eight.bmp (35x23)"},
        {WriteJpeg("photo.jpg", 48, 32, RGB(200, 0, 0), RGB(0, 0, 200)), "画像ビューア photo.jpg (48x32)"},
        {WriteUpf("shot.upf", 40, 30, "2001:03:09 12:30:00"), "画像ビューア shot.upf (40x30) 2001年3月9日撮影"},
        {WriteUpf("nodate.upf", 40, 30, ""), "画像ビューア nodate.upf (40x30)"},
    };
    // The frames stay open side by side until TearDown, so a title has to appear on the frame of
    // its own picture.
    for (const Case& c : cases) {
        HWND frame = OpenPicture(c.path);
        ASSERT_NE(nullptr, frame) << c.path;
        EXPECT_EQ(c.title, Title(frame));
    }
}

TEST_F(ViewerFrameTest, LargePictureOpensInA640By480FrameWithScrollBars)
{
    HWND frame = OpenPicture(WriteBmp("large.bmp", 800, 600, 24, RGB(0, 0, 0), RGB(255, 255, 255)));
    ASSERT_NE(nullptr, frame);
    RECT r;
    GetWindowRect(frame, &r);
    // The limit applies to the whole window with its borders and bars, not to the client area, so
    // 800x600 overflows in both directions.
    EXPECT_EQ(640, r.right - r.left);
    EXPECT_EQ(480, r.bottom - r.top);
    DWORD style = static_cast<DWORD>(GetWindowLongA(ViewOf(frame), GWL_STYLE));
    EXPECT_TRUE(style & WS_HSCROLL);
    EXPECT_TRUE(style & WS_VSCROLL);
}

// Copying the whole picture: a DIB of the picture's size whose pixels are the picture's
// colours, whatever depth the file had; colour tables and masks where the bitmap has them.
TEST_F(ViewerFrameTest, CopyPutsTheWholePictureOnTheClipboard)
{
    COLORREF a = RGB(200, 40, 10), b = RGB(10, 80, 220);
    for (int bits : {1, 4, 8, 24}) {
        SCOPED_TRACE(bits);
        // A one-bit picture has only two colours to give, so black and white replace the pair used
        // at the other depths.
        std::string path = WriteBmp("copy" + std::to_string(bits) + ".bmp", 37, 19, bits, bits == 1 ? RGB(0, 0, 0) : a,
                                    bits == 1 ? RGB(255, 255, 255) : b);
        HWND frame = OpenPicture(path);
        ASSERT_NE(nullptr, frame);
        Command(frame, 57634);
        Dib dib = ClipboardDib();
        ASSERT_TRUE(dib.present);
        EXPECT_EQ(37, dib.width);
        // A DIB with a negative height is stored top-down; either order is accepted.
        EXPECT_EQ(19, abs(dib.height));
        if (dib.bits <= 8) {
            EXPECT_GT(dib.used, 0u);   // its colour table comes with it
        }
        size_t table = dib.bits <= 8 ? dib.used * 4 : 0;
        // Rows are padded to four bytes: 37 pixels of 24 bits are 888 bits, rounded up to 28 units
        // or 112 bytes, so the block is 40 + 112 * 19 = 2168 bytes. One-bit rows take 8 bytes.
        size_t stride = ((37u * dib.bits + 31) / 32) * 4;
        EXPECT_EQ(40 + table + stride * 19, dib.block.size());
        EXPECT_EQ(bits == 1 ? RGB(0, 0, 0) : a, dib.Pixel(3, 5));
        EXPECT_EQ(bits == 1 ? RGB(255, 255, 255) : b, dib.Pixel(30, 15));
        CloseAll();
    }
    // JPEG and picture files: the decoded picture, close to its colours.
    for (const std::string& path : {WriteJpeg("copy.jpg", 40, 24, a, b), WriteUpf("copy.upf", 40, 24, "")}) {
        SCOPED_TRACE(path);
        HWND frame = OpenPicture(path);
        ASSERT_NE(nullptr, frame);
        Command(frame, 57634);
        Dib dib = ClipboardDib();
        ASSERT_TRUE(dib.present);
        EXPECT_EQ(40, dib.width);
        EXPECT_EQ(24, abs(dib.height));
        COLORREF left = dib.Pixel(4, 12);
        // WriteUpf takes no colours, so its picture is compared with a fixed one.
        COLORREF expect = path.find(".upf") != std::string::npos ? RGB(200, 60, 40) : a;
        // JPEG compression shifts colours slightly; a red of 200 passes from 176 to 224. The
        // sample lies well inside the left half, away from the colour edge.
        EXPECT_NEAR(GetRValue(expect), GetRValue(left), 24);
        EXPECT_NEAR(GetGValue(expect), GetGValue(left), 24);
        EXPECT_NEAR(GetBValue(expect), GetBValue(left), 24);
        CloseAll();
    }
}

}  // namespace
