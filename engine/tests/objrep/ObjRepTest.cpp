// The representative base: the handle-level operations with their Before and After steps,
// the links held as identifiers, the forwarders, Destroy and SendPacketFor.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "PEList.h"
#include "PEObjRep.h"
#include "PERegistry.h"
#include "PETrace.h"

namespace {

// The values index kOpNames as well as the calls, lastClient, lastPacket and script arrays of
// Scripted, so a new operation goes before OpCount and its name goes at the same position in
// kOpNames.
enum Op { OpExecute, OpReply, OpAck, OpCancel, OpTimeout, OpCount };
const char* const kOpNames[OpCount] = {"Execute", "Reply", "Ack", "Cancel", "Timeout"};

// An object whose five operations count their calls and give a scripted answer.
class Scripted : public PEObjRep {
public:
    Scripted(const PEID& id, uint32_t waitReply, uint32_t keepOnDestroy = 0)
        : PEObjRep(id, waitReply, keepOnDestroy)
    {
    }
    // The overrides differ only in the index they hand to Run, so a test sets up and inspects the
    // five operations in the same way.
    PEPacket Execute(PEPacket p, PEObj c) override { return Run(OpExecute, p, c); }
    PEPacket Reply(PEPacket p, PEObj c) override { return Run(OpReply, p, c); }
    PEPacket Ack(PEPacket p, PEObj c) override { return Run(OpAck, p, c); }
    PEPacket Cancel(PEPacket p, PEObj c) override { return Run(OpCancel, p, c); }
    PEPacket Timeout(PEPacket p, PEObj c) override { return Run(OpTimeout, p, c); }

