// In-process engine for tests of the application side: the portable engine over a platform
// that keeps named mappings in memory and records every post. The test plays the
// applications: it writes "F_%08X" images, calls the handlers and reads "B_%08X" back, all
// with the client's own packet reader and writer.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "ClientPacket.h"
#include "EngineGlobals.h"
#include "EngineHandlers.h"
#include "FakePlatform.h"
#include "PEAppEntry.h"
#include "PERegistry.h"
#include "PEServerEntry.h"
#include "PETimeoutTable.h"
#include "PETrace.h"

class AppPlatform : public FakePlatform {
public:
    struct Mapping {
        std::vector<unsigned char> bytes;
        int handles = 0;
    };
    std::map<std::string, std::shared_ptr<Mapping>> mappings;
    std::map<uintptr_t, std::string> open;   // handle -> name
    std::set<PEWindow> deadWindows;           // posts to these fail, the windows are gone
    std::vector<PEWindow> destroyed;
    uintptr_t nextHandle = 0x100;
    bool refuseView = false;

    bool Destroy(PEWindow window) override
    {
        destroyed.push_back(window);
        return true;
    }
    uint32_t WindowProcess(PEWindow window) override
    {
        return deadWindows.count(window) ? 0 : FakePlatform::WindowProcess(window);
    }
    bool OpenMapping(const char* name, PEMappingView& view) override
    {
        view = PEMappingView();
        auto it = mappings.find(name);
        if (it == mappings.end())
            return false;
        return Bind(name, it->second, view);
    }
    bool CreateMapping(const char* name, uint32_t size, PEMappingView& view) override
    {
        view = PEMappingView();
        auto it = mappings.find(name);
        if (it != mappings.end() && it->second->handles > 0) {
            // The name is still held (the application has not closed it): the old mapping,
            // refused when smaller than asked for.
            if (it->second->bytes.size() < size)
                return false;
            return Bind(name, it->second, view);
        }
        auto m = std::make_shared<Mapping>();
        m->bytes.assign((size + 4095) / 4096 * 4096, 0);
        mappings[name] = m;
        return Bind(name, m, view);
    }
    void CloseMapping(PEMappingView& view) override
    {
        auto it = open.find(view.mapping);
        if (it != open.end()) {
            auto m = mappings.find(it->second);
            if (m != mappings.end() && --m->second->handles == 0)
                mappings.erase(m);
            open.erase(it);
        }
        view = PEMappingView();
    }
    int32_t GetFileVersion(const char* path) override
    {
        versionPaths.push_back(path);
        return version;
    }
    std::vector<std::string> versionPaths;
    int32_t version = -1;

    // The application's side: makes "F_" (or any name) holding the bytes, mapped whole.
    void Provide(const std::string& name, const std::vector<unsigned char>& bytes, size_t regionSize = 0)
    {
        auto m = std::make_shared<Mapping>();
        m->bytes = bytes;
        if (regionSize > m->bytes.size())
            m->bytes.resize(regionSize, 0);
        m->handles = 1;   // the application's own handle
        mappings[name] = m;
    }
    void Withdraw(const std::string& name)
    {
        auto m = mappings.find(name);
        if (m != mappings.end() && --m->second->handles <= 0)
            mappings.erase(m);
    }

private:
    bool Bind(const char* name, const std::shared_ptr<Mapping>& m, PEMappingView& view)
    {
        ++m->handles;
        view.mapping = nextHandle++;
        open[view.mapping] = name;
        if (refuseView)
            return true;  // the mapping without a view of it
        view.data = m->bytes.data();
        view.size = static_cast<uint32_t>(m->bytes.size());
        return true;
    }
};

// Puts the engine's process-wide state back to where a fresh engine starts.
inline void ResetEngineState()
{
    PERegistry::DestroyAll();
    PERegistry::Clear();
    TheApplicationList().RemoveAll();
    ClearServerLists();
    TheTimeoutTable().Clear();
    static const PEIDKind kinds[] = {PEKindN, PEKindM, PEKindH, PEKindP, PEKindD,
                                     PEKindC, PEKindE, PEKinda, PEKindp, PEKindm};
    for (PEIDKind kind : kinds)
        PEKindRange(kind).ReleaseAll();
    ShutdownCountdown = -1;
}

