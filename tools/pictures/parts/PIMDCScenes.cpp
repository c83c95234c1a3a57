// Scenes of the drawing helpers (CPIMDC): panels, edges and kind pictures.
#include "ClassLib.h"
#include "PIMDC.h"
#include "PartsComObj.h"
#include "PartsDll.h"
#include "PictureCanvas.h"
#include "PictureHost.h"
#include "VEMOPartsApp.h"

namespace {

// Draws panels, edges and kind pictures with CPIMDC on a canvas that fills a frame. Each scene
// hands CanvasScene a paint function; the canvas calls it at every paint, after the background is
// filled and the application font selected. A paint function must therefore draw its whole picture
// each time and keep nothing between calls. Positions are fixed numbers chosen to fit the frame
// size, so the two have to be changed together.
CFont* AppFont()
{
    InitPartsDLL();
    return GetPartsApp() ? GetPartsApp()->GetAppFont(1) : nullptr;
}

// Answers an empty rectangle when the frame or the canvas cannot be made, which the host's main
// program reports as a failed scene.
CRect CanvasScene(const char* title, int width, int height, std::function<void(CPIMDC&, const CRect&)> paint)
{
    CWnd* frame = PictureFrame(title, width, height);
    if (!frame)
        return CRect();
    CFont* font = AppFont();
    // The paint function and the font pointer are captured by value, because paints also come
    // after this function has returned.
    auto* canvas = new CPictureCanvas([paint, font](CDC& dc, const CRect& r) {
        CPIMDC pim(&dc);
        pim.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        // Without a font the device context keeps its own. Otherwise the old one is put back
        // below, so that the shared font is not left selected when painting ends.
        CFont* old = font ? pim.SelectObject(font) : nullptr;
        paint(pim, r);
        if (old)
            pim.SelectObject(old);
    });
    if (!canvas->CreateIn(frame))
        return CRect();
    PicturePump(100);
    return PictureRectOf(frame);
}

}  // namespace

PICTURE_SCENE(pimdc_panels, "CPIMDC: title panels (raised, sunken, on a base colour), header panels, text rectangle")
{
    return CanvasScene("CPIMDC パネル", 360, 230, [](CPIMDC& dc, const CRect&) {
        UINT centred = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
        // The last argument chooses the look: 1 is raised and 0 sunken here, and 0 makes a header
        // panel flat.
        dc.DrawTitleRect(CRect(10, 10, 170, 34), "プラン（浮き）", centred, 1);
        dc.DrawTitleRect(CRect(180, 10, 340, 34), "スケジュール（沈み）", centred, 0);
        dc.DrawTitleRect(RGB(0x99, 0x99, 0xCC), CRect(10, 44, 170, 68), "メモ 0x9999CC", centred, 1);
        dc.DrawTitleRect(RGB(0xFF, 0x99, 0x99), CRect(180, 44, 340, 68), "書類 0xFF9999", centred, 0);
        dc.DrawHeaderRect(CRect(10, 78, 110, 98), "見出し", DT_LEFT | DT_VCENTER | DT_SINGLELINE, 1);
        dc.DrawHeaderRect(CRect(115, 78, 215, 98), "平らな見出し", DT_LEFT | DT_VCENTER | DT_SINGLELINE, 0);
        dc.DrawHeaderRect(RGB(0xCC, 0xFF, 0xCC), CRect(220, 78, 340, 98), "色付き見出し", DT_LEFT | DT_VCENTER | DT_SINGLELINE, 1);
        // Only 9 pixels wide, to show a header too narrow for its text.
        dc.DrawHeaderRect(CRect(10, 104, 19, 124), "狭い", DT_LEFT | DT_VCENTER | DT_SINGLELINE, 1);
        // DrawTextRect fills with the current background colour, so white is set before it. The
        // transparent mode after it keeps that white from showing behind the text drawn next.
        dc.SetBkColor(RGB(255, 255, 255));
        dc.DrawTextRect(CRect(30, 104, 340, 124), "テキスト矩形：背景色で塗って枠を付けます", DT_LEFT | DT_VCENTER | DT_SINGLELINE);
        dc.SetBkMode(TRANSPARENT);
        dc.TextOut(10, 140, CString("線："));
        dc.DrawLine(CPoint(50, 148), CPoint(160, 148), RGB(0, 0, 255), 1, PS_SOLID);
        dc.DrawLine(CPoint(50, 156), CPoint(160, 156), RGB(255, 0, 0), 1, PS_DOT);
        dc.Line(180, 152, 330, 152, RGB(0, 128, 0), 5, PS_SOLID | PS_ENDCAP_FLAT);
    });
}

