// A raw-mode application as the engine sees it: a hidden window of its own, the message
// VEMOMSG_PIMDE_RAWREQUEST both ways, the request memory "TOV_RAW_F_%08X" made and filled
// before each request and freed when the engine has handled it, and the result memory
// "TOV_RAW_B_%08X" read within its mapped size and let go before the recv that says so.
// Requests are sent (the engine has read the request memory when the call returns); answers
// arrive posted. Every wait pumps the thread's messages and is bounded.
#pragma once

#include <windows.h>

#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace rawclient {

enum Command {
    INITIATE = 0, TERMINATE = 1, OPEN = 2, CLOSE = 3, SEND = 4, RECV = 5, GETSTAT = 6, SETSTAT = 7,
    CANCEL = 8, ERROR_OF_PATH = 9
};

struct Answer {
    int command = -1;
    int status = -1;
    int peer = 0;
    bool Came() const { return command >= 0; }
};

struct OpenFields {
    std::string name, time, medium, device, address, param;
};

class RawClient {
public:
    RawClient();
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    HWND Window() const { return m_wnd; }
    static UINT Message();

    // One request: the request memory holds data (none when data is null; a memory of
    // mappingSize bytes when that is larger), the message is sent, the memory freed.
    LRESULT Request(int command, int status, int peer, const std::vector<uint8_t>* data = nullptr,
                    size_t mappingSize = 0);
    // The first answer of that command not yet taken (any command when -1).
    Answer Wait(int command, DWORD timeoutMs);
    // Any answer not yet taken, without waiting.
    bool Pending() const { return !m_inbox.empty(); }

    // The usual requests with their answers.
    Answer Initiate(DWORD timeoutMs);
    Answer Terminate(DWORD timeoutMs);
    Answer Open(const OpenFields& fields, DWORD timeoutMs);
    Answer Close(int peer, DWORD timeoutMs);
    Answer Send(int peer, const std::string& bytes, DWORD timeoutMs);
    Answer GetStat(int peer, uint32_t code, std::string& value, DWORD timeoutMs);
    Answer SetStat(int peer, uint32_t code, const std::string& bytes, DWORD timeoutMs);
    // A delivery (5, status, peer): its data read from the result memory, which is then let go,
    // and the recv sent that hands it back. Not Came() when none arrived in time.
    Answer Receive(std::string& bytes, DWORD timeoutMs);
    // Reads the result memory as it is now; false when there is none or it is inconsistent.
    bool ReadResult(std::string& bytes) const;

    static std::vector<uint8_t> OpenText(const OpenFields& f);
    static std::vector<uint8_t> Counted(const std::string& bytes);
    static std::vector<uint8_t> U32(uint32_t v);

    // Pumps the thread's messages until pred() or the time is up; pred() at the end.
    template <class Pred>
    static bool PumpUntil(Pred pred, DWORD timeoutMs)
    {
        const DWORD start = GetTickCount();
        for (;;) {
            MSG msg;
            while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
            if (pred())
                return true;
            if (GetTickCount() - start >= timeoutMs)
                return pred();
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
        }
    }

private:
    static LRESULT CALLBACK WndProc(HWND, UINT, WPARAM, LPARAM);
    std::string Name(const char* prefix) const;

    HWND m_wnd = nullptr;
    HWND m_engine = nullptr;
    std::deque<Answer> m_inbox;
};

}  // namespace rawclient
