// Stand-in engine proxy: a real application of the engine (its registered messages and
// mappings), or a scripted one that talks to no engine.
#include "marquet.h"

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "MarquetPacket.h"

using marquet::Address;
using marquet::Packet;

namespace {

// In milliseconds. Each wait gets the full span, so one Ask can take twice this: once for the ACK,
// once for the answer.
const DWORD kAnswerWait = 10000;   // for an ACK, an answer, the INITIATE answer
const char kWindowClass[] = "MarquetProxyWClass";

struct EngineMessages {
    UINT initiate, ack, nak, request, notify, terminate;
    static const EngineMessages& Get()
    {
        static const EngineMessages m = {
            RegisterWindowMessageA("VEMOMSG_PIMDE_INITIATE"), RegisterWindowMessageA("VEMOMSG_PIMDE_ACK"),
            RegisterWindowMessageA("VEMOMSG_PIMDE_NAK"),      RegisterWindowMessageA("VEMOMSG_PIMDE_REQUEST"),
            RegisterWindowMessageA("VEMOMSG_PIMDE_NOTIFY"),   RegisterWindowMessageA("VEMOMSG_PIMDE_TERMINATE"),
        };
        return m;
    }
};

// What ProxyWndProc keeps of a posted message until Take claims it; the wParam is dropped.
struct Event {
    UINT msg;
    LPARAM lParam;
};

// Wipes a text's bytes before it goes.
void Wipe(std::string& s)
{
    // Writing through volatile keeps the compiler from dropping stores to bytes that are about to
    // be discarded.
    volatile char* p = s.empty() ? nullptr : &s[0];
    for (size_t i = 0; i < s.size(); ++i)
        p[i] = 0;
    s.clear();
}

// No lock guards this state. PeekMessageA sees only the windows of the calling thread, so calls
// that wait for the engine must come from the thread whose MarquetRegister created wnd.
struct Proxy {
    // Both modes.
    bool scripted = false;
    HWND notifyWnd = nullptr;
    UINT notifyMsg = 0;
    int proxyState = MARQUET_PROXY_NONE;
    int lineState = MARQUET_LINE_NONE;
    bool modemTaken = false;
    std::map<int, int> calls;
    // Scripted mode.
    std::map<int, int> scripts;
    // Filled by Record in scripted mode only; MarquetReset wipes and empties it.
    std::map<int, std::string> lastArgs;
    std::map<int, int> lastFlag;
    // Engine mode.
    HWND wnd = nullptr;
    HWND engine = nullptr;
    // Messages taken in by ProxyWndProc that no waiter has claimed yet, oldest first.
    std::deque<Event> inbox;
    LPARAM nextTag = 1;
    // Both are set when a line opens. After a loss the peer is still needed, because closing the
    // lost line sends a DCR for it.
    Address peer, path;
    bool closing = false;   // our own DCC is on its way
    std::map<std::string, std::string> passwords[2];   // connection, remote: user -> text

