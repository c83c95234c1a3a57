/*
 * Plays the application's side of the engine's window message protocol, and starts the programs a
 * test needs. Packets travel in named shared mappings, while posted messages announce and answer
 * them. WndProc puts arriving engine messages into an inbox, and the calls that wait pump the
 * thread until the event they want can be taken out of it. Since delivery depends on that pumping,
 * a client's window and its calls belong on one thread. The process classes at the end start
 * Windows programs directly and Linux ones through Wine.
 */
#include "TovClient.h"

#include <cstdio>

namespace tovclient {

// Windows gives the same number for the same string to each program of the session, so both sides
// agree without sharing constants. The order of the strings must follow the members of
// ClientMessages.
const ClientMessages& ClientMessages::Get()
{
    static const ClientMessages m = {
        RegisterWindowMessageA("VEMOMSG_PIMDE_INITIATE"),
        RegisterWindowMessageA("VEMOMSG_PIMDE_ACK"),
        RegisterWindowMessageA("VEMOMSG_PIMDE_NAK"),
        RegisterWindowMessageA("VEMOMSG_PIMDE_REQUEST"),
        RegisterWindowMessageA("VEMOMSG_PIMDE_NOTIFY"),
        RegisterWindowMessageA("VEMOMSG_PIMDE_INFO"),
        RegisterWindowMessageA("VEMOMSG_PIMDE_TERMINATE"),
    };
    return m;
}

static const char kClass[] = "TovTestClientWClass";

TovClient::TovClient()
{
    // A window class is registered once per process and shared by all clients.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = WndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
        registered = true;
    }
    m_wnd = CreateWindowExA(0, kClass, "TovTestClient", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                            nullptr, GetModuleHandleA(nullptr), nullptr);
    // Messages sent while the window is being created find no pointer yet and go to the default
    // procedure.
    if (m_wnd) SetWindowLongPtrA(m_wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TovClient::~TovClient()
{
    if (m_wnd) {
        // Cleared first, so that messages sent during DestroyWindow do not reach an object that is
        // being destroyed.
        SetWindowLongPtrA(m_wnd, GWLP_USERDATA, 0);
        DestroyWindow(m_wnd);
    }
}

LRESULT CALLBACK TovClient::WndProc(HWND wnd, UINT msg, WPARAM wp, LPARAM lp)
{
    TovClient* self = reinterpret_cast<TovClient*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
    const ClientMessages& m = ClientMessages::Get();
    if (self && (msg == m.initiate || msg == m.ack || msg == m.nak || msg == m.request ||
                 msg == m.notify || msg == m.terminate)) {
        ClientEvent e = {msg, wp, lp};
        self->m_inbox.push_back(e);
        // The inbox is emptied by TakeEvent, while the history keeps its copy for CountReceived
        // and History.
        self->m_history.push_back(e);
        return 0;
    }
    return DefWindowProcA(wnd, msg, wp, lp);
}

HWND TovClient::FindEngine()
{
    return FindWindowA("TOVEngineWClass", "TOVEngine");
}

HWND TovClient::WaitForEngine(DWORD timeoutMs)
{
    HWND w = nullptr;
    PumpUntil([&] { return (w = FindEngine()) != nullptr; }, timeoutMs);
    return w;
}

// pred runs at least once, even with a timeout of 0, and may run many times. One that takes an
// event is fine, because the loop ends as soon as it returns true.
bool TovClient::PumpUntil(const std::function<bool()>& pred, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        MSG msg;
        // No window is named, so messages for all windows of this thread are dispatched and
        // several clients make progress during one wait.
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (pred()) return true;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 0x20, or 32 ms.
        DWORD spent = GetTickCount() - start;
        if (spent >= timeoutMs) return pred();
        DWORD left = timeoutMs - spent;
        // Sleeps 20 ms at most, because some conditions change without a message, such as the
        // engine window appearing, a process ending or the id file being written.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, left < 20 ? left : 20, QS_ALLINPUT);
    }
}

// Takes the oldest match and leaves other events queued in their order, so an answer can be taken
// while a delivery waits.
bool TovClient::TakeEvent(UINT msg, bool anyLParam, LPARAM lParam, ClientEvent* out)
{
    for (auto it = m_inbox.begin(); it != m_inbox.end(); ++it) {
        if (it->msg == msg && (anyLParam || it->lParam == lParam)) {
            // Copied before the erase, which invalidates the iterator.
            if (out) *out = *it;
            m_inbox.erase(it);
            return true;
        }
    }
    return false;
}

int TovClient::CountReceived(UINT msg, LPARAM lParam) const
{
    int n = 0;
    for (const ClientEvent& e : m_history) n += e.msg == msg && e.lParam == lParam;
    return n;
}

// The target found here is kept for later calls. A result of 0 also covers a missing engine or a
// client without a window.
int TovClient::Connect(DWORD timeoutMs, LPARAM lParam)
{
    const ClientMessages& m = ClientMessages::Get();
    if (!m_engine) m_engine = FindEngine();
    if (!m_engine || !m_wnd) return 0;
    PostMessageA(m_engine, m.initiate, reinterpret_cast<WPARAM>(m_wnd), lParam);
    ClientEvent e;
    // Any lParam is accepted, since the answer carries its status in the high word.
    if (!PumpUntil([&] { return TakeEvent(m.initiate, true, 0, &e); }, timeoutMs)) return 0;
    Trace("INITIATE answered: status " + std::to_string(HIWORD(e.lParam)));
    return HIWORD(e.lParam);
}

// ANSWER_FAILED means nothing was posted; ANSWER_TIMEOUT means the request went out but no answer
// with this tag came in time. An empty image needs a nonzero mappingSize, as Windows refuses an
// empty mapping.
TovClient::Answer TovClient::RequestImage(const std::vector<unsigned char>& image, LPARAM tag,
                                          DWORD timeoutMs, size_t mappingSize)
{
    const ClientMessages& m = ClientMessages::Get();
    if (!m_engine) m_engine = FindEngine();
    if (!m_engine) return ANSWER_FAILED;
    if (mappingSize < image.size()) mappingSize = image.size();
    char name[32];
    // The name is built from the window handle, which is also posted as WPARAM: the handle 0x30A2
    // gives "F_000030A2".
    std::snprintf(name, sizeof name, "F_%08X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_wnd)));
    HANDLE map = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                    static_cast<DWORD>(mappingSize), name);
    if (!map) return ANSWER_FAILED;
    void* view = MapViewOfFile(map, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!view) {
        CloseHandle(map);
        return ANSWER_FAILED;
    }
    memcpy(view, image.data(), image.size());
    // Only the view goes; the open handle keeps the mapping and its contents alive for the reader.
    UnmapViewOfFile(view);
    PostMessageA(m_engine, m.request, reinterpret_cast<WPARAM>(m_wnd), tag);
    Answer answer = ANSWER_TIMEOUT;
    // Matching the tag keeps an answer to an earlier request from ending this wait. ANSWER_TIMEOUT
    // doubles as the mark for no answer yet.
    PumpUntil([&] {
        if (TakeEvent(m.ack, false, tag, nullptr)) answer = ANSWER_ACK;
        else if (TakeEvent(m.nak, false, tag, nullptr)) answer = ANSWER_NAK;
        return answer != ANSWER_TIMEOUT;
    }, timeoutMs);
    CloseHandle(map);  // held until the engine has answered the post
    return answer;
}

TovClient::Answer TovClient::Request(const ClientPacket& packet, LPARAM tag, DWORD timeoutMs)
{
    Trace("-> " + packet.Describe());
    Answer a = RequestImage(packet.Encode(), tag, timeoutMs);
    Trace(a == ANSWER_ACK ? "   ACK" : a == ANSWER_NAK ? "   NAK" : "   no answer");
    return a;
}

// Looks only at messages already dispatched and does not pump, so a caller that waits for a
// delivery must use it inside PumpUntil.
bool TovClient::HasDelivery() const
{
    const UINT req = ClientMessages::Get().request;
    for (const ClientEvent& e : m_inbox)
        if (e.msg == req) return true;
    return false;
}

// The delivery is answered even when it could not be read, and false is returned for that as for a
// timeout. out stays untouched if the mapping cannot be opened.
bool TovClient::Receive(ClientPacket& out, DWORD timeoutMs, bool nak)
{
    const ClientMessages& m = ClientMessages::Get();
    ClientEvent e;
    if (!PumpUntil([&] { return TakeEvent(m.request, true, 0, &e); }, timeoutMs)) return false;
    char name[32];
    std::snprintf(name, sizeof name, "B_%08X", static_cast<unsigned>(reinterpret_cast<UINT_PTR>(m_wnd)));
    bool ok = false;
    HANDLE map = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (map) {
        void* view = MapViewOfFile(map, FILE_MAP_READ, 0, 0, 0);
        if (view) {
            MEMORY_BASIC_INFORMATION mbi = {};
            // The mapping's size is not passed along, so the region's size serves as the limit for
            // Decode. If the query fails, 0 makes Decode refuse the image.
            size_t size = VirtualQuery(view, &mbi, sizeof mbi) ? mbi.RegionSize : 0;
            ok = out.Decode(view, size);
            UnmapViewOfFile(view);
        }
        CloseHandle(map);  // closed before the answer, so the next delivery gets a new one
    }
    if (!m_engine) m_engine = FindEngine();
    if (nak)
        PostMessageA(m_engine, m.nak, reinterpret_cast<WPARAM>(m_wnd), e.lParam);
    else
        PostMessageA(m_engine, m.ack, reinterpret_cast<WPARAM>(m_wnd), 0);
    Trace(ok ? "<- " + out.Describe() : std::string("<- unreadable delivery"));
    return ok;
}

LPARAM TovClient::Terminate(DWORD timeoutMs, LPARAM lParam)
{
    const ClientMessages& m = ClientMessages::Get();
    if (!m_engine) m_engine = FindEngine();
    if (!m_engine) return -1;
    PostMessageA(m_engine, m.terminate, reinterpret_cast<WPARAM>(m_wnd), lParam);
    ClientEvent e;
    if (!PumpUntil([&] { return TakeEvent(m.terminate, true, 0, &e); }, timeoutMs)) return -1;
    char line[48];
    std::snprintf(line, sizeof line, "TERMINATE answered: 0x%lX", static_cast<unsigned long>(e.lParam));
    Trace(line);
    return e.lParam;
}

// Sent rather than posted, so the answer is the return value and does not pass through the inbox.
// 0 stands for no engine, a timeout or an answer of 0. The type goes into the high word: 3 becomes
// 0x00030000.
LRESULT TovClient::Info(WORD type, DWORD timeoutMs)
{
    DWORD_PTR result = 0;
    HWND engine = m_engine ? m_engine : FindEngine();
    if (!engine) return 0;
    if (!SendMessageTimeoutA(engine, ClientMessages::Get().info, 0, MAKELPARAM(0, type),
                             SMTO_NORMAL, timeoutMs, &result))
        return 0;
    return static_cast<LRESULT>(result);
}

std::string ProgramFolder()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir(path, n);
    // For C:\bin\t.exe the last separator is at index 6, so seven characters are kept. Without any
    // separator, npos + 1 is 0 and the result is empty.
    return dir.substr(0, dir.find_last_of("\\/") + 1);
}