    int calls[OpCount] = {};
    // These are real handles, not identifiers: a recorded client stays referenced until the next
    // call of the same operation overwrites it or TearDown clears it. Two objects that called each
    // other would otherwise keep each other alive.
    PEObj lastClient[OpCount];
    PEPacket lastPacket[OpCount];
    // An unset entry makes the operation answer an empty packet, which a waiting object's Execute
    // uses to say that the reply comes later. Tests that need a pending command therefore leave
    // OpExecute without a script.
    std::function<PEPacket(PEPacket, PEObj)> script[OpCount];

private:
    // The call is counted and recorded before the script runs, so the record is complete even when
    // the script destroys the object or calls on into another one.
    PEPacket Run(Op op, PEPacket p, PEObj c)
    {
        ++calls[op];
        lastClient[op] = c;
        lastPacket[op] = p;
        return script[op] ? script[op](p, c) : PEPacket();
    }
};

// Builds a packet for which IsReply holds. The tests use it both as the scripted answer and as the
// packet passed in, since the steps checked here depend on the answer and not on what the incoming
// packet says.
PEPacket Reply()
{
    PEPacket p;
    const PEID n0 = MakeIDN(PENumber(0u), 0);
    p.CreateInter(MakeIDp(MakeInvalidID(), 1), 1, 0x0801, n0, n0, n0, n0, 0, nullptr);
    return p;
}

// The error number travels in the first address field of an error packet. Anything that is not an
// error gives 0, so 0 means "not refused" and does not show that a reply came; tests check IsReply
// for that.
uint32_t ErrorNumber(const PEPacket& p)
{
    return p.IsError() ? p.GetAddr0().GetValue().ToULong() : 0;
}

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

// Fixture that owns the scripted objects of a test. Make returns a raw pointer, which stays usable
// after the object is destroyed because the handles vector still refers to it; that is how tests
// read calls, links and status of a destroyed object. A test that clears handles itself loses this
// guarantee.
class ObjRep : public ::testing::Test {
protected:
    // A new scripted object, registered under a fresh kind-C identifier.
    Scripted* Make(uint32_t waitReply, uint32_t keep = 0)
    {
        const PEID id = MakeIDC(MakeInvalidID(), 1);
        Scripted* rep = new Scripted(id, waitReply, keep);
        // Bind enters the object in the registry and moves it from INITIAL to READY, so a test
        // that needs another status sets it after Make.
        handles.push_back(PEObj::Bind(id, rep, 1));
        EXPECT_TRUE(handles.back().IsValid());
        return rep;
    }
    PEObj HandleOf(Scripted* rep) { return PEObj(rep->GetHandle()); }
    // Goes through the handle and not straight to the Scripted method, because the liveness check,
    // the Before and After steps and the banners belong to the handle-level operation.
    PEPacket Call(Op op, const PEObj& target, const PEPacket& packet, const PEObj& client)
    {
        switch (op) {
        case OpExecute: return target.Execute(packet, client);
        case OpReply: return target.Reply(packet, client);
        case OpAck: return target.Ack(packet, client);
        case OpCancel: return target.Cancel(packet, client);
        default: return target.Timeout(packet, client);
        }
    }
    void TearDown() override
    {
        // Objects hold handles to each other through their last calls: let those go first.
        for (PEObj& h : handles) {
            // The cast gives null for an empty handle or for an object of another class, and such
            // entries are skipped.
            if (Scripted* rep = dynamic_cast<Scripted*>(h.GetObjRep())) {
                for (int op = 0; op < OpCount; ++op) {
                    rep->lastClient[op].Clear();
                    rep->lastPacket[op].Clear();
                    // Scripts are dropped too, since a lambda may have captured packets or handles
                    // of its own.
                    rep->script[op] = nullptr;
                }
                // Objects the test already destroyed are left alone. ForceDestroy is used because
                // plain Destroy leaves an object made with keepOnDestroy in the registry.
                if (rep->IsAlive())
                    rep->ForceDestroy();
            }
        }
        // The handles go first, then DestroyAll removes what the test left registered, such as the
        // packets made by Reply().
        handles.clear();
        PERegistry::DestroyAll();
    }
    std::vector<PEObj> handles;
};

// Runs each operation against chosen pairs of status and wait flag. Execute needs READY and is
// refused with 6 otherwise. Reply needs WAIT_RESPONSE on a waiting object and READY on another
// one. Ack is taken in READY, and in WAIT_RESPONSE only by a waiting object. Cancel and Timeout
// are taken in both of these states whatever the flag. Refusals of these four carry 19.
TEST_F(ObjRep, BeforeStepsByOperationStatusAndWaitFlag)
{
    const uint32_t R = PEObjRep::READY, W = PEObjRep::WAIT_RESPONSE, D = PEObjRep::DELETED,
                   I = PEObjRep::INITIAL;
    struct Case {
        Op op;
        uint32_t status;
        uint32_t waitReply;
        uint32_t refusal;   // error number of the answer, 0 when the operation runs
    } cases[] = {
        {OpExecute, R, 0, 0},  {OpExecute, R, 1, 0},   {OpExecute, W, 1, 6},
        {OpExecute, W, 0, 6},  {OpExecute, D, 0, 6},   {OpExecute, I, 1, 6},
        {OpReply, R, 0, 0},    {OpReply, W, 0, 19},    {OpReply, W, 1, 0},
        {OpReply, R, 1, 19},   {OpReply, D, 1, 19},    {OpReply, D, 0, 19},
        {OpAck, R, 0, 0},      {OpAck, R, 1, 0},       {OpAck, W, 1, 0},
        {OpAck, W, 0, 19},     {OpAck, D, 1, 19},      {OpAck, I, 0, 19},
        {OpCancel, R, 0, 0},   {OpCancel, W, 0, 0},    {OpCancel, W, 1, 0},
        {OpCancel, D, 1, 19},  {OpCancel, I, 0, 19},   {OpTimeout, R, 1, 0},
        {OpTimeout, W, 1, 0},  {OpTimeout, W, 0, 0},   {OpTimeout, D, 0, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(kOpNames[c.op]) + " status " + PEObjRep::StatusName(c.status) +
                     " wait " + std::to_string(c.waitReply));
        Scripted* rep = Make(c.waitReply);
        rep->SetStatus(c.status);
        rep->script[c.op] = [](PEPacket, PEObj) { return Reply(); };
        Scripted* client = Make(0);
        PEPacket answer = Call(c.op, HandleOf(rep), Reply(), HandleOf(client));
        // A refusal has to come from the Before step, so the operation itself must not have been
        // entered. For example {OpReply, R, 1, 19} expects zero calls and error 19, while
        // {OpReply, R, 0, 0} expects one call and the scripted reply passed back.
        EXPECT_EQ(rep->calls[c.op], c.refusal ? 0 : 1);
        if (c.refusal) {
            EXPECT_EQ(answer.GetCode(), 0x5801);
            EXPECT_EQ(ErrorNumber(answer), c.refusal);
        } else {
            EXPECT_TRUE(answer.IsReply());
        }
    }
}

// Destroys the object while a handle to it is still held, then calls through that handle. The
// answer is error 18, which differs from the 6 or 19 a Before step gives, and the banners are
// still written although no step runs between them.
TEST_F(ObjRep, OperationOnAGoneObjectAnswersOther18AndRunsNoStep)
{
    for (int op = 0; op < OpCount; ++op) {
        SCOPED_TRACE(kOpNames[op]);
        Scripted* rep = Make(1);
        PEObj handle = HandleOf(rep);
        Scripted* client = Make(0);
        ASSERT_EQ(handle.Destroy().Get(), 0);
        PETraceCapture capture;
        PEPacket answer = Call(Op(op), handle, Reply(), HandleOf(client));
        EXPECT_EQ(ErrorNumber(answer), 18u);
        EXPECT_EQ(rep->calls[op], 0);
        EXPECT_FALSE(rep->GetClientID().IsValid());   // BeforeExecute did not run
        // The channels are joined because the error line is looked for on either one, and the
        // absence of "After" has to hold for both.
        const std::string all = capture.Text(PETraceChannel1) + capture.Text(PETraceChannel2);
        EXPECT_TRUE(Contains(all, (std::string(kOpNames[op]) + ": エラー。オブジェクトの実体がありません。").c_str()));
        EXPECT_TRUE(Contains(capture.Text(PETraceChannel2), (std::string("< ") + kOpNames[op] + " Start >").c_str()));
        EXPECT_TRUE(Contains(capture.Text(PETraceChannel2), (std::string("<  ") + kOpNames[op] + " End  >").c_str()));
        EXPECT_FALSE(Contains(all, "After"));
    }
    // A handle that was never bound to an object gives the same 18 as one whose object is gone.
    PEObj empty;
    EXPECT_EQ(ErrorNumber(empty.Execute(Reply(), PEObj())), 18u);
}

// The banners each operation writes on channel 2 around its steps, also when the object
// is not there.
TEST_F(ObjRep, BannersOfTheFiveOperations)
{
    const struct {
        Op op;
        const char* start;
        const char* end;
    } cases[] = {
        {OpExecute, "*****************< Execute Start >*********************",
         "+++++++++++++++++<  Execute End  >+++++++++++++++++++++"},
        {OpReply, "*****************< Reply Start >*********************",
         "+++++++++++++++++<  Reply End  >+++++++++++++++++++++"},
        {OpAck, "*****************< Ack Start >*********************",
         "+++++++++++++++++<  Ack End  >+++++++++++++++++++++"},
        {OpCancel, "*****************< Cancel Start >*********************",
         "+++++++++++++++++<  Cancel End  >+++++++++++++++++++++"},
        {OpTimeout, "*****************< Timeout Start >*********************",
         "+++++++++++++++++<  Timeout End  >+++++++++++++++++++++"},
    };
    for (const auto& c : cases) {
        for (bool alive : {true, false}) {
            SCOPED_TRACE(std::string(kOpNames[c.op]) + (alive ? ", alive" : ", gone"));
            Scripted* rep = Make(0);
            PEObj handle = HandleOf(rep);
            if (!alive)
                handle.Destroy();
            // Opened after the Destroy above, so the text holds only what the call itself writes.
            PETraceCapture capture;
            Call(c.op, handle, Reply(), PEObj());
            const std::string two = capture.Text(PETraceChannel2);
            const size_t start = two.find(c.start), end = two.find(c.end);
            ASSERT_NE(start, std::string::npos);
            ASSERT_NE(end, std::string::npos);
            // Comparing the two positions checks the order as well as the presence: the start
            // banner has to come before the end banner.
            EXPECT_LT(start, end);
            EXPECT_FALSE(Contains(capture.Text(PETraceChannel1), c.start));
        }
    }
}

// Every change of the base status is logged with the old and the new name.
TEST_F(ObjRep, StatusChangesAreLogged)
{
    // The capture is opened before Make because the first change, INITIAL to READY, already
    // happens while the object is being bound.
    PETraceCapture capture;
    Scripted* cmd = Make(1);
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "PEObjRep::SetStatus (INITIAL -> READY)"));
    cmd->script[OpReply] = [](PEPacket, PEObj) { return Reply(); };
    // No script is set for Execute, so it answers empty; on a waiting object that moves the status
    // to WAIT_RESPONSE, which in turn is what lets the Reply below through.
    HandleOf(cmd).Execute(Reply(), PEObj());
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "PEObjRep::SetStatus (READY -> WAIT_RESPONSE)"));
    HandleOf(cmd).Reply(Reply(), PEObj());
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "PEObjRep::SetStatus (WAIT_RESPONSE -> READY)"));
    HandleOf(cmd).Destroy();
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "PEObjRep::SetStatus (READY -> DELETED)"));
}

