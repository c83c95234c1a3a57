// Document tips over a data-access database whose document folder is a temporary folder;
// the host's profile is the test host's INI file ("DocStatus").
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "AfxOle.h"
#include "CPixmora.h"
#include "CSelectTips.h"
#include "CWEXAObj.h"
#include "DocTipTreat.h"
#include "PartsTestHost.h"

namespace {

// Runs CDocTipTreat against real files on disk. The fixture gives each test a fresh directory tree
// below the temporary path and two databases, db and other, each tied to its own subfolder. A test
// puts files in place, calls the object and then compares what is on disk, the ids returned in
// CSelectTips and the names TipNames reads back. PutDocTip writes records without going through
// the object, to set up states such as a tip with no file. The host profile is shared by the whole
// process, so the fixture clears it before and after each test, and OLE stays started around the
// whole run.
const long kDocKind = 0x300D;
// Goes between the full file name and ".LNK", so a.txt gives "a.txt", this text and ".LNK". It is
// compared byte for byte with names the library makes, so it must be compiled in the same encoding
// as the library's text.
const char kShortcut[] = "へのｼｮｰﾄｶｯﾄ";

// Shell links are COM objects, so OLE has to be up before any test creates or resolves one. The
// framework calls SetUp once before the first test and TearDown once after the last.
class OleEnvironment : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_TRUE(AfxOleInit()); }
    void TearDown() override { AfxOleTerm(); }
};
// Registration happens during static initialisation, before the tests are run. The framework takes
// ownership of the object, so nothing here may delete it.
const auto* const oleEnvironment = ::testing::AddGlobalTestEnvironment(new OleEnvironment);

// Holds for directories as well as files; any failure to read the attributes counts as not
// existing.
bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteFile(const std::string& path, const std::string& text = "x")
{
    // Binary mode keeps the bytes unchanged, which the picture test needs, and an existing file is
    // emptied first.
    FILE* f = std::fopen(path.c_str(), "wb");
    // A fatal assertion only leaves this helper; the calling test carries on with the failure
    // recorded.
    ASSERT_NE(nullptr, f) << path;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Removes a folder and everything in it.
void RemoveTree(const std::string& folder)
{
    WIN32_FIND_DATAA find;
    HANDLE h = FindFirstFileA((folder + "\\*").c_str(), &find);
    // SetUp normally calls this for a folder that does not exist yet; the search then fails and
    // the function falls through without complaint.
    if (h != INVALID_HANDLE_VALUE) {
        do {
            std::string name = find.cFileName;
            // Following "." would recurse into the same folder again, and ".." would climb out of
            // the tree being removed.
            if (name == "." || name == "..")
                continue;
            std::string path = folder + "\\" + name;
            // DeleteFileA refuses read-only files, and a failed test may leave one behind. The
            // directory check below still works because it uses the attributes read by the search,
            // not the new ones.
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (find.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else
                DeleteFileA(path.c_str());
        } while (FindNextFileA(h, &find));
        // The handle must be closed before the folder is removed, since an open search keeps the
        // directory in use.
        FindClose(h);
    }
    RemoveDirectoryA(folder.c_str());
}

class DocTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        FirstInitPartsDLL();
        // A "DocStatus" value left in the profile would switch the tests from copying to linking.
        ClearHostProfile();
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        // The process id and the test name keep simultaneous runs apart. GetTempPathA already ends
        // its result with a backslash, so none is added here.
        root = std::string(temp) + "parts_doc_" + std::to_string(GetCurrentProcessId()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Clears what an aborted run with the same process id may have left; otherwise the
        // CreateDirectoryA below would fail.
        RemoveTree(root);
        ASSERT_TRUE(CreateDirectoryA(root.c_str(), nullptr));
        folder = root + "\\doc";
        otherFolder = root + "\\other";
        outside = root + "\\outside";
        for (const std::string& f : {folder, otherFolder, outside})
            ASSERT_TRUE(CreateDirectoryA(f.c_str(), nullptr));
        db = data.CreateDB("doc");
        other = data.CreateDB("other");
        // Ties each database to its own folder. A database without this call has no document
        // folder, which the resynchronising test uses as its failure case.
        data.SetDBLocation(db, 2, folder.c_str());
        data.SetDBLocation(other, 2, otherFolder.c_str());
    }
    void TearDown() override
    {
        RemoveTree(root);
        ClearHostProfile();
    }

    // The document tips of a database, by file name.
    std::vector<std::string> TipNames(long database)
    {
        // Names come back in the order ReadTip delivers them, and several tests compare that order
        // as well as the content.
        std::vector<std::string> names;
        data.FukuroOpen(database, kDocKind);
        long pos;
        data.FukuroSeek(database, kDocKind, 0, 0, &pos);
        for (;;) {
            long id = 0;
            // A non-zero result, a missing id or an id of 0 each end the list, so the loop needs
            // no count beforehand.
            if (data.ReadTip(database, kDocKind, 1) != 0 || !data.GetTipID(&id) || id == 0)
                break;
            CString name;
            data.GetFilename(&name);
            names.push_back(name.GetString());
        }
        data.FukuroClose(database, kDocKind);
        return names;
    }

    // A tip written directly, as another program (or a broken database) might have.
    long PutDocTip(long database, const std::string& name)
    {
        // Writing takes the locking open, where TipNames uses the plain one; both are paired with
        // FukuroClose.
        data.FukuroLockOpen(database, kDocKind);
        // The data object holds one current tip that reads and writes share, so fields from an
        // earlier read must be cleared before this one is filled.
        data.ClearTip();
        data.SetTipFlag(0xF00);
        data.SetFilename(name.c_str());
        // Stays 0 unless PutTip supplies an id, so a caller can tell a stored tip by its non-zero
        // result.
        long id = 0;
        data.PutTip(database, kDocKind, &id);
        data.FukuroClose(database, kDocKind);
        return id;
    }

    // The last three are subfolders of root, so removing root clears them all. Files put in
    // outside belong to neither database.
    std::string root, folder, otherFolder, outside;
    // The CDocTipTreat objects in the tests are given a pointer to this member. They are locals of
    // the test body, so they are gone before it is destroyed.
    CWEXAObj data;
    long db = 0, other = 0;
};

}  // namespace

