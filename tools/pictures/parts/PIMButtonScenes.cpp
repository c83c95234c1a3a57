// Scenes of the buttons, the tab button, the picture static and the colour picker.
#include "ClassLib.h"
#include "PIMButton.h"
#include "PIMColor.h"
#include "PIMStatic.h"
#include "PartsDll.h"
#include "PictureCanvas.h"
#include "PictureHost.h"
#include "VEMOPartsApp.h"

namespace {

// Builds frames of real controls and puts them into their states by calls, as no user is there to
// press or open them. Make and Label create a control and give it the application font, which
// AppFont fetches after initialising the parts library; it answers null when there is no parts
// application. The controls are made with new and are not deleted here, as they must outlive the
// scene function to be in the picture. Each scene pumps messages before it answers the frame's
// rectangle, and an empty one if the frame could not be made.
CFont* AppFont()
{
    InitPartsDLL();
    return GetPartsApp() ? GetPartsApp()->GetAppFont(1) : nullptr;
}

// A label in the frame's face colour.
void Label(CWnd* frame, const char* text, int x, int y, int w = 90)
{
    auto* s = new CStatic;
    s->Create(text, WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(x, y, x + w, y + 16), frame);
    s->SetFont(AppFont());
}

// T needs a Create that takes text, style, rectangle, parent and id. The pointer is returned so
// that the scene can go on to set the control's state.
template <class T>
T* Make(CWnd* frame, const char* text, DWORD style, const CRect& r, UINT id)
{
    auto* b = new T;
    b->Create(text, WS_CHILD | WS_VISIBLE | style, r, frame, id);
    b->SetFont(AppFont());
    return b;
}

}  // namespace

PICTURE_SCENE(button_states, "CAPButton and CPIMButton: normal, pressed, focused and disabled; CPIMCalButton")
{
    CWnd* frame = PictureFrame("ボタンの状態", 420, 170);
    if (!frame)
        return CRect();
    const char* states[] = {"通常", "押下", "フォーカス", "使用不可"};
    // One column for each state, at x 15, 115, 215 and 315. The index is also added to the ids,
    // which gives 100 to 103, 110 to 113 and 120 to 123 without a clash.
    for (int i = 0; i < 4; ++i) {
        int x = 15 + i * 100;
        Label(frame, states[i], x, 8);
        auto* push = Make<CAPButton>(frame, "予定を開く", BS_PUSHBUTTON, CRect(x, 28, x + 90, 52), 100 + i);
        auto* bitmap = Make<CPIMButton>(frame, "", BS_OWNERDRAW, CRect(x, 64, x + 32, 88), 110 + i);
        bitmap->LoadBitmaps(9101, 9102, 9103, 9104);
        auto* cal = Make<CPIMCalButton>(frame, "", BS_OWNERDRAW, CRect(x + 45, 64, x + 77, 88), 120 + i);
        // The same four bitmaps as the button beside it, so a difference within a column comes
        // from the class.
        cal->LoadBitmaps(9101, 9102, 9103, 9104);
        if (i == 1) {
            push->SetState(TRUE);
            bitmap->SetState(TRUE);
            cal->SetState(TRUE);
        } else if (i == 3) {
            push->EnableWindow(FALSE);
            bitmap->EnableWindow(FALSE);
            cal->EnableWindow(FALSE);
        }
        // One window at a time has the focus, so in this column only the CPIMButton gets it.
        if (i == 2)
            bitmap->SetFocus();
    }
    Label(frame, "CAPButton（上）、CPIMButton と CPIMCalButton（下、左右）", 15, 104, 390);
    PicturePump(100);
    return PictureRectOf(frame);
}