ClientProcess::ClientProcess(const std::string& program, const std::string& commandLine,
                             const std::string& folder)
{
    // CreateProcessA takes a non-const command line, so it gets a writable copy with its own
    // terminating zero.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    const std::string dir = folder.empty() ? ProgramFolder() : folder;
    m_started = CreateProcessA(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               dir.c_str(), &si, &m_info) != 0;
}

ClientProcess::~ClientProcess()
{
    if (!m_started)
        return;
    // A wait of 0 only asks whether the process still runs. After the kill, the second wait gives
    // it up to ten seconds to be gone, so that what follows does not meet it still running.
    if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_info.hProcess, 99);
        WaitForSingleObject(m_info.hProcess, 10000);
    }
    CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
}

bool ClientProcess::Ended(DWORD& code, DWORD waitMs) const
{
    if (!m_started)
        return false;
    // The process is polled with zero waits while PumpUntil does the waiting. Blocking on the
    // handle would stop this thread's windows from answering, and a child waiting for such an
    // answer could not end.
    TovClient::PumpUntil([&] { return WaitForSingleObject(m_info.hProcess, 0) == WAIT_OBJECT_0; }, waitMs);
    if (WaitForSingleObject(m_info.hProcess, 0) != WAIT_OBJECT_0)
        return false;
    return GetExitCodeProcess(m_info.hProcess, &code) != 0;
}

