// Text of the edit fields in code page 932 (Shift-JIS), without the platform: the
// half-width to full-width conversion of input-method readings, byte and character
// positions, and the text moved by a drag inside one field.
#pragma once

#include <cstddef>
#include <string>

namespace kana {

// Every single-byte character (ASCII, half-width katakana) becomes its double-byte form;
// double-byte characters stay. Then a voiced mark "゛" after a kana that has a voiced form
// (カ-ト, ハ-ホ and their hiragana, ウ as ヴ) makes it that form, a semi-voiced mark "゜"
// after ハ-ホ (or は-ほ) its semi-voiced form, and the mark goes; any other mark stays as
// the full-width mark, and a mark that follows a mark is dropped.
std::string HankakuToZenkaku(const std::string& in);

// The number of characters in the first `bytes` bytes (a lead byte counts with its trail).
std::size_t CharsInBytes(const std::string& text, std::size_t bytes);
// The byte offset of character `chars` (the text's length past its end).
std::size_t BytesOfChars(const std::string& text, std::size_t chars);

// A drag of the text [start, end) of a field moved to byte `at` of the same field, where the
// dropped copy of `length` bytes was inserted first (at <= start or at >= end). What to
// delete afterwards (the original, shifted when the copy went before it) and where the
// dropped text then lies.
struct MoveWithin {
    std::size_t deleteStart, deleteEnd;
    std::size_t dropStart, dropEnd;
};
MoveWithin MoveInField(std::size_t start, std::size_t end, std::size_t at, std::size_t length);

}  // namespace kana
