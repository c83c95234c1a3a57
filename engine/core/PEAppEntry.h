// The registered-application list: every application whose connection has completed, with
// the engine's automatic close when the last one (and the last raw-mode client) has left.
#pragma once

#include "PEID.h"
#include "PEList.h"
#include "PEResult.h"

class PEAppEntry : public PEListItem {
public:
    explicit PEAppEntry(const PEID& id) : m_id(id) {}
    uint32_t IsEqual(const PEListItem& other) const override;
    const PEID& GetID() const { return m_id; }

private:
    PEID m_id;
};

PEList& TheApplicationList();

// 0 added, 1 already present.
PEResult AddApplication(const PEID& app);
// 0 removed, 1 not present. The removal that leaves no application and no raw-mode client
// posts WM_CLOSE to the engine window, unless another application is taking its place
// (closeWhenLast clear).
PEResult RemoveApplication(const PEID& app, bool closeWhenLast = true);
// NOTIFY to every registered application: a path to the peer was opened.
PEResult NotifyAllApps(const PEID& peer);
// NOTIFY (closed) to every registered application, and the peer leaves its table of opened
// peers.
PEResult NotifyAllAppsDcc(const PEID& peer);
// TERMINATE (0x10000) to the application: 0 posted, 1 when the post failed.
PEResult PostTerminateToApp(const PEID& app);

// Applications that go without TERMINATE. An application has gone when its window no longer
// exists or now belongs to another process than the one that connected (window handles are
// reused). A post to an application's window that fails makes it a suspect; suspects are
// looked at once the message being handled is done (CheckSuspectApplications), and the
// one-second tick looks at every application (CheckApplications). One that has gone is
// removed as its TERMINATE would have removed it, without a TERMINATE posted to its window.
// Nothing is looked at while the engine is shutting down.
//
// PostToApplication posts to an application's window (to the low 16 bits of its value when
// lowWord is set) with the engine window as wParam, and makes it a suspect when the post fails.
bool PostToApplication(uint32_t window, uint32_t message, int32_t lParam, bool lowWord = false);
void SuspectApplication(uint32_t window);
void CheckSuspectApplications();
void CheckApplications();
// Removes the application of this identifier if it has gone; true when it was removed.
// replaced: a new application is connecting with the same window, so the removal does not
// start the automatic close.
bool CheckApplication(const PEID& app, bool replaced = false);

// Raw-mode clients also keep the engine open; the raw-mode code installs its test here.
typedef bool (*PERawClientsPresent)();
PERawClientsPresent SetRawClientsPresent(PERawClientsPresent test);
