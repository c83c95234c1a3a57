// The bridge to the password library, loaded by name at start-up and released at the end.
#pragma once

// Loads the library: 0 when loaded.
int InitiatePassword(const char* fileName);
// Releases it: 0 when released, 2 when it was not loaded.
int TerminatePassword();