    // Runs when the registration ends: the kept texts stand for what this registration gave the
    // engine, and a later one starts with none.
    void ForgetPasswords()
    {
        for (auto& set : passwords) {
            for (auto& kv : set)
                Wipe(kv.second);
            set.clear();
        }
    }
};

Proxy& P()
{
    static Proxy* p = new Proxy;   // one per process, used until it ends
    return *p;
}

// The code travels in the high word of wParam, so code 3 arrives as 0x00030000. Without both a
// window and a message nothing is posted.
void Notify(int code)
{
    Proxy& p = P();
    if (p.notifyWnd && p.notifyMsg)
        PostMessageA(p.notifyWnd, p.notifyMsg, static_cast<WPARAM>(code) << 16, 0);
}

// ---- the engine's side ----------------------------------------------------------------

void LineGone()
{
    // Clears closing as well, or the loss of the next line would pass for our own hang-up. It
    // posts nothing; any notice is up to the caller.
    Proxy& p = P();
    p.lineState = MARQUET_LINE_NONE;
    p.peer = Address();
    p.path = Address();
    p.closing = false;
}

// Can run from the application's own message loop as well as from PumpUntil, so a lost line or a
// departing engine is noticed without a call being under way.
LRESULT CALLBACK ProxyWndProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    const EngineMessages& m = EngineMessages::Get();
    Proxy& p = P();
    // While CreateWindowExA runs, p.wnd is still null and the creation messages go to
    // DefWindowProcA. Message 0 is kept out because a failed RegisterWindowMessageA yields 0,
    // which would match here.
    if (hWnd == p.wnd && msg != 0) {
        if (msg == m.notify) {
            // A path to our peer closed that we did not close: the line is lost.
            if (HIWORD(lParam) == 1 && p.lineState == MARQUET_LINE_OPEN && !p.closing &&
                LOWORD(lParam) == static_cast<WORD>(p.peer.value)) {
                // p.peer stays set, unlike in LineGone, so that EngineLineClose can still give the
                // peer back.
                p.lineState = MARQUET_LINE_LOST;
                Notify(MARQUET_NOTIFY_LINE);
            }
            return 0;
        }
        // A nonzero lParam falls through to the inbox, where EngineUnregister looks for it. With 0
        // the state becomes LEFT, which also ends the waits in Post and Receive early.
        if (msg == m.terminate && lParam == 0) {
            // The engine drops us (it is closing): nothing of ours is left there.
            p.proxyState = MARQUET_PROXY_LEFT;
            LineGone();
            p.ForgetPasswords();
            Notify(MARQUET_NOTIFY_LEAVE);
            return 0;
        }
        if (msg == m.initiate || msg == m.ack || msg == m.nak || msg == m.request || msg == m.terminate) {
            p.inbox.push_back(Event{msg, lParam});
            return 0;
        }
    }
    return DefWindowProcA(hWnd, msg, wParam, lParam);
}

// Handles the library's own window only, until pred() or the time is up.
template <class Pred>
bool PumpUntil(Pred pred, DWORD timeoutMs)
{
    Proxy& p = P();
    const DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        // The filter leaves messages posted to the application's windows in the queue, so they are
        // not handled in the middle of a library call.
        while (p.wnd && PeekMessageA(&msg, p.wnd, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
        if (pred())
            return true;
        // Unsigned subtraction survives the wrap of the tick count: from 0xFFFFFFF0 to 0x00000010
        // gives 32 ms.
        const DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs || !p.wnd)
            return pred();
        const DWORD left = timeoutMs - spent;
        // Input that an earlier peek has already passed over does not end this wait, so each turn
        // is capped at 50 ms: with 9000 ms left it waits 50, with 20 left it waits 20.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 50 ? left : 50, QS_POSTMESSAGE | QS_SENDMESSAGE);
    }
}

// Hands out the oldest match and removes it, so one event satisfies one waiter; others keep their
// place. With anyLParam set, the lParam argument is ignored.
bool Take(UINT msg, bool anyLParam, LPARAM lParam, Event* out)
{
    Proxy& p = P();
    for (auto it = p.inbox.begin(); it != p.inbox.end(); ++it) {
        if (it->msg == msg && (anyLParam || it->lParam == lParam)) {
            if (out)
                *out = *it;
            p.inbox.erase(it);
            return true;
        }
    }
    return false;
}

// The name follows from the window handle, which the engine gets as wParam: handle 0x000A01F4 with
// prefix F_ gives F_000A01F4. Window handles fit in 32 bits on 64-bit Windows too, so the cast
// loses nothing.
std::string MappingName(const char* prefix)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s%08X", prefix, static_cast<unsigned>(reinterpret_cast<UINT_PTR>(P().wnd)));
    return name;
}

// Hands the request to the engine and waits for its ACK; the mapping lives until then.
bool Post(const Packet& request)
{
    Proxy& p = P();
    const EngineMessages& m = EngineMessages::Get();
    const std::vector<unsigned char> image = request.Encode();
    HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(image.size()),
                                    MappingName("F_").c_str());
    if (!map)
        return false;
    void* view = MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) {
        CloseHandle(map);
        return false;
    }
    // The image must be complete before the request message is posted, since that message is the
    // engine's cue to read it.
    std::memcpy(view, image.data(), image.size());
    UnmapViewOfFile(view);
    // A fresh tag for each request keeps a late ACK of one that timed out from being taken for the
    // ACK of this one.
    const LPARAM tag = p.nextTag++;
    bool acked = false, refused = false;
    if (PostMessageA(p.engine, m.request, reinterpret_cast<WPARAM>(p.wnd), tag)) {
        PumpUntil([&] {
            acked = acked || Take(m.ack, false, tag, nullptr);
            refused = refused || Take(m.nak, false, tag, nullptr);
            return acked || refused || p.proxyState == MARQUET_PROXY_LEFT;
        }, kAnswerWait);
    }
    // Each request uses the same name, and CreateFileMappingA would hand back a mapping that still
    // exists at its old size, so this handle must be closed before the next Post.
    CloseHandle(map);
    return acked;
}

