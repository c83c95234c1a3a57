// The PIM item list over a data-access database: rows and their pictures (read back from
// the image lists and held up against the library's own bitmaps), documents with icons and
// thumbnails, secret mode, plan positions and plan copies, drops and pastes, and the
// messages to the parent.
#include <windows.h>
#include <commctrl.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AfxOle.h"
#include "CPixmora.h"
#include "CWEXAObj.h"
#include "PIMList.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"
#include "TransferBlocks.h"

namespace {

// Brings OLE up once for the whole run, before the first test, and takes it down after the last.
// The shell link made with CoCreateInstance in the document test relies on it.
class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxOleInit()); }
    void TearDown() override { AfxOleTerm(); }
};
// GoogleTest owns the environment from here on and deletes it itself, so nothing may delete this
// pointer. The constant exists only so that the registration runs during static initialisation,
// ahead of the tests.
const auto* const oleEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

const long kListed = 0x300E;

// The picture of image `index` of an image list, drawn on white.
std::vector<COLORREF> ImagePixels(HIMAGELIST list, int index, int size)
{
    // Transparent parts of an image leave the white ground showing. ResourcePixels draws on the
    // same ground, so the two results can be compared pixel by pixel.
    DibCanvas canvas(size, size);
    ImageList_Draw(list, index, canvas.dc.m_hDC, 0, 0, ILD_NORMAL);
    std::vector<COLORREF> pixels;
    // Pixels are stored row by row, so the point (x, y) is element y * size + x. The tests index
    // with this: [30 * 64 + 30] is the point (30, 30) of a 64-pixel picture.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.push_back(canvas.Pixel(x, y));
    return pixels;
}

// A bitmap of the parts library's resources, drawn on white.
std::vector<COLORREF> ResourcePixels(int id, int size)
{
    // GetModuleHandleA takes no reference and finds the library only while it is loaded in this
    // process. The bitmap is a fresh copy that belongs to this function, which deletes it below.
    HBITMAP bitmap = LoadBitmapA(GetModuleHandleA("VEMOParts.dll"), MAKEINTRESOURCEA(id));
    DibCanvas canvas(size, size);
    HDC mem = CreateCompatibleDC(canvas.dc.m_hDC);
    HGDIOBJ old = SelectObject(mem, bitmap);
    BitBlt(canvas.dc.m_hDC, 0, 0, size, size, mem, 0, 0, SRCCOPY);
    // The bitmap has to leave the DC before it is deleted, because GDI does not delete a bitmap
    // that is still selected.
    SelectObject(mem, old);
    DeleteDC(mem);
    DeleteObject(bitmap);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            pixels.push_back(canvas.Pixel(x, y));
    return pixels;
}

// Deletes the files directly in the folder and then the folder itself, without descending into
// subfolders, so tests should put only plain files there. A folder that does not exist is no
// error: the search finds nothing and the removal fails quietly, which lets SetUp call this before
// the folder is made.
void RemoveTree(const std::string& folder)
{
    WIN32_FIND_DATAA find;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &find);
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = find.cFileName;
            if (name != "." && name != "..")
                DeleteFileA((folder + "\\" + name).c_str());
        } while (FindNextFileA(h, &find));
        // The search handle keeps the directory in use, so it is closed before the directory is
        // removed.
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