bool RunLinuxCommand(const std::string& commandLine)
{
    // Wine starts a program that is no Windows program as a Linux process of its own.
    std::vector<char> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    STARTUPINFOA si = {};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi = {};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
        return false;
    // Closing the handles does not end the program; it only gives up this side's hold on it.
    if (pi.hThread) CloseHandle(pi.hThread);
    if (pi.hProcess) CloseHandle(pi.hProcess);
    return true;
}

// The function asked for is exported by Wine's kernel32 only, so on Windows itself the result is
// empty and LinuxProcess does not start.
std::string LinuxPath(const std::string& windowsPath)
{
    typedef char*(CDECL * ToUnix)(LPCWSTR);
    ToUnix toUnix = reinterpret_cast<ToUnix>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    if (!toUnix)
        return std::string();
    std::wstring wide(windowsPath.begin(), windowsPath.end());
    char* unix = toUnix(wide.c_str());
    if (!unix)
        return std::string();
    std::string out(unix);
    // Wine allocates the string on the process heap and leaves it to the caller to free, after the
    // copy above.
    HeapFree(GetProcessHeap(), 0, unix);
    return out;
}

LinuxProcess::LinuxProcess(const std::string& program, const std::string& arguments)
{
    // With the process id, the serial gives each object its own file, such as linuxpid-1234-1.txt
    // and linuxpid-1234-2.txt.
    static int serial = 0;
    char name[64];
    std::snprintf(name, sizeof name, "linuxpid-%lu-%d.txt", static_cast<unsigned long>(GetCurrentProcessId()),
                  ++serial);
    m_pidFile = ProgramFolder() + name;
    // Process ids are reused, so a file left by an earlier run could have this name, and Pid would
    // read a stale id from it.
    DeleteFileA(m_pidFile.c_str());
    const std::string pidFile = LinuxPath(m_pidFile);
    const std::string exe = LinuxPath(ProgramFolder() + program);
    if (pidFile.empty() || exe.empty())
        return;
    // The shell writes its own id, then becomes the Wine program: the id stays the same. What
    // the program prints is of no use once it is killed.
    m_started = RunLinuxCommand("/bin/sh -c \"echo $$ > '" + pidFile + "'; exec wine '" + exe + "' " +
                                arguments + " >/dev/null 2>&1\"");
}