// The engine's next delivery to us: read from its "B_" mapping, then acknowledged.
bool Receive(Packet& answer, DWORD timeoutMs)
{
    Proxy& p = P();
    const EngineMessages& m = EngineMessages::Get();
    Event e;
    // A delivery is recognised by its message alone; its lParam is not compared with the tag of
    // our request.
    if (!PumpUntil([&] { return Take(m.request, true, 0, &e) || p.proxyState == MARQUET_PROXY_LEFT; }, timeoutMs) ||
        p.proxyState == MARQUET_PROXY_LEFT)
        return false;
    bool ok = false;
    HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, MappingName("B_").c_str());
    if (map) {
        void* view = MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0);
        if (view) {
            MEMORY_BASIC_INFORMATION mbi = {};
            // RegionSize counts whole pages: with 4 KB pages a 100-byte mapping reports 4096.
            // Decode therefore gets a bound to stay within, not the packet's length, and 0 if the
            // query fails.
            const size_t size = VirtualQuery(view, &mbi, sizeof mbi) ? mbi.RegionSize : 0;
            ok = answer.Decode(view, size);
            UnmapViewOfFile(view);
        }
        CloseHandle(map);   // before the answer: the next delivery makes a new one
    }
    // Sent even when the mapping could not be read or decoded; only our caller learns of that,
    // through ok.
    PostMessageA(p.engine, m.ack, reinterpret_cast<WPARAM>(p.wnd), 0);
    return ok;
}

// A request and the engine's answer to it; false when there is none.
bool Ask(const Packet& request, Packet& answer)
{
    Proxy& p = P();
    if (p.proxyState != MARQUET_PROXY_READY || !p.engine)
        return false;
    // PeekMessageA also delivers messages sent to the thread's other windows, and their handlers
    // may call in again. While BUSY, such a nested Ask fails at once instead of mixing two
    // exchanges.
    p.proxyState = MARQUET_PROXY_BUSY;
    const bool ok = Post(request) && Receive(answer, kAnswerWait);
    // The engine may have left during the wait; LEFT must then stand and not be overwritten with
    // READY.
    if (p.proxyState == MARQUET_PROXY_BUSY)
        p.proxyState = MARQUET_PROXY_READY;
    return ok;
}

// An answer with any code but REPLY counts as a refusal, and out is then left untouched.
bool Replied(const Packet& request, Packet* out = nullptr)
{
    Packet answer;
    if (!Ask(request, answer) || answer.code != marquet::CODE_REPLY)
        return false;
    if (out)
        *out = answer;
    return true;
}

// Succeeds only with an engine window already present; it does not start one. On failure
// proxyState is unchanged, and a window created here is kept for the next attempt.
int EngineRegister()
{
    Proxy& p = P();
    const EngineMessages& m = EngineMessages::Get();
    if (p.proxyState == MARQUET_PROXY_READY)
        return 1;
    p.engine = FindWindowA("TOVEngineWClass", "TOVEngine");
    if (!p.engine)
        return 0;
    if (!p.wnd) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = ProxyWndProc;
        wc.hInstance = GetModuleHandleA("marquet.dll");
        wc.lpszClassName = kWindowClass;
        RegisterClassA(&wc);   // fails harmlessly when it is there already
        p.wnd = CreateWindowExA(0, kWindowClass, "Marquet", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, wc.hInstance,
                                nullptr);
        if (!p.wnd)
            return 0;
    }
    // An INITIATE answer that came too late for an earlier attempt would otherwise be taken for
    // the answer to this one.
    p.inbox.clear();
    if (!PostMessageA(p.engine, m.initiate, reinterpret_cast<WPARAM>(p.wnd), 0))
        return 0;
    Event e;
    // The answer must carry 1 in its high word: lParam 0x00010000 passes, 0 does not.
    if (!PumpUntil([&] { return Take(m.initiate, true, 0, &e); }, kAnswerWait) || HIWORD(e.lParam) != 1)
        return 0;
    p.proxyState = MARQUET_PROXY_READY;
    return 1;
}

