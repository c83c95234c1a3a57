/*
 * Plays the application's side of the raw mode against a running engine. A request goes out
 * through Request, which packs command, status and peer into lParam; answers come in through
 * WndProc, which unpacks them into m_inbox, where Wait picks them out by command. Most of the
 * calls pair one Request with one Wait, while Receive waits first and then sends the recv. Both
 * shared memories are found by names built from the window handle. The inbox has no lock, so a
 * client has to be used on the thread that created it, which is also the one that gets its
 * window's messages.
 */
#include "RawClient.h"

#include <cstdio>
#include <cstring>

namespace rawclient {

namespace {

const char kClass[] = "TovRawClientWindow";

// Highest byte first: 0, 0, 1, 2 gives 258. The casts come before the shifts because a byte would
// otherwise be promoted to signed int, which a first byte of 0x80 or more overflows.
uint32_t GetU32(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// The size is that of the mapped pages, not the one asked for at creation: a nine-byte memory
// reports a full page. A failed query gives 0, which ReadResult treats as too small.
SIZE_T RegionSize(const void* view)
{
    MEMORY_BASIC_INFORMATION info;
    return VirtualQuery(view, &info, sizeof info) == sizeof info ? info.RegionSize : 0;
}

}  // namespace

UINT RawClient::Message()
{
    // Windows gives the same number to every process that registers this text, so both sides agree
    // without a fixed constant.
    static const UINT message = RegisterWindowMessageA("VEMOMSG_PIMDE_RAWREQUEST");
    return message;
}

RawClient::RawClient()
{
    // The window class belongs to the process and is shared by its clients, so only the first one
    // registers it.
    static bool registered = false;
    if (!registered) {
        WNDCLASSA wc = {};
        wc.lpfnWndProc = &RawClient::WndProc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kClass;
        RegisterClassA(&wc);
        registered = true;
    }
    m_wnd = CreateWindowA(kClass, "raw client", 0, 0, 0, 0, 0, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    // CreateWindowA has already called WndProc by now, with the user data still zero; hence the
    // null check there.
    SetWindowLongPtrA(m_wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    // Null when the engine is not up yet; Request then looks again.
    m_engine = FindWindowA("TOVEngineWClass", "TOVEngine");
}

RawClient::~RawClient()
{
    if (m_wnd)
        DestroyWindow(m_wnd);
}

LRESULT CALLBACK RawClient::WndProc(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == Message()) {
        RawClient* self = reinterpret_cast<RawClient*>(GetWindowLongPtrA(wnd, GWLP_USERDATA));
        if (self) {
            // Cutting to 32 bits drops the sign extension that a peer of 0x8000 or more can bring
            // in a 64-bit process. For example, 0x00030105 is command 5, status 1, peer 3.
            const uint32_t l = static_cast<uint32_t>(lParam);
            Answer a;
            a.command = static_cast<int>(l & 0xFF);
            a.status = static_cast<int>((l >> 8) & 0xFF);
            a.peer = static_cast<int>(l >> 16);
            (void)wParam;
            self->m_inbox.push_back(a);
        }
        return 0;
    }
    return DefWindowProcA(wnd, msg, wParam, lParam);
}

std::string RawClient::Name(const char* prefix) const
{
    char name[32];
    // The handle fits in eight hex digits because Windows uses only the low 32 bits of a window
    // handle, even in 64-bit processes.
    std::snprintf(name, sizeof name, "%s%08X", prefix,
                  static_cast<unsigned>(reinterpret_cast<uintptr_t>(m_wnd)));
    return name;
}

LRESULT RawClient::Request(int command, int status, int peer, const std::vector<uint8_t>* data, size_t mappingSize)
{
    if (!m_engine)
        m_engine = FindWindowA("TOVEngineWClass", "TOVEngine");
    HANDLE mapping = nullptr;
    if (data) {
        // A mapping of size 0 cannot be created, so empty data still gets one byte. With six bytes
        // of data, a mappingSize of 4096 gives 4096 and one of 4 gives 6; the part behind the data
        // reads as zeros.
        const size_t size = mappingSize > data->size() ? mappingSize : (data->empty() ? 1 : data->size());
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, static_cast<DWORD>(size),
                                     Name("TOV_RAW_F_").c_str());
        if (mapping) {
            if (void* view = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0)) {
                if (!data->empty())
                    std::memcpy(view, data->data(), data->size());
                // Only the view goes here. The open handle keeps the memory and its name alive
                // until the message has been handled, so it must not be closed before the send.
                UnmapViewOfFile(view);
            }
        }
    }
    const LPARAM l = static_cast<LPARAM>((command & 0xFF) | ((status & 0xFF) << 8) | ((peer & 0xFFFF) << 16));
    DWORD_PTR result = 0;
    SendMessageTimeoutA(m_engine, Message(), reinterpret_cast<WPARAM>(m_wnd), l, SMTO_NORMAL, 10000, &result);
    if (mapping)
        CloseHandle(mapping);
    return static_cast<LRESULT>(result);
}

// Takes the oldest match and leaves the rest in order: with commands 5 and 4 queued, Wait(4) takes
// the second and the delivery stays for Receive. On a timeout the default Answer comes back, whose
// Came() is false.
Answer RawClient::Wait(int command, DWORD timeoutMs)
{
    Answer found;
    PumpUntil(
        [&] {
            for (auto it = m_inbox.begin(); it != m_inbox.end(); ++it)
                if (command < 0 || it->command == command) {
                    found = *it;
                    m_inbox.erase(it);
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

std::vector<uint8_t> RawClient::U32(uint32_t v)
{
    return {static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
            static_cast<uint8_t>(v)};
}

// "ab" becomes 0, 0, 0, 2, 'a', 'b'; an empty string becomes four zero bytes.
std::vector<uint8_t> RawClient::Counted(const std::string& bytes)
{
    std::vector<uint8_t> out = U32(static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return out;
}

std::vector<uint8_t> RawClient::OpenText(const OpenFields& f)
{
    std::string text;
    // The text is empty only before the first field, since even an empty field adds its two
    // quotes; that is what puts the commas between fields only.
    for (const std::string* s : {&f.name, &f.time, &f.medium, &f.device, &f.address, &f.param})
        text += (text.empty() ? "\"" : ",\"") + *s + "\"";
    std::vector<uint8_t> out(text.begin(), text.end());
    out.push_back(0);
    return out;
}

Answer RawClient::Initiate(DWORD t)
{
    Request(INITIATE, 0, 0);
    return Wait(INITIATE, t);
}

Answer RawClient::Terminate(DWORD t)
{
    Request(TERMINATE, 0, 0);
    return Wait(TERMINATE, t);
}

Answer RawClient::Open(const OpenFields& fields, DWORD t)
{
    const std::vector<uint8_t> text = OpenText(fields);
    Request(OPEN, 0, 0, &text);
    return Wait(OPEN, t);
}

Answer RawClient::Close(int peer, DWORD t)
{
    Request(CLOSE, 0, peer);
    return Wait(CLOSE, t);
}

Answer RawClient::Send(int peer, const std::string& bytes, DWORD t)
{
    const std::vector<uint8_t> image = Counted(bytes);
    Request(SEND, 0, peer, &image);
    return Wait(SEND, t);
}

Answer RawClient::GetStat(int peer, uint32_t code, std::string& value, DWORD t)
{
    const std::vector<uint8_t> image = U32(code);
    Request(GETSTAT, 0, peer, &image);
    Answer a = Wait(GETSTAT, t);
    value.clear();
    // Here status 1 marks a value in the result memory, whereas a delivery in Receive carries data
    // with status 0. Otherwise value stays empty.
    if (a.status == 1)
        ReadResult(value);
    return a;
}

Answer RawClient::SetStat(int peer, uint32_t code, const std::string& bytes, DWORD t)
{
    // The code comes before the counted bytes: code 0x67 with "x" gives 0, 0, 0, 0x67, 0, 0, 0, 1,
    // 'x'.
    std::vector<uint8_t> image = U32(code);
    const std::vector<uint8_t> counted = Counted(bytes);
    image.insert(image.end(), counted.begin(), counted.end());
    Request(SETSTAT, 0, peer, &image);
    return Wait(SETSTAT, t);
}

bool RawClient::ReadResult(std::string& bytes) const
{
    bytes.clear();
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, Name("TOV_RAW_B_").c_str());
    if (!mapping)
        return false;
    bool ok = false;
    if (const void* view = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0)) {
        const SIZE_T size = RegionSize(view);
        const uint8_t* p = static_cast<const uint8_t*>(view);
        // Checked first because size is unsigned and size - 4 would wrap below four. Comparing the
        // length with size - 4 also avoids a sum that could overflow.
        if (size >= 4) {
            const uint32_t length = GetU32(p);
            if (length <= size - 4) {
                bytes.assign(reinterpret_cast<const char*>(p + 4), length);
                ok = true;
            }
        }
        UnmapViewOfFile(view);
    }
    CloseHandle(mapping);
    return ok;
}

Answer RawClient::Receive(std::string& bytes, DWORD t)
{
    bytes.clear();
    Answer a = Wait(RECV, t);
    if (!a.Came())
        return a;
    if (a.status == 0)
        ReadResult(bytes);
    // Sent for any status, but only after the bytes are copied out, since it hands the result
    // memory back. Without a delivery the method has already returned and no recv goes out.
    Request(RECV, 1, a.peer);
    return a;
}

}  // namespace rawclient
