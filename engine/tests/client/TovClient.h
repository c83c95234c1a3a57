// One application as the engine sees it: a hidden window of its own, the engine's registered
// messages, the request mapping "F_%08X" held from REQUEST until the engine's ACK or NAK, and
// the delivery mapping "B_%08X" read and closed before this side answers ACK. Several clients
// may live in one thread; every wait pumps the thread's messages and is bounded.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ClientPacket.h"

namespace tovclient {

struct ClientMessages {
    UINT initiate, ack, nak, request, notify, info, terminate;
    static const ClientMessages& Get();
};

struct ClientEvent {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
};

class TovClient {
public:
    enum Answer { ANSWER_TIMEOUT, ANSWER_ACK, ANSWER_NAK, ANSWER_FAILED };

    TovClient();
    ~TovClient();
    TovClient(const TovClient&) = delete;
    TovClient& operator=(const TovClient&) = delete;

    HWND Window() const { return m_wnd; }
    // Talks to another window than the engine's (the benchmark's stand-in peer).
    void SetTarget(HWND target) { m_engine = target; }
    static HWND FindEngine();
    // Waits (bounded) until the engine window exists.
    static HWND WaitForEngine(DWORD timeoutMs);

    // INITIATE with lParam; the status of the engine's answer (1 connected, 2 failed), 0 when
    // none came in time.
    int Connect(DWORD timeoutMs, LPARAM lParam = 0);
    // Writes image into "F_%08X" (mapping of mappingSize bytes, at least the image), posts
    // REQUEST with tag and holds the mapping until the ACK or NAK of that tag.
    Answer RequestImage(const std::vector<unsigned char>& image, LPARAM tag, DWORD timeoutMs,
                        size_t mappingSize = 0);
    Answer Request(const ClientPacket& packet, LPARAM tag, DWORD timeoutMs);
    // Takes the next delivery (REQUEST from the engine): opens "B_%08X", reads it within the
    // view, closes it and answers ACK (or NAK with the handle value when nak is set).
    bool Receive(ClientPacket& out, DWORD timeoutMs, bool nak = false);
    // A delivery has arrived and waits to be taken.
    bool HasDelivery() const;
    // TERMINATE with lParam and the engine's TERMINATE answer's lParam (-1 when none came).
    LPARAM Terminate(DWORD timeoutMs, LPARAM lParam = 0);
    // INFO (sent) of the given type.
    LRESULT Info(WORD type, DWORD timeoutMs = 5000);

    // Pumps the thread's messages until pred() or the time is up; pred() at the end.
    static bool PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs);
    // Every engine message this client has received, in order.
    const std::vector<ClientEvent>& History() const { return m_history; }
    int CountReceived(UINT msg, LPARAM lParam) const;

    std::function<void(const std::string&)> trace;

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    void Trace(const std::string& s) { if (trace) trace(s); }
    // Takes the first unconsumed event of msg (and lParam, unless any) out of the inbox.
    bool TakeEvent(UINT msg, bool anyLParam, LPARAM lParam, ClientEvent* out);

    HWND m_wnd = nullptr;
    HWND m_engine = nullptr;
    std::deque<ClientEvent> m_inbox;
    std::vector<ClientEvent> m_history;
};

// The folder of the running test program, with its trailing separator.
std::string ProgramFolder();

// A program started by a test (the engine, a second client) with an exact command line and a
// working folder; one still running at the end is terminated.
class ClientProcess {
public:
    // program is a path; an empty folder means the bin folder.
    ClientProcess(const std::string& program, const std::string& commandLine,
                  const std::string& folder = std::string());
    ~ClientProcess();
    ClientProcess(const ClientProcess&) = delete;
    ClientProcess& operator=(const ClientProcess&) = delete;

    bool Started() const { return m_started; }
    // Bounded wait for the end, pumping this thread's messages meanwhile; the exit code.
    bool Ended(DWORD& code, DWORD waitMs) const;

private:
    bool m_started = false;
    PROCESS_INFORMATION m_info = {};
};

// A program of the bin folder started under Wine through the system's shell, so that its
// Linux process id is known, and ended with SIGKILL by that id: an application that dies
// without a word, as when the user's session kills it. One still running at the end is
// killed.
class LinuxProcess {
public:
    // arguments are passed to the shell as they stand (quote them for it).
    LinuxProcess(const std::string& program, const std::string& arguments);
    ~LinuxProcess();
    LinuxProcess(const LinuxProcess&) = delete;
    LinuxProcess& operator=(const LinuxProcess&) = delete;

    // The Linux process id, once the shell has written it (bounded wait); 0 when none came.
    int Pid(DWORD waitMs = 15000);
    // SIGKILL to the process; true when the kill command could be started.
    bool Kill();

private:
    std::string m_pidFile;    // Windows path of the file the shell writes the id into
    bool m_started = false;
    bool m_killed = false;
    int m_pid = 0;
};

// Runs a Linux command line (no shell); true when it could be started. Its end is not
// waited for.
bool RunLinuxCommand(const std::string& commandLine);
// The Linux path of a Windows path, or empty.
std::string LinuxPath(const std::string& windowsPath);

}  // namespace tovclient
