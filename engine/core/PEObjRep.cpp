/*
 * Runs the five operations of an engine object and keeps the state that decides which of them it
 * accepts. A call on a handle goes through Run, which asks a Before step for leave, calls the
 * virtual operation and hands the answer to an After step. Before steps test the status and After
 * steps move it, so an object that waits for replies goes from READY to WAIT_RESPONSE and back.
 * The client and server links are set as a command comes in or is passed on, and the forwarders
 * look them up until the exchange ends.
 */
#include "PEObjRep.h"

#include <new>

#include "PETrace.h"

namespace {

// An answer without a body has two readings: from a Before step it means go ahead, from an
// operation it means the outcome comes later.
bool IsEmptyAnswer(const PEPacket& answer)
{
    return answer.GetBody() == nullptr;
}

PEObj HandleOf(PEObjRep* rep)
{
    return PEObj(rep->GetHandle());
}

}  // namespace

struct PEObjRep::ForwardLines {
    const char* notWaiting;
    const char* unset;
    const char* gone;
};

struct PEObjRep::AfterLines {
    const char* name;
    const char* sent;
    const char* notSent;
    const char* stillWaiting;
};

// The status starts as INITIAL so that the first traced change reads INITIAL to READY; from then
// on BeforeExecute lets a command in.
PEObjRep::PEObjRep(const PEID& id, uint32_t waitReply, uint32_t keepOnDestroy)
    : PERep(id), m_waitReply(waitReply), m_status(INITIAL), m_keepOnDestroy(keepOnDestroy)
{
    PEObjRep::SetStatus(READY);
}

PEObjRep::~PEObjRep() {}

const char* PEObjRep::StatusName(uint32_t status)
{
    switch (status) {
    case INVALID: return "INVALID";
    case INITIAL: return "INITIAL";
    case READY: return "READY";
    case WAIT_RESPONSE: return "WAIT_RESPONSE";
    case DELETED: return "DELETED";
    default: return "UNKNOWN";
    }
}

// Stores whatever it is given without checking the transition, so callers must themselves keep a
// DELETED object from becoming READY again.
void PEObjRep::SetStatus(uint32_t status)
{
    Trace("PEObjRep::SetStatus (%s -> %s)", StatusName(m_status), StatusName(status));
    m_status = status;
}

// ---- links -------------------------------------------------------------------------------

void PEObjRep::SetClient(const PEHandle& client)
{
    // An invalid handle leaves the former link in place; emptying it takes ClearClient.
    if (!client.IsValid())
        return;
    const PEID id = client.GetTargetID();
    Trace("SetClient : クライアント情報の登録[%s]", id.ToString().GetString());
    m_clientID = id;
}

void PEObjRep::SetServer(const PEHandle& server)
{
    if (!server.IsValid())
        return;
    const PEID id = server.GetTargetID();
    Trace("SetServer : サーバ情報の登録[%s]", id.ToString().GetString());
    m_serverID = id;
}

void PEObjRep::ClearClient()
{
    if (!m_clientID.IsValid())
        return;
    Trace("ClearClient : クライアント情報の抹消[%s]", m_clientID.ToString().GetString());
    m_clientID = PEID();
}

void PEObjRep::ClearServer()
{
    if (!m_serverID.IsValid())
        return;
    Trace("ClearServer : サーバ情報の抹消[%s]", m_serverID.ToString().GetString());
    m_serverID = PEID();
}

PEObj PEObjRep::GetClient() const
{
    return PEObj::Create(m_clientID, 0, 0);
}

PEObj PEObjRep::GetServer() const
{
    return PEObj::Create(m_serverID, 0, 0);
}

// ---- forwarding --------------------------------------------------------------------------