// What follows Execute depends on the answer and the wait flag. A reply or an error finishes the
// command at once, so a waiting object returns to READY and drops both links. An empty answer
// leaves it in WAIT_RESPONSE with client and server kept, because the later reply needs them. An
// object that does not wait stays READY even after an empty answer.
TEST_F(ObjRep, AfterExecuteByAnswer)
{
    struct Case {
        const char* what;
        uint32_t waitReply;
        std::function<PEPacket()> answer;
        uint32_t status;
        bool linksKept;
        const char* line;
    } cases[] = {
        {"reply, waiting object", 1, [] { return Reply(); }, PEObjRep::READY, false, "\tCommand Sended."},
        {"error, waiting object", 1, [] { return MakeSendError(4); }, PEObjRep::READY, false,
         "\tCommand Can't Sended."},
        {"empty, waiting object", 1, [] { return PEPacket(); }, PEObjRep::WAIT_RESPONSE, true,
         "\tCommand Sended. Wait Reply..."},
        {"empty, other object", 0, [] { return PEPacket(); }, PEObjRep::READY, false,
         "\tCommand Sended. Wait Reply..."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted* rep = Make(c.waitReply);
        Scripted* client = Make(0);
        Scripted* server = Make(0);
        auto answer = c.answer;
        // The server link is set inside the operation, the point at which a command would learn
        // whom it passed the request to; the client link was stored before the script ran.
        rep->script[OpExecute] = [rep, server, answer](PEPacket, PEObj) {
            rep->SetServer(PEObj(server->GetHandle()));
            return answer();
        };
        PETraceCapture capture;
        HandleOf(rep).Execute(Reply(), HandleOf(client));
        EXPECT_EQ(rep->GetStatus(), c.status);
        EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), c.line));
        if (c.waitReply) {
            EXPECT_EQ(rep->GetClientID().IsValid(), c.linksKept);
            EXPECT_EQ(rep->GetServerID().IsValid(), c.linksKept);
        } else {
            EXPECT_FALSE(rep->GetClientID().IsValid());   // only waiting objects keep a client
        }
    }
}

