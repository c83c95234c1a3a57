/*
 * Tests how trace calls turn into text on channels 1 and 2. A PETraceCapture on the stack collects
 * the output written during its lifetime, so each test opens one before the calls it wants to see
 * and reads it with Text. The last test also installs its own sink, which sees the raw pieces
 * before they are joined, and puts the old one back.
 */
#include "PETrace.h"

#include <gtest/gtest.h>

#include <string>

#include "PEHandle.h"
#include "PERegistry.h"
#include "PERep.h"

namespace {

TEST(PETraceTest, LineEndsAndGlobalLines)
{
    PETraceCapture capture;
    TraceGlobal("n=%d", 3);
    TraceGlobal2("%s", "two");
    PETraceLine(1, "plain");
    EXPECT_EQ("[Global]n=3\n\r" "plain\n\r", capture.Text(1));
    EXPECT_EQ("[Global]two\n", capture.Text(2));
}

TEST(PETraceTest, CapturesNest)
{
    PETraceCapture outer;
    TraceGlobal("a");
    {
        PETraceCapture inner;
        TraceGlobal("b");
        EXPECT_EQ("[Global]b\n\r", inner.Text(1));
    }
    TraceGlobal("c");
    EXPECT_EQ("[Global]a\n\r[Global]c\n\r", outer.Text(1));
}

TEST(PETraceTest, NothingIsWrittenWithoutASink)
{
    EXPECT_FALSE(PETraceEnabled());
    TraceGlobal("%s", "dropped");
    PETraceCapture capture;
    EXPECT_TRUE(PETraceEnabled());
    EXPECT_EQ("", capture.Text(1));
}

TEST(PETraceTest, BodyLines)
{
    PERegistry::Clear();
    PETraceCapture capture;
    {
        PEHandle h(MakeIDP(12, 0), 1);
        h.Trace("open %s", "COM1");
        h.Trace2("tick");
        h.Destroy();
        h.Trace("after");
    }
    // Destroy leaves the handle usable for tracing: lines written after it carry a leading "*",
    // including the "Deleted!!" line from the end of the inner scope.
    EXPECT_EQ("[P_12]Created!!\n\r[P_12]open COM1\n\r*[P_12]after\n\r*[P_12]Deleted!!\n\r",
              capture.Text(1));
    EXPECT_EQ("[P_12]tick\n", capture.Text(2));
}

// Each piece the sink sees must be at most 256 characters and end on a character boundary.
std::string g_pieceErrors;
void CheckingSink(int channel, const char* piece, int length)
{
    if (length > PETracePieceLimit)
        g_pieceErrors += "long piece;";
    int i = 0;
    // Steps over whole characters, so a piece ending on a lone lead byte pushes i to length + 1
    // and fails the comparison below.
    while (i < length)
        i += IsSjisLeadByte(static_cast<unsigned char>(piece[i])) ? 2 : 1;
    if (i != length)
        g_pieceErrors += "split character;";
}

TEST(PETraceTest, LongMessagesAreBoundedAndSplitCleanly)
{
    std::string kana;
    for (int i = 0; i < 3000; ++i)
        kana += "\x83\x41";   // 6000 bytes of double-byte characters
    {
        PETraceCapture capture;
        TraceGlobal("%s", kana.c_str());
        const std::string& text = capture.Text(1);
        // "[Global]" + at most 4095 characters of message + line end.
        ASSERT_EQ(8u + PETraceMessageLimit + 2u, text.size());
        EXPECT_EQ(kana.substr(0, PETraceMessageLimit), text.substr(8, PETraceMessageLimit));
        // The text is 8 + 4095 + 2 = 4105 characters, and 16 pieces of 256 hold only 4096, so a
        // seventeenth is needed.
        EXPECT_GE(capture.PieceCount(1), 17);
    }
    g_pieceErrors.clear();
    PETraceSink previous = PESetTraceSink(&CheckingSink);
    PERegistry::Clear();
    {
        PEHandle h(MakeIDC(3, 0), 1);
        h.Trace("x%s", kana.c_str());   // "[C_3]x" makes the double-byte run start on odd bytes
        TraceGlobal("%s%s", "y", kana.c_str());
    }
    PESetTraceSink(previous);
    EXPECT_EQ("", g_pieceErrors);
}

}  // namespace