// Gives each test one data object with two databases, a parent window that records chosen
// messages, and a list showing the first database. Put and PutPlan write records straight into a
// database without touching the list; a test then calls AddTipID or another list method and reads
// the result back through RowTexts, ImageOf and the image lists.
class PIMListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs again for every test in the same process, so any answer but -1 is accepted
        // here.
        ASSERT_NE(-1, FirstInitPartsDLL());
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // The process id keeps runs that go on at the same time out of each other's folder. The
        // RemoveTree that follows clears what an interrupted run with the same id may have left.
        folder = std::string(temp) + "parts_items_" + std::to_string(GetCurrentProcessId());
        RemoveTree(folder);
        CreateDirectoryA(folder.c_str(), nullptr);
        db = data.CreateDB("items");
        other = data.CreateDB("other");
        // Only the first database gets the folder. Documents are stored with a bare file name such
        // as "note.txt", and the list finds the file that the test wrote into this folder.
        data.SetDBLocation(db, 2, folder.c_str());
        ASSERT_TRUE(parent.CreateTop("items", 500, 400, WS_OVERLAPPEDWINDOW | WS_VISIBLE));
        // The message numbers are only known at run time, so each is recorded under its index in
        // MsgId: a log entry "msg47" stands for MsgId[47].
        for (int i = 42; i <= 47; ++i)
            parent.Watch(static_cast<UINT>(MsgId[i]), "msg" + std::to_string(i));
        ASSERT_TRUE(list.Create(&data, db, &parent, CRect(10, 10, 400, 300), 300, 0, 0));
        // Whatever the parent received while the windows were being created is dropped, so that a
        // test sees only what its own steps cause.
        parent.log.clear();
    }
    void TearDown() override
    {
        // The list goes while its parent window still exists, and the folder is removed only after
        // both windows are gone.
        list.DestroyWindow();
        parent.DestroyWindow();
        RemoveTree(folder);
        AfxDeleteTempMaps();
    }

    // Stores one record and returns its id. The data object holds a single current record: it is
    // cleared, filled by the setters and written by PutTip, all between opening and closing the
    // container. The result of PutTip is not checked here; the id starts at 0, so a write that
    // sets no id shows up as 0 in the test.
    long Put(long database, unsigned short flag, const char* text, long container = kListed, int secret = 0,
             const char* file = nullptr)
    {
        data.FukuroLockOpen(database, container);
        // The file name is set only when one is given, so the current record must start out empty
        // or a name from an earlier call could end up in this one.
        data.ClearTip();
        data.SetTipFlag(flag);
        data.SetDisplayString(text);
        data.SetName(text);
        data.SetSecret(secret);
        if (file)
            data.SetFilename(file);
        long id = 0;
        data.PutTip(database, container, &id);
        data.FukuroClose(database, container);
        return id;
    }
    // Stores a plan in container 0x3000, with the same open, clear, fill, write and close steps as
    // Put. The position is the slot the plan takes for its dates; -1 stands for a plan that has
    // none yet. A planContainer of 0 leaves the plan without a container of its own.
    long PutPlan(long database, int position, CPIMTime start, CPIMTime end, long planContainer = 0)
    {
        data.FukuroLockOpen(database, 0x3000);
        data.ClearTip();
        data.SetTipFlag(0x101);
        data.SetDisplayString("plan");
        data.SetStartTime(start);
        data.SetEndTime(end);
        data.SetDisplayPosition(position);
        data.SetMemo("旅行");
        if (planContainer)
            data.SetParentPlanFukuro(planContainer);
        long id = 0;
        data.PutTip(database, 0x3000, &id);
        data.FukuroClose(database, 0x3000);
        return id;
    }
    // Gives the index of the row's picture in the image lists, which is not the row number: new
    // rows go on top while their pictures go to the end. The same index serves the small and the
    // normal list.
    int ImageOf(int row)
    {
        LVITEMA item = {};
        item.mask = LVIF_IMAGE;
        item.iItem = row;
        list.GetItem(&item);
        return item.iImage;
    }
    std::vector<std::string> RowTexts()
    {
        std::vector<std::string> texts;
        for (int r = 0; r < list.GetItemCount(); ++r)
            texts.push_back(list.GetItemText(r, 0).GetString());
        return texts;
    }
    // The handle is asked for at each use rather than kept, so a check after ChangeViewStyle looks
    // at the image list attached at that moment. The caller does not own it and must not destroy
    // it.
    HIMAGELIST Small() { return ListView_GetImageList(list.m_hWnd, LVSIL_SMALL); }
    HIMAGELIST Normal() { return ListView_GetImageList(list.m_hWnd, LVSIL_NORMAL); }
    // Writes a picture of one colour into the test folder and returns its full path. Rows of a
    // 24-bit bitmap are padded to a multiple of four bytes: a width of 10 would need 30 bytes and
    // takes (30 + 3) & ~3 = 32.
    std::string WriteBmp(const char* name, COLORREF colour, int w, int h)
    {
        CPixmora picture;
        std::vector<unsigned char> bits(static_cast<size_t>((w * 3 + 3) & ~3) * h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                unsigned char* p = &bits[static_cast<size_t>(y) * ((w * 3 + 3) & ~3) + x * 3];
                // The bytes of a 24-bit pixel are stored blue first, then green, then red.
                p[0] = GetBValue(colour);
                p[1] = GetGValue(colour);
                p[2] = GetRValue(colour);
            }
        BITMAPINFOHEADER header = {};
        header.biSize = sizeof header;
        header.biWidth = w;
        header.biHeight = h;
        header.biPlanes = 1;
        header.biBitCount = 24;
        picture.Load(bits.data(), &header);
        std::string path = folder + "\\" + name;
        picture.Save(path.c_str(), CRect(), 0);
        return path;
    }

    std::string folder;
    // Members are destroyed in reverse order, so the list goes before the parent and before the
    // data object whose address it was given. Keep the list last.
    CWEXAObj data;
    long db = 0, other = 0;
    CRecordingWnd parent;
    CPIMList list;
};

}  // namespace