// The operation has to hold its own reference to the object for the whole call. The script removes
// the caller's handle and then the registry entry, yet the After step still has to log and the
// answer still has to come back.
TEST_F(ObjRep, AnObjectMayDestroyItselfInsideItsOwnOperation)
{
    Scripted* rep = Make(1);
    PEObj* holder = new PEObj(HandleOf(rep));
    // The holder variable is captured by reference so that the script can null it, which the last
    // check uses as proof that the handle was deleted during the call. The raw rep pointer is
    // still good after the delete because the registry and the running call refer to the object.
    rep->script[OpExecute] = [&holder, rep](PEPacket, PEObj) {
        delete holder;   // the caller's handle goes away during the call
        holder = nullptr;
        rep->Destroy();
        return Reply();
    };
    handles.clear();   // the registry and the holder were the only references
    PETraceCapture capture;
    PEPacket answer = holder->Execute(Reply(), PEObj());
    EXPECT_TRUE(answer.IsReply());
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "AfterExecute:"));
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel2), "Execute End"));
    EXPECT_EQ(holder, nullptr);
}

// An asynchronous request: the command waits for replies, its Execute answers later, the
// acknowledgement comes first and the reply after it; both reach the client.
TEST_F(ObjRep, AsynchronousRequestCompletesWithAckThenReply)
{
    Scripted* app = Make(0);
    Scripted* cmd = Make(1);
    app->script[OpAck] = [](PEPacket, PEObj) { return Reply(); };
    app->script[OpReply] = [](PEPacket, PEObj) { return Reply(); };
    // The command's own Ack and Reply only pass the packet on to the stored client, so the answer
    // the test gets back is the one scripted for app.
    cmd->script[OpAck] = [cmd](PEPacket p, PEObj) { return cmd->AckToClient(p); };
    cmd->script[OpReply] = [cmd](PEPacket p, PEObj) { return cmd->ReplyToClient(p); };

    // An empty answer has no body; this is how the caller learns that the request is pending.
    EXPECT_FALSE(HandleOf(cmd).Execute(Reply(), HandleOf(app)).GetBody());
    EXPECT_EQ(cmd->GetStatus(), PEObjRep::WAIT_RESPONSE);

    PETraceCapture capture;
    PEPacket ackAnswer = HandleOf(cmd).Ack(Reply(), PEObj());
    EXPECT_TRUE(ackAnswer.IsReply());
    EXPECT_EQ(app->calls[OpAck], 1);
    // The forwarder names the command as the client of the forwarded call, so app sees who is
    // calling and not the handle the test passed in.
    EXPECT_EQ(app->lastClient[OpAck].GetID(), cmd->GetID());
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "AfterAck:"));
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "\tAck Sended."));
    // An acknowledgement does not finish the request: status and client link stay as they were,
    // otherwise the reply below would be refused with 19 or find no client.
    EXPECT_EQ(cmd->GetStatus(), PEObjRep::WAIT_RESPONSE);
    EXPECT_EQ(cmd->GetClientID(), app->GetID());

    PEPacket replyAnswer = HandleOf(cmd).Reply(Reply(), PEObj());
    EXPECT_TRUE(replyAnswer.IsReply());
    EXPECT_EQ(app->calls[OpReply], 1);
    // The reply is what ends the exchange, freeing the command for another Execute and clearing
    // its client.
    EXPECT_EQ(cmd->GetStatus(), PEObjRep::READY);
    EXPECT_FALSE(cmd->GetClientID().IsValid());
    EXPECT_EQ(app->GetStatus(), PEObjRep::READY);
}

