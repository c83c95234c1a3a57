// Scenes of the report list, the PIM item list and the edit field.
#include <windows.h>
#include <commctrl.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CPixmora.h"
#include "CWEXAObj.h"
#include "ClassLib.h"
#include "PIMList.h"
#include "PIMListCtrl.h"
#include "PartsDll.h"
#include "PictureHost.h"
#include "PimEdit.h"
#include "VEMOPartsApp.h"

namespace {

// Fills the list and edit controls with fixed sample data in a host frame, pumps messages so that
// they paint, and returns the frame's rectangle. Both item list scenes go through ItemListFrame(),
// which has ItemDatabase() write sample files to a temporary folder and store the items, then adds
// them to the list by id and sets the view. AppFont() starts the parts library before it asks for
// the font, so the list scenes call it for that effect alone; it gives null when there is no
// application object.
CFont* AppFont()
{
    InitPartsDLL();
    return GetPartsApp() ? GetPartsApp()->GetAppFont(1) : nullptr;
}

typedef CPIMListCtrl::CPIMListCtrlDataType Row;

Row* MakeRow(int check, const char* name, const char* memo, const char* date, COLORREF colour)
{
    auto* row = new Row;
    // The texts stand in column order. The first two are blank for the narrow columns 0 and 1, so
    // the name lands in column 2, the memo in 3 and the date in 4.
    row->texts.Add("");
    row->texts.Add("");
    row->texts.Add(name);
    row->texts.Add(memo);
    row->texts.Add(date);
    row->check = check;
    row->colour = colour;
    return row;
}

// A picture file of a smooth colour ramp in the folder.
void WritePicture(const std::string& path, COLORREF from, COLORREF to, int w, int h)
{
    // Rows of a 24-bit bitmap are padded to a multiple of 4 bytes: a width of 90 needs 270 bytes
    // and takes 272, while 120 takes exactly 360.
    const int stride = (w * 3 + 3) & ~3;
    std::vector<unsigned char> bits(static_cast<size_t>(stride) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The positive height in the header below means that rows are stored bottom first, so
            // y = 0 is the bottom row and the ramp starts at the lower left corner.
            unsigned char* p = &bits[static_cast<size_t>(y) * stride + x * 3];
            // Runs from 0 up to just under 255, so neither weight below goes negative: in a 120 x
            // 90 picture the last pixel gives 208 * 255 / 210 = 252.
            const int t = (x + y) * 255 / (w + h);
            // Bytes go blue, green, red. Blue from 60 to 80 at t = 252 gives (60 * 3 + 80 * 252) /
            // 255 = 79.
            p[0] = static_cast<unsigned char>((GetBValue(from) * (255 - t) + GetBValue(to) * t) / 255);
            p[1] = static_cast<unsigned char>((GetGValue(from) * (255 - t) + GetGValue(to) * t) / 255);
            p[2] = static_cast<unsigned char>((GetRValue(from) * (255 - t) + GetRValue(to) * t) / 255);
        }
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = w;
    header.biHeight = h;
    header.biPlanes = 1;
    header.biBitCount = 24;
    CPixmora picture;
    picture.Load(bits.data(), &header);
    picture.Save(path.c_str(), CRect(), 0);
}

// A database with a plan, a schedule, a memo, a text document and two pictures; the ids in
// the order they are to be added.
std::vector<long> ItemDatabase(CWEXAObj& data, long* db)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    const std::string folder = std::string(temp) + "pictures_items";
    // The result is not needed: the call fails when an earlier run left the folder, which then
    // serves again.
    CreateDirectoryA(folder.c_str(), nullptr);
    WritePicture(folder + "\\夕焼け.jpg", RGB(250, 200, 60), RGB(200, 40, 80), 120, 90);
    WritePicture(folder + "\\海.bmp", RGB(40, 160, 230), RGB(20, 60, 140), 90, 120);
    if (FILE* f = std::fopen((folder + "\\議事録.txt").c_str(), "wb")) {
        std::fputs("議事録", f);
        std::fclose(f);
    }
    *db = data.CreateDB("pictures");
    // The items below carry bare file names; the folder is given here, once for the database.
    data.SetDBLocation(*db, 2, folder.c_str());
    struct Item {
        unsigned short flag;
        const char* text;
        const char* file;
    } items[] = {
        {0x101, "企画会議の準備", nullptr}, {0x201, "歯医者 10:00", nullptr}, {0x501, "買い物メモ", nullptr},
        {0xF00, "議事録.txt", "議事録.txt"}, {0xF00, "夕焼け.jpg", "夕焼け.jpg"}, {0xF00, "海.bmp", "海.bmp"},
    };
    std::vector<long> ids;
    for (const Item& it : items) {
        data.FukuroLockOpen(*db, 0x300E);
        data.ClearTip();
        data.SetTipFlag(it.flag);
        data.SetDisplayString(it.text);
        // The plan, the schedule and the memo have a null file and get no file name.
        if (it.file)
            data.SetFilename(it.file);
        long id = 0;
        data.PutTip(*db, 0x300E, &id);
        data.FukuroClose(*db, 0x300E);
        // Keeps the order of the items table, which decides the order in which the list gets them.
        ids.push_back(id);
    }
    return ids;
}