TEST_F(PIMListTest, NewItemsGoOnTopAndKeepTheirPictures)
{
    long a = Put(db, 0x101, "a plan");
    long b = Put(db, 0x201, "b schedule");
    long c = Put(db, 0x501, "c memo");
    for (long id : {a, b, c})
        ASSERT_EQ(1, list.AddTipID(id));
    EXPECT_EQ((std::vector<std::string>{"c memo", "b schedule", "a plan"}), RowTexts());
    // Pictures are numbered in the order of adding, 0 for the plan, 1 for the schedule and 2 for
    // the memo, while the newest row is on top. Row 0 therefore shows image 2 and row 2 shows
    // image 0.
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(2 - r, ImageOf(r));
    EXPECT_EQ(ResourcePixels(725, 16), ImagePixels(Small(), ImageOf(0), 16)) << "the memo's picture";
    EXPECT_EQ(ResourcePixels(731, 16), ImagePixels(Small(), ImageOf(2), 16)) << "the plan's picture";
    // Removing the middle item takes its picture out as well, which leaves two images. The memo
    // had image 2, an index that no longer exists, so the list has to renumber its rows; comparing
    // the pixels proves that each row still shows its own picture.
    ASSERT_EQ(1, list.DeleteTipID(b));
    EXPECT_EQ(0, list.DeleteTipID(b));
    EXPECT_EQ((std::vector<std::string>{"c memo", "a plan"}), RowTexts());
    EXPECT_EQ(ResourcePixels(725, 16), ImagePixels(Small(), ImageOf(0), 16)) << "the memo keeps its picture";
    EXPECT_EQ(ResourcePixels(731, 16), ImagePixels(Small(), ImageOf(1), 16)) << "the plan keeps its picture";
    EXPECT_EQ(2, ImageList_GetImageCount(Small()));
    CSelectTips all;
    // The test has selected no row, and yet both rows come back, top row first.
    EXPECT_EQ(2, list.GetSelectTips(&all));
    EXPECT_EQ(c, all.GetAt(0));
    EXPECT_EQ(0, list.AddTipID(99999)) << "an item that cannot be read";
}

TEST_F(PIMListTest, AnItemWithoutAPictureKeepsTheNumberingOfTheOthers)
{
    long plan = Put(db, 0x101, "plan");
    long odd = Put(db, 0x601, "odd kind");
    long memo = Put(db, 0x501, "memo");
    for (long id : {plan, odd, memo})
        ASSERT_EQ(1, list.AddTipID(id));
    // The kind 0x601 has no picture of its own but still takes a slot in the image list. Without
    // that slot the memo added after it would point one image too far.
    EXPECT_EQ(3, ImageList_GetImageCount(Small()));
    EXPECT_EQ(ResourcePixels(731, 16), ImagePixels(Small(), ImageOf(2), 16));
    EXPECT_EQ(ResourcePixels(725, 16), ImagePixels(Small(), ImageOf(0), 16));
    // The rows are memo, odd kind and plan from the top, so row 1 is the one without a picture.
    // Deleting it must shift the memo's index down and leave the plan's alone.
    list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    ASSERT_EQ(1, list.DeleteSelectItems());
    EXPECT_EQ(ResourcePixels(725, 16), ImagePixels(Small(), ImageOf(0), 16));
    EXPECT_EQ(ResourcePixels(731, 16), ImagePixels(Small(), ImageOf(1), 16));
    // The icon view shows the 32-pixel pictures of the same rows.
    list.ChangeViewStyle(0);
    EXPECT_EQ(ResourcePixels(702, 32), ImagePixels(Normal(), ImageOf(0), 32));
    EXPECT_EQ(ResourcePixels(705, 32), ImagePixels(Normal(), ImageOf(1), 32));
}