PICTURE_SCENE(pimdc_edges, "CPIMDC: control, field, group, horizon, header, button, local and status edges")
{
    return CanvasScene("CPIMDC 枠", 360, 200, [](CPIMDC& dc, const CRect&) {
        // Each position is the top left corner of a 75 by 40 sample. Columns are 85 apart, which
        // leaves 10 pixels between samples, and rows 75 apart, which leaves room for the name
        // underneath.
        struct Item { const char* name; int x, y; } items[] = {
            {"Control", 10, 10}, {"Field", 95, 10}, {"Group", 180, 10}, {"Horizon", 265, 10},
            {"Header", 10, 85}, {"Button+", 95, 85}, {"Button-", 180, 85}, {"Local", 265, 85},
        };
        dc.SetBkMode(TRANSPARENT);
        for (const Item& it : items) {
            CRect r(it.x, it.y, it.x + 75, it.y + 40);
            // A CString compares by text, where two plain char pointers would compare by address.
            // A name without a branch of its own ends in the last else and is drawn as a local
            // edge.
            CString n = it.name;
            if (n == "Control")
                dc.DrawControlRect(r);
            else if (n == "Field")
                dc.DrawFieldEdge(r);
            else if (n == "Group")
                dc.DrawGroupEdge(r);
            else if (n == "Horizon")
                dc.DrawHorizonEdge(r);
            else if (n == "Header")
                dc.DrawHeaderEdge(r, 1);
            else if (n == "Button+")
                dc.DrawButtonEdge(r, 1);
            else if (n == "Button-")
                dc.DrawButtonEdge(r, 0);
            else
                dc.DrawLocalEdge(r);
            dc.TextOut(it.x, it.y + 45, n);
        }
        dc.DrawStatusEdge(CRect(10, 150, 340, 168));
        dc.TextOut(14, 152, CString("ステータス枠"));
    });
}

PICTURE_SCENE(pimdc_kinds, "CPIMDC: the kind pictures (DrawIcon by kind 0x100 to 0x600 and 0xF00)")
{
    return CanvasScene("CPIMDC 種類の絵", 360, 130, [](CPIMDC& dc, const CRect&) {
        struct Kind { WORD kind; const char* name; } kinds[] = {
            {0x100, "プラン"}, {0x200, "ｽｹｼﾞｭｰﾙ"}, {0x300, "ｱｸｼｮﾝ"}, {0x400, "住所"},
            {0x500, "メモ"}, {0x600, "書類"}, {0xF00, "ﾌｧｲﾙﾎﾞｯｸｽ"},
        };
        dc.SetBkMode(TRANSPARENT);
        int x = 10;
        for (const Kind& k : kinds) {
            dc.DrawFieldRect(CRect(x, 10, x + 40, 50));
            // 12 pixels in from the corner of the 40-pixel field, which centres a picture of 16
            // pixels.
            dc.DrawIcon(CPoint(x + 12, 22), k.kind);
            CString label;
            // Three hexadecimal digits: kind 0xF00 is labelled F00.
            label.Format("%03X", k.kind);
            dc.TextOut(x + 6, 56, label);
            dc.TextOut(x, 74, CString(k.name));
            // With steps of 48 the seventh field starts at 298 and ends at 338, still inside the
            // 360-pixel frame.
            x += 48;
        }
    });
}
