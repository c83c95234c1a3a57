// The command line that opens a web or mail address with the user's launcher program,
// built from the launcher's command template (a registry text such as
// "\"C:\\Mail\\mail.exe\" /m \"%1\"").
//
// The address is outside input: it must never change the command line's structure. It is
// always inserted as exactly one argument, whatever the template's quoting, and never
// interpreted: only the literal "%1" of the template is replaced, nothing else in it.
// Free of the platform's headers; texts are code page 932.
#pragma once

#include "CString.h"

// The address as the text of one quoted argument: each '"' becomes "%22" (valid in web and
// mail addresses alike) and a closing run of backslashes is doubled, so that a program
// splitting its command line by the C library's rules reads the address back unchanged up
// to its quotes. Reading stops at the first NUL.
CString LauncherQuoteAddress(const char* address);

// Every literal "%1" of the template becomes the address; a "%1" outside quotes gets quotes
// of its own. A template without "%1" gets the address appended as one more argument
// (after a space unless the template ends in one). An empty address inserts nothing.
CString LauncherBuildCommandLine(const CString& commandTemplate, const char* address);

// A path split like the C library's _splitpath, without its fixed buffers: drive ("C:"),
// directory (up to the last '\\' or '/'), file name and extension (from the last '.' of what
// remains). A trail byte of a double-byte character is never taken for a separator.
void LauncherSplitPath(const CString& path, CString& drive, CString& dir, CString& fname,
                       CString& ext);

// The command line for starting the launcher without an address: in the extension part of
// the split command line, from the first '-' or '/' on, every character becomes a space;
// the parts are joined again and a final ':' is dropped.
CString LauncherStripSwitches(const CString& commandLine);

// A web address handed to the shell: '"', spaces, control characters and a closing run of
// backslashes are percent-encoded, so that no handler template can split it.
CString LauncherShellAddress(const char* address);
