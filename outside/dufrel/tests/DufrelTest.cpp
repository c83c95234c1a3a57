#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "dufrel.h"

namespace {

TEST(Dufrel, SixtyTwoDistinctRegisteredMessages)
{
    unsigned int ids[DUFREL_MESSAGE_COUNT + 1] = {};
    ids[DUFREL_MESSAGE_COUNT] = 0xABCD;
    EXPECT_EQ(62, GetAllMessageID(ids));
    EXPECT_EQ(0xABCDu, ids[DUFREL_MESSAGE_COUNT]);   // nothing past the 62
    std::set<unsigned int> distinct(ids, ids + DUFREL_MESSAGE_COUNT);
    EXPECT_EQ(62u, distinct.size());
    for (int i = 0; i < DUFREL_MESSAGE_COUNT; ++i)
        EXPECT_GE(ids[i], 0xC000u) << i;   // the range of registered messages
    // The same numbers on every call (and in every process): they come from the names.
    unsigned int again[DUFREL_MESSAGE_COUNT] = {};
    GetAllMessageID(again);
    EXPECT_TRUE(std::equal(ids, ids + DUFREL_MESSAGE_COUNT, again));
    EXPECT_EQ(ids[39], RegisterWindowMessageA("VEMOMSG_SUITE39"));
    EXPECT_EQ(0, GetAllMessageID(nullptr));
}

TEST(Dufrel, ExportedByItsPlainName)
{
    HMODULE h = GetModuleHandleA("dufrel.dll");
    ASSERT_NE(nullptr, h);
    EXPECT_NE(nullptr, reinterpret_cast<void*>(GetProcAddress(h, "GetAllMessageID")));
    EXPECT_EQ(nullptr, reinterpret_cast<void*>(GetProcAddress(h, "GetAllMessageID@4")));
}

}  // namespace
