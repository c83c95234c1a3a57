// The far end of a TCP stand-in line, for tests and benchmarks of the raw mode: it listens on
// a free port of the loopback address, takes one connection, exchanges the line's hello (its
// own machine identifier kMid) and sends every block it receives back unchanged, until the
// line ends or the object goes.
#pragma once

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

class EchoEnd {
public:
    static const uint8_t kMid[8];
    // Frames one block as the line carries it: u32 length, then the bytes.
    static std::string Frame(const std::string& block);

    EchoEnd()
    {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        m_listen = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in at = {};
        at.sin_family = AF_INET;
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(m_listen, reinterpret_cast<sockaddr*>(&at), sizeof at);
        listen(m_listen, 1);
        int size = sizeof at;
        getsockname(m_listen, reinterpret_cast<sockaddr*>(&at), &size);
        m_port = ntohs(at.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~EchoEnd()
    {
        closesocket(m_listen);
        if (m_conn != INVALID_SOCKET)
            shutdown(m_conn, SD_BOTH);
        m_thread.join();
        if (m_conn != INVALID_SOCKET)
            closesocket(m_conn);
        WSACleanup();
    }
    int Port() const { return m_port; }
    int Blocks() const { return m_blocks; }

    // Sends or receives exactly n bytes; false when the line ends first.
    static bool All(SOCKET s, char* p, int n, bool sending)
    {
        while (n > 0) {
            const int k = sending ? send(s, p, n, 0) : recv(s, p, n, 0);
            if (k <= 0)
                return false;
            p += k;
            n -= k;
        }
        return true;
    }
private:
    void Run()
    {
        SOCKET s = accept(m_listen, nullptr, nullptr);
        if (s == INVALID_SOCKET)
            return;
        m_conn = s;
        std::string hello = "TOVL";
        hello.append(reinterpret_cast<const char*>(kMid), 8);
        const std::string desc = "echo end";
        hello += static_cast<char>(0);
        hello += static_cast<char>(desc.size());
        hello += desc;
        if (!All(s, &hello[0], static_cast<int>(hello.size()), true))
            return;
        char head[14];
        if (!All(s, head, 14, false))
            return;
        std::string farDesc(static_cast<size_t>((uint8_t(head[12]) << 8) | uint8_t(head[13])), '\0');
        if (!farDesc.empty() && !All(s, &farDesc[0], static_cast<int>(farDesc.size()), false))
            return;
        for (int i = 0; i < 100000; ++i) {
            char len[4];
            if (!All(s, len, 4, false))
                return;
            const uint32_t n = (uint32_t(uint8_t(len[0])) << 24) | (uint32_t(uint8_t(len[1])) << 16) |
                               (uint32_t(uint8_t(len[2])) << 8) | uint8_t(len[3]);
            if (n > (1u << 24))
                return;
            std::string block(n, '\0');
            if (n && !All(s, &block[0], static_cast<int>(n), false))
                return;
            ++m_blocks;
            std::string out(len, 4);
            out += block;
            if (!All(s, &out[0], static_cast<int>(out.size()), true))
                return;
        }
    }

    SOCKET m_listen = INVALID_SOCKET;
    SOCKET m_conn = INVALID_SOCKET;
    int m_port = 0;
    std::atomic<int> m_blocks{0};
    std::thread m_thread;
};

inline const uint8_t EchoEnd::kMid[8] = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80};

inline std::string EchoEnd::Frame(const std::string& block)
{
    const uint32_t n = static_cast<uint32_t>(block.size());
    std::string out;
    out += static_cast<char>(n >> 24);
    out += static_cast<char>(n >> 16);
    out += static_cast<char>(n >> 8);
    out += static_cast<char>(n);
    return out + block;
}
