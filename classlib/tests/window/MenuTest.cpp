/*
 * Checks menus, the bitmap button and the common dialogs. The button is driven by draw messages
 * sent to its parent, and the result is read from a bitmap in memory. A modal dialog would wait
 * for a user, so the colour and file tests install a thread hook that posts the command in
 * g_closeWith to the window being activated; both have to be in place before DoModal. The last
 * test goes another way and lets a library hook answer instead of the system's dialog.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include <cstring>

#include "ClassLib.h"

namespace {

TEST(MenuTest, BuildQueryAndWrap)
{
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    EXPECT_TRUE(menu.AppendMenu(MF_STRING, 100, "コピー"));
    EXPECT_TRUE(menu.AppendMenu(MF_SEPARATOR));
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 200, "inner");
    // A menu destroys its submenus along with itself, so sub gives up the handle and the outer
    // menu becomes its owner. With MF_POPUP the handle takes the place of the command ID.
    EXPECT_TRUE(menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "more"));
    EXPECT_EQ(3, menu.GetMenuItemCount());
    EXPECT_EQ(100u, menu.GetMenuItemID(0));
    CString text;
    // The length counts bytes: three characters of two bytes each make 6.
    EXPECT_EQ(6, menu.GetMenuString(100, text, MF_BYCOMMAND));
    EXPECT_STREQ("コピー", text);
    EXPECT_EQ(0, menu.GetMenuString(999, text, MF_BYCOMMAND));
    menu.CheckMenuItem(100, MF_BYCOMMAND | MF_CHECKED);
    EXPECT_TRUE(menu.GetMenuState(100, MF_BYCOMMAND) & MF_CHECKED);
    // Submenus are found by position: the string is 0, the separator 1 and the popup 2. Position 0
    // opens nothing and gives null below.
    CMenu* inner = menu.GetSubMenu(2);
    ASSERT_NE(nullptr, inner);
    EXPECT_EQ(200u, inner->GetMenuItemID(0));
    EXPECT_EQ(inner, CMenu::FromHandle(inner->m_hMenu));
    EXPECT_EQ(nullptr, menu.GetSubMenu(0));
    EXPECT_EQ(&menu, CMenu::FromHandle(menu.m_hMenu));
    // Frees the temporary behind inner, which must not be used after this line.
    AfxDeleteTempMaps();
    HMENU h = menu.m_hMenu;
    EXPECT_TRUE(menu.DestroyMenu());
    EXPECT_FALSE(::IsMenu(h));
}

TEST(BitmapButtonTest, DrawsThePictureOfItsState)
{
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "p", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr));
    CBitmapButton button;
    ASSERT_TRUE(button.Create("b", WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 4, 4), &parent, 10));
    CDC screen;
    screen.Attach(GetDC(nullptr));
    CDC mem;
    ASSERT_TRUE(mem.CreateCompatibleDC(&screen));
    CBitmap target;
    target.CreateCompatibleBitmap(&screen, 4, 4);
    // Gives the bitmap one flat colour through a context of its own. The bitmap is selected out
    // again at the end, because it can be in only one context at a time and the button needs it
    // for drawing.
    auto solid = [&](CBitmap& bmp, COLORREF c) {
        bmp.CreateCompatibleBitmap(&screen, 4, 4);
        CDC dc;
        dc.CreateCompatibleDC(&screen);
        CBitmap* old = dc.SelectObject(&bmp);
        dc.FillSolidRect(0, 0, 4, 4, c);
        dc.SelectObject(old);
    };
    solid(button.m_bitmap, RGB(255, 0, 0));
    solid(button.m_bitmapSel, RGB(0, 255, 0));
    // Released only now, since each call of solid still makes its bitmap from this context.
    ReleaseDC(nullptr, screen.Detach());
    CBitmap* old = mem.SelectObject(&target);
    struct Case { UINT state; COLORREF expected; } cases[] = {
        {0, RGB(255, 0, 0)},
        {ODS_SELECTED, RGB(0, 255, 0)},
        {ODS_DISABLED, RGB(255, 0, 0)},   // no disabled picture: the normal one
    };
    // All cases paint the same target. The selected state leaves it green, so red in the disabled
    // case shows that the button really drew again.
    for (const Case& c : cases) {
        DRAWITEMSTRUCT dis = {};
        dis.CtlType = ODT_BUTTON;
        dis.CtlID = 10;
        dis.hwndItem = button.m_hWnd;
        dis.itemState = c.state;
        dis.hDC = mem.m_hDC;
        dis.rcItem = CRect(0, 0, 4, 4);
        parent.SendMessage(WM_DRAWITEM, 10, reinterpret_cast<LPARAM>(&dis));
        EXPECT_EQ(c.expected, mem.GetPixel(1, 1)) << c.state;
    }
    mem.SelectObject(old);
    parent.DestroyWindow();
    AfxDeleteTempMaps();
}

// Closes the next dialog that becomes active with the given command.
int g_closeWith = IDCANCEL;
HHOOK g_hook = nullptr;
LRESULT CALLBACK CloseOnActivate(int code, WPARAM wParam, LPARAM lParam)
{
    // For this code wParam is the window about to become active. The command is posted, not sent,
    // so the dialog handles it from its message loop after activation is through.
    if (code == HCBT_ACTIVATE)
        PostMessageA(reinterpret_cast<HWND>(wParam), WM_COMMAND, MAKEWPARAM(g_closeWith, BN_CLICKED), 0);
    return CallNextHookEx(g_hook, code, wParam, lParam);
}

// Counts the calls to show that the system's own colour dialog reaches the OnInitDialog of a
// derived class.
class CCountingColorDialog : public CColorDialog {
public:
    using CColorDialog::CColorDialog;
    int inits = 0;
    BOOL OnInitDialog() override
    {
        ++inits;
        return CColorDialog::OnInitDialog();
    }
};

TEST(ColorDialogTest, ModalWithInitialColour)
{
    for (int command : {IDCANCEL, IDOK}) {
        g_closeWith = command;
        // Limited to the current thread, so windows of other programs are left alone.
        g_hook = SetWindowsHookExA(WH_CBT, CloseOnActivate, nullptr, GetCurrentThreadId());
        CCountingColorDialog dlg(RGB(0, 0, 255), CC_FULLOPEN);
        int r = dlg.DoModal();
        UnhookWindowsHookEx(g_hook);
        EXPECT_EQ(command, r);
        EXPECT_EQ(1, dlg.inits);
        EXPECT_EQ(nullptr, dlg.m_hWnd);
        if (command == IDOK) {
            // Nobody picked another colour, so OK returns the initial one.
            EXPECT_EQ(RGB(0, 0, 255), dlg.GetColor());
        }
    }
    AfxDeleteTempMaps();
}

TEST(FileDialogTest, FilterNamesAndOutcome)
{
    CFileDialog names(FALSE, "bmp", "C:\\pics\\vemo2001.bmp", OFN_HIDEREADONLY,
                      "DIB Files|*.bmp|JPEG Files|*.jpg||");
    // The bars become zero characters. Comparing by sizeof covers the zeros after the last pattern
    // too, where a string comparison would stop at the first one.
    const char expected[] = "DIB Files\0*.bmp\0JPEG Files\0*.jpg\0\0";
    EXPECT_EQ(0, memcmp(expected, names.m_ofn.lpstrFilter, sizeof expected));
    // These names come from the initial path alone, as the dialog has not been run.
    EXPECT_STREQ("C:\\pics\\vemo2001.bmp", names.GetPathName());
    EXPECT_STREQ("vemo2001.bmp", names.GetFileName());
    EXPECT_STREQ("bmp", names.GetFileExt());
    EXPECT_STREQ("vemo2001", names.GetFileTitle());
    CFileDialog bare(TRUE);
    EXPECT_EQ(nullptr, bare.m_ofn.lpstrFilter);
    EXPECT_STREQ("", bare.GetFileExt());

    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    CString target = CString(dir) + "classlib_dialog_out.bmp";
    DeleteFileA(target);
    for (int command : {IDCANCEL, IDOK}) {
        g_closeWith = command;
        g_hook = SetWindowsHookExA(WH_CBT, CloseOnActivate, nullptr, GetCurrentThreadId());
        CFileDialog save(FALSE, "bmp", target, OFN_HIDEREADONLY, "DIB Files|*.bmp||");
        int r = save.DoModal();
        UnhookWindowsHookEx(g_hook);
        EXPECT_EQ(command, r);
        EXPECT_EQ(nullptr, save.m_hWnd);
        if (command == IDOK) {
            // The dialog may give the path back in different case, which still names the same
            // file.
            EXPECT_EQ(0, save.GetPathName().CompareNoCase(target)) << save.GetPathName().GetString();
        }
    }
    AfxDeleteTempMaps();
}

// The hook plays the user: it sees the prepared dialog and picks a file and a filter.
int PickUpfWithFilterThree(CFileDialog* dialog)
{
    // The answer is OK only for a save dialog prefilled with this name, so the open dialog at the
    // end of the test is cancelled.
    if (dialog->IsOpenDialog() || dialog->m_ofn.lpstrFile != std::string("vemo2001"))
        return IDCANCEL;
    // The choice is written into the dialog's own buffer, and nMaxFile limits the copy, terminator
    // included.
    lstrcpynA(dialog->m_ofn.lpstrFile, "C:\\out\\a.upf", static_cast<int>(dialog->m_ofn.nMaxFile));
    // Filter indices count from 1, so 3 is the last of the three pairs the test passes in.
    dialog->m_ofn.nFilterIndex = 3;
    return IDOK;
}

TEST(FileDialogTest, HookAnswersInPlaceOfTheSystemsDialog)
{
    AFX_FILEDIALOG_HOOK old = AfxSetFileDialogHook(PickUpfWithFilterThree);
    CFileDialog save(FALSE, nullptr, "vemo2001", OFN_HIDEREADONLY, "DIB Files|*.bmp|JPEG Files|*.jpg|UPF Files|*.upf||");
    EXPECT_EQ(IDOK, save.DoModal());
    EXPECT_STREQ("C:\\out\\a.upf", save.GetPathName());
    EXPECT_EQ(3u, save.m_ofn.nFilterIndex);
    CFileDialog open(TRUE);
    EXPECT_EQ(IDCANCEL, open.DoModal());
    // The hook is shared state; putting the old one back keeps it out of later tests.
    AfxSetFileDialogHook(old);
}

}  // namespace
