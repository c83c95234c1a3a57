// Scenes of the balloon: one balloon per base, each on its own anchor (the red cross).
#include "ClassLib.h"
#include "PIMBalloon.h"
#include "PartsDll.h"
#include "PictureCanvas.h"
#include "PictureHost.h"
#include "VEMOPartsApp.h"

// Shows balloons over a canvas that is their owner, at points given in the canvas's coordinates.
// InitPartsDLL comes first in each scene, since the text font is asked of the parts application.
// The frame is then brought to the front and pumped, so that the canvas is painted before a
// balloon covers part of it. The capture is set on the canvas before each ShowBalloon call.
PICTURE_SCENE(balloon_bases, "CPIMBalloon: the eight bases, each balloon's base point on its anchor (red cross)")
{
    InitPartsDLL();
    CFont* font = GetPartsApp()->GetAppFont(1);
    CWnd* frame = PictureFrame("CPIMBalloon 基点", 560, 330);
    if (!frame)
        return CRect();
    // The anchors are spread so that the balloons lie inside the frame: the bottom-right base at
    // (510, 270) puts its balloon up and to the left of that point.
    struct Anchor { BALLOONBASE base; int x, y; const char* text; } anchors[] = {
        {BALLOONBASE_TOPCENTER, 90, 40, "1 上中央"},      {BALLOONBASE_TOPRIGHT, 260, 40, "2 右上"},
        {BALLOONBASE_LEFTMIDDLE, 330, 60, "3 左中央"},    {BALLOONBASE_TOPLEFT, 40, 130, "4 左上"},
        {BALLOONBASE_RIGHTMIDDLE, 500, 150, "5 右中央"},  {BALLOONBASE_BOTTOMLEFT, 40, 270, "6 左下（既定）"},
        {BALLOONBASE_BOTTOMCENTER, 270, 230, "7 下中央"}, {BALLOONBASE_BOTTOMRIGHT, 510, 270, "8 右下"},
    };
    // The anchors are captured by value, because the canvas can be painted again after this
    // function has returned.
    auto* crosses = new CPictureCanvas([anchors](CDC& dc, const CRect& r) {
        dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        CPen red(PS_SOLID, 1, RGB(255, 0, 0));
        CPen* old = dc.SelectObject(&red);
        for (const auto& a : anchors) {
            dc.MoveTo(a.x - 6, a.y);
            // LineTo leaves out its end point: from -6 to +7 draws 6 pixels on both sides of the
            // anchor.
            dc.LineTo(a.x + 7, a.y);
            dc.MoveTo(a.x, a.y - 6);
            dc.LineTo(a.x, a.y + 7);
        }
        dc.SelectObject(old);
    });
    crosses->CreateIn(frame);
    frame->SetForegroundWindow();
    PicturePump(100);
    for (const auto& a : anchors) {
        auto* balloon = new CPIMBalloon;
        balloon->Create(crosses, font, RGB(0, 0, 0));
        balloon->SetOffset(CPoint(0, 0), a.base);
        crosses->SetCapture();   // shown at once, as while the owner drags
        balloon->ShowBalloon(a.text, CPoint(a.x, a.y), 0);
    }
    PicturePump(200);
    return PictureRectOf(frame);
}

PICTURE_SCENE(balloon_timebar, "CPIMBalloon: red text as the time bar shows it, right-aligned in a fixed width")
{
    InitPartsDLL();
    CFont* font = GetPartsApp()->GetAppFont(1);
    CWnd* frame = PictureFrame("CPIMBalloon 文字色", 300, 120);
    if (!frame)
        return CRect();
    auto* area = new CPictureCanvas([](CDC& dc, const CRect& r) { dc.FillSolidRect(&r, RGB(255, 255, 255)); });
    area->CreateIn(frame);
    frame->SetForegroundWindow();
    PicturePump(100);
    auto* balloon = new CPIMBalloon;
    balloon->Create(area, font, RGB(255, 0, 0));
    balloon->SetOffset(CPoint(4, -4), BALLOONBASE_BOTTOMLEFT, CPoint(4, -8), BALLOONBASE_BOTTOMLEFT);
    area->SetCapture();
    balloon->ShowBalloon("10:30 - 11:45", CPoint(60, 60), 140);
    PicturePump(200);
    return PictureRectOf(frame);
}