TEST_F(PIMListTest, SecretItemsAndMissingDocumentsAreLeftOut)
{
    long secret = Put(db, 0x501, "secret", kListed, 1);
    long open = Put(db, 0x501, "open");
    list.SetSecretMode(1);
    // An item held back by secret mode is answered with 1 like one that is shown. The return value
    // alone does not tell whether a row was added; 0 is for an item that cannot be read.
    EXPECT_EQ(1, list.AddTipID(secret));
    EXPECT_EQ(1, list.AddTipID(open));
    EXPECT_EQ((std::vector<std::string>{"open"}), RowTexts());
    // The first name has no file in the folder and the second leads out of the folder. Both are
    // answered with 1 and add neither a row nor an image.
    long gone = Put(db, 0xF00, "gone", 0x300D, 0, "gone.txt");
    long hostile = Put(db, 0xF00, "hostile", 0x300D, 0, "..\\items.txt");
    EXPECT_EQ(1, list.AddTipID(gone));
    EXPECT_EQ(1, list.AddTipID(hostile));
    EXPECT_EQ(1, list.GetItemCount());
    EXPECT_EQ(1, ImageList_GetImageCount(Small()));
    // Changing the database empties the rows and the image list together, so no picture of the old
    // database stays behind to shift the numbering.
    list.SetDBID(other);
    EXPECT_EQ(0, list.GetItemCount());
    EXPECT_EQ(0, ImageList_GetImageCount(Small()));
}

TEST_F(PIMListTest, DocumentsShowIconsAndPicturesThumbnails)
{
    FILE* f = std::fopen((folder + "\\note.txt").c_str(), "wb");
    std::fputs("x", f);
    std::fclose(f);
    // One picture is smaller than the 64-pixel thumbnail and the other larger, so both the
    // unscaled and the reduced case are covered.
    WriteBmp("red.bmp", RGB(255, 0, 0), 20, 10);
    std::string green = WriteBmp("green.bmp", RGB(0, 255, 0), 100, 100);
    // A shortcut to a picture shows the picture.
    IShellLinkA* link = nullptr;
    CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA, reinterpret_cast<void**>(&link));
    ASSERT_NE(nullptr, link);
    link->SetPath(green.c_str());
    IPersistFile* file = nullptr;
    link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
    wchar_t wide[MAX_PATH];
    // IPersistFile takes a wide path, while the folder is kept in the ANSI code page.
    MultiByteToWideChar(CP_ACP, 0, (folder + "\\green.lnk").c_str(), -1, wide, MAX_PATH);
    ASSERT_EQ(S_OK, file->Save(wide, TRUE));
    file->Release();
    link->Release();
    long note = Put(db, 0xF00, "note", 0x300D, 0, "note.txt");
    long red = Put(db, 0xF00, "red", 0x300D, 0, "red.bmp");
    long shortcut = Put(db, 0xF00, "green", 0x300D, 0, "green.lnk");
    for (long id : {note, red, shortcut})
        ASSERT_EQ(1, list.AddTipID(id));
    ASSERT_EQ(3, list.GetItemCount());
    // Style 100 shows 64-pixel thumbnails. The shortcut was added last and is row 0, the red
    // picture is row 1. Red measures 20 by 10 and is not enlarged: the point (5, 5) lies inside it
    // and (30, 30) outside. Green, 100 by 100, is reduced to fit and covers (40, 40).
    list.ChangeViewStyle(100);
    EXPECT_EQ(RGB(255, 0, 0), ImagePixels(Normal(), ImageOf(1), 64)[5 * 64 + 5]) << "the picture at its top left";
    EXPECT_EQ(RGB(255, 255, 255), ImagePixels(Normal(), ImageOf(1), 64)[30 * 64 + 30]) << "white beyond it";
    EXPECT_EQ(RGB(0, 255, 0), ImagePixels(Normal(), ImageOf(0), 64)[40 * 64 + 40]) << "the shortcut's picture";
    list.ChangeViewStyle(0);
    EXPECT_EQ(RGB(0, 255, 0), ImagePixels(Normal(), ImageOf(0), 32)[20 * 32 + 20]);
    EXPECT_EQ(RGB(255, 0, 0), ImagePixels(Normal(), ImageOf(1), 32)[3 * 32 + 3]);
    list.ChangeViewStyle(1);
    EXPECT_EQ(3, ImageList_GetImageCount(Small()));
    list.DeleteAllItems();
    EXPECT_EQ(0, list.GetItemCount());
}

