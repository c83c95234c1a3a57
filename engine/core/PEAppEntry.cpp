#include "PEAppEntry.h"

#include <new>

#include "EngineGlobals.h"
#include "PEAppRep.h"
#include "PEPlatform.h"
#include "PETrace.h"

namespace {

PERawClientsPresent g_rawClientsPresent = nullptr;

const uint32_t kWM_CLOSE = 0x0010;

uint32_t WindowOf(const PEID& id)
{
    return id.GetValue().ToULong();
}

}  // namespace

uint32_t PEAppEntry::IsEqual(const PEListItem& other) const
{
    const PEAppEntry* e = dynamic_cast<const PEAppEntry*>(&other);
    return e && e->m_id == m_id ? 1 : 0;
}

PEList& TheApplicationList()
{
    static PEList* list = new PEList;  // outlives every object that may still leave
    return *list;
}

PERawClientsPresent SetRawClientsPresent(PERawClientsPresent test)
{
    PERawClientsPresent old = g_rawClientsPresent;
    g_rawClientsPresent = test;
    return old;
}

PEResult AddApplication(const PEID& app)
{
    PEAppEntry* entry = new (std::nothrow) PEAppEntry(app);
    if (!entry)
        return PEResult(1);
    if (TheApplicationList().AddHead(entry).Get() != 0) {
        delete entry;
        return PEResult(1);
    }
    return PEResult(0);
}

PEResult RemoveApplication(const PEID& app)
{
    const PEAppEntry key(app);
    PEListItem* removed = TheApplicationList().Remove(key);
    if (!removed)
        return PEResult(1);
    delete removed;
    if (TheApplicationList().IsEmpty() && !(g_rawClientsPresent && g_rawClientsPresent())) {
        TraceGlobal2("アプリがいなくなったのでエンジンを自動終了します。");
        ThePlatform().Post(EngineWindow, kWM_CLOSE, 0, 0);
    }
    return PEResult(0);
}

PEResult NotifyAllApps(const PEID& peer)
{
    const int32_t low = static_cast<int32_t>(peer.GetValue().ToULong() & 0xFFFF);
    PEList& list = TheApplicationList();
    for (PEListItem* i = list.GetHead(); i; i = list.GetNext(*i)) {
        const PEAppEntry* e = static_cast<const PEAppEntry*>(i);
        ThePlatform().Post(WindowOf(e->GetID()) & 0xFFFF, ThePlatform().Messages().notify,
                           EngineWindow, low);
    }
    return PEResult(0);
}

PEResult NotifyAllAppsDcc(const PEID& peer)
{
    const int32_t low = static_cast<int32_t>(peer.GetValue().ToULong() & 0xFFFF);
    PEList& list = TheApplicationList();
    for (PEListItem* i = list.GetHead(); i; i = list.GetNext(*i)) {
        const PEID app = static_cast<const PEAppEntry*>(i)->GetID();
        ThePlatform().Post(WindowOf(app) & 0xFFFF, ThePlatform().Messages().notify,
                           EngineWindow, low | 0x10000);
        PEApp(app, 0).DccPeer(peer);
    }
    return PEResult(0);
}

PEResult PostTerminateToApp(const PEID& app)
{
    const bool posted = ThePlatform().Post(WindowOf(app), ThePlatform().Messages().terminate,
                                           EngineWindow, 0x10000);
    return PEResult(posted ? 0 : 1);
}