PICTURE_SCENE(tabbutton_states, "CPIMTabButton: the chosen tab raised, the others etched, one right-pressed")
{
    CWnd* frame = PictureFrame("タブボタン", 380, 110);
    if (!frame)
        return CRect();
    const char* names[] = {"予定", "スケジュール", "メモ", "書類"};
    for (int i = 0; i < 4; ++i) {
        // Tabs are 84 pixels wide with gaps of 4: the second runs from 98 to 182.
        auto* tab = Make<CPIMTabButton>(frame, names[i], BS_OWNERDRAW, CRect(10 + i * 88, 14, 94 + i * 88, 38), 200 + i);
        if (i == 0)
            tab->SetState(1);
        // Writing the member repaints nothing by itself, so it is set before the pump below lets
        // the tab paint.
        if (i == 3)
            tab->m_bRightPress = TRUE;
    }
    Label(frame, "選択中", 10, 46);
    // 274 is 10 + 3 * 88, the left edge of the fourth tab.
    Label(frame, "右ボタン押下中", 274, 46);
    PicturePump(100);
    return PictureRectOf(frame);
}

PICTURE_SCENE(static_picture, "CPIMStatic: the picture's light grey in the button face colour, beside a plain CStatic")
{
    CWnd* frame = PictureFrame("ピクチャ スタティック", 300, 110);
    if (!frame)
        return CRect();
    // Both statics show this one bitmap, so a difference in colour comes from the class. It must
    // be in the host program's own resources and must stay loaded while they show it.
    HBITMAP picture = LoadBitmapA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(9101));
    auto* plain = new CStatic;
    plain->Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(20, 30, 52, 54), frame);
    plain->SetBitmap(picture);
    auto* mapped = new CPIMStatic;
    mapped->Create("", WS_CHILD | WS_VISIBLE | SS_BITMAP, CRect(160, 30, 192, 54), frame);
    mapped->SetBitmap(picture);
    Label(frame, "CStatic", 20, 8);
    Label(frame, "CPIMStatic", 160, 8);
    PicturePump(100);
    return PictureRectOf(frame);
}

PICTURE_SCENE(color_closed, "CPIMColor: closed, on a colour of the list and on another colour")
{
    CWnd* frame = PictureFrame("色の選択", 300, 100);
    if (!frame)
        return CRect();
    auto* listed = new CPIMColor;
    // The height of a combo box's rectangle includes its dropped list, so it may go past the
    // bottom of this 100-pixel frame; the closed box is much lower.
    listed->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(15, 30, 135, 300), frame, 300);
    listed->SetColor(RGB(0, 0, 255));
    auto* other = new CPIMColor;
    other->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(155, 30, 275, 300), frame, 301);
    other->SetColor(RGB(153, 102, 51));
    Label(frame, "青（一覧の色）", 15, 8, 120);
    Label(frame, "その他の色", 155, 8, 120);
    PicturePump(100);
    return PictureRectOf(frame);
}

PICTURE_SCENE(color_dropped, "CPIMColor: the list down, 122 pixels high, with その他 in white on the last item")
{
    CWnd* frame = PictureFrame("色の選択（一覧）", 220, 200);
    if (!frame)
        return CRect();
    auto* color = new CPIMColor;
    color->Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL, CRect(15, 15, 135, 300), frame, 302);
    color->SetColor(RGB(0, 128, 255));
    // The activation is handled before the list opens, as a change of focus afterwards could close
    // it again.
    frame->SetForegroundWindow();
    PicturePump(50);
    color->ShowDropDown(TRUE);
    PicturePump(150);
    // Scrolled to the end, so that the other-colour item shows.
    COMBOBOXINFO info = {};
    // GetComboBoxInfo fails unless the size is filled in.
    info.cbSize = sizeof info;
    // The list is a window of its own, whose handle has to be asked for; if that fails, the
    // picture is taken unscrolled. Asking for the last item at the top scrolls the list as far as
    // it goes, which brings that item into view.
    if (GetComboBoxInfo(color->m_hWnd, &info))
        SendMessageA(info.hwndList, LB_SETTOPINDEX, PIMCOLOR_COUNT - 1, 0);
    PicturePump(150);
    return PictureRectOf(frame);
}
