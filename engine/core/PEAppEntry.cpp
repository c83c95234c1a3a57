/*
 * Keeps the list of connected applications and posts window messages to them. A post that fails in
 * PostToApplication only records the window as a suspect; CheckSuspectApplications, or
 * CheckApplications for the whole list, later asks the application's rep whether it has gone. A
 * rep that has gone runs its own departure, which comes back here through RemoveApplication. Both
 * checks examine nothing once ShutdownCountdown is zero or more.
 */
#include "PEAppEntry.h"

#include <algorithm>
#include <new>
#include <vector>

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

// Windows of applications whose posts failed since they were last looked at.
std::vector<uint32_t>& Suspects()
{
    static std::vector<uint32_t>* suspects = new std::vector<uint32_t>;
    return *suspects;
}

}  // namespace

uint32_t PEAppEntry::IsEqual(const PEListItem& other) const
{
    // The list hands over base items, so an item of another type compares as unequal.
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
        // The list owns an entry only after a successful AddHead; a refused one is still ours to
        // delete.
        delete entry;
        return PEResult(1);
    }
    return PEResult(0);
}

PEResult RemoveApplication(const PEID& app, bool closeWhenLast)
{
    // The key serves only for comparison. Remove hands back the stored entry, which must be
    // deleted here.
    const PEAppEntry key(app);
    PEListItem* removed = TheApplicationList().Remove(key);
    if (!removed)
        return PEResult(1);
    delete removed;
    // Tested after the removal, so an empty list means that this application was the last one.
    if (closeWhenLast && TheApplicationList().IsEmpty() && !(g_rawClientsPresent && g_rawClientsPresent())) {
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
        PostToApplication(WindowOf(e->GetID()), ThePlatform().Messages().notify, low, true);
    }
    return PEResult(0);
}

PEResult NotifyAllAppsDcc(const PEID& peer)
{
    const int32_t low = static_cast<int32_t>(peer.GetValue().ToULong() & 0xFFFF);
    PEList& list = TheApplicationList();
    for (PEListItem* i = list.GetHead(); i; i = list.GetNext(*i)) {
        const PEID app = static_cast<const PEAppEntry*>(i)->GetID();
        // Bit 16 marks the path as closed: a peer value of 0x00051234 is sent as 0x11234, where
        // NotifyAllApps would send 0x1234.
        PostToApplication(WindowOf(app), ThePlatform().Messages().notify, low | 0x10000, true);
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

bool PostToApplication(uint32_t window, uint32_t message, int32_t lParam, bool lowWord)
{
    if (ThePlatform().Post(lowWord ? window & 0xFFFF : window, message, EngineWindow, lParam))
        return true;
    // Only recorded, not removed: NotifyAllApps and NotifyAllAppsDcc call this while walking the
    // list, which a removal would change under them. The full window value is kept even when
    // lowWord cut the posted one, because CheckSuspectApplications builds the identifier from it.
    SuspectApplication(window);
    return false;
}

void SuspectApplication(uint32_t window)
{
    std::vector<uint32_t>& suspects = Suspects();
    if (std::find(suspects.begin(), suspects.end(), window) == suspects.end())
        suspects.push_back(window);
}

bool CheckApplication(const PEID& app, bool replaced)
{
    PEApp handle(app, 0);
    PEAppRep* rep = handle.GetAppRep();
    if (!rep || !rep->IsConnected() || !rep->HasGone())
        return false;
    handle.NotifyGone(!replaced);
    return true;
}

void CheckSuspectApplications()
{
    std::vector<uint32_t> windows;
    // Taken out before the checks run, so a suspect added during a removal goes to the fresh list
    // and waits for the next call. During shutdown the taken windows are simply dropped.
    windows.swap(Suspects());
    if (ShutdownCountdown >= 0)
        return;
    for (uint32_t window : windows)
        CheckApplication(MakeIDa(PENumber(window), 0));
}

void CheckApplications()
{
    // The pass below looks at every registered application, so the separate suspects are no longer
    // needed.
    Suspects().clear();
    if (ShutdownCountdown >= 0)
        return;
    // Removing one changes the list: its identifiers are taken first.
    std::vector<PEID> apps;
    PEList& list = TheApplicationList();
    for (PEListItem* i = list.GetHead(); i; i = list.GetNext(*i))
        apps.push_back(static_cast<const PEAppEntry*>(i)->GetID());
    for (const PEID& app : apps)
        CheckApplication(app);
}