TEST_F(PIMListTest, PlanPositions)
{
    CPIMTime day1(2000, 5, 1, 0, 0, 0), day3(2000, 5, 3, 0, 0, 0), day5(2000, 5, 5, 0, 0, 0), day9(2000, 5, 9, 0, 0, 0);
    // Both ends of a period belong to it, so a plan that ends on the day another begins overlaps
    // it. The order in which the two periods are passed makes no difference.
    struct Overlap {
        CPIMTime s1, e1, s2, e2;
        int result;
    } overlaps[] = {
        {day1, day3, day3, day5, 1},   // touching ends
        {day1, day9, day3, day5, 1},   // one within the other
        {day3, day5, day1, day9, 1},
        {day1, day3, day5, day9, 0},
    };
    for (const Overlap& o : overlaps)
        EXPECT_EQ(o.result, CPIMList::CheckOverlapDate(o.s1, o.e1, o.s2, o.e2));

    long own = PutPlan(db, 2, day3, day5);
    PutPlan(db, 0, day1, day3);   // overlaps: position 0 taken
    PutPlan(db, 1, day5, day9);   // overlaps: position 1 taken
    PutPlan(db, 3, day9, CPIMTime(2000, 5, 10, 0, 0, 0));   // apart
    // The plans at 0 and 1 touch this plan's dates and the one at 3 does not. The plan itself does
    // not block its own position 2. The answer holds the position plus one in its low byte, 2 + 1
    // = 3, and FF in the top byte marks it as the place the plan already has.
    EXPECT_EQ(static_cast<long>(0xFF000003UL), CPIMList::GetMostPosition(&data, db, own)) << "position 2 free, own";
    long noOwn = PutPlan(db, -1, day3, day5);
    // Position 3 is held by a plan from day 9 on, which does not overlap days 3 to 5, so 3 is the
    // first free one and comes back as 3 + 1 = 4. In the same way the empty database below answers
    // 1 for position 0.
    EXPECT_EQ(4, CPIMList::GetMostPosition(&data, db, noOwn)) << "0, 1, 2 taken by overlapping plans";
    // These plans span all the dates and fill 3 to 9. With 0, 1 and 2 already taken, all ten
    // positions are gone and the answer is -1.
    for (int p = 3; p < 10; ++p)
        PutPlan(db, p, day1, day9);
    EXPECT_EQ(-1, CPIMList::GetMostPosition(&data, db, noOwn));
    // An error code comes back lowered by 0x10000000, so 5 becomes -268435451 and cannot be
    // mistaken for a position or for the -1 of a full table.
    EXPECT_EQ(5 - 0x10000000L, CPIMList::GetMostPosition(&data, db, 77777)) << "no such plan (error 5)";
    EXPECT_EQ(1, CPIMList::GetMostPosition(&data, other, 0, 0, day1, day9, 1)) << "nothing in the other database";
}

