/*
 * Checks the array, list and map collections through their typed classes. The tests compare whole
 * contents after each group of changes, and look hardest at the edges: positions past the end, a
 * collection passed to itself, elements passed by reference into their own array, and null or
 * empty keys and values. The steps within a test build on one another, so changing one step
 * changes the contents expected later.
 */
#include "CArray.h"
#include "CList.h"
#include "CMap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

// Copies the array into a vector, so a test can compare size, order and values in one expectation.
std::vector<int> Items(const CDWordArray& a)
{
    std::vector<int> v;
    for (int i = 0; i < a.GetSize(); ++i)
        v.push_back(static_cast<int>(a[i]));
    return v;
}

TEST(ArrayTest, InsertRemoveAndGrow)
{
    CDWordArray a;
    EXPECT_EQ(-1, a.GetUpperBound());
    for (DWORD i = 1; i <= 5; ++i)
        EXPECT_EQ(static_cast<int>(i - 1), a.Add(i));
    a.InsertAt(0, 9);
    // Puts two copies of 8 before index 3.
    a.InsertAt(3, 8, 2);
    EXPECT_EQ((std::vector<int>{9, 1, 2, 8, 8, 3, 4, 5}), Items(a));
    // Takes out three elements from index 1 on: 1, 2 and the first 8.
    a.RemoveAt(1, 3);
    EXPECT_EQ((std::vector<int>{9, 8, 3, 4, 5}), Items(a));
    a.InsertAt(7, 6);   // past the end: the gap is zero-filled
    EXPECT_EQ((std::vector<int>{9, 8, 3, 4, 5, 0, 0, 6}), Items(a));
    // Index 9 is one past the end of eight elements plus a gap, so the size becomes 10.
    a.SetAtGrow(9, 1);
    EXPECT_EQ(10, a.GetSize());
    a.SetSize(2);
    EXPECT_EQ((std::vector<int>{9, 8}), Items(a));
    CDWordArray b;
    b.Copy(a);
    // The source grows while it is being appended, so its original length of 2 has to be settled
    // first.
    b.Append(b);
    EXPECT_EQ((std::vector<int>{9, 8, 9, 8}), Items(b));
    // The whole of b goes in before index 1, between the 9 and the 8 of a.
    a.InsertAt(1, &b);
    EXPECT_EQ((std::vector<int>{9, 9, 8, 9, 8, 8}), Items(a));
    a.RemoveAll();
    EXPECT_TRUE(a.IsEmpty());
}

TEST(ArrayTest, StringElementsSurviveGrowthAndSelfReference)
{
    CStringArray a;
    a.Add("first");
    for (int i = 0; i < 100; ++i)
        a.Add(a[0]);   // the argument lives in the block that grows
    EXPECT_EQ(101, a.GetSize());
    EXPECT_STREQ("first", a[100]);
    // Grows from 101 to 201 elements; 101 to 199 are the gap, and must be valid empty strings.
    a.SetAtGrow(200, a[5]);
    EXPECT_STREQ("first", a[200]);
    EXPECT_TRUE(a[150].IsEmpty());
    // Again an element of the same array; the size is now 204, and removing 150 leaves the 54
    // checked below.
    a.InsertAt(0, a[200], 3);
    EXPECT_STREQ("first", a[0]);
    a.RemoveAt(0, 150);
    EXPECT_EQ(54, a.GetSize());
    // Giving back spare room may move the elements, so the last one is read again afterwards.
    a.FreeExtra();
    EXPECT_STREQ("first", a[53]);
}

TEST(ArrayTest, PointerArrayKeepsPointersOnly)
{
    int values[3] = {1, 2, 3};
    CPtrArray a;
    for (int& v : values)
        a.Add(&v);
    // Removes the pointer and closes the gap; the integer it pointed to keeps its value.
    a.RemoveAt(1);
    EXPECT_EQ(&values[2], a[1]);
    EXPECT_EQ(2, values[1]);
}

