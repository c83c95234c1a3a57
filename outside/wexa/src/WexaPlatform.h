// What the stand-in asks of the platform: src/win/ in the cross build, src/native/ in the
// native build of the portable code.
#pragma once

// The local date and time now.
void WexaLocalNow(int* year, int* month, int* day, int* hour, int* minute, int* second);

// True when a file or folder of that name exists.
bool WexaPathExists(const char* path);