// Follows a dropped file from shortcut to tip to target, then drops a shortcut itself, and last
// drops entries that cannot become documents.
TEST_F(DocTipTest, DroppedFilesBecomeShortcutsUnderFreeNames)
{
    std::string a = outside + "\\a.txt";
    WriteFile(a);
    CDocTipTreat docs(&data, db, nullptr);
    // The same file is dropped twice. The first round takes the plain shortcut name; the second
    // finds it in use and gets a 0 before ".LNK".
    for (int round = 0; round < 2; ++round) {
        CStringArray files;
        files.Add(a.c_str());
        CSelectTips out;
        ASSERT_TRUE(docs.DropCreateTips(files, &out, 1)) << round;
        EXPECT_EQ(1, out.GetCount());
    }
    std::string first = std::string("a.txt") + kShortcut + ".LNK";
    std::string second = std::string("a.txt") + kShortcut + "0.LNK";
    EXPECT_TRUE(Exists(folder + "\\" + first));
    EXPECT_TRUE(Exists(folder + "\\" + second));
    EXPECT_EQ((std::vector<std::string>{first, second}), TipNames(db));
    CString target;
    ASSERT_TRUE(CDocTipTreat::GetLinkFileAhead((folder + "\\" + first).c_str(), target));
    EXPECT_STREQ(a.c_str(), target);
    // One notification for each of the two drops.
    EXPECT_EQ(2, data.GetAdviseCount(db));

    // Opening a shortcut's tip gives its target.
    CSelectTips all;
    data.GetTipList(db, kDocKind, &all);
    EXPECT_STREQ(a.c_str(), docs.DocTipOpen(all.GetAt(0)));
    EXPECT_TRUE(docs.IsDocOnly(&all));

    // A dropped shortcut is copied, keeping its name while that is free.
    CStringArray links;
    links.Add((folder + "\\" + first).c_str());
    std::string moved = outside + "\\" + first;
    ASSERT_TRUE(CopyFileA((folder + "\\" + first).c_str(), moved.c_str(), FALSE));
    // The list entry is switched to the copy in outside, so the dropped link comes from beyond the
    // document folder.
    links[0] = moved.c_str();
    CSelectTips out;
    ASSERT_TRUE(docs.DropCreateTips(links, &out, 1));
    // Both earlier names are already in use, so it is the count going from 2 to 3 that shows the
    // dropped link was added.
    EXPECT_EQ(3u, TipNames(db).size());
    EXPECT_TRUE(Exists(folder + "\\a.txt" + kShortcut + "0.LNK"));
    // Folders, hidden and missing files are no documents.
    CStringArray junk;
    junk.Add(outside.c_str());
    junk.Add((outside + "\\missing.txt").c_str());
    EXPECT_FALSE(docs.DropCreateTips(junk, &out, 1)) << "nothing that can become a document";
    EXPECT_EQ(3u, TipNames(db).size());
}

