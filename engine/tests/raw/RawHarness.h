// Raw mode in one engine: the portable engine over the in-memory platform of the application
// tests, and a raw line driver of the test's own whose events the test hands to OnCmaNotify.
// The test plays the raw application: it writes "TOV_RAW_F_%08X", calls the handler and reads
// the answers and "TOV_RAW_B_%08X" back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "EngineHarness.h"
#include "PEMedium.h"
#include "PERawConnRep.h"
#include "PERawRep.h"
#include "PERawRequest.h"

#if defined(_WIN32)
#define WIRE_CALL __stdcall
#else
#define WIRE_CALL
#endif

enum : int {
    EvOpen = 0x0001, EvCalled = 0x0002, EvClose = 0x0004, EvError = 0x0010, EvReceive = 0x0020,
    EvTransmit = 0x0040, EvGetheader = 0x0100, EvRecvabort = 0x0200, EvSendabort = 0x0400
};

// The driver: one port per peer number; what it does is set by the test.
struct Wire {
    struct Port {
        std::deque<std::string> inbox;
        uint32_t errorBits = 0;
    };
    std::map<int, Port> ports;
    std::deque<std::pair<int, int>> events;   // (peer, event) as posted
    std::vector<std::string> journal;
    int lastOpened = 0;
    int openResult = 0;
    int closeResult = 0;
    int failCode = -1;          // a control code that fails
    bool shortSend = false;     // cmaSend answers one byte less
    bool echo = true;           // a sent block comes back as received data
    std::vector<unsigned char> setStatBytes;   // what the last raw value setting handed over
    bool setStatNull = false;
    uint32_t announce = 0;      // non-zero: control 0x0E announces this length

    void Post(int peer, int event) { events.emplace_back(peer, event); }
    void Arrive(int peer, const std::string& data)
    {
        ports[peer].inbox.push_back(data);
        Post(peer, EvReceive);
    }
    int Count(const std::string& prefix) const
    {
        int n = 0;
        for (const std::string& j : journal)
            n += j.compare(0, prefix.size(), prefix) == 0;
        return n;
    }
};

Wire*& TheWire();

FakePlatform::Library WireLibrary();

class RawFixture : public ::testing::Test {
public:
    struct Answer {
        PEWindow window;
        int command, status, peer;
        bool operator==(const Answer& o) const
        {
            return window == o.window && command == o.command && status == o.status && peer == o.peer;
        }
    };

protected:
    static constexpr PEWindow kApp = 0x00030300;
    static constexpr PEWindow kOther = 0x00040400;

    EngineHarness e;
    Wire wire;
    int base = 0;

    size_t seen = 0;

    void SetUp() override;
    void TearDown() override;

    static std::string Name(const char* prefix, PEWindow window)
    {
        char name[32];
        std::snprintf(name, sizeof name, "%s%08X", prefix, static_cast<unsigned>(window));
        return name;
    }
    bool MappingExists(const char* prefix, PEWindow window) const
    {
        return e.platform.mappings.count(Name(prefix, window)) != 0;
    }

    // The handler with the request memory holding image (none when absent).
    int Raw(PEWindow window, int command, int status = 0, int peer = 0);
    int RawWith(PEWindow window, int command, const std::vector<unsigned char>& image, int status = 0,
                int peer = 0, size_t region = 0);
    // Hands the driver's events to the engine until there are none (bounded); their results.
    std::vector<int> Pump();
    int Notify(int peer, int event);

    std::vector<Answer> AllAnswers() const;
    // Answers posted since the last call.
    std::vector<Answer> Fresh();

    // Connects kApp; opens a path with the six fields (param as given) and returns its peer.
    void Connect(PEWindow window = kApp);
    int OpenPath(const std::string& address, const std::string& param = "");
    static std::vector<unsigned char> OpenText(const std::string& address, const std::string& param,
                                               const std::string& medium = "RAW");
    static std::vector<unsigned char> SendImage(const std::string& data);

    // The result memory as the application reads it; false when there is none.
    bool ReadResult(PEWindow window, std::string& out) const;
    PERawConnRep* Path(int peer) const;
};

inline void PrintTo(const RawFixture::Answer& a, std::ostream* os)
{
    *os << "(window " << std::hex << a.window << std::dec << ": " << a.command << ", " << a.status << ", peer "
        << a.peer << ")";
}