PEPacket PEObjRep::ExecuteTo(const PEObj& server, PEPacket packet)
{
    // The After steps clear the server link only on an object that waits for replies, so any other
    // is refused before SetServer could leave a link behind.
    if (!m_waitReply) {
        Trace("ExecuteTo : リプライを待たないオブジェクトでは呼ばれてはいけない。");
        return MakeOtherError(18);
    }
    if (!server.GetObjRep() || !server.GetObjRep()->IsAlive()) {
        Trace("Execute の実行先がない");
        return MakeOtherError(18);
    }
    // Recorded before the call, so code that runs inside the server's Execute and comes back to
    // this object already finds its server. The server in turn stores this object as its client if
    // it waits for replies.
    SetServer(server);
    return server.Execute(packet, HandleOf(this));
}

// Shared by the reply, acknowledgement and cancel forwarders, which differ in link, operation and
// trace lines. An unset link answers OTHER_19 and the other two refusals OTHER_18, so the number
// tells a link never set from an object that has gone.
PEPacket PEObjRep::ForwardTo(const ForwardLines& lines, const PEID& link,
                             PEPacket (PEObj::*operation)(PEPacket, PEObj) const, PEPacket packet)
{
    if (!m_waitReply) {
        Trace("%s", lines.notWaiting);
        return MakeOtherError(18);
    }
    if (!link.IsValid()) {
        Trace("%s", lines.unset);
        return MakeOtherError(19);
    }
    const PEObj target = PEObj::Create(link, 0, 0);
    if (!target.GetObjRep() || !target.GetObjRep()->IsAlive()) {
        Trace("%s", lines.gone);
        return MakeOtherError(18);
    }
    return (target.*operation)(packet, HandleOf(this));
}

PEPacket PEObjRep::ReplyToClient(PEPacket packet)
{
    static const ForwardLines lines = {
        "ReplyToClient : リプライを待たないオブジェクトでは呼ばれてはいけない。",
        "クライアントが設定されていません。", "クライアントの実体がない。"};
    return ForwardTo(lines, m_clientID, &PEObj::Reply, packet);
}

PEPacket PEObjRep::AckToClient(PEPacket packet)
{
    static const ForwardLines lines = {
        "AckToClient : リプライを待たないオブジェクトでは呼ばれてはいけない。",
        "クライアントが設定されていません。", "クライアントの実体がない。"};
    return ForwardTo(lines, m_clientID, &PEObj::Ack, packet);
}

PEPacket PEObjRep::CancelToServer(PEPacket packet)
{
    static const ForwardLines lines = {
        "CancelToServer : リプライを待たないオブジェクトでは呼ばれてはいけない。",
        "サーバが設定されていません。", "サーバの実体がない。"};
    return ForwardTo(lines, m_serverID, &PEObj::Cancel, packet);
}

// ---- default operations ------------------------------------------------------------------

// What an object answers to an operation its class does not take.
PEPacket PEObjRep::Unexpected(const char* name, const char* line)
{
    Trace("%s", name);
    Trace("%s", line);
    return MakeOtherError(18);
}

// Defaults for the operations a derived class leaves alone. Run treats their OTHER_18 like any
// other error answer, so the After step still follows.
PEPacket PEObjRep::Execute(PEPacket, PEObj) { return Unexpected("Execute:", "変なコマンドが来た。"); }
PEPacket PEObjRep::Reply(PEPacket, PEObj) { return Unexpected("Reply:", "変な Reply が来た。"); }
PEPacket PEObjRep::Ack(PEPacket, PEObj) { return Unexpected("Ack:", "変な Ack が来た。"); }
PEPacket PEObjRep::Cancel(PEPacket, PEObj) { return Unexpected("Cancel:", "変な Cancel が来た。"); }
PEPacket PEObjRep::Timeout(PEPacket, PEObj) { return Unexpected("Timeout:", "変な Timeout が来た。"); }

// ---- Before steps ------------------------------------------------------------------------

PEPacket PEObjRep::BeforeExecute(const PEPacket&, const PEObj& client)
{
    if (m_status != READY)
        return MakeOtherError(6);
    // The client is recorded before the operation runs, so ReplyToClient and AckToClient work from
    // inside Execute. An empty client handle changes nothing, as SetClient skips it.
    if (m_waitReply)
        SetClient(client);
    return PEPacket();
}