// A forwarded command has no server: its time-out's cancel is refused, it keeps waiting, and
// the late reply still finds the client.
TEST_F(ObjRep, RefusedTimeoutOrCancelKeepsTheClient)
{
    for (Op op : {OpTimeout, OpCancel}) {
        SCOPED_TRACE(kOpNames[op]);
        Scripted* app = Make(0);
        Scripted* cmd = Make(1);
        app->script[OpReply] = [](PEPacket, PEObj) { return Reply(); };
        // Nothing has called SetServer on this command, so CancelToServer answers 19 without
        // calling anyone, and that error becomes the answer of the operation.
        cmd->script[op] = [cmd](PEPacket p, PEObj) { return cmd->CancelToServer(p); };
        cmd->script[OpReply] = [cmd](PEPacket p, PEObj) { return cmd->ReplyToClient(p); };
        HandleOf(cmd).Execute(Reply(), HandleOf(app));
        ASSERT_EQ(cmd->GetStatus(), PEObjRep::WAIT_RESPONSE);
        PEPacket refused = Call(op, HandleOf(cmd), Reply(), PEObj());
        EXPECT_EQ(ErrorNumber(refused), 19u);
        // The refused cancel must not count as the end of the request. With the status or the
        // client link gone, the Reply below could not reach app.
        EXPECT_EQ(cmd->GetStatus(), PEObjRep::WAIT_RESPONSE);
        EXPECT_EQ(cmd->GetClientID(), app->GetID());
        EXPECT_TRUE(HandleOf(cmd).Reply(Reply(), PEObj()).IsReply());
        EXPECT_EQ(app->calls[OpReply], 1);
    }
    // Once the object is deleted inside the step, the links go as before.
    Scripted* app = Make(0);
    // Here the script destroys the command in the middle of its Cancel. A waiting object normally
    // keeps its links over a Cancel, but a DELETED one gets no reply any more, so the client link
    // is cleared.
    Scripted* cmd = Make(1);
    cmd->script[OpCancel] = [cmd](PEPacket, PEObj) {
        cmd->Destroy();
        return Reply();
    };
    HandleOf(cmd).Execute(Reply(), HandleOf(app));
    EXPECT_TRUE(HandleOf(cmd).Cancel(Reply(), PEObj()).IsReply());
    EXPECT_EQ(cmd->GetStatus(), PEObjRep::DELETED);
    EXPECT_FALSE(cmd->GetClientID().IsValid());
}

// The After steps of Reply, Ack, Cancel and Timeout by answer: the line each writes, and what
// becomes of the links and the status. A waiting object's links go with a Reply whatever it
// answered; an Ack, Cancel or Timeout leaves it waiting for that reply.
TEST_F(ObjRep, AfterStepsByOperationAnswerAndWaitFlag)
{
    const struct {
        Op op;
        const char* sent;
        const char* notSent;
        const char* stillWaiting;
    } ops[] = {
        {OpReply, "\tReply Sended.", "\tReply Can't Sended.",
         "\tリプライを返したのに、まだ待ち状態になっている。"},
        {OpAck, "\tAck Sended.", "\tAck Can't Sended.", "\tAck を返したのに、まだ待ち状態になっている。"},
        {OpCancel, "\tCancel Sended.", "\tCancel Can't Sended.",
         "\tCancel を返したのに、まだ待ち状態になっている。"},
        {OpTimeout, "\tTimeout Sended.", "\tTimeout Can't Sended.",
         "\tTimeout を返したのに、まだ待ち状態になっている。"},
    };
    enum Answer { AnswerReply, AnswerError, AnswerEmpty };
    // Covers 4 operations, 2 wait flags and 3 kinds of answer, 24 combinations, each with new
    // objects so that no link or status carries over.
    for (const auto& o : ops) {
        for (uint32_t waitReply : {0u, 1u}) {
            for (Answer a : {AnswerReply, AnswerError, AnswerEmpty}) {
                SCOPED_TRACE(std::string(kOpNames[o.op]) + " wait " + std::to_string(waitReply) +
                             " answer " + std::to_string(a));
                Scripted* rep = Make(waitReply);
                Scripted* client = Make(0);
                Scripted* server = Make(0);
                rep->SetClient(HandleOf(client));
                rep->SetServer(HandleOf(server));
                // Picks the status in which the Before step lets all four operations through:
                // WAIT_RESPONSE for a waiting object, READY for another one. With the wrong
                // pairing Reply would be refused and its After step not reached.
                rep->SetStatus(waitReply ? PEObjRep::WAIT_RESPONSE : PEObjRep::READY);
                rep->script[o.op] = [a](PEPacket, PEObj) {
                    return a == AnswerReply ? Reply() : a == AnswerError ? MakeSendError(4) : PEPacket();
                };
                PETraceCapture capture;
                Call(o.op, HandleOf(rep), Reply(), PEObj());
                const std::string text = capture.Text(PETraceChannel1);
                EXPECT_TRUE(Contains(text, (std::string("After") + kOpNames[o.op] + ":").c_str()));
                EXPECT_TRUE(Contains(text, a == AnswerReply   ? o.sent
                                           : a == AnswerError ? o.notSent
                                                              : o.stillWaiting));
                // Only Reply on a waiting object clears the links. In the other cases both must
                // still be stored, also on an object that does not wait, since they were set by
                // hand above.
                const bool cleared = waitReply && o.op == OpReply;
                EXPECT_EQ(rep->GetClientID().IsValid(), !cleared);
                EXPECT_EQ(rep->GetServerID().IsValid(), !cleared);
                // The links and the status follow different rules. A waiting object that answers
                // its Reply with an error or with nothing loses the links but stays in
                // WAIT_RESPONSE; only a reply as answer brings it back to READY.
                const uint32_t status = !waitReply                          ? PEObjRep::READY
                                        : o.op == OpReply && a == AnswerReply ? PEObjRep::READY
                                                                              : PEObjRep::WAIT_RESPONSE;
                EXPECT_EQ(rep->GetStatus(), status);
            }
        }
    }
}