// Creating and copying a link both return the full path of the new file, while copying also hands
// back the bare name. Failures show as FALSE or an empty string, depending on the return type.
TEST_F(DocTipTest, ShellLinksSavedAndResolved)
{
    std::string b = outside + "\\b.doc";
    WriteFile(b);
    CDocTipTreat docs(&data, db, nullptr);
    CString link = docs.CreateLinkFile(otherFolder.c_str(), b.c_str());
    EXPECT_STREQ((otherFolder + "\\b.doc" + kShortcut + ".LNK").c_str(), link);
    CString target;
    ASSERT_TRUE(CDocTipTreat::GetLinkFileAhead(link, target));
    EXPECT_STREQ(b.c_str(), target);
    CString name;
    CString copy = docs.CopyLinkFile(outside.c_str(), link, &name);
    EXPECT_STREQ((outside + "\\b.doc" + kShortcut + ".LNK").c_str(), copy);
    EXPECT_STREQ((std::string("b.doc") + kShortcut + ".LNK").c_str(), name);
    // The copy resolves to b.doc and not to the link it was copied from, so copying does not build
    // a chain of links.
    ASSERT_TRUE(CDocTipTreat::GetLinkFileAhead(copy, target));
    EXPECT_STREQ(b.c_str(), target);
    EXPECT_FALSE(CDocTipTreat::GetLinkFileAhead((outside + "\\none.lnk").c_str(), target));
    EXPECT_FALSE(docs.CopyLinkFile((outside + "\\none.lnk").c_str(), &name));
    EXPECT_TRUE(docs.CopyLinkFile(outside.c_str(), (outside + "\\none.lnk").c_str(), &name).IsEmpty());
}

// Tips are copied from other into db. With b.doc and b0.doc taken, the incoming b.doc tries 0 and
// then 1 and lands as b1.doc, while c.txt is free and keeps its name.
TEST_F(DocTipTest, CopiesBetweenDatabasesTakeTheFirstFreeName)
{
    // The differing contents, "mine" and "theirs", let the test see later whether the existing
    // file was overwritten.
    for (const char* name : {"b.doc", "b0.doc"})
        WriteFile(folder + "\\" + name, "mine");
    WriteFile(otherFolder + "\\b.doc", "theirs");
    WriteFile(otherFolder + "\\c.txt", "theirs");
    long b = PutDocTip(other, "b.doc");
    long gone = PutDocTip(other, "gone.txt");   // its file is missing: skipped
    long c = PutDocTip(other, "c.txt");
    CSelectTips tips;
    tips.Add(b);
    tips.Add(gone);
    tips.Add(c);
    CDocTipTreat docs(&data, db, nullptr);
    CSelectTips out;
    EXPECT_EQ(0, docs.DropCopyTips(db, tips, &out, 0)) << "the same database does nothing";
    EXPECT_EQ(0, out.GetCount());
    ASSERT_EQ(0, docs.DropCopyTips(other, tips, &out, 0));
    // Three tips went in; the one without a file is passed over without turning the result into an
    // error.
    EXPECT_EQ(2, out.GetCount());
    EXPECT_EQ((std::vector<std::string>{"b1.doc", "c.txt"}), TipNames(db));
    FILE* f = std::fopen((folder + "\\b.doc").c_str(), "rb");
    // Eight zeroed bytes with at most seven read leave a terminator for the string comparison.
    char text[8] = {};
    std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_STREQ("mine", text) << "nothing overwritten";

    // With "DocStatus" 0 the documents are linked, not copied.
    WriteHostProfile("Main", "DocStatus", "0");
    // docs was built before the profile changed and still reports the new value, so the setting is
    // read when needed and not kept from construction.
    EXPECT_FALSE(docs.IsDocTipDropCopy());
    CSelectTips linked;
    CSelectTips one;
    one.Add(c);
    ASSERT_EQ(0, docs.DropCopyTips(other, one, &linked, 0));
    ASSERT_EQ(1, linked.GetCount());
    // Opening the new tip leads to the original in the other database's folder, which shows that a
    // link was made instead of a copy.
    EXPECT_STREQ((otherFolder + "\\c.txt").c_str(), docs.DocTipOpen(linked.GetAt(0)));
}

