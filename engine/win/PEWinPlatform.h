// The engine's platform calls on Windows.
#pragma once

#include "PEPlatform.h"

class PEWinPlatform : public PEPlatform {
public:
    // Registers the nine engine messages.
    PEWinPlatform();

    const PEEngineMessages& Messages() const override { return m_messages; }
    bool Post(PEWindow window, uint32_t message, uint32_t wParam, int32_t lParam) override;
    bool Destroy(PEWindow window) override;
    uint32_t WindowProcess(PEWindow window) override;
    bool OpenMapping(const char* name, PEMappingView& view) override;
    bool CreateMapping(const char* name, uint32_t size, PEMappingView& view) override;
    void CloseMapping(PEMappingView& view) override;
    PEModule LoadModule(const char* fileName) override;
    void* GetEntryPoint(PEModule module, const char* name) override;
    void ReleaseModule(PEModule module) override;
    CString GetSetting(const char* section, const char* key, const char* defaultValue) override;
    CString AtomName(uint16_t atom) override;
    int32_t GetFileVersion(const char* path) override;

private:
    PEEngineMessages m_messages;
};

// The process's one Windows platform, built on first use (the engine messages are
// registered then). The engine installs it before the main function runs.
PEWinPlatform& WinPlatform();
