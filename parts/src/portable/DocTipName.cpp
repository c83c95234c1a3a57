/*
 * Decides whether a name may be used as a plain file name, walking it by code page 932 characters
 * and then checking its ending and the device names.
 */
#include "DocTipName.h"

#include <cctype>

namespace doctip {

namespace {

bool SameNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    // Both must end together, so neither "CO" nor "CONX" matches "CON".
    return i == a.size() && b[i] == '\0';
}

bool IsDeviceName(const std::string& name)
{
    // The device is named by what stands before the first dot, blanks at its end ignored.
    std::string base = name.substr(0, name.find('.'));
    // "nul .txt" is cut to "nul " and then to "nul", which matches.
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    static const char* const devices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* d : devices)
        if (SameNoCase(base, d))
            return true;
    // "com1.txt" is a device name; "COM0" and "COM10" are not.
    if (base.size() == 4 && base[3] >= '1' && base[3] <= '9')
        return SameNoCase(base.substr(0, 3), "COM") || SameNoCase(base.substr(0, 3), "LPT");
    return false;
}

}  // namespace

bool IsSafeName(const std::string& name)
{
    if (name.empty() || name.size() >= 260 || name == "." || name == "..")
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (IsLeadByte(c)) {
            if (i + 1 >= name.size())
                return false;
            const unsigned char trail = static_cast<unsigned char>(name[i + 1]);
            if (trail < 0x40 || trail == 0x7F || trail > 0xFC)
                return false;
            ++i;   // its trail byte may be 0x5C and is no separator
            continue;
        }
        if (c < 0x20 || c == '\\' || c == '/' || c == ':' || c == '<' || c == '>' || c == '"' || c == '|' ||
            c == '?' || c == '*')
            return false;
    }
    // Trail bytes start at 0x40, so a dot or blank in the last place is a character of its own.
    const char last = name.back();
    if (last == '.' || last == ' ')
        return false;
    return !IsDeviceName(name);
}

}  // namespace doctip
