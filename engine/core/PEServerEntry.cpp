/*
 * Answers the commands by which applications register, delete and query named servers, and keeps
 * the lists behind them. A registration builds an entry that takes its identifier from the
 * configured names if the name is there, and otherwise allocates one; later commands find the
 * entry by that identifier. Lookups go through temporary key entries. An entry normally gives its
 * number back when it is deleted, while a key leaves the number alone.
 */
#include "PEServerEntry.h"

#include <new>

#include "PETrace.h"

namespace {

const PEID& NoServer()
{
    static const PEID none = MakeIDD(MakeInvalidID(), 0);
    return none;
}

PEPacket MakeReply(const PEID& slot0, int count, const PEPacketRecord* records, bool zeroSlots)
{
    // The three slots after slot0 share one identifier: number 0 when zeroSlots is set, else an
    // invalid one.
    const PEID n = zeroSlots ? MakeIDN(PENumber(0u), 0) : MakeIDN(MakeInvalidID(), 0);
    PEPacket packet;
    packet.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, 0x2801, slot0, n, n, n,
                       static_cast<uint16_t>(count), records);
    return packet;
}

}  // namespace

PEList& TheServerNameList()
{
    // Allocated on first use and never deleted, so no list destructor runs at exit while other
    // static objects may still use it.
    static PEList* list = new PEList;
    return *list;
}

PEList& TheServerList()
{
    static PEList* list = new PEList;
    return *list;
}

uint32_t PEServerName::IsEqual(const PEListItem& other) const
{
    // The name alone counts, so a key with an empty identifier is enough; an item of another type
    // gives null here and is unequal.
    const PEServerName* o = dynamic_cast<const PEServerName*>(&other);
    return o && o->m_name == m_name ? 1 : 0;
}

PEServerEntry::PEServerEntry(const PEID& app, const CString& name, const CString& description)
    : m_app(app), m_name(name), m_description(description), m_release(true)
{
    const PEID fixed = FindServerNameID(name);
    m_id = fixed.IsValid() ? fixed : MakeIDD(MakeInvalidID(), 1);
}

PEServerEntry* PEServerEntry::Key(const PEID& id, const CString& name)
{
    PEServerEntry* key = new PEServerEntry();
    key->m_id = id;
    key->m_name = name;
    return key;
}

PEServerEntry::~PEServerEntry()
{
    if (m_release && m_id.IsValid())
        m_id.GetRange().Release(m_id.GetValue());
}

uint32_t PEServerEntry::IsEqual(const PEListItem& other) const
{
    const PEServerEntry* o = dynamic_cast<const PEServerEntry*>(&other);
    if (!o)
        return 0;
    // Either the identifier or the name is enough for a match, so a key needs just one of them.
    // Invalid identifiers and empty names are excluded, or two entries that both lack a name would
    // count as equal.
    if (o->m_id.IsValid() && o->m_id == m_id)
        return 1;
    return !o->m_name.IsEmpty() && o->m_name == m_name ? 1 : 0;
}

PEPacket PEServerEntry::MakeServerInfoReply() const
{
    PEPacketRecord records[2] = {PEPacketRecord(m_name, "RPL0"), PEPacketRecord(m_description, "RPL0")};
    // Both records are built, but an empty description is left out by a count of 1.
    return MakeReply(MakeIDN(MakeInvalidID(), 0), m_description.IsEmpty() ? 1 : 2, records, false);
}

PEID FindServerNameID(const CString& name)
{
    const PEServerName key(name, PEID());
    const PEServerName* found = static_cast<const PEServerName*>(TheServerNameList().Find(key));
    return found ? found->GetID() : NoServer();
}

PEPacket ExecDci(const PEID& app, const CString& name, const CString& description)
{
    TraceGlobal("ExecDci:サーバ名の登録 appid:<%s>, servname:<%s>, progdesc:<%s>",
                app.ToString().GetString(), name.GetString(), description.GetString());
    if (!app.IsValid()) {
        TraceGlobal("パラメータが変。");
        return MakeCmdError(2);
    }
    if (name.IsEmpty()) {
        TraceGlobal("サーバ名がない。");
        return MakeOtherError(27);
    }
    PEServerEntry* entry = new (std::nothrow) PEServerEntry(app, name, description);
    if (!entry)
        return MakeCmdError(15);
    if (TheServerList().AddHead(entry).Get() != 0) {
        // A refused entry with a configured name holds that name's fixed number and must not
        // release it on deletion. With another name the number was allocated for this entry alone
        // and goes back.
        if (FindServerNameID(name).IsValid())
            entry->KeepNumber();
        delete entry;
        return MakeCmdError(15);
    }
    return MakeReply(entry->GetID(), 0, nullptr, true);
}

PEPacket ExecDcj(const PEID& server)
{
    TraceGlobal("ExecDcj:サーバ ID <%s> の削除", server.ToString().GetString());
    if (!server.IsValid()) {
        TraceGlobal("パラメータが変。");
        return MakeCmdError(2);
    }
    PEServerEntry* key = PEServerEntry::Key(server, CString());
    PEListItem* removed = TheServerList().Remove(*key);
    delete key;
    if (!removed)
        return MakeCmdError(14);
    // Deleting the removed entry releases the server's number, which deleting the key did not.
    delete removed;
    return MakeReply(MakeIDN(PENumber(0u), 0), 0, nullptr, true);
}

PEPacket ExecServerInfo(const PEID& server)
{
    TraceGlobal("サーバ ID <%s> の情報を返す。", server.ToString().GetString());
    PEServerEntry* key = PEServerEntry::Key(server, CString());
    const PEServerEntry* found = static_cast<const PEServerEntry*>(TheServerList().Find(*key));
    delete key;
    if (!found)
        return MakeCmdError(14);
    return found->MakeServerInfoReply();
}

PEID FindServerEntry(const PEID& server)
{
    if (!server.IsValid())
        return MakeIDa(MakeInvalidID(), 0);
    PEServerEntry* key = PEServerEntry::Key(server, CString());
    const PEServerEntry* found = static_cast<const PEServerEntry*>(TheServerList().Find(*key));
    delete key;
    return found ? found->GetAppID() : MakeIDa(MakeInvalidID(), 0);
}

PEResult RemoveServersOfApp(const PEID& app)
{
    PEList& list = TheServerList();
    for (PEListItem* item = list.GetHead(); item;) {
        const PEServerEntry* entry = static_cast<const PEServerEntry*>(item);
        // The successor is fetched first because item is deleted below.
        PEListItem* next = list.GetNext(*item);
        if (entry->GetAppID() == app) {
            PEListItem* removed = list.Remove(*item);
            delete removed;
        }
        item = next;
    }
    return PEResult(0);
}

void ClearServerLists()
{
    TheServerNameList().RemoveAll();
    TheServerList().RemoveAll();
}