// Answers 1 even if the engine never confirms: after the wait everything on this side is dropped
// regardless. No line notice is posted for a line that was still open.
int EngineUnregister()
{
    Proxy& p = P();
    const EngineMessages& m = EngineMessages::Get();
    if (p.proxyState == MARQUET_PROXY_READY) {
        PostMessageA(p.engine, m.terminate, reinterpret_cast<WPARAM>(p.wnd), 0);
        PumpUntil([&] { return Take(m.terminate, true, 0, nullptr) || p.proxyState == MARQUET_PROXY_LEFT; },
                  kAnswerWait);
    }
    p.proxyState = MARQUET_PROXY_NONE;
    LineGone();
    p.ForgetPasswords();
    if (p.wnd) {
        // Only after the wait, because the engine's answer is addressed to this window.
        DestroyWindow(p.wnd);
        p.wnd = nullptr;
    }
    p.inbox.clear();
    return 1;
}

// Registers the user's text in one password set of the engine, or changes it when this
// registration gave it before.
int EnginePassword(int set, uint16_t registerCode, uint16_t modifyCode, const char* user, const char* text)
{
    // An unknown user is registered, an unchanged text asks nothing, and a new text must quote the
    // old one. So ann with a, then a again, then b sends a registration (ann, a), nothing, and a
    // change (ann, a, b).
    Proxy& p = P();
    const std::string u = user ? user : "", t = text ? text : "";
    auto it = p.passwords[set].find(u);
    bool ok;
    if (it == p.passwords[set].end())
        ok = Replied(marquet::Request(registerCode, Address(), {u, t}));
    else if (it->second == t)
        ok = true;
    else
        ok = Replied(marquet::Request(modifyCode, Address(), {u, it->second, t}));
    if (ok) {
        // Updated only after the engine agreed, so that the next change quotes the text the engine
        // accepted last.
        std::string& kept = p.passwords[set][u];
        Wipe(kept);
        kept = t;
    }
    std::string wipe = t;
    Wipe(wipe);
    return ok ? 1 : 0;
}

// The six fields of the settings block; false when one lacks its NUL.
bool Fields(const char* block, std::vector<std::string>& fields)
{
    if (!block)
        return false;
    // Field i starts at i * MARQUET_FIELD_SIZE, and memchr never looks beyond that field. An empty
    // field gives an empty string. On false, fields may already hold the ones before the bad one.
    for (int i = 0; i < 6; ++i) {
        const char* f = block + i * MARQUET_FIELD_SIZE;
        const void* nul = std::memchr(f, 0, MARQUET_FIELD_SIZE);
        if (!nul)
            return false;
        fields.emplace_back(f, static_cast<const char*>(nul) - f);
    }
    return true;
}

// The peer is written only when the answer's first address is of KIND_P.
bool RegisterPeer(const std::vector<std::string>& fields, Address& peer)
{
    Packet answer;
    if (!Replied(marquet::Request(marquet::CODE_DCP, Address(), fields), &answer) ||
        answer.addr[0].kind != marquet::KIND_P)
        return false;
    peer = answer.addr[0];
    return true;
}

// DCP registers the peer, then DCO opens a path to it. With a line already open it answers 1
// without looking at settings or force.
int EngineLineOpen(const char* settings, BOOL force)
{
    Proxy& p = P();
    if (p.proxyState != MARQUET_PROXY_READY)
        return 0;
    if (p.lineState == MARQUET_LINE_OPEN)
        return 1;
    std::vector<std::string> fields;
    if (!Fields(settings, fields))
        return 0;
    LineGone();
    Address peer;
    if (!RegisterPeer(fields, peer))
        return 0;
    if (force) {
        // Every path of the peer goes, and the peer with them; then it is registered anew.
        Packet answer;
        // The result is ignored on purpose: whether the opening goes on depends on the new
        // registration below.
        Ask(marquet::Request(marquet::CODE_SHUTDOWN, peer), answer);
        if (!RegisterPeer(fields, peer))
            return 0;
    }
    Packet answer;
    // The path is the second address of the answer. Without it the peer just registered is given
    // back, and the line stays at NONE.
    if (!Replied(marquet::Request(marquet::CODE_DCO, peer), &answer) || answer.addr[1].kind != marquet::KIND_H) {
        Replied(marquet::Request(marquet::CODE_DCR, peer));
        return 0;
    }
    p.peer = peer;
    p.path = answer.addr[1];
    p.lineState = MARQUET_LINE_OPEN;
    Notify(MARQUET_NOTIFY_OPENED);
    return 1;
}

