// Another process of the same session: what it gets of the relay. Exit code: 1 when its
// MakeWarpRelay succeeded, plus 2 when its GetWarpRelay then found a relay.
#include <windows.h>

#include <cstring>

#include "XelAccess.h"

int main(int argc, char** argv)
{
    if (argc < 2 || std::strcmp(argv[1], "make") != 0)
        return 100;
    CWnd host;
    if (!host.CreateEx(0, nullptr, "probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr))
        return 101;
    CXelAccess access;
    int code = 0;
    if (access.MakeWarpRelay(&host))
        code |= 1;
    if (access.GetWarpRelay())
        code |= 2;
    access.DeleteWarpRelay();
    host.DestroyWindow();
    return code;
}
