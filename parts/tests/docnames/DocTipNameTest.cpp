/*
 * Runs a table of file names through doctip::IsSafeName and compares each verdict with the
 * expected one. A name passes only if it stays one plain file in its folder: no separators, drive,
 * stream, wildcard or device name, and no trailing dot or blank. The names are double-byte text
 * written as raw bytes, so a byte's meaning depends on the one before it.
 */
#include "DocTipName.h"

#include <gtest/gtest.h>

#include <string>

TEST(DocTipName, OnlyPlainNamesOfTheFolderPass)
{
    struct Case {
        const char* what;
        std::string name;
        bool safe;
    };
    // The bytes 0x95 0x5C form one character, so that 0x5C is no backslash, while a second 0x5C
    // after it is one. The limit lies between 259 and 260 bytes. Device names match on the whole
    // part before the extension, ignoring case and blanks: "aux .doc" fails, "COM10.txt" passes.
    const Case cases[] = {
        {"plain", "report.doc", true},
        {"a shortcut's name", "a.txt\x82\xD6\x82\xCC\xBC\xAE\xB0\xC4\xB6\xAF\xC4.LNK", true},
        {"trail byte 0x5C inside a character", "\x95\x5C.txt", true},       // 表.txt
        {"two double-byte characters", "\x83\x5C\x83\x74\x83\x67.doc", true},   // ソフト
        {"dots inside", "a..b.txt", true},
        {"no extension", "README", true},
        {"parent folder", "..\\x.txt", false},
        {"parent folder, other slash", "../x.txt", false},
        {"a folder below", "sub\\x.txt", false},
        {"absolute path", "C:\\Windows\\x.txt", false},
        {"drive only", "C:x.txt", false},
        {"share", "\\\\server\\share\\x", false},
        {"stream", "x.txt:stream", false},
        {"wildcard", "*.txt", false},
        {"question mark", "x?.txt", false},
        {"pipe", "a|b", false},
        {"quote", "a\"b", false},
        {"control character", "a\tb", false},
        {"dot", ".", false},
        {"dot dot", "..", false},
        {"trailing dot", "x.txt.", false},
        {"trailing blank", "x.txt ", false},
        {"empty", "", false},
        {"too long", std::string(260, 'a'), false},
        {"longest", std::string(259, 'a'), true},
        {"device", "NUL", false},
        {"device with an extension", "con.txt", false},
        {"device in lower case with blanks", "aux .doc", false},
        {"port device", "COM1.log", false},
        {"printer port", "lpt9", false},
        {"console", "CONOUT$", false},
        {"not a device", "COM10.txt", true},
        {"not a device either", "console.txt", true},
        {"lead byte at the end", "abc\x82", false},
        {"lead byte before a separator", "\xA0\\x", false},   // 0xA0 is a half-width kana, no lead
        {"a real separator after a character", "\x95\x5C\\x.txt", false},
        {"lead byte with a bad trail", "a\x81\x20", false},
        {"half-width katakana", "\xBC\xAE\xB0\xC4.txt", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.safe, doctip::IsSafeName(c.name)) << c.what;
}
