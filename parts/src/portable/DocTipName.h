// The file names that document tips carry: a name relative to the database's document
// folder. A name read from a tip is outside data (a corrupt or foreign database), and the
// folder plus the name is opened, copied and deleted without asking, so a name is used only
// when it names a file inside the folder itself.
#pragma once

#include <cstddef>
#include <string>

namespace doctip {

// True for a plain file name in code page 932: not empty, shorter than 260 bytes, no
// folder separator ("\" outside a double-byte character, "/"), no drive or stream colon,
// none of < > " | ? * or control characters, not "." or "..", no dot or blank at the end
// (the system would drop it and reach another file), no device name (CON, PRN, AUX, NUL,
// COM1-COM9, LPT1-LPT9, CONIN$, CONOUT$, with or without an extension), and no lead byte
// without its trail byte.
bool IsSafeName(const std::string& name);

// True when a code page 932 byte starts a double-byte character.
inline bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace doctip
