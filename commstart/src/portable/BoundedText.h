// Texts copied into the fixed buffers of the relay's objects: never longer than the buffer,
// never ending in half of a double-byte (Shift-JIS) character. No windows.h.
#pragma once

#include <cstddef>

// Copies at most maxBytes bytes of text into dest, which holds maxBytes + 1 bytes, and ends
// the copy with a NUL. A double-byte character that would not fit whole is left out. NULL
// text copies nothing. The number of bytes copied.
size_t CopyBoundedText(char* dest, size_t maxBytes, const char* text);

// Whether the text, with its NUL, fits into size bytes (NULL fits as the empty text).
bool FitsBuffer(const char* text, size_t size);