int EngineLineClose()
{
    Proxy& p = P();
    if (p.lineState == MARQUET_LINE_NONE)
        return 1;
    if (p.proxyState == MARQUET_PROXY_LEFT) {
        LineGone();
        return 1;
    }
    if (p.lineState == MARQUET_LINE_OPEN) {
        // Set before asking, because the notice of the closed path can arrive while Replied pumps
        // messages and would otherwise count as a lost line.
        p.closing = true;
        if (!Replied(marquet::Request(marquet::CODE_DCC, p.path))) {
            // The line remains open, so a later loss has to be noticed again.
            p.closing = false;
            return 0;
        }
    }
    // A lost line has no path left: only the peer goes.
    Replied(marquet::Request(marquet::CODE_DCR, p.peer));
    LineGone();
    Notify(MARQUET_NOTIFY_CLOSED);
    return 1;
}

// ---- both modes -----------------------------------------------------------------------

// The scripted answer of an ordinal, or def.
int Script(int ordinal, int def)
{
    // Uses find because indexing would create an entry of 0, which later calls would take for a
    // scripted answer.
    auto it = P().scripts.find(ordinal);
    return it == P().scripts.end() ? def : it->second;
}

void Count(int ordinal) { ++P().calls[ordinal]; }

void Record(int ordinal, const std::string& args, int flag)
{
    Proxy& p = P();
    if (!p.scripted)
        return;   // the engine's passwords are never kept for show
    Wipe(p.lastArgs[ordinal]);
    p.lastArgs[ordinal] = args;
    p.lastFlag[ordinal] = flag;
}

// Each text keeps its own NUL, so the two can be told apart: ann and x give the six bytes a, n, n,
// NUL, x, NUL. A null pointer counts as an empty text.
std::string TwoTexts(const char* a, const char* b)
{
    std::string s = a ? a : "";
    s += '\0';
    s += b ? b : "";
    s += '\0';
    return s;
}

}  // namespace

int MARQUET_CALL MarquetRegister(HWND notifyWnd, UINT notifyMsg)
{
    Proxy& p = P();
    Count(1);
    if (p.scripted) {
        const int r = Script(1, 1);
        if (r == 1)
            p.proxyState = MARQUET_PROXY_READY;
        // Kept whatever the scripted result is, so MarquetPostNotify works after a scripted
        // failure too.
        p.notifyWnd = notifyWnd;
        p.notifyMsg = notifyMsg;
        return r;
    }
    // When already registered this answers 1 at once, so a second call just changes where notices
    // go.
    const int r = EngineRegister();
    if (r == 1) {
        p.notifyWnd = notifyWnd;
        p.notifyMsg = notifyMsg;
    }
    return r;
}

int MARQUET_CALL MarquetUnregister()
{
    Proxy& p = P();
    Count(2);
    if (p.scripted) {
        // A scripted result other than 1 leaves both states as they were.
        const int r = Script(2, 1);
        if (r == 1) {
            p.proxyState = MARQUET_PROXY_NONE;
            p.lineState = MARQUET_LINE_NONE;
        }
        return r;
    }
    return EngineUnregister();
}

int MARQUET_CALL MarquetSetPassword(const char* user, const char* password)
{
    Count(5);
    Record(5, TwoTexts(user, password), 0);
    if (P().scripted)
        return Script(5, 1);
    // Set 0 holds the connection passwords and set 1 the remote ones, so the same user can have a
    // different text in each.
    return EnginePassword(0, marquet::CODE_REGISTER_PWD, marquet::CODE_MODIFY_PWD, user, password);
}

int MARQUET_CALL MarquetSetDevicePassword(const char* user, const char* digest)
{
    Count(6);
    Record(6, TwoTexts(user, digest), 0);
    if (P().scripted)
        return Script(6, 1);
    return EnginePassword(1, marquet::CODE_REGISTER_REMOTEPWD, marquet::CODE_MODIFY_REMOTEPWD, user, digest);
}