TEST_F(PIMListTest, PlansAreCopiedWithTheirItems)
{
    CPIMTime start(2001, 1, 10, 9, 0, 0), end(2001, 1, 12, 18, 0, 0);
    long container = 0;
    ASSERT_EQ(0, data.FukuroCreate(db, "旅行", &container));
    long plan = PutPlan(db, 4, start, end, container);
    long itemB = Put(db, 258, "item of 258", 0x3002);
    long itemA = Put(db, 259, "item of 259", 0x3001);
    long odd = Put(db, 0x501, "a memo in the plan", 0x300B);
    CSelectTips members;
    members.Add(itemB);
    members.Add(itemA);
    members.Add(odd);
    members.Add(plan);
    // The container is opened under lock before its members are written and closed afterwards, the
    // same order that Put keeps.
    data.FukuroLockOpen(db, container);
    ASSERT_EQ(0, data.PutTipToFukuro(db, container, members));
    data.FukuroClose(db, container);

    // The plan is copied once within its own database and once into the other. The data object's
    // methods and CopyPlan answer 0 for success, unlike AddTipID and its kin, which answer 1.
    for (long target : {db, other}) {
        long copy = 0;
        ASSERT_EQ(0, list.CopyPlan(&data, target, &copy, db, plan, 1)) << target;
        ASSERT_NE(0, copy);
        // GetTip makes the copy the current record, and the getters below read from that record.
        // Another read placed between them would change what they return.
        ASSERT_EQ(0, data.GetTip(target, 0x3000, copy));
        long newContainer = 0;
        data.GetParentPlanFukuro(&newContainer);
        EXPECT_NE(0, newContainer);
        // Ids are counted per database, so the two containers can be compared only when source and
        // target are the same.
        if (target == db) {
            EXPECT_NE(container, newContainer) << "a container of its own";
        }
        int position = -1;
        data.GetDisplayPosition(&position);
        EXPECT_EQ(0, position) << "the first free position (the original takes only 4)";
        CSelectTips listed;
        ASSERT_EQ(0, data.GetTipList(target, newContainer, &listed));
        ASSERT_EQ(3, listed.GetCount()) << "two items and the plan; the memo is no plan item";
        // The copies keep the order of the original container: the items of 258 and 259 first,
        // then the plan, with the memo left out.
        EXPECT_EQ(copy, listed.GetAt(2));
        for (int i = 0; i < 2; ++i) {
            ASSERT_EQ(0, data.GetTip(target, 0, listed.GetAt(i)));
            long parentKind = 0;
            data.GetParentPlanFukuro(&parentKind);
            EXPECT_EQ(newContainer, parentKind);
        }
        CSelectTips inB;
        data.GetTipList(target, 0x3002, &inB);
        // The first copy comes from the item of 258, so it must also be listed in container 0x3002
        // of the target, where its original was stored in the source.
        EXPECT_NE(-1, inB.Find(listed.GetAt(0)));
    }
    long none = 0;
    EXPECT_NE(0, list.CopyPlan(&data, other, &none, db, 88888, 0)) << "no such plan";
}