PEPacket PEObjRep::BeforeReply(const PEPacket&, const PEObj&)
{
    // An object that waits for replies takes one only while it is outstanding, at WAIT_RESPONSE.
    // AfterExecute does not put the other kind into that status, so it takes its reply while
    // READY.
    const bool accepted = m_waitReply ? m_status == WAIT_RESPONSE : m_status == READY;
    return accepted ? PEPacket() : MakeOtherError(19);
}

PEPacket PEObjRep::BeforeAck(const PEPacket&, const PEObj&)
{
    // An object waiting for replies gets the acknowledgement of its request while it waits
    // for the reply that follows it.
    const bool accepted = m_status == READY || (m_waitReply && m_status == WAIT_RESPONSE);
    return accepted ? PEPacket() : MakeOtherError(19);
}

PEPacket PEObjRep::BeforeCancel(const PEPacket&, const PEObj&)
{
    const bool accepted = m_status == READY || m_status == WAIT_RESPONSE;
    return accepted ? PEPacket() : MakeOtherError(19);
}

PEPacket PEObjRep::BeforeTimeout(const PEPacket&, const PEObj&)
{
    const bool accepted = m_status == READY || m_status == WAIT_RESPONSE;
    return accepted ? PEPacket() : MakeOtherError(19);
}

// ---- After steps -------------------------------------------------------------------------

PEPacket PEObjRep::AfterExecute(const PEPacket& answer, const PEObj&)
{
    Trace("AfterExecute:");
    if (answer.IsReply()) {
        Trace("\tCommand Sended.");
        // The operation may have destroyed the object; READY here would undo its DELETED status.
        if (m_status != DELETED)
            PEObjRep::SetStatus(READY);
        if (m_waitReply) {
            ClearClient();
            ClearServer();
        }
    } else if (answer.IsError()) {
        Trace("\tCommand Can't Sended.");
        if (m_waitReply) {
            ClearClient();
            ClearServer();
        }
    } else if (IsEmptyAnswer(answer)) {
        // The links stay, since the reply will need them. A waiting object goes from READY (2) to
        // WAIT_RESPONSE (3), where BeforeExecute refuses and BeforeReply accepts; one that does
        // not wait is READY for its next command at once.
        Trace("\tCommand Sended. Wait Reply...");
        if (m_status != DELETED)
            PEObjRep::SetStatus(m_waitReply ? WAIT_RESPONSE : READY);
    } else {
        Trace("\t変なパケットが返っている。");
    }
    // The answer goes back unchanged; the step acts only on the object's status and links.
    return answer;
}

// Closing step of the four operations other than Execute; AfterReply alone passes keepWaiting as
// false. Take a waiting object at status 3: an acknowledgement answered by a reply packet makes
// holds true, so the links and the 3 stay. The Reply that follows makes holds false, clears both
// links and, if a reply packet answers it, sets READY (2).
PEPacket PEObjRep::AfterAnswer(const AfterLines& lines, const PEPacket& answer, bool keepWaiting)
{
    Trace("%s", lines.name);
    // An object that waits for replies keeps its links and its waiting state through an
    // acknowledgement, a cancel or a time-out that did not end it: its reply is still to come.
    const bool holds = keepWaiting && m_waitReply && m_status != DELETED;
    // An object that a cancel or time-out has turned DELETED no longer holds, so its links are
    // cleared even though keepWaiting is true.
    if (m_waitReply && !holds) {
        ClearClient();
        ClearServer();
    }
    if (answer.IsReply()) {
        Trace("%s", lines.sent);
        if (m_status != DELETED && !holds)
            PEObjRep::SetStatus(READY);
    } else if (answer.IsError()) {
        Trace("%s", lines.notSent);
    } else if (IsEmptyAnswer(answer)) {
        Trace("%s", lines.stillWaiting);
    } else {
        Trace("\t変なパケットが返っている。");
    }
    return answer;
}