// The returned path depends on the mode: when copying, files names the source in the document
// folder; when linking, it names the new shortcut in the destination.
TEST_F(DocTipTest, CopiesOutToAFolder)
{
    WriteFile(folder + "\\d.txt", "d");
    WriteFile(outside + "\\e.txt", "e");
    CDocTipTreat docs(&data, db, nullptr);
    CStringArray names;
    // AddNewTips takes bare names and looks them up in the database's document folder.
    names.Add("d.txt");
    CSelectTips tips;
    ASSERT_EQ(0, docs.AddNewTips(names, &tips, 0, 0));
    CString to = otherFolder.c_str();
    CStringArray files;
    ASSERT_TRUE(docs.GetTipsFromCopyFile(tips, to, files));
    ASSERT_EQ(1, files.GetSize());
    EXPECT_STREQ((folder + "\\d.txt").c_str(), files[0]);
    EXPECT_TRUE(Exists(otherFolder + "\\d.txt"));
    WriteHostProfile("Main", "DocStatus", "0");
    // The same array is passed again and still ends with one entry, so the call replaces the old
    // contents instead of appending.
    ASSERT_TRUE(docs.GetTipsFromCopyFile(tips, to, files));
    ASSERT_EQ(1, files.GetSize());
    EXPECT_STREQ((otherFolder + "\\d.txt" + kShortcut + ".LNK").c_str(), files[0]);
}

// Checks that a file has one tip whatever the case of its name, that output and notification
// follow what was really written, and that the number of tips stops at 2047.
TEST_F(DocTipTest, AddNewTipsKeepsOneTipPerFileAndStaysBelow2048)
{
    WriteFile(folder + "\\Memo.txt");
    CDocTipTreat docs(&data, db, nullptr);
    CStringArray names;
    names.Add("Memo.txt");
    CSelectTips first;
    ASSERT_EQ(0, docs.AddNewTips(names, &first, 0, 1));
    ASSERT_EQ(1, first.GetCount());
    names[0] = "memo.TXT";   // the same file in another case
    CSelectTips again;
    ASSERT_EQ(0, docs.AddNewTips(names, &again, 1, 1));
    EXPECT_EQ(0, again.GetCount()) << "onlyNew: the existing tip is not reported";
    // Without onlyNew the existing tip is reported under its old id, so a caller gets an id for a
    // file that was already known.
    ASSERT_EQ(0, docs.AddNewTips(names, &again, 0, 1));
    ASSERT_EQ(1, again.GetCount());
    EXPECT_EQ(first.GetAt(0), again.GetAt(0));
    EXPECT_EQ(1u, TipNames(db).size());
    EXPECT_EQ(1, data.GetAdviseCount(db)) << "advised only when a tip was written";
    EXPECT_EQ(0, docs.AddNewTips(names, nullptr, 0, 1)) << "no output: no crash";
    names[0] = "missing.txt";
    EXPECT_EQ(1, docs.AddNewTips(names, nullptr, 0, 0)) << "a file that is not there";

    // 2040 tips and ten new names: seven are added.
    for (int i = 1; i < 2040; ++i)
        PutDocTip(db, "old" + std::to_string(i) + ".txt");
    CStringArray ten;
    for (int i = 0; i < 10; ++i) {
        std::string name = "new" + std::to_string(i) + ".txt";
        WriteFile(folder + "\\" + name);
        ten.Add(name.c_str());
    }
    CSelectTips out;
    // The result is still 0 when only part of the list fits, so a caller has to compare the output
    // count with its input. Here 2047 - 2040 = 7 of the ten are added.
    ASSERT_EQ(0, docs.AddNewTips(ten, &out, 0, 0));
    EXPECT_EQ(7, out.GetCount());
    EXPECT_EQ(2047u, TipNames(db).size());
}