class EngineHarness {
public:
    AppPlatform platform;
    static constexpr PEWindow kEngine = 0x00010020;

    EngineHarness()
    {
        ResetEngineState();
        EngineWindow = kEngine;
    }
    ~EngineHarness()
    {
        ResetEngineState();
        EngineWindow = 0;
    }

    const PEEngineMessages& Msg() const { return platform.Messages(); }

    static std::string Name(const char* prefix, PEWindow window)
    {
        char name[16];
        std::snprintf(name, sizeof name, "%s%08X", prefix, window);
        return name;
    }

    // Posts recorded to window with the message, in order.
    std::vector<FakePlatform::Posted> PostsTo(PEWindow window, uint32_t message) const
    {
        std::vector<FakePlatform::Posted> out;
        for (const auto& p : platform.posted)
            if (p.window == window && p.message == message)
                out.push_back(p);
        return out;
    }

    // INITIATE; the status answered (0 when none).
    uint32_t Connect(PEWindow window)
    {
        const size_t before = PostsTo(window, Msg().initiate).size();
        RunEngineHandler(OnPimdeConnect, Msg().initiate, window, 0);
        auto answers = PostsTo(window, Msg().initiate);
        if (answers.size() == before)
            return 0;
        return static_cast<uint32_t>(answers.back().lParam) >> 16;
    }

    // REQUEST of an image: the handler's result, and whether ACK (1), NAK (2) or nothing (0)
    // was posted with the tag.
    struct Posting {
        int result;
        int answer;
    };
    Posting RequestImage(PEWindow window, const std::vector<unsigned char>& image, int32_t tag,
                         size_t regionSize = 0)
    {
        platform.Provide(Name("F_", window), image, regionSize);
        const size_t acks = PostsTo(window, Msg().ack).size();
        const size_t naks = PostsTo(window, Msg().nak).size();
        Posting p;
        p.result = RunEngineHandler(OnPimdeRequest, Msg().request, window, tag);
        p.answer = 0;
        auto a = PostsTo(window, Msg().ack);
        auto n = PostsTo(window, Msg().nak);
        if (a.size() > acks && a.back().lParam == tag)
            p.answer = 1;
        else if (n.size() > naks && n.back().lParam == tag)
            p.answer = 2;
        platform.Withdraw(Name("F_", window));
        return p;
    }
    Posting Request(PEWindow window, const tovclient::ClientPacket& packet, int32_t tag = 7)
    {
        return RequestImage(window, packet.Encode(), tag);
    }

    // Number of deliveries (REQUEST from the engine) posted to window so far.
    size_t Deliveries(PEWindow window) const { return PostsTo(window, Msg().request).size(); }

    // Reads the delivery mapping of window as the application does; false when none.
    bool ReadDelivery(PEWindow window, tovclient::ClientPacket& out)
    {
        auto it = platform.mappings.find(Name("B_", window));
        if (it == platform.mappings.end())
            return false;
        return out.Decode(it->second->bytes.data(), it->second->bytes.size());
    }
    // ACK (or NAK) of the delivery; the handler's result.
    int Ack(PEWindow window) { return RunEngineHandler(OnPimdeAck, Msg().ack, window, 0); }
    int Nak(PEWindow window) { return RunEngineHandler(OnPimdeNak, Msg().nak, window, 0x1234); }
    // Reads the delivery, then ACKs it.
    bool Take(PEWindow window, tovclient::ClientPacket& out)
    {
        const bool ok = ReadDelivery(window, out);
        Ack(window);
        return ok;
    }
    int Terminate(PEWindow window, int32_t lParam = 0)
    {
        return RunEngineHandler(OnPimdeTerminate, Msg().terminate, window, lParam);
    }
    // One tick of the engine's timer.
    void Tick() { RunEngineHandler(OnEngineTimer, 0x0113, 1, 0); }
    bool MappingExists(const char* prefix, PEWindow window) const
    {
        return platform.mappings.count(Name(prefix, window)) != 0;
    }
};
