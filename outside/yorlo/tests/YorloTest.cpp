/*
 * Exercises the channel, backup, restore, line-setting and scripting calls of yorlo.dll against a
 * real CWEXAObj database, then checks how the library exports them. The fixture gives each of its
 * tests a database and a backup folder named after the process. The library keeps its state in the
 * loaded module, so a reset before and after each fixture test keeps scripts, call counts and the
 * chosen receive database from leaking into the next. A backup test opens a channel, chooses the
 * receive database, backs up, changes the data and restores.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "CWEXAObj.h"
#include "yorlo.h"

namespace {

// The fixture's obj serves both as the database given to YorloOpen and as the tests' own means of
// changing and reading the data, so what a restore does can be seen through it directly.
class YorloTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        YorloReset();
        db = obj.CreateDB("device");
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        folder = std::string(temp) + "yorlo_test_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        YorloSetBackupFolder(folder.c_str());
    }
    void TearDown() override
    {
        // Closing comes first because YorloReset leaves open channels alone. A test stopped by a
        // failed ASSERT would otherwise leave its channel in the count that YorloOpenChannels
        // gives the next test.
        if (channel)
            YorloClose(&channel);
        // The backup has to go before the folder, as RemoveDirectoryA takes only an empty one.
        // When the test wrote no backup, the delete just fails and nothing depends on it.
        DeleteFileA(BackupFile().c_str());
        RemoveDirectoryA(folder.c_str());
        YorloReset();
    }
    std::string BackupFile()
    {
        char path[MAX_PATH];
        YorloGetBackupFile(path, sizeof path);
        return path;
    }
    // A tip named name in container kind.
    long AddTip(long kind, const char* name, const char* data = "")
    {
        // The tip is built up in obj's current tip and then stored by PutTip, with the container
        // opened for the change and closed again afterwards.
        obj.FukuroLockOpen(db, kind);
        obj.ClearTip();
        obj.SetName(name);
        // The length comes from strlen, so data ends at its first zero byte: "data\0x" is stored
        // as the 4 bytes "data".
        obj.SetData(data, static_cast<unsigned short>(strlen(data)));
        // A fixed date lets the restore test compare it to the second.
        obj.SetDate(CPIMTime(2001, 2, 3, 4, 5, 6));
        long id = 0;
        obj.PutTip(db, kind, &id);
        obj.FukuroClose(db, kind);
        return id;
    }
    // Loads each listed tip into obj to read its name, so whatever tip obj held before the call is
    // replaced.
    std::vector<std::string> Names(long kind)
    {
        std::vector<std::string> names;
        CSelectTips tips;
        obj.GetTipList(db, kind, &tips);
        for (int i = 0; i < tips.GetCount(); ++i) {
            obj.GetTip(db, kind, tips.GetAt(i));
            CString n;
            obj.GetName(&n);
            names.push_back(n.GetString());
        }
        return names;
    }
    CWEXAObj obj;
    long db = 0;
    YORLO channel = nullptr;
    std::string folder;
};

TEST_F(YorloTest, ChannelStepsInEachState)
{
    // Nothing open: every channel call refuses.
    EXPECT_EQ(YORLO_ERR_NOCHANNEL, YorloClose(&channel));
    // A null handle is refused before the db argument matters: db is valid here and the result is
    // still YORLO_ERR_NOCHANNEL.
    EXPECT_EQ(YORLO_ERR_NOCHANNEL, YorloConnect(&channel));
    EXPECT_EQ(YORLO_ERR_NOCHANNEL, YorloSetReceiveDB(&channel, db));
    EXPECT_EQ(YORLO_ERR_NODB, YorloOpen(nullptr, nullptr, &channel));
    ASSERT_EQ(YORLO_OK, YorloOpen(nullptr, &obj, &channel));
    ASSERT_NE(nullptr, channel);
    EXPECT_EQ(1, YorloOpenChannels());
    // An open channel's handle is never written over.
    YORLO kept = channel;
    EXPECT_EQ(YORLO_ERR_STATE, YorloOpen(nullptr, &obj, &channel));
    EXPECT_EQ(kept, channel);
    EXPECT_EQ(1, YorloOpenChannels());
    EXPECT_EQ(YORLO_ERR_NODB, YorloSetReceiveDB(&channel, 0));
    // The first call fails on 0, this one on an identifier the test never created. Neither failure
    // spoils the channel, as the valid choice that follows shows.
    EXPECT_EQ(YORLO_ERR_NODB, YorloSetReceiveDB(&channel, db + 100));
    EXPECT_EQ(YORLO_OK, YorloSetReceiveDB(&channel, db));
    EXPECT_EQ(YORLO_ERR_STATE, YorloDisconnect(&channel));
    EXPECT_EQ(YORLO_OK, YorloConnect(&channel));
    EXPECT_EQ(YORLO_ERR_STATE, YorloConnect(&channel));
    EXPECT_EQ(YORLO_OK, YorloDisconnect(&channel));
    EXPECT_EQ(YORLO_OK, YorloClose(&channel));
    EXPECT_EQ(nullptr, channel);
    EXPECT_EQ(0, YorloOpenChannels());
    // YorloClose clears only the variable it is given, so kept still holds the old value. The
    // library has to recognise it as closed instead of using it.
    EXPECT_EQ(YORLO_ERR_NOCHANNEL, YorloClose(&kept));   // a stale handle names nothing
}

TEST_F(YorloTest, LineSettingsInArgumentOrder)
{
    CString a[6];
    YorloGetLineSettings(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
    EXPECT_STREQ("LOOP", a[2].GetString());
    // The texts all differ, so two swapped arguments would show. The Japanese ones also check that
    // multi-byte text comes back unchanged, and the null one must read back as empty.
    YorloSetLineSettings("COM1", "flow=hard", "MODEM", "時刻", "名前", nullptr);
    YorloGetLineSettings(&a[0], &a[1], &a[2], &a[3], &a[4], &a[5]);
    const char* want[6] = {"COM1", "flow=hard", "MODEM", "時刻", "名前", ""};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(want[i], a[i].GetString()) << i;
}

TEST_F(YorloTest, ARestoreBringsBackExactlyWhatWasBackedUp)
{
    AddTip(0x3000, "plan one", "data\0x");
    AddTip(0x3008, "anniversary");
    // A profile value is set beside the tips because the backup has to cover it as well: 7 is
    // saved, 9 is written later and 7 must return.
    obj.EstFileWriteLong(db, "Main", "Key", 7);
    ASSERT_EQ(YORLO_OK, YorloOpen(nullptr, &obj, &channel));
    ASSERT_EQ(YORLO_OK, YorloSetReceiveDB(&channel, db));
    // The receive database must be chosen before this close, since choosing needs an open channel.
    // The choice outlives the channel.
    ASSERT_EQ(YORLO_OK, YorloClose(&channel));   // a backup needs no open channel
    ASSERT_EQ(YORLO_OK, YorloBackup(nullptr));
    const std::string file = BackupFile();
    EXPECT_EQ(folder + "\\yorlo" + std::to_string(db) + ".bak", file);
    // The device's data changes after the backup ...
    AddTip(0x3000, "plan two");
    // Together the changes make the restore do three things: drop an added tip, overwrite a
    // changed value and bring back a removed tip.
    obj.EstFileWriteLong(db, "Main", "Key", 9);
    CSelectTips anniversaries;
    obj.GetTipList(db, 0x3008, &anniversaries);
    obj.FukuroLockOpen(db, 0x3008);
    obj.RemoveTip(db, 0x3008, anniversaries);
    obj.FukuroClose(db, 0x3008);
    // ... and the restore puts it back as it was.
    CTime any;
    // The time was never set and counts as 0, so the backup's own time is not compared.
    ASSERT_EQ(YORLO_OK, YorloRestore(nullptr, CString(file.c_str()), &any));
    EXPECT_EQ(std::vector<std::string>{"plan one"}, Names(0x3000));
    EXPECT_EQ(std::vector<std::string>{"anniversary"}, Names(0x3008));
    long value = 0;
    obj.EstFileReadLong(db, "Main", "Key", 0, &value);
    EXPECT_EQ(7, value);
    CSelectTips plans;
    obj.GetTipList(db, 0x3000, &plans);
    ASSERT_EQ(1, plans.GetCount());
    obj.GetTip(db, 0x3000, plans.GetAt(0));
    char* bytes = nullptr;
    unsigned short length = 0;
    obj.GetData(&bytes, &length);
    // Both sides come to the 4 bytes "data". Building the string from pointer and length also
    // checks the stored length, which a plain C string comparison would miss.
    EXPECT_EQ(std::string("data\0x", 6).substr(0, 4), std::string(bytes, length));
    CPIMTime date;
    obj.GetDate(&date);
    EXPECT_TRUE(date == CPIMTime(2001, 2, 3, 4, 5, 6));
    // New tips never take a restored identifier.
    long fresh = AddTip(0x3000, "after");
    // The list in plans was read before this tip was added, so its first entry is still the
    // restored one. Reusing that identifier would make two tips share it.
    EXPECT_NE(plans.GetAt(0), fresh);
}

TEST_F(YorloTest, ABadOrWrongBackupChangesNothing)
{
    AddTip(0x3000, "kept");
    // This holds only because SetUp's reset made the library forget the receive database of an
    // earlier test.
    ASSERT_EQ(YORLO_ERR_NOTSELECTED, YorloBackup(nullptr)) << "no receive database chosen yet";
    ASSERT_EQ(YORLO_OK, YorloOpen(nullptr, &obj, &channel));
    ASSERT_EQ(YORLO_OK, YorloSetReceiveDB(&channel, db));
    ASSERT_EQ(YORLO_OK, YorloBackup(nullptr));
    const std::string file = BackupFile();
    // The database now holds "kept" and "later" but the backup only "kept", so a restore that did
    // any of its work before refusing would show in the names.
    AddTip(0x3000, "later");
    const std::vector<std::string> now = Names(0x3000);
    // Another time than the backup's.
    CTime other(1999, 1, 1, 0, 0, 0);
    EXPECT_EQ(YORLO_ERR_WRONGBACKUP, YorloRestore(nullptr, CString(file.c_str()), &other));
    EXPECT_EQ(YORLO_ERR_FILE, YorloRestore(nullptr, CString((folder + "\\none.bak").c_str()), nullptr));
    // Damaged files: cut short, a byte changed inside a length, not a backup at all.
    std::vector<char> bytes;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        // An int is needed here: in a char, a data byte of 0xFF could not be told from EOF.
        int c;
        while ((c = std::fgetc(f)) != EOF)
            bytes.push_back(static_cast<char>(c));
        std::fclose(f);
    }
    // The test below changes the byte at offset 51, so the file must be longer than that.
    ASSERT_GT(bytes.size(), 60u);
    const std::string bad = folder + "\\bad.bak";
    auto tryBytes = [&](const std::vector<char>& b) {
        FILE* f = std::fopen(bad.c_str(), "wb");
        std::fwrite(b.data(), 1, b.size(), f);
        std::fclose(f);
        return YorloRestore(nullptr, CString(bad.c_str()), nullptr);
    };
    // The damage is at the very end, so a restore that replaced items while still reading would
    // already have changed the database when it noticed.
    std::vector<char> cut(bytes.begin(), bytes.end() - 3);
    EXPECT_EQ(YORLO_ERR_WRONGBACKUP, tryBytes(cut));
    std::vector<char> longer = bytes;
    // The offset adds up to 51, the last byte of a little-endian length that starts at 48. With
    // 0x7F there the length is over two thousand million, far past the end of the file.
    longer[20 + 8 + 4 + 4 + 4 + 4 + 4 + 3] = 0x7F;   // the first tip's name length, high byte
    EXPECT_EQ(YORLO_ERR_WRONGBACKUP, tryBytes(longer));
    EXPECT_EQ(YORLO_ERR_WRONGBACKUP, tryBytes(std::vector<char>(100, 'x')));
    EXPECT_EQ(now, Names(0x3000));
    // TearDown deletes only the last backup, and a file left here would keep the folder from being
    // removed.
    DeleteFileA(bad.c_str());
    // The right one works.
    EXPECT_EQ(YORLO_OK, YorloRestore(nullptr, CString(file.c_str()), nullptr));
    EXPECT_EQ(std::vector<std::string>{"kept"}, Names(0x3000));
}

TEST_F(YorloTest, ScriptedResultsAndDelays)
{
    YorloScriptResult(6, YORLO_CANCELLED);
    YorloScriptDelay(6, 200);
    DWORD start = GetTickCount();
    // No receive database is chosen, so the unscripted call would give YORLO_ERR_NOTSELECTED.
    // Getting YORLO_CANCELLED proves that the script answers first.
    EXPECT_EQ(YORLO_CANCELLED, YorloBackup(nullptr));
    // The bound is below the 200 ms asked for because GetTickCount moves in steps of several
    // milliseconds. The unsigned difference stays right even when the counter wraps.
    EXPECT_GE(GetTickCount() - start, 150u);
    EXPECT_EQ(1, YorloCallCount(6));
    YorloScriptResult(1, 42);
    EXPECT_EQ(42, YorloOpen(nullptr, &obj, &channel));
    // A scripted failure must leave the handle as it was, or TearDown would try to close a channel
    // that never existed.
    EXPECT_EQ(nullptr, channel);
    YorloScriptResult(1, 0);   // the work comes back
    EXPECT_EQ(YORLO_OK, YorloOpen(nullptr, &obj, &channel));
}

TEST(YorloExports, EntryPointsByOrdinalOnly)
{
    // The import library already made the loader bring the DLL in, so the handle is only looked up
    // and must not be freed.
    HMODULE h = GetModuleHandleA("yorlo.dll");
    ASSERT_NE(nullptr, h);
    for (int ordinal : {1, 2, 3, 4, 6, 7, 16, 17})
        EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(h, MAKEINTRESOURCEA(ordinal)))) << ordinal;
    // YorloOpen is declared dllimport, so its address is the one in the DLL and not that of a
    // local jump stub. That makes the two comparable.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(h, MAKEINTRESOURCEA(1))), reinterpret_cast<void*>(&YorloOpen));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(h, MAKEINTRESOURCEA(7))), reinterpret_cast<void*>(&YorloRestore));
    // "YorloOpen@12" is the decorated __stdcall name: three 4-byte arguments make 12 bytes.
    for (const char* name : {"YorloOpen", "YorloOpen@12", "YorloBackup", "YorloRestore"})
        EXPECT_EQ(nullptr, reinterpret_cast<void*>(GetProcAddress(h, name))) << name;
    EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(h, "YorloScriptResult")));
}

}  // namespace
