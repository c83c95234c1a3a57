// A platform whose only library is a fake password library (each of its fourteen entry
// points records what it was called with and answers a result the test chooses) and whose
// settings are a table of the test.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "PEPlatform.h"

struct FakePasswordCall {
    int entry;                  // index in the order the engine looks the names up
    std::vector<std::string> texts;
    uint32_t appId;
};

class FakePasswordPlatform : public PEPlatform {
public:
    static constexpr PEModule kModule = 0x5A5A;

    FakePasswordPlatform();
    ~FakePasswordPlatform() override;

    // The file name the fake library loads under; any other name is not found.
    std::string fileName = "vemopwd.dll";
    // Entry-point names the fake library lacks.
    std::set<std::string> missing;
    // What every entry point answers.
    static int result;
    static std::vector<FakePasswordCall> calls;

    // Settings by "section\\key"; any other key answers its default.
    std::map<std::string, std::string> settings;

    int loads = 0;
    int releases = 0;
    PEModule lastReleased = 0;

    const PEEngineMessages& Messages() const override { return m_messages; }
    bool Post(PEWindow, uint32_t, uint32_t, int32_t) override { return false; }
    bool Destroy(PEWindow) override { return false; }
    bool OpenMapping(const char*, PEMappingView& view) override;
    bool CreateMapping(const char*, uint32_t, PEMappingView& view) override;
    void CloseMapping(PEMappingView& view) override { view = PEMappingView(); }
    PEModule LoadModule(const char* name) override;
    void* GetEntryPoint(PEModule module, const char* name) override;
    void ReleaseModule(PEModule module) override;
    CString GetSetting(const char*, const char*, const char* defaultValue) override;
    CString AtomName(uint16_t) override { return CString(); }

    static const char* const kNames[14];

private:
    PEEngineMessages m_messages{};
    PEPlatform* m_previous;
};