// Follows the failing reply through a real request, where Execute stored the client, instead of
// setting links and status by hand. After error 30 the client is forgotten although the command
// still counts as waiting.
TEST_F(ObjRep, AfterReplyClearsLinksWhateverTheAnswer)
{
    Scripted* app = Make(0);
    Scripted* cmd = Make(1);
    cmd->script[OpReply] = [](PEPacket, PEObj) { return MakeSendError(30); };
    HandleOf(cmd).Execute(Reply(), HandleOf(app));
    PETraceCapture capture;
    EXPECT_TRUE(HandleOf(cmd).Reply(Reply(), PEObj()).IsError());
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "\tReply Can't Sended."));
    EXPECT_FALSE(cmd->GetClientID().IsValid());
    EXPECT_EQ(cmd->GetStatus(), PEObjRep::WAIT_RESPONSE);
}

// Each forwarder makes its checks in a fixed order and stops at the first that fails. An object
// that does not wait is refused with 18 even when the link is good; then an unset link gives 19,
// and a link to a destroyed object gives 18. ExecuteTo has no unset case because its target comes
// as a parameter.
TEST_F(ObjRep, ForwarderLadders)
{
    struct Case {
        const char* what;
        int forwarder;   // 0 ExecuteTo, 1 ReplyToClient, 2 AckToClient, 3 CancelToServer
        uint32_t waitReply;
        int link;        // 0 unset, 1 set to a gone object, 2 set to a live one
        uint32_t refusal;
        const char* line;
    } cases[] = {
        {"ExecuteTo, not waiting", 0, 0, 2, 18, "ExecuteTo : リプライを待たないオブジェクトでは呼ばれてはいけない。"},
        {"ExecuteTo, target gone", 0, 1, 1, 18, "Execute の実行先がない"},
        {"ExecuteTo", 0, 1, 2, 0, nullptr},
        {"ReplyToClient, not waiting", 1, 0, 2, 18, "ReplyToClient : リプライを待たないオブジェクトでは呼ばれてはいけない。"},
        {"ReplyToClient, no client", 1, 1, 0, 19, "クライアントが設定されていません。"},
        {"ReplyToClient, client gone", 1, 1, 1, 18, "クライアントの実体がない。"},
        {"ReplyToClient", 1, 1, 2, 0, nullptr},
        {"AckToClient, not waiting", 2, 0, 2, 18, "AckToClient : リプライを待たないオブジェクトでは呼ばれてはいけない。"},
        {"AckToClient, no client", 2, 1, 0, 19, "クライアントが設定されていません。"},
        {"AckToClient, client gone", 2, 1, 1, 18, "クライアントの実体がない。"},
        {"AckToClient", 2, 1, 2, 0, nullptr},
        {"CancelToServer, not waiting", 3, 0, 2, 18, "CancelToServer : リプライを待たないオブジェクトでは呼ばれてはいけない。"},
        {"CancelToServer, no server", 3, 1, 0, 19, "サーバが設定されていません。"},
        {"CancelToServer, server gone", 3, 1, 1, 18, "サーバの実体がない。"},
        {"CancelToServer", 3, 1, 2, 0, nullptr},
    };
    // Indexed by the forwarder number of the table: the operation that should arrive at the other
    // object, for example forwarder 3, CancelToServer, arrives as Cancel.
    const Op reached[] = {OpExecute, OpReply, OpAck, OpCancel};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scripted* self = Make(c.waitReply);
        Scripted* other = Make(0);
        other->script[reached[c.forwarder]] = [](PEPacket, PEObj) { return Reply(); };
        PEObj otherHandle = HandleOf(other);
        if (c.link) {
            if (c.forwarder == 1 || c.forwarder == 2)
                self->SetClient(otherHandle);
            else
                self->SetServer(otherHandle);
        }
        // Destroyed only after the link was stored, so the identifier is still set but no longer
        // leads to an object. This separates the 18 of a gone target from the 19 of a link that
        // was never set.
        if (c.link == 1)
            otherHandle.Destroy();
        PETraceCapture capture;
        PEPacket answer;
        switch (c.forwarder) {
        case 0: answer = self->ExecuteTo(otherHandle, Reply()); break;
        case 1: answer = self->ReplyToClient(Reply()); break;
        case 2: answer = self->AckToClient(Reply()); break;
        default: answer = self->CancelToServer(Reply()); break;
        }
        if (c.refusal) {
            EXPECT_EQ(ErrorNumber(answer), c.refusal);
            EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), c.line));
            // The other object's counter can still be read after its Destroy because the fixture
            // holds a handle to it.
            EXPECT_EQ(other->calls[reached[c.forwarder]], 0);
        } else {
            EXPECT_TRUE(answer.IsReply());
            EXPECT_EQ(other->calls[reached[c.forwarder]], 1);
            // The receiver must see the forwarding object as its client, so that it can send later
            // answers back to it.
            EXPECT_EQ(other->lastClient[reached[c.forwarder]].GetID(), self->GetID());
            if (c.forwarder == 0) {
                EXPECT_EQ(self->GetServerID(), other->GetID());
            }
        }
    }
}

