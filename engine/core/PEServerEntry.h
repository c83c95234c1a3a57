// The server registry: names that applications register (DCI) to receive commands, each
// with a kind-D identifier, and the configured names whose identifiers are fixed for the run.
#pragma once

#include "CString.h"
#include "PEID.h"
#include "PEList.h"
#include "PEPacket.h"
#include "PEResult.h"

class PEServerName : public PEListItem {
public:
    PEServerName(const CString& name, const PEID& id) : m_name(name), m_id(id) {}
    uint32_t IsEqual(const PEListItem& other) const override;
    const CString& GetName() const { return m_name; }
    const PEID& GetID() const { return m_id; }

private:
    CString m_name;
    PEID m_id;
};

class PEServerEntry : public PEListItem {
public:
    // The identifier is the configured name's fixed one, else a newly allocated kind-D one.
    PEServerEntry(const PEID& app, const CString& name, const CString& description);
    // A lookup key only: nothing is allocated, nothing given back.
    static PEServerEntry* Key(const PEID& id, const CString& name);
    ~PEServerEntry() override;
    uint32_t IsEqual(const PEListItem& other) const override;

    PEID GetID() const { return m_id; }
    const PEID& GetAppID() const { return m_app; }
    const CString& GetName() const { return m_name; }
    const CString& GetDescription() const { return m_description; }
    PEPacket MakeServerInfoReply() const;
    // The entry's number is not given back when it is deleted (refused duplicates whose
    // number is a configured name's, and keys).
    void KeepNumber() { m_release = false; }

private:
    PEServerEntry() : m_release(false) {}
    PEID m_id;
    PEID m_app;
    CString m_name;
    CString m_description;
    bool m_release;
};

PEList& TheServerNameList();
PEList& TheServerList();

PEID FindServerNameID(const CString& name);
PEPacket ExecDci(const PEID& app, const CString& name, const CString& description);
PEPacket ExecDcj(const PEID& server);
PEPacket ExecServerInfo(const PEID& server);
PEID FindServerEntry(const PEID& server);
PEResult RemoveServersOfApp(const PEID& app);
// Empties both lists (engine close).
void ClearServerLists();
