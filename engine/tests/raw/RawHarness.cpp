/*
 * Plays both neighbours of the engine for the raw tests: the line driver below it and the raw
 * application above it. The driver functions note each open, control, receive, send and close in
 * the current test's Wire and only queue events there; nothing reaches the engine until Pump or
 * Notify hands it over, so a test decides when an event happens. The fixture sends requests
 * through the engine's handler and reads the answers from the platform's posted messages. SetUp
 * and TearDown also reset the engine's global raw state, since it outlives a single test.
 */
#include "RawHarness.h"

#include <cstdio>
#include <cstdlib>

#include "EngineGlobals.h"
#include "PERegistry.h"

namespace {

int WIRE_CALL WireInit(const uint8_t*) { return 0; }
int WIRE_CALL WireNothing() { return 0; }

int WIRE_CALL WireOpenLow(int32_t peer, uint32_t, const char*, const char* address, const char* params)
{
    Wire& w = *TheWire();
    // Only the low 16 bits count, taken with their sign: 0xFFFF becomes port -1. Notify masks the
    // number back to 16 bits.
    peer = static_cast<int16_t>(peer);
    w.journal.push_back("openlow " + std::to_string(peer) + " " + address);
    // A refused open is in the journal but creates no port and posts no event.
    if (w.openResult)
        return w.openResult;
    w.lastOpened = peer;
    w.ports[peer] = Wire::Port();
    const std::string p = params;
    // The open is accepted but no event follows, so the test can send EvOpen or EvError itself.
    if (p.find("silent") != std::string::npos)
        return 0;
    if (p.find("fail") != std::string::npos) {
        // The call itself succeeds; the failure arrives later as an event, with these bits ready
        // for control 0x20.
        w.ports[peer].errorBits = 0x0004;
        w.Post(peer, EvError);
        return 0;
    }
    w.Post(peer, EvOpen);
    return 0;
}

int WIRE_CALL WireUnused(int32_t, uint32_t, const char*, const char*, const char*) { return -1; }
int WIRE_CALL WireAccept(int32_t, int32_t) { return -1; }

int WIRE_CALL WireCtrl(int32_t peer, int32_t code, void* data)
{
    Wire& w = *TheWire();
    w.journal.push_back("ctrl " + std::to_string(peer) + " " + std::to_string(code));
    // Checked after the journal entry, so a control that is made to fail is still counted.
    if (code == w.failCode)
        return -3;
    Wire::Port& p = w.ports[peer];
    switch (code) {
    case 0x0E: {
        if (p.inbox.empty())
            return -1;
        // Only announces the length; the block stays in the inbox until WireRecv takes it. A
        // non-zero announce overrides the real size, so a test can claim a huge block without
        // building one.
        const uint32_t n = w.announce ? w.announce : static_cast<uint32_t>(p.inbox.front().size());
        std::memcpy(data, &n, 4);
        return 0;
    }
    // Reading the error bits does not clear them; control 0x21 does.
    case 0x20: std::memcpy(data, &p.errorBits, 4); return 0;
    case 0x02: {
        const unsigned char mid[8] = {1, 2, 3, 4, 5, 6, 7, 8};
        std::memcpy(data, mid, 8);
        return 0;
    }
    case 0x0C: case 0x16: case 0x1F: case 0x65: case 0x66: {
        const unsigned char v[4] = {0x0A, 0x0B, 0x0C, 0x0D};
        std::memcpy(data, v, 4);
        return 0;
    }
    case 0x21:
        p.errorBits = 0;
        // also a raw value setting: recorded as the others
        [[fallthrough]];
    default:
        w.setStatNull = data == nullptr;
        w.setStatBytes.clear();
        if (data)
            // The engine's own stop and clear areas are one u32; a raw value copy is never
            // shorter than 8 bytes.
            w.setStatBytes.assign(static_cast<unsigned char*>(data),
                                  static_cast<unsigned char*>(data) + (code == 0x17 || code == 0x21 ? 4 : 8));
        return 0;
    }
}

int WIRE_CALL WireRecv(int32_t peer, void* buffer, int32_t wanted)
{
    Wire& w = *TheWire();
    w.journal.push_back("recv " + std::to_string(peer) + " " + std::to_string(wanted));
    Wire::Port& p = w.ports[peer];
    if (p.inbox.empty())
        return -1;
    const std::string frame = p.inbox.front();
    // The whole block goes, however little is wanted: a receive of 0 bytes drops an 8-byte block
    // and returns 0.
    p.inbox.pop_front();
    const size_t n = std::min<size_t>(frame.size(), static_cast<size_t>(wanted));
    if (n)
        std::memcpy(buffer, frame.data(), n);
    return static_cast<int>(n);
}

int WIRE_CALL WireSend(int32_t peer, const void* data, int32_t length)
{
    Wire& w = *TheWire();
    w.journal.push_back("send " + std::to_string(peer) + " " + std::to_string(length));
    // A short send posts no event and echoes nothing.
    if (w.shortSend)
        return length - 1;
    if (w.echo) {
        // The end of the send is queued before the echoed data, so one Pump after a send gives two
        // results in that order. With echo off neither event comes.
        w.Post(peer, EvTransmit);
        w.Arrive(peer, std::string(static_cast<const char*>(data), static_cast<size_t>(length)));
    }
    return length;
}

int WIRE_CALL WireClose(int32_t peer)
{
    Wire& w = *TheWire();
    w.journal.push_back("close " + std::to_string(peer));
    if (w.closeResult)
        return w.closeResult;
    // The port stays in the map; only the event tells the engine that the close is done.
    w.Post(peer, EvClose);
    return 0;
}

}  // namespace