// A link stores the identifier and looks the object up each time it is asked for. It therefore
// does not keep the other object registered, and after that object is destroyed GetClient gives an
// empty handle while the identifier itself remains until it is cleared.
TEST_F(ObjRep, LinksAreIdentifiers)
{
    Scripted* rep = Make(1);
    Scripted* client = Make(0);
    PETraceCapture capture;
    rep->SetClient(HandleOf(client));
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1),
                         ("SetClient : クライアント情報の登録[" + std::string(client->GetID().ToString()) + "]").c_str()));
    rep->SetClient(PEObj());   // an empty handle changes nothing
    EXPECT_EQ(rep->GetClientID(), client->GetID());
    EXPECT_EQ(rep->GetClient().GetObjRep(), client);
    HandleOf(client).Destroy();
    EXPECT_FALSE(rep->GetClient().GetBody());   // gone: resolves to an empty handle
    // The client is already gone here, yet clearing still logs, because the log depends on a
    // stored identifier and not on a live object.
    rep->ClearClient();
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "ClearClient : クライアント情報の抹消["));
    EXPECT_FALSE(rep->GetClientID().IsValid());
    // Empties the capture so that the comparison with "" covers ClearServer alone.
    capture.Reset();
    rep->ClearServer();   // nothing stored: nothing logged
    EXPECT_EQ(capture.Text(PETraceChannel1), "");
}

// The result codes tell the cases apart: 0 when the object was removed, 1 when it was already
// DELETED, and 0x300 when keepOnDestroy left it registered with only its status changed.
// ForceDestroy removes such a kept object as well.
TEST_F(ObjRep, DestroyKeepOnDestroyAndForceDestroy)
{
    Scripted* plain = Make(0);
    const PEID plainID = plain->GetID();
    EXPECT_EQ(HandleOf(plain).Destroy().Get(), 0);
    EXPECT_FALSE(PERegistry::Exists(plainID));
    PETraceCapture capture;
    // Called on the object itself, which the fixture's handle still holds after it has left the
    // registry.
    EXPECT_EQ(plain->Destroy().Get(), 1);
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "状態が変。status = <DELETED>"));

    Scripted* kept = Make(0, 1);
    EXPECT_EQ(kept->Destroy().Get(), 0x300);
    EXPECT_EQ(kept->GetStatus(), PEObjRep::DELETED);
    EXPECT_TRUE(PERegistry::Exists(kept->GetID()));
    EXPECT_TRUE(kept->IsAlive());
    EXPECT_EQ(kept->Destroy().Get(), 1);
    // A kept object is still alive, so the call gets as far as the Before step and is refused for
    // its DELETED status with 6, not with the 18 of a gone object.
    EXPECT_EQ(ErrorNumber(HandleOf(kept).Execute(Reply(), PEObj())), 6u);
    EXPECT_EQ(kept->ForceDestroy().Get(), 0);
    EXPECT_FALSE(PERegistry::Exists(kept->GetID()));
    EXPECT_FALSE(kept->IsAlive());

    PEObj made = PEObj::Create(MakeIDC(MakeInvalidID(), 1), 1, 1);
    ASSERT_TRUE(made.IsValid());
    EXPECT_EQ(made.GetObjRep()->IsWaitReply(), 1u);
    EXPECT_EQ(made.GetObjRep()->GetStatus(), PEObjRep::READY);
    // Creating with an identifier that is already registered gives back the existing object, even
    // though the other arguments differ.
    EXPECT_EQ(PEObj::Create(made.GetID(), 0, 0).GetObjRep(), made.GetObjRep());
    EXPECT_EQ(ErrorNumber(made.Execute(Reply(), PEObj())), 18u);   // the default operation
    // This object was not made by the fixture and is not in handles, so the test destroys it
    // itself.
    made.Destroy();
}

