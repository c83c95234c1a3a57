/*
 * Checks the order, the lookup and above all the ownership rules of PEList, whose items decide for
 * themselves what they equal. An add that returns 0 gives the item to the list, which deletes it
 * in RemoveAll or at its own end; an add that returns 1 leaves it with the caller, and the
 * removing calls hand it back. Temporary items serve as search keys, and a shared counter of
 * deletions shows who deleted what.
 */
#include "PEList.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Temporary keys count as well when they are destroyed, so a test sets this to 0 just before the
// deletions it wants to measure.
int g_itemsDeleted = 0;

class NameItem : public PEListItem {
public:
    explicit NameItem(const std::string& name) : name(name) {}
    ~NameItem() override { ++g_itemsDeleted; }
    uint32_t IsEqual(const PEListItem& other) const override
    {
        // The cast gives null for an item of another class, which then counts as unequal.
        const NameItem* item = dynamic_cast<const NameItem*>(&other);
        return item && item->name == name;
    }
    std::string name;
};

// Usable only on lists of NameItem, because of the static_cast. GetNext finds its place by an
// equal item, which is unambiguous as the list refuses duplicates.
std::vector<std::string> Names(const PEList& list)
{
    std::vector<std::string> out;
    for (PEListItem* item = list.GetHead(); item; item = list.GetNext(*item))
        out.push_back(static_cast<NameItem*>(item)->name);
    return out;
}

TEST(PEListTest, KeyedAddFindAndIteration)
{
    g_itemsDeleted = 0;
    {
        PEList list;
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(nullptr, list.GetHead());
        EXPECT_EQ(nullptr, list.GetTail());
        EXPECT_EQ(0, list.AddHead(new NameItem("b")).Get());
        EXPECT_EQ(0, list.AddHead(new NameItem("a")).Get());
        EXPECT_EQ(0, list.AddTail(new NameItem("c")).Get());
        EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Names(list));

        // Each duplicate is added at the end opposite its equal, so the refusal must come from a
        // search of the list, not from a look at the nearest item.
        NameItem* dupHead = new NameItem("b");
        NameItem* dupTail = new NameItem("a");
        EXPECT_EQ(1, list.AddHead(dupHead).Get());   // the caller keeps it
        EXPECT_EQ(1, list.AddTail(dupTail).Get());
        delete dupHead;
        delete dupTail;
        EXPECT_EQ(1, list.AddHead(nullptr).Get());
        EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), Names(list));

        EXPECT_TRUE(list.Exists(NameItem("c")));
        EXPECT_FALSE(list.Exists(NameItem("z")));
        EXPECT_EQ("c", static_cast<NameItem*>(list.GetTail())->name);
        EXPECT_EQ(nullptr, list.GetNext(NameItem("c")));   // the last item
        // Null is also the answer for the last item, so the result alone does not tell the two
        // cases apart.
        EXPECT_EQ(nullptr, list.GetNext(NameItem("z")));   // a missing key
        EXPECT_EQ("c", static_cast<NameItem*>(list.GetNext(NameItem("b")))->name);

        // The base item matches nothing.
        EXPECT_EQ(nullptr, list.Find(PEListItem()));
        // Set last in the scope, so that only the deletions made by the list's destructor are
        // counted.
        g_itemsDeleted = 0;
    }
    EXPECT_EQ(3, g_itemsDeleted);   // the list deleted its own items
}

TEST(PEListTest, RemovalHandsItemsToTheCaller)
{
    PEList list;
    for (const char* n : {"e", "d", "c", "b", "a"})
        list.AddHead(new NameItem(n));
    g_itemsDeleted = 0;
    // All five removals run here, top to bottom, before the loop looks at any result. From a b c d
    // e they leave a b d e, then b d e, then b d, then b; the missing key changes nothing.
    struct Step { const char* what; PEListItem* item; const char* expected; } steps[] = {
        {"middle", list.Remove(NameItem("c")), "c"},
        {"missing", list.Remove(NameItem("z")), nullptr},
        {"head", list.RemoveHead(), "a"},
        {"tail", list.RemoveTail(), "e"},
        {"last by key", list.Remove(NameItem("d")), "d"},
    };
    for (const Step& s : steps) {
        if (!s.expected) {
            EXPECT_EQ(nullptr, s.item) << s.what;
            continue;
        }
        ASSERT_NE(nullptr, s.item) << s.what;
        EXPECT_EQ(s.expected, static_cast<NameItem*>(s.item)->name) << s.what;
        delete s.item;
    }
    EXPECT_EQ((std::vector<std::string>{"b"}), Names(list));
    // A single item is head and tail at once.
    EXPECT_EQ(list.GetHead(), list.GetTail());
    PEListItem* last = list.RemoveTail();
    EXPECT_EQ("b", static_cast<NameItem*>(last)->name);
    delete last;
    EXPECT_TRUE(list.IsEmpty());
    EXPECT_EQ(nullptr, list.RemoveHead());
    EXPECT_EQ(nullptr, list.RemoveTail());
    list.AddTail(new NameItem("x"));
    list.AddTail(new NameItem("y"));
    // Clears the deletions the test made itself, so that the 2 below belongs to RemoveAll.
    g_itemsDeleted = 0;
    EXPECT_EQ(0, list.RemoveAll().Get());
    EXPECT_EQ(2, g_itemsDeleted);
    EXPECT_TRUE(list.IsEmpty());
}

TEST(PEListTest, IdentifierItems)
{
    PEList list;
    EXPECT_EQ(0, PEIDItem::AddTo(list, MakeIDC(5, 0)).Get());
    EXPECT_EQ(1, PEIDItem::AddTo(list, MakeIDC(5, 0)).Get());
    EXPECT_EQ(0, PEIDItem::AddTo(list, MakeIDP(5, 0)).Get());   // another code
    // Both kinds share a code, so whichever is added first is accepted and the other refused. C++
    // leaves the order of the two calls open, but the sum is 1 either way.
    EXPECT_EQ(1, PEIDItem::AddTo(list, MakeIDr(9, 0)).Get() + PEIDItem::AddTo(list, MakeIDH(9, 0)).Get());
    EXPECT_TRUE(list.Exists(PEIDItem(MakeIDC(5, 0))));
    EXPECT_FALSE(list.Exists(NameItem("C_5")));   // an item of another class
    EXPECT_EQ(0, PEIDItem::RemoveFrom(list, MakeIDC(5, 0)).Get());
    EXPECT_EQ(1, PEIDItem::RemoveFrom(list, MakeIDC(5, 0)).Get());
    // Invalid identifiers equal nothing, so they pile up and are never found.
    EXPECT_EQ(0, PEIDItem::AddTo(list, PEID()).Get());
    EXPECT_EQ(0, PEIDItem::AddTo(list, PEID()).Get());
    EXPECT_EQ(1, PEIDItem::RemoveFrom(list, PEID()).Get());
}

}  // namespace
