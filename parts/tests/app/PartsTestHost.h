// The test exe as a host of the parts library: its application object keeps its profile in
// a temporary INI file, which the tests read and write directly to see what the library did.
#pragma once

#include <string>

// The INI file of the host's profile.
const char* HostProfilePath();
// Removes the sections "Main" and "CommProp" from the profile.
void ClearHostProfile();
// A value as the file holds it, or "<none>".
std::string ReadHostProfile(const char* section, const char* key);
void WriteHostProfile(const char* section, const char* key, const char* value);

// InitPartsDLL's answer at its first call in this process (made here when no test made it
// yet); every later call goes straight to the library.
int FirstInitPartsDLL();

// A file in the temporary folder, unique to this process and name.
std::string HostTempFile(const char* name);