// Builds one picture file with a date in its header, one plain JPEG and one text file, then
// compares the dates their tips carry.
TEST_F(DocTipTest, PicturesCarryADisplayDate)
{
    CPixmora picture;
    // Four pixels of three bytes make 12 bytes a row, already a multiple of 4, so the bitmap rows
    // need no padding.
    std::vector<unsigned char> bits(4 * 4 * 3, 0x80);
    BITMAPINFOHEADER h = {};
    h.biSize = sizeof h;
    h.biWidth = 4;
    h.biHeight = 4;
    h.biPlanes = 1;
    h.biBitCount = 24;
    ASSERT_NE(nullptr, picture.Load(bits.data(), &h));
    HGLOBAL jpeg = picture.Save(CRect(), PIXMORA_FORMAT_JPEG);
    ASSERT_NE(nullptr, jpeg);
    // A zeroed 64-byte header followed by the JPEG data; header bytes not set below stay 0.
    std::vector<unsigned char> file(64 + GlobalSize(jpeg), 0);
    // Seven characters and the terminator fill the first 8 bytes.
    std::memcpy(file.data(), "PXMUPF1", 8);
    file[8] = 64;
    file[12] = 4;
    file[16] = 4;
    // Nineteen characters and the terminator take bytes 20 to 39, ending just before the value at
    // 40.
    std::memcpy(&file[20], "1999:03:05 13:07:09", 20);
    file[40] = 64;
    unsigned size = static_cast<unsigned>(GlobalSize(jpeg));
    std::memcpy(&file[44], &size, 4);
    std::memcpy(&file[64], GlobalLock(jpeg), size);
    // The block must stay locked until its bytes are copied, and be unlocked before it is freed.
    GlobalUnlock(jpeg);
    GlobalFree(jpeg);
    WriteFile(folder + "\\shot.upf", std::string(file.begin(), file.end()));
    ASSERT_TRUE(picture.Save((folder + "\\p.jpg").c_str(), CRect(), 0));
    WriteFile(folder + "\\t.txt");
    CDocTipTreat docs(&data, db, nullptr);
    CStringArray names;
    names.Add("shot.upf");
    names.Add("p.jpg");
    names.Add("t.txt");
    CSelectTips out;
    ASSERT_EQ(0, docs.AddNewTips(names, &out, 0, 0));
    ASSERT_EQ(3, out.GetCount());
    SYSTEMTIME now;
    GetLocalTime(&now);
    CPIMTime date;
    // GetTip makes this tip the current one, and the date getters below read from it; each later
    // GetTip switches them to another tip.
    ASSERT_EQ(0, data.GetTip(db, kDocKind, out.GetAt(0)));
    ASSERT_TRUE(data.GetDisplayDate(&date));
    EXPECT_EQ(1999, date.GetYear());
    EXPECT_EQ(3, date.GetMonth());
    EXPECT_EQ(5, date.GetDay());
    // Only the day is kept from the header: the time 13:07:09 is dropped.
    EXPECT_EQ(0, date.GetHour());
    ASSERT_TRUE(data.GetFileModifiedTime(&date));
    // The modified time comes from the file just written, independent of the 1999 date in its
    // header.
    EXPECT_EQ(now.wYear, date.GetYear());
    ASSERT_EQ(0, data.GetTip(db, kDocKind, out.GetAt(1)));
    ASSERT_TRUE(data.GetDisplayDate(&date));
    // p.jpg was given no date of its own, so its display date is expected to be today's.
    EXPECT_EQ(now.wDay, date.GetDay());
    ASSERT_EQ(0, data.GetTip(db, kDocKind, out.GetAt(2)));
    // Either a failed call or an empty date counts as having no display date.
    EXPECT_FALSE(data.GetDisplayDate(&date) && !date.IsEmpty()) << "no picture, no display date";
}