TEST_F(PIMListTest, DropsAreBoundByTheCapacity)
{
    DWORD ids[3] = {5, 6, 7};
    // Builds the kind of movable global memory block that a file drop carries. DropDataCopy takes
    // the block over and sets the field to null, so a new one is needed for every call.
    auto fileBlock = [](const std::vector<std::string>& names) {
        std::vector<unsigned char> bytes = transfer::WriteFileList(names);
        HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
        std::memcpy(GlobalLock(h), bytes.data(), bytes.size());
        GlobalUnlock(h);
        return h;
    };
    CPIMDropData tips;
    tips.format = PIMDROP_CLIPBORD;
    tips.sourceDb = other;
    tips.tipCount = 3;
    tips.tipIds = ids;
    tips.sourceKind = 1;
    tips.fileMode = 0;
    tips.fileDrop = fileBlock({"C:\\a.txt"});
    CPIMDropCopy out;
    // The two numbers are the current place and the limit. Three items from 5 on end at 5 + 3 - 1
    // = 7, which a limit of 7 refuses and a limit of 8 lets through. The one file that comes along
    // is not counted, or the second call would reach 8 and be refused too.
    EXPECT_EQ(0, list.DropDataCopy(5, 7, &out, &tips)) << "5 + 3 - 1 >= 7";
    EXPECT_EQ(nullptr, tips.fileDrop) << "the file list is given back on a refusal too";
    EXPECT_EQ(0, out.tips.GetCount());
    tips.fileDrop = fileBlock({"C:\\a.txt"});
    ASSERT_EQ(1, list.DropDataCopy(5, 8, &out, &tips));
    EXPECT_EQ(3, out.tips.GetCount());
    EXPECT_EQ(other, out.sourceDb);
    EXPECT_EQ(1u, out.sourceKind);
    ASSERT_EQ(1, out.files.GetSize());
    EXPECT_STREQ("C:\\a.txt", out.files[0]);
    EXPECT_EQ(nullptr, tips.fileDrop);

    CPIMDropData files;
    files.format = PIMDROP_HDROP;
    files.fileDrop = fileBlock({"C:\\x.txt", "C:\\y.txt"});
    CPIMDropCopy few;
    // Without items the files are counted: 1 + 2 - 1 = 2 is refused at a limit of 2 and accepted
    // at 3. A refusal leaves the output empty.
    EXPECT_EQ(0, list.DropDataCopy(1, 2, &few, &files));
    EXPECT_EQ(0, few.files.GetSize());
    files.fileDrop = fileBlock({"C:\\x.txt", "C:\\y.txt"});
    ASSERT_EQ(1, list.DropDataCopy(1, 3, &few, &files));
    EXPECT_EQ(2, few.files.GetSize());
}

TEST_F(PIMListTest, PastesCopyItemsFromAnotherDatabase)
{
    long memo = Put(other, 0x501, "their memo", 0x300B);
    long plan = PutPlan(other, 0, CPIMTime(2002, 2, 2, 0, 0, 0), CPIMTime(2002, 2, 3, 0, 0, 0));
    CPIMDropCopy drop;
    drop.sourceDb = other;
    drop.tips.Add(memo);
    drop.tips.Add(plan);
    CSelectTips made;
    const long advisedBefore = data.GetAdviseCount(db);
    ASSERT_EQ(0, list.PasteBordCopyTips(&data, db, &made, drop, 1));
    ASSERT_EQ(2, made.GetCount());
    // The items are pasted in the order of the drop and each new row goes on top, so the plan,
    // pasted last, comes first. The ids in `made` keep the order of the drop.
    EXPECT_EQ((std::vector<std::string>{"plan", "their memo"}), RowTexts());
    EXPECT_GT(data.GetAdviseCount(db), advisedBefore);
    CSelectTips memos;
    data.GetTipList(db, 0x300B, &memos);
    EXPECT_NE(-1, memos.Find(made.GetAt(0)));
    // From the list's own database the items are only shown.
    CPIMDropCopy own;
    own.sourceDb = db;
    own.tips.Add(made.GetAt(0));
    CSelectTips none;
    ASSERT_EQ(0, list.PasteBordCopyTips(&data, db, &none, own, 1));
    EXPECT_EQ(0, none.GetCount());
    // Nothing is copied and no new id is reported, but a row is added even though the item is
    // already shown: 2 rows become 3.
    EXPECT_EQ(3, list.GetItemCount());
    CPIMDropCopy empty;
    EXPECT_EQ(0, list.PasteBordCopyTips(&data, db, &none, empty, 1));
    CPIMDropCopy broken;
    broken.sourceDb = other;
    broken.tips.Add(55555);
    EXPECT_NE(0, list.PasteBordCopyTips(&data, db, &none, broken, 0)) << "the first failure's code";
}