TEST(ListTest, PositionsInsertAndRemove)
{
    CStringList l;
    POSITION b = l.AddTail("b");
    l.AddHead("a");
    POSITION d = l.AddTail("d");
    l.InsertBefore(d, "c");
    l.InsertAfter(d, "e");
    std::string joined;
    // GetNext returns the element and moves p on; p turns null after the tail, which ends the
    // loop.
    for (POSITION p = l.GetHeadPosition(); p;)
        joined += l.GetNext(p).GetString();
    EXPECT_EQ("abcde", joined);
    joined.clear();
    for (POSITION p = l.GetTailPosition(); p;)
        joined += l.GetPrev(p).GetString();
    EXPECT_EQ("edcba", joined);
    EXPECT_EQ(b, l.Find("b"));
    // The search starts after the given position, so the element at b itself is not found again.
    EXPECT_EQ(nullptr, l.Find("b", b));
    EXPECT_STREQ("c", l.GetAt(l.FindIndex(2)));
    EXPECT_EQ(nullptr, l.FindIndex(5));
    EXPECT_EQ(nullptr, l.FindIndex(-1));
    l.RemoveAt(b);
    EXPECT_STREQ("a", l.RemoveHead());
    EXPECT_STREQ("e", l.RemoveTail());
    EXPECT_EQ(2, l.GetCount());
    EXPECT_STREQ("c", l.GetHead());
    EXPECT_STREQ("d", l.GetTail());
    // The list holds c and d here. Walking until the tail would not end, since each step adds a
    // new tail.
    l.AddTail(&l);   // a list appended to itself doubles once
    EXPECT_EQ(4, l.GetCount());
    l.RemoveAll();
    EXPECT_TRUE(l.IsEmpty());
    EXPECT_EQ(nullptr, l.GetHeadPosition());
}

TEST(ListTest, PointerList)
{
    int x = 0, y = 0;
    CPtrList l;
    l.AddTail(&x);
    l.AddHead(&y);
    EXPECT_EQ(&y, l.GetHead());
    EXPECT_NE(nullptr, l.Find(&x));
    CPtrList other;
    // The other list goes in as a block that keeps its order: y stays at the head and x at the
    // tail.
    other.AddHead(&l);
    EXPECT_EQ(&y, other.GetHead());
    EXPECT_EQ(&x, other.GetTail());
}

TEST(MapTest, LookupSetRemoveAndIterate)
{
    // One bucket puts all 50 keys into a single chain, so lookup and removal must work within it;
    // the larger tables spread them out.
    for (UINT buckets : {1u, 17u, 97u}) {
        CMapStringToPtr m;
        m.InitHashTable(buckets);
        for (int i = 0; i < 50; ++i) {
            CString key;
            key.Format("k%d", i);
            // Adding 1 keeps the first value from being null.
            m.SetAt(key, reinterpret_cast<void*>(static_cast<size_t>(i + 1)));
        }
        // Assigning through the index replaces the value of an existing key, so the count stays at
        // 50.
        m["k7"] = reinterpret_cast<void*>(700);
        EXPECT_EQ(50, m.GetCount());
        void* v = nullptr;
        EXPECT_TRUE(m.Lookup("k7", v));
        EXPECT_EQ(reinterpret_cast<void*>(700), v);
        EXPECT_FALSE(m.Lookup("K7", v));   // keys keep their case
        EXPECT_TRUE(m.RemoveKey("k7"));
        EXPECT_FALSE(m.RemoveKey("k7"));
        std::set<std::string> seen;
        POSITION p = m.GetStartPosition();
        while (p) {
            CString key;
            // Moves p to the next entry, or to null after the last one. The set would expose an
            // entry that came up twice, as it would then hold fewer than 49 keys.
            m.GetNextAssoc(p, key, v);
            seen.insert(key.GetString());
        }
        EXPECT_EQ(49u, seen.size()) << buckets;
        EXPECT_EQ(0u, seen.count("k7"));
        m.RemoveAll();
        EXPECT_EQ(nullptr, m.GetStartPosition());
    }
}

TEST(MapTest, ShiftJisKeysAndStringValues)
{
    CMapStringToString m;
    // A key compared byte by byte stays apart from the plain "A" set next.
    m.SetAt("\x83\x41", "kana A");   // trail byte 'A'
    m.SetAt("A", "letter A");
    CString v;
    EXPECT_TRUE(m.Lookup("\x83\x41", v));
    EXPECT_STREQ("kana A", v);
    EXPECT_TRUE(m.Lookup("A", v));
    EXPECT_STREQ("letter A", v);
    // An empty key is not found until it has been set, and is then a key like the others.
    EXPECT_FALSE(m.Lookup("", v));
    m.SetAt("", "empty");
    EXPECT_TRUE(m.Lookup("", v));
    EXPECT_STREQ("empty", v);
}

TEST(MapTest, WordAndPointerKeys)
{
    CMapWordToPtr w;
    w.SetAt(0x3000, &w);
    w.SetAt(0x3007, nullptr);
    // Starts as 1, so the null read back shows that a stored null counts as found.
    void* v = reinterpret_cast<void*>(1);
    EXPECT_TRUE(w.Lookup(0x3007, v));
    EXPECT_EQ(nullptr, v);
    EXPECT_FALSE(w.Lookup(0x3008, v));
    CMapPtrToPtr p;
    int a = 0, b = 0;
    p[&a] = &b;
    EXPECT_TRUE(p.Lookup(&a, v));
    EXPECT_EQ(&b, v);
    // Keys are compared by address: b is stored as a value, which does not make it a key.
    EXPECT_FALSE(p.Lookup(&b, v));
}

}  // namespace
