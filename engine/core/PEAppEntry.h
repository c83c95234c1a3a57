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
// posts WM_CLOSE to the engine window.
PEResult RemoveApplication(const PEID& app);
// NOTIFY to every registered application: a path to the peer was opened.
PEResult NotifyAllApps(const PEID& peer);
// NOTIFY (closed) to every registered application, and the peer leaves its table of opened
// peers.
PEResult NotifyAllAppsDcc(const PEID& peer);
// TERMINATE (0x10000) to the application: 0 posted, 1 when the post failed.
PEResult PostTerminateToApp(const PEID& app);

// Raw-mode clients also keep the engine open; the raw-mode code installs its test here.
typedef bool (*PERawClientsPresent)();
PERawClientsPresent SetRawClientsPresent(PERawClientsPresent test);