// The driver entries are plain functions without a context argument, so they reach the test's Wire
// through this pointer. It is null outside SetUp and TearDown, and the entries that use it do not
// check.
Wire*& TheWire()
{
    static Wire* wire = nullptr;
    return wire;
}

// The casts drop the signatures, so the compiler does not notice when a function here no longer
// matches what the engine calls. Opening by cmaOpen, listening and accepting fail with -1;
// cmaOpenLow is the one way to open a path.
FakePlatform::Library WireLibrary()
{
    FakePlatform::Library lib;
    lib.entries["cmaInit"] = reinterpret_cast<void*>(&WireInit);
    lib.entries["cmaInfo"] = reinterpret_cast<void*>(&WireNothing);
    lib.entries["cmaDefPeer"] = reinterpret_cast<void*>(&WireNothing);
    lib.entries["cmaOpen"] = reinterpret_cast<void*>(&WireUnused);
    lib.entries["cmaListen"] = reinterpret_cast<void*>(&WireUnused);
    lib.entries["cmaOpenLow"] = reinterpret_cast<void*>(&WireOpenLow);
    lib.entries["cmaAccept"] = reinterpret_cast<void*>(&WireAccept);
    lib.entries["cmaCtrl"] = reinterpret_cast<void*>(&WireCtrl);
    lib.entries["cmaRecv"] = reinterpret_cast<void*>(&WireRecv);
    lib.entries["cmaSend"] = reinterpret_cast<void*>(&WireSend);
    lib.entries["cmaClose"] = reinterpret_cast<void*>(&WireClose);
    return lib;
}

namespace {

void ResetRawState()
{
    RawClientID = MakeIDr(MakeInvalidID(), 0);
    TheRawClientList().RemoveAll();
    PEKindRange(PEKindr).ReleaseAll();
}

}  // namespace

namespace {

// RAW_TRACE set: the engine's diagnostic lines go to the error output (to follow a failing case).
void PrintSink(int, const char* piece, int length) { std::fprintf(stderr, "%.*s", length, piece); }
// The constructor of the one global object runs before the tests start, so RAW_TRACE must be set
// beforehand.
struct Printer {
    Printer()
    {
        if (std::getenv("RAW_TRACE"))
            PESetTraceSink(&PrintSink);
    }
} printer;

}  // namespace

void RawFixture::SetUp()
{
    ResetRawState();
    // Set before the medium is created, so driver calls from there on find the wire.
    TheWire() = &wire;
    e.platform.AddLibrary("CMARAW.DLL", WireLibrary());
    ASSERT_TRUE(CreateMedium(MakeIDm(MakeInvalidID(), 1), CString("RAW")).IsValid());
    // Counted with the medium in place, so tests compare against base to see what they left
    // behind.
    base = PERegistry::Count();
}

void RawFixture::TearDown()
{
    // The wire is still set while objects are destroyed, in case their ending calls the driver;
    // the pointer is cleared last because wire dies with the fixture.
    PERegistry::DestroyAll();
    while (PEListItem* item = MediumList().RemoveHead())
        delete item;
    ResetRawState();
    TheWire() = nullptr;
}

int RawFixture::Raw(PEWindow window, int command, int status, int peer)
{
    return OnPimdeRawrequest(e.Msg().rawRequest, window,
                             RawLParam(static_cast<uint8_t>(command), static_cast<uint8_t>(status),
                                       static_cast<uint16_t>(peer)));
}