int MARQUET_CALL MarquetLineOpen(const char* settings, BOOL force)
{
    Proxy& p = P();
    Count(8);
    // In both modes a settings pointer that is not null must have MARQUET_SETTINGS_SIZE readable
    // bytes, since the whole block is copied before the mode is looked at.
    Record(8, settings ? std::string(settings, MARQUET_SETTINGS_SIZE) : std::string(), force);
    if (p.scripted) {
        // Unlike the engine's side, opening a line that is already open posts OPENED again.
        const int r = Script(8, 1);
        if (r == 1) {
            p.lineState = MARQUET_LINE_OPEN;
            Notify(MARQUET_NOTIFY_OPENED);
        }
        return r;
    }
    return EngineLineOpen(settings, force);
}

int MARQUET_CALL MarquetLineClose()
{
    Proxy& p = P();
    Count(9);
    if (p.scripted) {
        const int r = Script(9, 1);
        if (r == 1 && p.lineState != MARQUET_LINE_NONE) {
            p.lineState = MARQUET_LINE_NONE;
            Notify(MARQUET_NOTIFY_CLOSED);
        }
        return r;
    }
    return EngineLineClose();
}

int MARQUET_CALL MarquetLineState()
{
    Count(10);
    // A scripted value replaces the answer only; the lineState behind it keeps following the open
    // and close calls.
    return P().scripted ? Script(10, P().lineState) : P().lineState;
}

int MARQUET_CALL MarquetProxyState()
{
    Count(11);
    return P().scripted ? Script(11, P().proxyState) : P().proxyState;
}

int MARQUET_CALL MarquetModemLine(BOOL giveBack)
{
    Proxy& p = P();
    Count(12);
    Record(12, std::string(), giveBack);
    // The engine is not asked: outside scripted mode this always succeeds and only records who has
    // the modem.
    const int r = p.scripted ? Script(12, 1) : 1;
    if (r == 1)
        p.modemTaken = !giveBack;
    return r;
}

void MARQUET_CALL MarquetScript(BOOL on)
{
    Proxy& p = P();
    // Must come before the states are reset, because EngineUnregister tells the engine only while
    // proxyState is READY.
    if (!p.scripted && p.proxyState != MARQUET_PROXY_NONE)
        EngineUnregister();
    p.scripted = on != FALSE;
    p.proxyState = MARQUET_PROXY_NONE;
    p.lineState = MARQUET_LINE_NONE;
    p.modemTaken = false;
}

void MARQUET_CALL MarquetScriptResult(int ordinal, int result)
{
    // This value removes the entry and brings back the default, so it cannot itself be a scripted
    // answer.
    if (result == MARQUET_UNSCRIPTED)
        P().scripts.erase(ordinal);
    else
        P().scripts[ordinal] = result;
}

int MARQUET_CALL MarquetCallCount(int ordinal)
{
    auto it = P().calls.find(ordinal);
    return it == P().calls.end() ? 0 : it->second;
}

// Returns the bytes copied and adds no NUL, as the arguments may contain NULs themselves: ten
// recorded bytes with size 4 copy the first four and return 4. The flag is filled in even without
// a buffer.
int MARQUET_CALL MarquetLastArgs(int ordinal, char* buffer, int size, int* flag)
{
    Proxy& p = P();
    auto it = p.lastArgs.find(ordinal);
    const std::string none;
    const std::string& args = it == p.lastArgs.end() ? none : it->second;
    if (flag)
        *flag = p.lastFlag.count(ordinal) ? p.lastFlag[ordinal] : 0;
    if (!buffer || size <= 0)
        return 0;
    const size_t n = args.size() < static_cast<size_t>(size) ? args.size() : static_cast<size_t>(size);
    std::memcpy(buffer, args.data(), n);
    return static_cast<int>(n);
}

// Changes no state: the notice goes out while MarquetLineState answers as before.
BOOL MARQUET_CALL MarquetPostNotify(int code)
{
    Proxy& p = P();
    if (!p.notifyWnd || !p.notifyMsg)
        return FALSE;
    return PostMessageA(p.notifyWnd, p.notifyMsg, static_cast<WPARAM>(code) << 16, 0);
}

// Forgets counts, scripts and recorded arguments only; the mode, both states, the notify target
// and the engine's password sets stay.
void MARQUET_CALL MarquetReset()
{
    Proxy& p = P();
    p.calls.clear();
    p.scripts.clear();
    for (auto& kv : p.lastArgs)
        Wipe(kv.second);
    p.lastArgs.clear();
    p.lastFlag.clear();
}
