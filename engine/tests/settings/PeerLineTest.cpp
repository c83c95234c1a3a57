#include <gtest/gtest.h>

#include "EngineStartup.h"
#include "PESettings.h"

namespace {

const char* const kSixFields = "P_7(\"a\",\"b\",\"c\",\"d\",\"e\",\"f\")";

struct FieldCase {
    const char* line;
    const char* fields[6];
};

} // namespace

TEST(PeerLine, QuotedFields)
{
    const FieldCase cases[] = {
        {kSixFields, {"a", "b", "c", "d", "e", "f"}},
        {"P_7 M_12 (\"name\",\"10\",\"FAKE\",\"COM1\",\"addr\",\"9600\")",
         {"name", "10", "FAKE", "COM1", "addr", "9600"}},
        // Only two fields, the first keeping its blanks.
        {"P_7(\" a \",\"b\")", {" a ", "b", "", "", "", ""}},
        // No parenthesis: every field is empty, quotes or not.
        {"P_7 \"a\",\"b\"", {"", "", "", "", "", ""}},
        {"", {"", "", "", "", "", ""}},
        // Quotes before the parenthesis do not count.
        {"\"x\"P_7(\"a\",\"b\")", {"a", "b", "", "", "", ""}},
        // The line ends inside field 3: it is empty, and so are the ones after it.
        {"P_7(\"a\",\"b\",\"unterminated", {"a", "b", "", "", "", ""}},
        // Empty fields and text between the fields.
        {"(\"\",junk\"x\"  \"\"\"\"", {"", "x", "", "", "", ""}},
        // Double-byte text inside a field is kept byte for byte.
        {"P_1(\"\x83\x65\x83\x58\x83\x67\",\"b\")", {"\x83\x65\x83\x58\x83\x67", "b", "", "", "", ""}},
    };
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.line);
        const CString line(c.line);
        const CString got[6] = {GetQuotedField1(line), GetQuotedField2(line),
                                GetQuotedField3(line), GetQuotedField4(line),
                                GetQuotedField5(line), GetQuotedField6(line)};
        for (int k = 0; k < 6; ++k) {
            EXPECT_STREQ(c.fields[k], got[k].GetString()) << "field " << k + 1;
            EXPECT_EQ(got[k], GetQuotedField(line, k + 1));
        }
    }
    EXPECT_TRUE(GetQuotedField(CString(kSixFields), 0).IsEmpty());
    EXPECT_TRUE(GetQuotedField(CString(kSixFields), 7).IsEmpty());
}

TEST(PeerLine, QuotedFieldsStayInsideACountedLine)
{
    // A line cut right after a quote: the field reads only the bytes of the line.
    const char bytes[] = "(\"ab\"\"cd\"";
    const CString line(bytes, 8);   // ends after "cd, without the closing quote
    EXPECT_STREQ("ab", GetQuotedField1(line).GetString());
    EXPECT_TRUE(GetQuotedField2(line).IsEmpty());
}

TEST(PeerLine, IdentifierText)
{
    const struct {
        const char* line;
        char letter;
        const char* text;
    } cases[] = {
        {kSixFields, 'P', "P_7"},
        {kSixFields, 'M', ""},
        {"M_12 P_7(\"a\")", 'P', "P_7"},
        {"M_12 P_7(\"a\")", 'M', "M_12"},
        {"P_7,M_0012(\"a\")", 'M', "M_0012"},
        // The parenthesis or a quote comes first.
        {"(\"a\",\"b\",\"c\",\"d\",\"e\",\"f\") P_7", 'P', ""},
        {"\"x\" P_7(\"a\")", 'P', ""},
        // The first P decides: no underscore after it.
        {"PX P_7(\"a\")", 'P', ""},
        {"P7(\"a\")", 'P', ""},
        // No digits, or digits cut by other text.
        {"P_(\"a\")", 'P', "P_"},
        {"P_12ab(\"a\")", 'P', "P_12"},
        {"P_70000", 'P', "P_70000"},
        {"P_", 'P', "P_"},
        {"P", 'P', ""},
        {"", 'P', ""},
        // Lower case is not the letter.
        {"p_7(\"a\")", 'P', ""},
        // The second byte of a double-byte character is never taken for the letter:
        // 0x83 0x50 is one character.
        {"\x83\x50_9 P_3(\"a\")", 'P', "P_3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_STREQ(c.text, FindIdentifierText(CString(c.line), c.letter).GetString());
    }
}

TEST(PeerLine, ListenFlag)
{
    const struct {
        const char* value;
        bool on;
    } cases[] = {
        {"TRUE", true}, {"true", true}, {"True", true}, {"tRuE", true},
        {"False", false}, {"yes", false}, {"1", false}, {"", false},
        {"TRUE ", false}, {" TRUE", false}, {"TRUEX", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.on, IsListenFlagOn(CString(c.value)));
    }
}

TEST(CommandLine, SuperNakOnlyWhenExact)
{
    const struct {
        const char* line;
        bool on;
    } cases[] = {
        {"SUPERNAK", true},   {"supernak", false},   {"SuperNak", false},
        {"SUPERNAK ", false}, {" SUPERNAK", false},  {"\"SUPERNAK\"", false},
        {"SUPERNAKX", false}, {"SUPERNA", false},    {"", false},
        {nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line ? c.line : "(null)");
        EXPECT_EQ(c.on, IsSuperNakCommandLine(c.line));
    }
}