LinuxProcess::~LinuxProcess()
{
    // Pid(0) takes one look without waiting, which finds the id even if no one asked for it
    // before. The m_killed test avoids a second signal to an id that may by then belong to another
    // process.
    if (Pid(0) > 0 && !m_killed)
        Kill();
    DeleteFileA(m_pidFile.c_str());
}

// Once read, the id is cached and the file is not opened again. 0 is returned at once when the
// start failed.
int LinuxProcess::Pid(DWORD waitMs)
{
    if (m_pid > 0 || !m_started)
        return m_pid;
    TovClient::PumpUntil([&] {
        FILE* f = std::fopen(m_pidFile.c_str(), "r");
        if (!f)
            return false;
        int pid = 0;
        // The shell creates the file before it writes the id, so an empty file counts as not ready
        // and is tried again.
        if (std::fscanf(f, "%d", &pid) == 1 && pid > 0)
            m_pid = pid;
        std::fclose(f);
        return m_pid > 0;
    }, waitMs);
    return m_pid;
}

// Waits for the id with Pid's default limit if it is not known yet. The kill command runs on its
// own, so the process may still exist when this returns.
bool LinuxProcess::Kill()
{
    if (Pid() <= 0)
        return false;
    m_killed = RunLinuxCommand("/bin/kill -KILL " + std::to_string(m_pid));
    return m_killed;
}

}  // namespace tovclient
