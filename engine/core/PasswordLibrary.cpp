// Not bridged yet: nothing is loaded, so there is nothing to release either.
#include "PasswordLibrary.h"

int InitiatePassword(const char*)
{
    return 1;
}

int TerminatePassword()
{
    return 2;
}
