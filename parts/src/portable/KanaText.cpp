#include "KanaText.h"

#include <cstdint>

namespace kana {

namespace {

// The full-width forms of 0x20-0x7E (the backslash becomes the yen sign, as the code page
// shows it).
const std::uint16_t kAscii[0x7F - 0x20] = {
    0x8140, 0x8149, 0xFA57, 0x8194, 0x8190, 0x8193, 0x8195, 0xFA56, 0x8169, 0x816A,
    0x8196, 0x817B, 0x8143, 0x817C, 0x8144, 0x815E, 0x824F, 0x8250, 0x8251, 0x8252,
    0x8253, 0x8254, 0x8255, 0x8256, 0x8257, 0x8258, 0x8146, 0x8147, 0x8183, 0x8181,
    0x8184, 0x8148, 0x8197, 0x8260, 0x8261, 0x8262, 0x8263, 0x8264, 0x8265, 0x8266,
    0x8267, 0x8268, 0x8269, 0x826A, 0x826B, 0x826C, 0x826D, 0x826E, 0x826F, 0x8270,
    0x8271, 0x8272, 0x8273, 0x8274, 0x8275, 0x8276, 0x8277, 0x8278, 0x8279, 0x816D,
    0x818F, 0x816E, 0x814F, 0x8151, 0x814D, 0x8281, 0x8282, 0x8283, 0x8284, 0x8285,
    0x8286, 0x8287, 0x8288, 0x8289, 0x828A, 0x828B, 0x828C, 0x828D, 0x828E, 0x828F,
    0x8290, 0x8291, 0x8292, 0x8293, 0x8294, 0x8295, 0x8296, 0x8297, 0x8298, 0x8299,
    0x829A, 0x816F, 0x8162, 0x8170, 0x8160,
};

// The full-width forms of the half-width katakana 0xA1-0xDF (the last two: the marks).
const std::uint16_t kKatakana[0xE0 - 0xA1] = {
    0x8142, 0x8175, 0x8176, 0x8141, 0x8145, 0x8392, 0x8340, 0x8342, 0x8344, 0x8346,
    0x8348, 0x8383, 0x8385, 0x8387, 0x8362, 0x815B, 0x8341, 0x8343, 0x8345, 0x8347,
    0x8349, 0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A,
    0x835C, 0x835E, 0x8360, 0x8363, 0x8365, 0x8367, 0x8369, 0x836A, 0x836B, 0x836C,
    0x836D, 0x836E, 0x8371, 0x8374, 0x8377, 0x837A, 0x837D, 0x837E, 0x8380, 0x8381,
    0x8382, 0x8384, 0x8386, 0x8388, 0x8389, 0x838A, 0x838B, 0x838C, 0x838D, 0x838F,
    0x8393, 0x814A, 0x814B,
};

const std::uint16_t kVoicedMark = 0x814A;       // ゛
const std::uint16_t kSemiVoicedMark = 0x814B;   // ゜

// The kana that take a voiced mark (their voiced form is the next code) and those that take
// both marks (the semi-voiced form two codes on).
const std::uint16_t kVoiced[] = {
    0x834A, 0x834C, 0x834E, 0x8350, 0x8352, 0x8354, 0x8356, 0x8358, 0x835A, 0x835C,   // カ-ソ
    0x835E, 0x8360, 0x8363, 0x8365, 0x8367,                                           // タ-ト
    0x82A9, 0x82AB, 0x82AD, 0x82AF, 0x82B1, 0x82B3, 0x82B5, 0x82B7, 0x82B9, 0x82BB,   // か-そ
    0x82BD, 0x82BF, 0x82C2, 0x82C4, 0x82C6,                                           // た-と
};
const std::uint16_t kBothMarks[] = {
    0x836E, 0x8371, 0x8374, 0x8377, 0x837A,   // ハ-ホ
    0x82CD, 0x82D0, 0x82D3, 0x82D6, 0x82D9,   // は-ほ
};
const std::uint16_t kU = 0x8345, kVu = 0x8394;   // ウ, ヴ

bool Lead(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

template <std::size_t N>
bool In(const std::uint16_t (&set)[N], std::uint16_t code)
{
    for (std::uint16_t c : set)
        if (c == code)
            return true;
    return false;
}

// The text as a run of codes: double-byte characters as their two bytes, single bytes as
// they are (a lone lead byte at the end too).
std::u16string Codes(const std::string& in)
{
    std::u16string codes;
    for (std::size_t i = 0; i < in.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(in[i]);
        if (Lead(c) && i + 1 < in.size()) {
            codes.push_back(static_cast<char16_t>(c << 8 | static_cast<unsigned char>(in[i + 1])));
            ++i;
        } else if (c >= 0x20 && c < 0x7F) {
            codes.push_back(static_cast<char16_t>(kAscii[c - 0x20]));
        } else if (c >= 0xA1 && c <= 0xDF) {
            codes.push_back(static_cast<char16_t>(kKatakana[c - 0xA1]));
        } else {
            codes.push_back(static_cast<char16_t>(c));   // control characters stay
        }
    }
    return codes;
}

}  // namespace

std::string HankakuToZenkaku(const std::string& in)
{
    const std::u16string codes = Codes(in);
    std::string out;
    out.reserve(codes.size() * 2);
    bool lastWasMark = false;
    for (std::size_t i = 0; i < codes.size(); ++i) {
        std::uint16_t code = codes[i];
        const bool mark = code == kVoicedMark || code == kSemiVoicedMark;
        if (mark && lastWasMark)
            continue;   // a second mark has nothing to act on
        if (!mark && i + 1 < codes.size()) {
            const std::uint16_t next = codes[i + 1];
            bool joined = true;
            if (next == kVoicedMark && In(kVoiced, code))
                code = static_cast<std::uint16_t>(code + 1);
            else if (next == kVoicedMark && In(kBothMarks, code))
                code = static_cast<std::uint16_t>(code + 1);
            else if (next == kSemiVoicedMark && In(kBothMarks, code))
                code = static_cast<std::uint16_t>(code + 2);
            else if (next == kVoicedMark && code == kU)
                code = kVu;
            else
                joined = false;
            if (joined)
                ++i;   // the mark went into the character
            lastWasMark = joined;
        } else {
            lastWasMark = mark;
        }
        if (code > 0xFF)
            out.push_back(static_cast<char>(code >> 8));
        out.push_back(static_cast<char>(code & 0xFF));
    }
    return out;
}

std::size_t CharsInBytes(const std::string& text, std::size_t bytes)
{
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size() && i < bytes; ++i, ++chars)
        if (Lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
            ++i;
    return chars;
}

std::size_t BytesOfChars(const std::string& text, std::size_t chars)
{
    std::size_t i = 0;
    for (std::size_t n = 0; i < text.size() && n < chars; ++i, ++n)
        if (Lead(static_cast<unsigned char>(text[i])) && i + 1 < text.size())
            ++i;
    return i;
}

MoveWithin MoveInField(std::size_t start, std::size_t end, std::size_t at, std::size_t length)
{
    MoveWithin m;
    if (at <= start) {
        // The copy went before the original, which moved on by its length.
        m.deleteStart = start + length;
        m.deleteEnd = end + length;
        m.dropStart = at;
    } else {
        m.deleteStart = start;
        m.deleteEnd = end;
        m.dropStart = at - (end - start);
    }
    m.dropEnd = m.dropStart + length;
    return m;
}

}  // namespace kana