int RawFixture::RawWith(PEWindow window, int command, const std::vector<unsigned char>& image, int status,
                        int peer, size_t region)
{
    const std::string name = Name("TOV_RAW_F_", window);
    e.platform.Provide(name, image, region);
    const int result = Raw(window, command, status, peer);
    // Once the test lets go of its handle, the name survives only if someone else still holds one.
    e.platform.Withdraw(name);
    EXPECT_EQ(e.platform.mappings.count(name), 0u) << "the engine keeps no handle of the request memory";
    return result;
}

std::vector<int> RawFixture::Pump()
{
    std::vector<int> results;
    for (int i = 0; i < 1000 && !wire.events.empty(); ++i) {
        // Copied and removed before the call, because the handler may make the driver queue
        // further events. The bound of 1000 stops an endless exchange.
        auto ev = wire.events.front();
        wire.events.pop_front();
        results.push_back(Notify(ev.first, ev.second));
    }
    return results;
}

int RawFixture::Notify(int peer, int event)
{
    return OnCmaNotify(e.Msg().cmaNotify, static_cast<uint32_t>(peer) & 0xFFFF, event);
}

std::vector<RawFixture::Answer> RawFixture::AllAnswers() const
{
    std::vector<Answer> out;
    for (const auto& p : e.platform.posted)
        if (p.message == e.Msg().rawRequest) {
            EXPECT_EQ(p.wParam, EngineHarness::kEngine);
            // Command in the low byte, status in the next, peer in the upper half: 0x500 is
            // command 0, status 5, peer 0.
            const uint32_t l = static_cast<uint32_t>(p.lParam);
            out.push_back({p.window, static_cast<int>(l & 0xFF), static_cast<int>((l >> 8) & 0xFF),
                           static_cast<int>(l >> 16)});
        }
    return out;
}

std::vector<RawFixture::Answer> RawFixture::Fresh()
{
    std::vector<Answer> all = AllAnswers();
    // The minimum keeps the start within the list when a test has cleared the posted messages and
    // seen is larger.
    std::vector<Answer> out(all.begin() + static_cast<long>(std::min(seen, all.size())), all.end());
    seen = all.size();
    return out;
}

void RawFixture::Connect(PEWindow window)
{
    ASSERT_EQ(Raw(window, RawInitiate), 0);
    // Takes the answer out of Fresh, so later checks start empty. Earlier unread answers would
    // make this fail.
    ASSERT_EQ(Fresh(), (std::vector<Answer>{{window, RawInitiate, RawDone, 0}}));
}

std::vector<unsigned char> RawFixture::OpenText(const std::string& address, const std::string& param,
                                                const std::string& medium)
{
    // Address and parameters are the fifth and sixth quoted fields; a closing zero byte follows
    // the text.
    const std::string text = "\"path\",\"0\",\"" + medium + "\",\"dev\",\"" + address + "\",\"" + param + "\"";
    std::vector<unsigned char> image(text.begin(), text.end());
    image.push_back(0);
    return image;
}

std::vector<unsigned char> RawFixture::SendImage(const std::string& data)
{
    PEBlob b = PERawRequest::BuildSend(data.data(), static_cast<uint32_t>(data.size()));
    return std::vector<unsigned char>(b.GetData(), b.GetData() + b.GetLength());
}

int RawFixture::OpenPath(const std::string& address, const std::string& param)
{
    EXPECT_EQ(RawWith(kApp, RawOpen, OpenText(address, param)), 0);
    // The answer comes only once the driver's open event is delivered. Needs a connected kApp;
    // returns 0 unless exactly one answer came.
    Pump();
    std::vector<Answer> a = Fresh();
    EXPECT_EQ(a.size(), 1u);
    if (a.size() != 1)
        return 0;
    EXPECT_EQ(a[0].command, RawOpen);
    EXPECT_EQ(a[0].status, RawDone);
    EXPECT_EQ(a[0].peer, wire.lastOpened);
    return a[0].peer;
}

bool RawFixture::ReadResult(PEWindow window, std::string& out) const
{
    auto it = e.platform.mappings.find(Name("TOV_RAW_B_", window));
    if (it == e.platform.mappings.end())
        return false;
    PEBlob blob;
    // Reading does not use the data up; out changes only on success, and zero bytes in the data
    // are kept.
    if (!PERawRequest::ReadResult(it->second->bytes.data(), static_cast<uint32_t>(it->second->bytes.size()), blob))
        return false;
    out.assign(reinterpret_cast<const char*>(blob.GetData()), blob.GetLength());
    return true;
}

PERawConnRep* RawFixture::Path(int peer) const
{
    return PERawConn(MakeIDH(PENumber(static_cast<uint32_t>(peer)), 0), CString(), 0).GetRep();
}
