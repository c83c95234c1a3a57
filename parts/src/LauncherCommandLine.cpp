// Launcher command lines (see LauncherCommandLine.h).
#include "LauncherCommandLine.h"

#include <cstring>

namespace {

// Builds command lines for launching programs and takes paths apart, working byte by byte on code
// page 932 text. CharLength steps over double-byte characters, whose second byte may look like a
// backslash. LauncherBuildCommandLine puts the address into a template after LauncherQuoteAddress
// has prepared it, and LauncherStripSwitches works on the pieces from LauncherSplitPath.
// LauncherShellAddress serves addresses passed on without quotes of their own. The functions share
// no state.
void AppendPercent(CString& out, unsigned char c)
{
    static const char digits[] = "0123456789ABCDEF";
    out += '%';
    out += digits[c >> 4];
    out += digits[c & 0x0F];
}

// Byte length of the character at p (1 or 2), never past end.
int CharLength(const char* p, const char* end)
{
    // A lead byte at the very end counts as a single byte, so no caller steps past the end.
    if (IsSjisLeadByte(static_cast<unsigned char>(*p)) && p + 1 < end)
        return 2;
    return 1;
}

}  // namespace

CString LauncherQuoteAddress(const char* address)
{
    CString out;
    if (address == nullptr)
        return out;
    const char* end = address + std::strlen(address);
    int trailingBackslashes = 0;
    for (const char* p = address; p < end;) {
        int n = CharLength(p, end);
        if (n == 2) {
            out.Append(p, 2);
            trailingBackslashes = 0;
        } else if (*p == '"') {
            // A quote in the address would close the quoted argument early, so it becomes %22.
            AppendPercent(out, '"');
            trailingBackslashes = 0;
        } else {
            out += *p;
            trailingBackslashes = (*p == '\\') ? trailingBackslashes + 1 : 0;
        }
        p += n;
    }
    // A closing quote follows the address: its backslashes must not escape it.
    for (int i = 0; i < trailingBackslashes; ++i)
        out += '\\';
    return out;
}

CString LauncherBuildCommandLine(const CString& commandTemplate, const char* address)
{
    const bool empty = address == nullptr || *address == '\0';
    const CString quoted = LauncherQuoteAddress(address);
    const char* p = commandTemplate.GetString();
    const char* end = p + commandTemplate.GetLength();
    CString out;
    bool inQuotes = false;
    bool replaced = false;
    while (p < end) {
        if (p[0] == '%' && p + 1 < end && p[1] == '1') {
            if (!empty) {
                // A template that already quotes its placeholder, as in "%1", keeps its own
                // quotes; a bare %1 gets a pair, so an address with spaces stays one argument.
                if (inQuotes) {
                    out += quoted;
                } else {
                    out += '"';
                    out += quoted;
                    out += '"';
                }
            }
            // Set even for an empty address: the placeholder then simply disappears.
            replaced = true;
            p += 2;
            continue;
        }
        int n = CharLength(p, end);
        if (n == 1 && *p == '"')
            inQuotes = !inQuotes;
        out.Append(p, n);
        p += n;
    }
    // A template without a placeholder gets the quoted address at its end, after a blank if none
    // is there.
    if (!replaced && !empty) {
        if (!out.IsEmpty()) {
            char last = out.GetAt(out.GetLength() - 1);
            if (last != ' ' && last != '\t')
                out += ' ';
        }
        out += '"';
        out += quoted;
        out += '"';
    }
    return out;
}

void LauncherSplitPath(const CString& path, CString& drive, CString& dir, CString& fname,
                       CString& ext)
{
    drive.Empty();
    dir.Empty();
    fname.Empty();
    ext.Empty();
    const char* begin = path.GetString();
    const char* end = begin + path.GetLength();
    const char* p = begin;
    if (end - p >= 2 && p[1] == ':' && !IsSjisLeadByte(static_cast<unsigned char>(p[0]))) {
        drive = CString(p, 2);
        p += 2;
    }
    // Last separator and last dot, stepping over double-byte characters.
    const char* lastSep = nullptr;
    const char* lastDot = nullptr;
    for (const char* q = p; q < end;) {
        int n = CharLength(q, end);
        if (n == 1) {
            if (*q == '\\' || *q == '/') {
                lastSep = q;
                lastDot = nullptr;
            } else if (*q == '.') {
                lastDot = q;
            }
        }
        q += n;
    }
    if (lastSep != nullptr) {
        dir = CString(p, static_cast<int>(lastSep + 1 - p));
        p = lastSep + 1;
    }
    if (lastDot != nullptr) {
        fname = CString(p, static_cast<int>(lastDot - p));
        ext = CString(lastDot, static_cast<int>(end - lastDot));
    } else {
        fname = CString(p, static_cast<int>(end - p));
    }
}

CString LauncherStripSwitches(const CString& commandLine)
{
    CString drive, dir, fname, ext;
    LauncherSplitPath(commandLine, drive, dir, fname, ext);
    CString blanked;
    const char* p = ext.GetString();
    const char* end = p + ext.GetLength();
    bool blanking = false;
    while (p < end) {
        int n = CharLength(p, end);
        // Switches are looked for only after the last dot: b.exe -x has the extension ".exe -x",
        // and "-x" becomes two blanks. A dash in the folder or file name is kept.
        if (n == 1 && (*p == '-' || *p == '/'))
            blanking = true;
        if (blanking) {
            for (int i = 0; i < n; ++i)
                blanked += ' ';
        } else {
            blanked.Append(p, n);
        }
        p += n;
    }
    CString out = drive + dir + fname + blanked;
    if (!out.IsEmpty() && out.GetAt(out.GetLength() - 1) == ':')
        out = out.Left(out.GetLength() - 1);
    return out;
}

CString LauncherShellAddress(const char* address)
{
    CString out;
    if (address == nullptr)
        return out;
    const char* end = address + std::strlen(address);
    // A closing run of backslashes would escape the quote that a handler template may put
    // after the address: it is encoded as well.
    const char* closingRun = end;
    // This may also count the second byte of a double-byte character, but the n == 1 test below
    // keeps such a character whole.
    while (closingRun > address && closingRun[-1] == '\\')
        --closingRun;
    for (const char* p = address; p < end;) {
        int n = CharLength(p, end);
        unsigned char c = static_cast<unsigned char>(*p);
        if (n == 1 && (c == '"' || c == ' ' || c < 0x20 || c == 0x7F || (c == '\\' && p >= closingRun)))
            AppendPercent(out, c);
        else
            out.Append(p, n);
        p += n;
    }
    return out;
}
