#include "FileMapping.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "PETrace.h"

namespace {

// A name of this process only, so that tests running beside it in the prefix cannot clash.
std::string Name(const char* what)
{
    char name[64];
    std::snprintf(name, sizeof name, "FileMappingTest_%s_%lu", what, GetCurrentProcessId());
    return name;
}

std::string Hex(const void* p)
{
    char text[16];
    std::snprintf(text, sizeof text, "%08x", (unsigned)(UINT_PTR)p);
    return text;
}

std::string Dec(HANDLE h)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", (int)(INT_PTR)h);
    return text;
}

TEST(FileMappingTest, OpeningAMissingNameLeavesNothingAndWritesNothing)
{
    PETraceCapture capture;
    FileMapping m;
    EXPECT_FALSE(m.Open(Name("missing").c_str()));
    EXPECT_EQ(nullptr, m.GetMapping());
    EXPECT_EQ(nullptr, m.GetView());
    EXPECT_EQ(0u, m.GetSize());
    EXPECT_EQ("", capture.Text(1));
    m.Close();
    EXPECT_EQ("", capture.Text(1));
}

TEST(FileMappingTest, CreateOpenAndCloseWithTheirLines)
{
    const std::string name = Name("round");
    PETraceCapture capture;
    FileMapping writer;
    ASSERT_TRUE(writer.Create(name.c_str(), 100));
    ASSERT_NE(nullptr, writer.GetMapping());
    ASSERT_NE(nullptr, writer.GetView());
    EXPECT_GE(writer.GetSize(), 100u);
    EXPECT_EQ("CreateFileMapping 成功。<" + Dec(writer.GetMapping()) + ">\n\r"
              "MapViewOfFile 成功。<" + Hex(writer.GetView()) + ">\n\r",
              capture.Text(1));
    std::memcpy(writer.GetView(), "\x00\x00\x00\x05hello", 9);

    capture.Reset();
    FileMapping reader;
    ASSERT_TRUE(reader.Open(name.c_str()));
    EXPECT_EQ("OpenFileMapping 成功。<" + Dec(reader.GetMapping()) + ">\n\r"
              "MapViewOfFile 成功。<" + Hex(reader.GetView()) + ">\n\r",
              capture.Text(1));
    // The view's readable size is whole pages: a reader bounds its lengths by it.
    EXPECT_GE(reader.GetSize(), 100u);
    EXPECT_EQ(0u, reader.GetSize() % 4096);
    EXPECT_EQ(0, std::memcmp(reader.GetView(), "\x00\x00\x00\x05hello", 9));

    capture.Reset();
    void* view = reader.GetView();
    HANDLE handle = reader.GetMapping();
    reader.Close();
    EXPECT_EQ("UnmapViewOfFile します。<" + Hex(view) + ">\n\r"
              "CloseHandle します。<" + Dec(handle) + ">\n\r",
              capture.Text(1));
    EXPECT_EQ(nullptr, reader.GetMapping());
    EXPECT_EQ(nullptr, reader.GetView());
    capture.Reset();
    reader.Close();   // nothing left to close
    EXPECT_EQ("", capture.Text(1));
    writer.Close();
}

TEST(FileMappingTest, CreateOverAnExistingMapping)
{
    const std::string name = Name("existing");
    FileMapping first;
    ASSERT_TRUE(first.Create(name.c_str(), 4096));
    std::memcpy(first.GetView(), "old", 3);

    // Larger than what exists: refused, nothing held.
    FileMapping larger;
    EXPECT_FALSE(larger.Create(name.c_str(), 3 * 4096));
    EXPECT_EQ(nullptr, larger.GetMapping());
    EXPECT_EQ(nullptr, larger.GetView());

    // Not larger: the existing mapping is taken as it is.
    FileMapping smaller;
    ASSERT_TRUE(smaller.Create(name.c_str(), 50));
    EXPECT_EQ(0, std::memcmp(smaller.GetView(), "old", 3));
    smaller.Close();
    first.Close();

    // Once every holder has closed it, the name is free for a new, larger mapping.
    FileMapping fresh;
    ASSERT_TRUE(fresh.Create(name.c_str(), 3 * 4096));
    EXPECT_GE(fresh.GetSize(), 3u * 4096u);
    fresh.Close();
}

}  // namespace