PEPacket PEObjRep::AfterReply(const PEPacket& answer, const PEObj&)
{
    static const AfterLines lines = {"AfterReply:", "\tReply Sended.", "\tReply Can't Sended.",
                                     "\tリプライを返したのに、まだ待ち状態になっている。"};
    return AfterAnswer(lines, answer, false);
}

PEPacket PEObjRep::AfterAck(const PEPacket& answer, const PEObj&)
{
    static const AfterLines lines = {"AfterAck:", "\tAck Sended.", "\tAck Can't Sended.",
                                     "\tAck を返したのに、まだ待ち状態になっている。"};
    return AfterAnswer(lines, answer, true);
}

PEPacket PEObjRep::AfterCancel(const PEPacket& answer, const PEObj&)
{
    static const AfterLines lines = {"AfterCancel:", "\tCancel Sended.", "\tCancel Can't Sended.",
                                     "\tCancel を返したのに、まだ待ち状態になっている。"};
    return AfterAnswer(lines, answer, true);
}

PEPacket PEObjRep::AfterTimeout(const PEPacket& answer, const PEObj&)
{
    static const AfterLines lines = {"AfterTimeout:", "\tTimeout Sended.",
                                     "\tTimeout Can't Sended.",
                                     "\tTimeout を返したのに、まだ待ち状態になっている。"};
    return AfterAnswer(lines, answer, true);
}

// ---- ending ------------------------------------------------------------------------------

PEResult PEObjRep::Destroy()
{
    // The status, not the registry, decides whether this is a repeat: a kept object is still
    // registered after its first Destroy, yet a second one answers 1.
    if (m_status == DELETED) {
        Trace("状態が変。status = <%s>", StatusName(m_status));
        return PEResult(1);
    }
    // Set before the keep test so that a kept object also refuses operations from now on, and the
    // After step of an operation still running leaves the status alone.
    PEObjRep::SetStatus(DELETED);
    if (m_keepOnDestroy)
        return PEResult(0x300);
    return PERep::Destroy();
}

// Skips both the repeat check and m_keepOnDestroy, so it also takes out an object that Destroy
// kept with 0x300.
PEResult PEObjRep::ForceDestroy()
{
    PEObjRep::SetStatus(DELETED);
    return PERep::Destroy();
}

// ---- handle level ------------------------------------------------------------------------

namespace {

// One row per operation lets Run serve all five. The run pointer names a virtual method, so a call
// through it reaches the derived override; before and after are not virtual and come from PEObjRep
// itself.
struct Operation {
    const char* start;
    const char* end;
    const char* noBody;
    bool noBodyOnChannel2;
    PEPacket (PEObjRep::*before)(const PEPacket&, const PEObj&);
    PEPacket (PEObjRep::*run)(PEPacket, PEObj);
    PEPacket (PEObjRep::*after)(const PEPacket&, const PEObj&);
};

const Operation kExecute = {
    "*****************< Execute Start >*********************",
    "+++++++++++++++++<  Execute End  >+++++++++++++++++++++",
    "Execute: エラー。オブジェクトの実体がありません。", true,
    &PEObjRep::BeforeExecute, &PEObjRep::Execute, &PEObjRep::AfterExecute};
const Operation kReply = {
    "*****************< Reply Start >*********************",
    "+++++++++++++++++<  Reply End  >+++++++++++++++++++++",
    "Reply: エラー。オブジェクトの実体がありません。", false,
    &PEObjRep::BeforeReply, &PEObjRep::Reply, &PEObjRep::AfterReply};
const Operation kAck = {
    "*****************< Ack Start >*********************",
    "+++++++++++++++++<  Ack End  >+++++++++++++++++++++",
    "Ack: エラー。オブジェクトの実体がありません。", false,
    &PEObjRep::BeforeAck, &PEObjRep::Ack, &PEObjRep::AfterAck};
const Operation kCancel = {
    "*****************< Cancel Start >*********************",
    "+++++++++++++++++<  Cancel End  >+++++++++++++++++++++",
    "Cancel: エラー。オブジェクトの実体がありません。", false,
    &PEObjRep::BeforeCancel, &PEObjRep::Cancel, &PEObjRep::AfterCancel};
const Operation kTimeout = {
    "*****************< Timeout Start >*********************",
    "+++++++++++++++++<  Timeout End  >+++++++++++++++++++++",
    "Timeout: エラー。オブジェクトの実体がありません。", false,
    &PEObjRep::BeforeTimeout, &PEObjRep::Timeout, &PEObjRep::AfterTimeout};

PEPacket Run(const Operation& op, const PEObj& handle, const PEPacket& packet, const PEObj& client)
{
    // The copy holds a counted reference for the whole call: an object may destroy itself
    // inside its own operation, and its After step still runs on it.
    PEObj self(handle);
    self.Trace2("%s", op.start);
    PEObjRep* rep = self.GetObjRep();
    if (!rep || !rep->IsAlive()) {
        if (op.noBodyOnChannel2)
            self.Trace2("%s", op.noBody);
        else
            self.Trace("%s", op.noBody);
        PEPacket answer = MakeOtherError(18);
        self.Trace2("%s", op.end);
        return answer;
    }
    PEPacket answer = (rep->*op.before)(packet, client);
    // An error from the Before step stands in for the operation's answer, and the After step then
    // sees it just like an error from the operation itself.
    if (IsEmptyAnswer(answer))
        answer = (rep->*op.run)(packet, client);
    answer = (rep->*op.after)(answer, client);
    self.Trace2("%s", op.end);
    return answer;
}

}  // namespace