// Files named vemo... are taken over only when they lie in the temporary folder itself; the same
// prefix elsewhere is treated as an ordinary file.
TEST_F(DocTipTest, ViewerFilesMoveInOnlyFromTheTemporaryFolder)
{
    char temp[MAX_PATH];
    GetTempPathA(sizeof temp, temp);
    std::string kept = std::string(temp) + "vemo20010203040506007_" + std::to_string(GetCurrentProcessId()) + ".bmp";
    // The upper-case prefix checks that the name is matched without regard to case.
    std::string dropped = std::string(temp) + "VEMO20010203040506008_" + std::to_string(GetCurrentProcessId()) + ".jpg";
    std::string userFile = outside + "\\vemo_plan.doc";
    WriteFile(kept);
    WriteFile(dropped);
    WriteFile(userFile);
    CDocTipTreat docs(&data, db, nullptr);
    CStringArray files;
    files.Add(kept.c_str());
    files.Add(userFile.c_str());
    CSelectTips out;
    // With keep set to 1 the viewer's file moves into the document folder and gets a tip. Entries
    // dealt with are taken out of files, so what remains is for the caller to handle.
    ASSERT_EQ(0, docs.DeleteViewerTemp(files, 1, &out));
    ASSERT_EQ(1, files.GetSize()) << "a user's vemo file elsewhere is an ordinary file";
    EXPECT_STREQ(userFile.c_str(), files[0]);
    EXPECT_EQ(1, out.GetCount());
    // temp ends with a backslash, so cutting its length off leaves the bare file name.
    std::string keptName = kept.substr(std::strlen(temp));
    EXPECT_TRUE(Exists(folder + "\\" + keptName));
    EXPECT_FALSE(Exists(kept));

    CStringArray others;
    others.Add(dropped.c_str());
    EXPECT_EQ(0, docs.DeleteViewerTemp(others, 0, &out));
    EXPECT_EQ(0, others.GetSize());
    EXPECT_FALSE(Exists(dropped)) << "deleted without keep";

    // Through a drop: the user's file gets a shortcut, the viewer's file moves in.
    WriteFile(kept);
    CStringArray drop;
    drop.Add(kept.c_str());
    drop.Add(userFile.c_str());
    CSelectTips added;
    ASSERT_TRUE(docs.DropCreateTips(drop, &added, 1));
    std::vector<std::string> names = TipNames(db);
    // The first part already left a tip for the viewer's file. A total of 2 shows that dropping
    // the same name again adds no second tip for it, and that the other tip is the shortcut.
    EXPECT_EQ(2u, names.size());
    EXPECT_TRUE(Exists(folder + "\\vemo_plan.doc" + kShortcut + ".LNK"));
    EXPECT_TRUE(Exists(userFile));
}