// A frame with an item list over the pictures' database, every item added, in a view.
CWnd* ItemListFrame(const char* title, int width, int height, UINT view)
{
    CWnd* frame = PictureFrame(title, width, height);
    if (!frame)
        return nullptr;
    AppFont();
    // Static because the list is given its address and goes on using it after this function
    // returns.
    static CWEXAObj data;
    long db = 0;
    std::vector<long> ids = ItemDatabase(data, &db);
    auto* list = new CPIMList;
    // The right and bottom edges come from the frame's outer size, less room for its borders and
    // caption: a frame of 300 x 200 gives a list from (8, 8) to (280, 160).
    list->Create(&data, db, frame, CRect(8, 8, width - 20, height - 40), 100, WS_BORDER, 0);
    for (long id : ids)
        list->AddTipID(id);
    // View 1 is taken as the one the list starts in, so nothing is switched and the third item
    // added, the memo, is selected. Another view is switched to and shows no selection.
    if (view != 1)
        list->ChangeViewStyle(view);
    else
        list->SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
    return frame;
}

}  // namespace

PICTURE_SCENE(reportlist_checks, "CPIMListCtrl: check boxes, the icon column, a selected row and a header sorted by date")
{
    CWnd* frame = PictureFrame("レポートリスト", 520, 210);
    if (!frame)
        return CRect();
    AppFont();
    auto* list = new CPIMListCtrl;
    list->Create(CRect(8, 8, 500, 170), frame, 100, WS_VISIBLE | WS_BORDER | LVS_REPORT, 0, 0, 1, 0);
    list->InsertColumn(0, "", 20, LVCFMT_LEFT);
    list->InsertColumn(1, "", 20, LVCFMT_LEFT);
    list->InsertColumn(2, "件名", 170, LVCFMT_LEFT);
    list->InsertColumn(3, "内容", 170, LVCFMT_LEFT);
    list->InsertColumn(4, "日付", 100, LVCFMT_LEFT);
    list->AddData(MakeRow(1, "見積書を送る", "田中様へ", "2001/06/15", RGB(0, 0, 0)));
    list->AddData(MakeRow(0, "企画会議", "第二会議室", "2001/06/12", RGB(0, 0, 160)));
    list->AddData(MakeRow(1, "出張の精算", "領収書を添付", "2001/06/08", RGB(0, 0, 0)));
    list->AddData(MakeRow(0, "資料の印刷", "二十部", "2001/06/03", RGB(160, 0, 0)));
    list->AddData(MakeRow(0, "誕生日のお祝い", "花を手配", "2001/05/30", RGB(0, 0, 0)));
    // The host sorts by date, newest first, and marks the column.
    HDITEMA item = {};
    item.mask = HDI_FORMAT;
    // The format is read first so that the sort mark is added to it; writing HDF_SORTDOWN alone
    // would drop the column's alignment and text flags. The mark sorts nothing: the rows were
    // added newest first already.
    Header_GetItem(list->GetHeaderHwnd(), 4, &item);
    item.fmt |= HDF_SORTDOWN;
    Header_SetItem(list->GetHeaderHwnd(), 4, &item);
    list->SetCurSel(1);
    list->SetFocus();
    PicturePump(150);
    return PictureRectOf(frame);
}

PICTURE_SCENE(pimlist_report, "CPIMList in the report view: kind pictures and the documents' shell icons")
{
    CWnd* frame = ItemListFrame("PIMアイテムリスト", 300, 200, 1);
    if (!frame)
        return CRect();
    PicturePump(150);
    return PictureRectOf(frame);
}

PICTURE_SCENE(pimlist_thumbnails, "CPIMList in the thumbnail view: pictures as 64-pixel thumbnails, other items centred")
{
    CWnd* frame = ItemListFrame("PIMアイテムリスト（縮小版）", 420, 260, 100);
    if (!frame)
        return CRect();
    PicturePump(200);
    return PictureRectOf(frame);
}

PICTURE_SCENE(pimedit_reading, "CPimEdit: a name field and its reading field, with a selection to drag")
{
    CWnd* frame = PictureFrame("入力欄", 320, 130);
    if (!frame)
        return CRect();
    auto* label = new CStatic;
    label->Create("氏名", WS_CHILD | WS_VISIBLE, CRect(10, 14, 60, 30), frame);
    label->SetFont(AppFont());
    auto* name = new CPimEdit;
    name->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(70, 10, 300, 32), frame, 101);
    name->SetFont(AppFont());
    auto* readingLabel = new CStatic;
    readingLabel->Create("ふりがな", WS_CHILD | WS_VISIBLE, CRect(10, 50, 60, 66), frame);
    readingLabel->SetFont(AppFont());
    auto* reading = new CPimEdit;
    reading->Create(WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, CRect(70, 46, 300, 68), frame, 102);
    reading->SetFont(AppFont());
    // Takes the window of the reading field, so both fields are created before they are linked.
    name->SetYomiWnd(reading);
    name->SetProPerty(1, 0);
    name->SetWindowText("山田 太郎");
    // Set after the name, so that this text stands even if setting the name writes to the linked
    // field.
    reading->SetWindowText("ヤマダ タロウ");
    // The field is made without ES_NOHIDESEL, and such an edit control hides its selection while
    // it lacks the focus.
    name->SetFocus();
    name->SetSel(3, 5);
    PicturePump(150);
    return PictureRectOf(frame);
}