// A plain object takes none of the five operations: each names itself, says what came and
// answers OTHER_18.
TEST_F(ObjRep, PlainObjectRefusesEveryOperation)
{
    const struct {
        Op op;
        const char* name;
        const char* line;
    } cases[] = {
        {OpExecute, "Execute:", "変なコマンドが来た。"},
        {OpReply, "Reply:", "変な Reply が来た。"},
        {OpAck, "Ack:", "変な Ack が来た。"},
        {OpCancel, "Cancel:", "変な Cancel が来た。"},
        {OpTimeout, "Timeout:", "変な Timeout が来た。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Uses the plain class because Scripted overrides all five operations and would hide the
        // default ones. The object is alive and READY, so the 18 comes from the operation itself
        // and not from the check for a gone object.
        PEObj plain = PEObj::Create(MakeIDC(MakeInvalidID(), 1), 1, 0);
        ASSERT_TRUE(plain.IsValid());
        PETraceCapture capture;
        const PEPacket answer = Call(c.op, plain, Reply(), PEObj());
        EXPECT_EQ(answer.GetCode(), 0x5801);
        EXPECT_EQ(ErrorNumber(answer), 18u);
        const std::string text = capture.Text(PETraceChannel1);
        const size_t name = text.find(c.name), line = text.find(c.line);
        ASSERT_NE(name, std::string::npos);
        ASSERT_NE(line, std::string::npos);
        // The line naming the operation has to come before the complaint about what arrived.
        EXPECT_LT(name, line);
        plain.Destroy();
    }
}

// SendPacketFor takes a list of command identifiers and sends each command an error reply with
// number 39. It empties the list and returns 0, also when the list was empty to begin with or when
// one of the commands no longer exists.
TEST_F(ObjRep, SendPacketForAnswersEveryWaitingCommand)
{
    PEList list;
    EXPECT_EQ(SendPacketFor(list).Get(), 0);

    Scripted* waiting = Make(1);
    // Set by hand in place of an Execute; a waiting object in READY would refuse the Reply with 19
    // and its script would not run.
    waiting->SetStatus(PEObjRep::WAIT_RESPONSE);
    waiting->script[OpReply] = [](PEPacket, PEObj) { return Reply(); };
    Scripted* gone = Make(1);
    const PEID goneID = gone->GetID();
    // The identifier is copied before the Destroy and added to the list afterwards, which gives an
    // entry whose command cannot be reached.
    HandleOf(gone).Destroy();
    ASSERT_EQ(PEIDItem::AddTo(list, waiting->GetID()).Get(), 0);
    ASSERT_EQ(PEIDItem::AddTo(list, goneID).Get(), 0);
    // Counted after the objects are set up, so the difference later consists only of packets made
    // during the call.
    const int before = PERegistry::Count();
    PETraceCapture capture;
    EXPECT_EQ(SendPacketFor(list).Get(), 0);
    EXPECT_TRUE(list.IsEmpty());
    ASSERT_EQ(waiting->calls[OpReply], 1);
    // The delivered packet has code 0x1801, unlike the 0x5801 of a refusal, and IsError accepts
    // both, so ErrorNumber can read the 39.
    EXPECT_EQ(waiting->lastPacket[OpReply].GetCode(), 0x1801);
    EXPECT_EQ(ErrorNumber(waiting->lastPacket[OpReply]), 39u);
    // The reply does not come from another object, so the receiver is given an empty client
    // handle.
    EXPECT_FALSE(waiting->lastClient[OpReply].GetBody());
    EXPECT_TRUE(Contains(capture.Text(PETraceChannel1), "パケットを送り損ねたのでこちらでパケットを破棄する。"));
    // The undelivered SEND_39 and every answer are destroyed; the delivered one is the
    // receiver's to keep.
    EXPECT_EQ(PERegistry::Count(), before + 1);
    // The one packet behind the "+ 1" above: lastPacket still refers to it, and as its receiver
    // the test has to destroy it.
    waiting->lastPacket[OpReply].Destroy();
}

}  // namespace