// Deletion may touch only plain names inside the document folder. Tips whose files must stay are
// kept too, until resynchronising drops those whose names are not valid documents.
TEST_F(DocTipTest, DeletingKeepsReadOnlyFilesAndNeverLeavesTheFolder)
{
    for (const char* name : {"a.txt", "ro.txt", "表.txt"})
        WriteFile(folder + "\\" + name);
    SetFileAttributesA((folder + "\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    WriteFile(root + "\\victim.txt");
    WriteFile(outside + "\\victim.txt");
    CDocTipTreat docs(&data, db, nullptr);
    CStringArray names;
    names.Add("a.txt");
    names.Add("ro.txt");
    names.Add("表.txt");
    CSelectTips tips;
    ASSERT_EQ(0, docs.AddNewTips(names, &tips, 0, 0));
    ASSERT_EQ(3, tips.GetCount());
    // In Shift-JIS 表 is 0x95 0x5C, and 0x5C alone is a backslash. A byte-wise search for
    // separators would cut the name in half.
    EXPECT_STREQ((folder + "\\表.txt").c_str(), docs.DocTipOpen(tips.GetAt(2))) << "a trail byte 0x5C is no separator";
    // Tips with names that point elsewhere, as a broken or foreign database might hold.
    const std::string hostile[] = {"..\\victim.txt", "..\\outside\\victim.txt", root + "\\victim.txt",
                                   "\\\\.\\" + root + "\\victim.txt", "NUL", "con.txt", "*.txt", "sub\\x"};
    CSelectTips bad;
    for (const std::string& name : hostile) {
        long id = PutDocTip(db, name);
        bad.Add(id);
        tips.Add(id);
        EXPECT_TRUE(docs.DocTipOpen(id).IsEmpty()) << name;
    }
    // The result is TRUE even though some tips and files are deliberately kept, so it does not
    // mean that everything was deleted.
    ASSERT_TRUE(docs.DeleteDocTips(tips));
    EXPECT_FALSE(Exists(folder + "\\a.txt"));
    EXPECT_FALSE(Exists(folder + "\\表.txt"));
    EXPECT_TRUE(Exists(folder + "\\ro.txt")) << "read-only files stay";
    EXPECT_TRUE(Exists(root + "\\victim.txt"));
    EXPECT_TRUE(Exists(outside + "\\victim.txt"));
    std::vector<std::string> left = TipNames(db);
    // 1 + 8 = 9 tips remain; a.txt and 表.txt lost both tip and file.
    EXPECT_EQ(1u + (sizeof hostile / sizeof hostile[0]), left.size()) << "ro.txt and the hostile tips";
    CSelectTips nothing;
    EXPECT_TRUE(docs.DeleteDocTips(nothing)) << "an empty list";
    // The resynchronisation removes the hostile tips, touching no file.
    CSelectTips removed;
    // The list of added tips is optional and may be null.
    ASSERT_EQ(0, docs.InitalDocTips(&removed, nullptr));
    EXPECT_EQ(static_cast<int>(sizeof hostile / sizeof hostile[0]), removed.GetCount());
    EXPECT_EQ((std::vector<std::string>{"ro.txt"}), TipNames(db));
    EXPECT_TRUE(Exists(root + "\\victim.txt"));
    SetFileAttributesA((folder + "\\ro.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Each file stands for one case: unchanged name with a new date, deleted, hidden, and present
// without a tip.
TEST_F(DocTipTest, ResynchronisingFollowsTheFolder)
{
    for (const char* name : {"keep.txt", "gone.txt", "hidden.txt"})
        WriteFile(folder + "\\" + name);
    CDocTipTreat docs(&data, db, nullptr);
    CStringArray names;
    names.Add("keep.txt");
    names.Add("gone.txt");
    names.Add("hidden.txt");
    CSelectTips tips;
    ASSERT_EQ(0, docs.AddNewTips(names, &tips, 0, 0));
    DeleteFileA((folder + "\\gone.txt").c_str());
    // A hidden file no longer counts as a document, so its tip goes although the file is still
    // there.
    SetFileAttributesA((folder + "\\hidden.txt").c_str(), FILE_ATTRIBUTE_HIDDEN);
    WriteFile(folder + "\\new.txt");
    // An old date on keep.txt: the tip takes the file's date again.
    HANDLE f = CreateFileA((folder + "\\keep.txt").c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    SYSTEMTIME st = {};
    st.wYear = 2001;
    st.wMonth = 6;
    st.wDay = 15;
    // Noon leaves room on both sides, so an hour's shift from daylight saving cannot change the
    // day checked below.
    st.wHour = 12;
    FILETIME ft, utc;
    SystemTimeToFileTime(&st, &ft);
    // SetFileTime expects UTC, while the date above is meant as local time.
    LocalFileTimeToFileTime(&ft, &utc);
    SetFileTime(f, nullptr, nullptr, &utc);
    CloseHandle(f);
    CSelectTips removed, added;
    ASSERT_EQ(0, docs.InitalDocTips(&removed, &added));
    ASSERT_EQ(2, removed.GetCount());
    // Removed ids come in the order of the tips: gone.txt, then hidden.txt.
    EXPECT_EQ(tips.GetAt(1), removed.GetAt(0));
    EXPECT_EQ(tips.GetAt(2), removed.GetAt(1));
    ASSERT_EQ(1, added.GetCount());
    EXPECT_EQ((std::vector<std::string>{"keep.txt", "new.txt"}), TipNames(db));
    CPIMTime date;
    ASSERT_EQ(0, data.GetTip(db, kDocKind, tips.GetAt(0)));
    ASSERT_TRUE(data.GetFileModifiedTime(&date));
    EXPECT_EQ(2001, date.GetYear());
    EXPECT_EQ(15, date.GetDay());
    SetFileAttributesA((folder + "\\hidden.txt").c_str(), FILE_ATTRIBUTE_NORMAL);

    // This database was given no location, so resynchronising returns 1 and opening a tip gives an
    // empty path.
    CDocTipTreat lost(&data, data.CreateDB("no folder"), nullptr);
    EXPECT_EQ(1, lost.InitalDocTips(&removed, &added));
    EXPECT_TRUE(lost.DocTipOpen(tips.GetAt(0)).IsEmpty());
}

// The type name is found in two steps: the extension's key names a type key, whose default value
// is the text to show. The test removes one step at a time to see each fallback.
TEST_F(DocTipTest, FileTypeNamesAndAttributes)
{
    char out[MAX_PATH];
    char xyz[] = ".xyz";
    // With no registration the name is built from the extension without its dot.
    CDocTipTreat::GetRegName(out, xyz);
    EXPECT_STREQ("xyz ﾌｧｲﾙ", out);
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CLASSES_ROOT, ".tvdocx", &key));
    // Ten characters and the terminator make the 11 bytes; REG_SZ data should include the
    // terminator.
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>("tvdocxfile"), 11);
    RegCloseKey(key);
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CLASSES_ROOT, "tvdocxfile", &key));
    const char typeName[] = "ＴＶ 文書";
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(typeName), sizeof typeName);
    RegCloseKey(key);
    char ext[] = ".tvdocx";
    CDocTipTreat::GetRegName(out, ext);
    EXPECT_STREQ("ＴＶ 文書", out);
    // Deleting and recreating the key leaves it without a default value, so the extension still
    // points to a type but the type has no name.
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "tvdocxfile");
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyA(HKEY_CLASSES_ROOT, "tvdocxfile", &key));   // a type without a name
    RegCloseKey(key);
    CDocTipTreat::GetRegName(out, ext);
    EXPECT_STREQ("ﾌｧｲﾙ", out);
    RegDeleteKeyA(HKEY_CLASSES_ROOT, "tvdocxfile");
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ".tvdocx");
    std::string longExt = "." + std::string(400, 'e');
    // The extension has 401 characters, but the result stops at 259, which with the terminator
    // fills MAX_PATH.
    CDocTipTreat::GetRegName(out, &longExt[0]);
    EXPECT_EQ(259u, std::strlen(out)) << "bounded to the buffer";

    CDocTipTreat docs(&data, db, nullptr);
    EXPECT_TRUE(docs.FileAttrCheck(FILE_ATTRIBUTE_NORMAL));
    EXPECT_TRUE(docs.FileAttrCheck(FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
    // INVALID_FILE_ATTRIBUTES has every bit set, so it is refused like a hidden or system file and
    // a missing file needs no separate test.
    for (DWORD a : {DWORD(FILE_ATTRIBUTE_DIRECTORY), DWORD(FILE_ATTRIBUTE_HIDDEN), DWORD(FILE_ATTRIBUTE_SYSTEM),
                    DWORD(FILE_ATTRIBUTE_TEMPORARY), DWORD(INVALID_FILE_ATTRIBUTES)})
        EXPECT_FALSE(docs.FileAttrCheck(a)) << a;
    EXPECT_FALSE(docs.FileInfoCheck(folder.c_str()));
    EXPECT_TRUE(docs.IsDocTipDropCopy()) << "default 1";
    // A tip of another kind, used below to show that a single one in the list makes IsDocOnly
    // false, while an empty list counts as documents only.
    long plan = 0;
    data.FukuroLockOpen(db, 0x3000);
    data.ClearTip();
    data.SetTipFlag(0x100);
    data.PutTip(db, 0x3000, &plan);
    data.FukuroClose(db, 0x3000);
    CSelectTips mixed;
    mixed.Add(PutDocTip(db, "x.txt"));
    EXPECT_TRUE(docs.IsDocOnly(&mixed));
    mixed.Add(plan);
    EXPECT_FALSE(docs.IsDocOnly(&mixed));
    CSelectTips none;
    EXPECT_TRUE(docs.IsDocOnly(&none));
}

// Hosts make the object by the members they know of (database object and id, the shell's
// desktop folder, the window, the folder): it never needs more room than those.
TEST(DocTipObjects, NoLargerThanTheirMembers)
{
    // The sum has no room for a virtual table pointer, so adding a virtual function or another
    // field can break this limit.
    EXPECT_LE(sizeof(CDocTipTreat), sizeof(CWEXAObj*) + sizeof(long) + sizeof(void*) + sizeof(CWnd*) + sizeof(CString));
}
