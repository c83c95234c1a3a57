/*
 * Fills the caller's array with the numbers Windows gives 62 zero-padded names: index 7 asks for
 * VEMOMSG_SUITE07.
 */
#include <windows.h>

#include <cstdio>

#include "dufrel.h"

int DUFREL_CALL GetAllMessageID(unsigned int* ids)
{
    if (!ids)
        return 0;
    for (int i = 0; i < DUFREL_MESSAGE_COUNT; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "VEMOMSG_SUITE%02d", i);
        ids[i] = RegisterWindowMessageA(name);
    }
    return DUFREL_MESSAGE_COUNT;
}
