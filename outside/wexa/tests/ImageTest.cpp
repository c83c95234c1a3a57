// A database's items as one block of bytes and back (GetImage, SetImage).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWEXAObj.h"

namespace {

// GetImage is called twice: a null buffer of length 0 asks only for the size, then the second call
// fills a buffer of exactly that size. The checks are EXPECT rather than ASSERT because an ASSERT
// needs a function that returns nothing.
std::vector<char> Image(CWEXAObj& obj, long db)
{
    long size = 0;
    EXPECT_EQ(WEXA_OK, obj.GetImage(db, nullptr, 0, &size));
    std::vector<char> image(static_cast<size_t>(size));
    long written = 0;
    EXPECT_EQ(WEXA_OK, obj.GetImage(db, image.data(), size, &written));
    EXPECT_EQ(size, written);
    return image;
}

TEST(DatabaseImage, CarriesTheItemsIntoAnotherDatabaseAndKeepsItsOwnRecords)
{
    CWEXAObj obj;
    const long from = obj.CreateDB("from"), to = obj.CreateDB("to");
    long kind = 0;
    ASSERT_EQ(WEXA_OK, obj.FukuroCreate(from, "plans", &kind));
    obj.FukuroLockOpen(from, kind);
    // The setters fill the object's current tip, and PutTip stores it in the container while that
    // is open. ClearTip comes first so that nothing of an earlier tip is carried along.
    obj.ClearTip();
    obj.SetName("名前");
    obj.SetMemo("memo");
    // The data starts with a zero byte, so the length 3 has to be given; read as a C string it
    // would be empty.
    obj.SetData("\0\1\2", 3);
    obj.SetStartTime(CPIMTime(2020, 5, 6, 7, 8, 9));
    obj.SetPriority(3);
    long id = 0;
    ASSERT_EQ(WEXA_OK, obj.PutTip(from, kind, &id));
    obj.FukuroClose(from, kind);
    obj.EstFileWriteLong(from, "Main", "Key", 12);
    // Set before the restore, so that the later check can show that SetImage leaves the folder
    // alone.
    obj.SetDBLocation(to, WEXA_LOCATION_DB, "C:\\to");

    const std::vector<char> image = Image(obj, from);
    ASSERT_EQ(WEXA_OK, obj.SetImage(to, image.data(), static_cast<long>(image.size())));
    // The two databases differ in name and folder, yet their images must match byte for byte, so
    // neither may be part of the block.
    EXPECT_EQ(image, Image(obj, to));
    // GetTip makes the restored tip current, and the getters below read from it.
    ASSERT_EQ(WEXA_OK, obj.GetTip(to, kind, id));
    CString text;
    obj.GetName(&text);
    EXPECT_STREQ("名前", text.GetString());
    char* data = nullptr;
    unsigned short length = 0;
    obj.GetData(&data, &length);
    EXPECT_EQ(std::string("\0\1\2", 3), std::string(data, length));
    CPIMTime start;
    obj.GetStartTime(&start);
    EXPECT_TRUE(start == CPIMTime(2020, 5, 6, 7, 8, 9));
    long value = 0;
    obj.EstFileReadLong(to, "Main", "Key", 0, &value);
    EXPECT_EQ(12, value);
    // The database's own name and folder stay; new kinds and tips never meet restored ones.
    obj.GetDBName(to, &text);
    EXPECT_STREQ("to", text.GetString());
    obj.GetDBLocation(to, WEXA_LOCATION_DB, &text);
    EXPECT_STREQ("C:\\to", text.GetString());
    long newKind = 0;
    obj.FukuroCreate(to, "more", &newKind);
    EXPECT_NE(kind, newKind);
}

TEST(DatabaseImage, ABadBlockChangesNothing)
{
    CWEXAObj obj;
    const long db = obj.CreateDB("db");
    obj.FukuroLockOpen(db, 0x3000);
    obj.ClearTip();
    obj.SetName("kept");
    long id = 0;
    obj.PutTip(db, 0x3000, &id);
    obj.FukuroClose(db, 0x3000);
    const std::vector<char> image = Image(obj, db);
    long size = 0;
    char small[4];
    // A buffer that is too small is an error, but the needed size is still reported, so a caller
    // can allocate and try again.
    EXPECT_EQ(WEXA_ERR_PARAM, obj.GetImage(db, small, sizeof small, &size));
    EXPECT_EQ(static_cast<long>(image.size()), size);
    EXPECT_EQ(WEXA_ERR_PARAM, obj.GetImage(db, nullptr, 0, nullptr));
    EXPECT_EQ(WEXA_ERR_NODB, obj.GetImage(db + 9, nullptr, 0, &size));
    EXPECT_EQ(WEXA_ERR_NODB, obj.SetImage(db + 9, image.data(), static_cast<long>(image.size())));
    // Every piece shorter than the whole, and the whole with a byte more, is refused.
    const long other = obj.CreateDB("other");
    // The lengths run from 0 to one byte short of the whole, so a cut at any position must be
    // noticed.
    for (size_t n = 0; n < image.size(); ++n)
        ASSERT_EQ(WEXA_ERR_FORMAT, obj.SetImage(other, image.data(), static_cast<long>(n))) << n;
    std::vector<char> longer = image;
    longer.push_back(0);
    EXPECT_EQ(WEXA_ERR_FORMAT, obj.SetImage(other, longer.data(), static_cast<long>(longer.size())));
    // A container that lists a tip the block does not hold; two tips of one identifier.
    std::vector<char> stray = image;
    stray[stray.size() - 4 - 4] = 0x55;   // the container's one identifier, low byte
    EXPECT_EQ(WEXA_ERR_FORMAT, obj.SetImage(other, stray.data(), static_cast<long>(stray.size())));
    EXPECT_EQ(WEXA_ERR_FORMAT, obj.SetImage(other, nullptr, 10));
    // After all the refused blocks the database must still give the same image as a new one, so no
    // refused block left a part of itself behind.
    EXPECT_EQ(Image(obj, obj.CreateDB("empty")), Image(obj, other));
}

}  // namespace
