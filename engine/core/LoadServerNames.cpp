// The configured server names: each non-empty Serv1 to Serv30 of section "Server" gets the
// next kind-D number, kept for the name for the whole run.
#include <new>

#include "EngineStartup.h"
#include "PEPlatform.h"
#include "PEServerEntry.h"

int LoadServerNames()
{
    PEPlatform& platform = ThePlatform();
    for (int n = 1; n <= 30; ++n) {
        CString key;
        key.Format("Serv%d", n);
        const CString name = platform.GetSetting("Server", key, "");
        if (name.IsEmpty())
            continue;
        // The number is taken even when the name turns out to be a duplicate: the first
        // key with a name wins, and the later one's number stays used.
        PEServerName* item = new (std::nothrow) PEServerName(name, MakeIDD(MakeInvalidID(), 1));
        if (item && TheServerNameList().AddHead(item).Get() != 0)
            delete item;
    }
    return 0;
}