PEObjRep* PEObj::GetObjRep() const
{
    return dynamic_cast<PEObjRep*>(GetBody());
}

PEObj PEObj::Create(const PEID& id, int create, uint32_t waitReply)
{
    PEObj handle;
    // waitReply is ignored on this path: a registered object keeps the value it was built with.
    if (!create) {
        handle.ResolveAs<PEObjRep>(id);
        return handle;
    }
    PEObjRep* rep = new (std::nothrow) PEObjRep(id, waitReply, 0);
    if (rep)
        handle.BindNew(id, rep);
    return handle;
}

// With create 0 the body argument is not used; the handle resolves to what is registered under id.
PEObj PEObj::Bind(const PEID& id, PEObjRep* body, int create)
{
    PEObj handle;
    if (create)
        handle.BindNew(id, body);
    else
        handle.ResolveAs<PEObjRep>(id);
    return handle;
}

PEPacket PEObj::Execute(PEPacket packet, PEObj client) const { return Run(kExecute, *this, packet, client); }
PEPacket PEObj::Reply(PEPacket packet, PEObj client) const { return Run(kReply, *this, packet, client); }
PEPacket PEObj::Ack(PEPacket packet, PEObj client) const { return Run(kAck, *this, packet, client); }
PEPacket PEObj::Cancel(PEPacket packet, PEObj client) const { return Run(kCancel, *this, packet, client); }
PEPacket PEObj::Timeout(PEPacket packet, PEObj client) const { return Run(kTimeout, *this, packet, client); }

// ---- SendPacketFor -----------------------------------------------------------------------

PEResult SendPacketFor(PEList& list)
{
    while (!list.IsEmpty()) {
        PEListItem* head = list.RemoveHead();
        PEIDItem* item = dynamic_cast<PEIDItem*>(head);
        TraceGlobal("コネクションが切れたので、エラー Reply を返す。");
        PEPacket error = MakeSendError(39);
        // An item of another type is handled under an empty identifier, so the loop still sends,
        // cleans up and deletes it.
        const PEObj target = PEObj::Create(item ? item->GetID() : PEID(), 0, 0);
        PEPacket answer = target.Reply(error, PEObj());
        // The error packet is left to the receiver unless the reply was refused, and only then is
        // it destroyed here. The answer is this loop's to destroy in both cases.
        if (answer.IsError()) {
            TraceGlobal("パケットを送り損ねたのでこちらでパケットを破棄する。");
            error.Destroy();
        }
        answer.Destroy();
        delete head;
    }
    return PEResult(0);
}