TEST_F(PIMListTest, DragOverAndMessagesToTheParent)
{
    struct Over {
        DWORD format;
        long sourceDb;
        DWORD kind;
        DWORD answer;
    } overs[] = {
        {PIMDROP_CLIPBORD, 77, 1, DROPEFFECT_COPY},
        {PIMDROP_CLIPBORD, 77, 2, 0xFFFFFFFF},
        {PIMDROP_CLIPBORD, 0, 1, 0xFFFFFFFF},   // the list's own database (set below)
        {PIMDROP_HDROP, 77, 1, 0xFFFFFFFF},
    };
    for (Over o : overs) {
        CPIMDropData d;
        d.format = o.format;
        // The database id is known only at run time, so 0 in the table stands for it. Only items
        // of kind 1 from another database are answered with a copy; 0xFFFFFFFF means that the list
        // does not take the drag.
        d.sourceDb = o.sourceDb ? o.sourceDb : db;
        d.sourceKind = o.kind;
        EXPECT_EQ(o.answer, list.OnDragOver(&d, 0, CPoint(), DROPEFFECT_COPY));
    }
    // A point inside the list (outside it the frame's system menu would open).
    CPoint inside(20, 20);
    // WM_CONTEXTMENU carries screen coordinates.
    list.ClientToScreen(&inside);
    list.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.m_hWnd), MAKELPARAM(inside.x, inside.y));
    EXPECT_TRUE(parent.log.empty()) << "no rows: no menu";
    list.AddTipID(Put(db, 0x501, "memo"));
    // Adding the row may itself have told the parent something, so the log is cleared before the
    // menu is asked for again.
    parent.log.clear();
    list.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(list.m_hWnd), MAKELPARAM(inside.x, inside.y));
    ASSERT_EQ(1u, parent.log.size());
    EXPECT_EQ("msg47", parent.log[0].name);
    parent.log.clear();
    list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
    // The log was cleared before the row was selected, so it covers the selection and both keys.
    // It can be read at once, without a message loop, because the parent's messages are sent and
    // not posted.
    list.SendMessage(WM_KEYDOWN, VK_DELETE, 0);
    list.SendMessage(WM_KEYUP, VK_RETURN, 0);
    std::vector<std::string> names;
    for (const RecordedMessage& m : parent.log)
        names.push_back(m.name);
    EXPECT_EQ((std::vector<std::string>{"msg44", "msg42", "msg45"}), names);
    parent.log.clear();
    CPIMDropData dropped;
    list.OnDropOperation(dropped);
    ASSERT_EQ(1u, parent.log.size());
    EXPECT_EQ("msg46", parent.log[0].name);
    // The parent receives the address of the caller's own record and no copy, so the pointer is
    // good only as long as that record lives.
    EXPECT_EQ(reinterpret_cast<LPARAM>(&dropped), parent.log[0].lParam);
}

// Hosts make item lists by the members they know of, and fill the copy record by its
// fields: nothing of the library's own may lie among them.
TEST(PIMListObjects, LaidOutByTheirMembers)
{
    // database object and id, picture cache, three image lists, drop target, view style,
    // secret mode, 15 kind pictures, picture-size flags
    EXPECT_EQ(sizeof(CListCtrl) + sizeof(CPIMNotifyClass) + sizeof(CWEXAObj*) + sizeof(long) +
                  sizeof(CMap<long, long, void*, void*>) + 3 * sizeof(CImageList) + sizeof(void*) + 2 * sizeof(UINT) +
                  15 * sizeof(CBitmap) + sizeof(UINT),
              sizeof(CPIMList));
    // The offsets are measured on a real object, since offsetof is not guaranteed for a type with
    // class members such as these.
    CPIMDropCopy c;
    auto at = [&](const void* field) {
        return static_cast<size_t>(static_cast<const char*>(field) - reinterpret_cast<const char*>(&c));
    };
    EXPECT_EQ(0u, at(&c.format));
    EXPECT_EQ(4u, at(&c.files));
    EXPECT_EQ(4 + sizeof(CStringArray), at(&c.sourceDb));
    EXPECT_EQ(8 + sizeof(CStringArray), at(&c.tips));
    const size_t words = 8 + sizeof(CStringArray) + sizeof(CSelectTips);
    EXPECT_EQ(words, at(&c.sourceKind));
    EXPECT_EQ(words + 4, at(&c.extraValue));
    EXPECT_EQ(words + 8, at(&c.fileMode));
    EXPECT_EQ(words + 12, sizeof(CPIMDropCopy));
}
