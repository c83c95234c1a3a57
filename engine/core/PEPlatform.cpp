/*
 * Keeps one process-wide pointer to the current platform and falls back to a refusing platform
 * while that pointer is null. ThePlatform chooses between the two on each call, so InstallPlatform
 * takes effect at once for later calls, and installing the pointer it returned undoes a swap.
 */
#include "PEPlatform.h"

PEPlatform::~PEPlatform() = default;

namespace {

// Used before the engine installs its platform: answers like a platform on which nothing
// exists, so a stray call fails cleanly instead of crashing.
class RefusingPlatform : public PEPlatform {
public:
    const PEEngineMessages& Messages() const override { return m_messages; }
    bool Post(PEWindow, uint32_t, uint32_t, int32_t) override { return false; }
    bool Destroy(PEWindow) override { return false; }
    uint32_t WindowProcess(PEWindow) override { return 0; }
    bool OpenMapping(const char*, PEMappingView& view) override
    {
        // A view used earlier is emptied too, so after the refusal the caller sees null data, size
        // 0 and no handle.
        view = PEMappingView();
        return false;
    }
    bool CreateMapping(const char*, uint32_t, PEMappingView& view) override
    {
        view = PEMappingView();
        return false;
    }
    void CloseMapping(PEMappingView& view) override { view = PEMappingView(); }
    PEModule LoadModule(const char*) override { return 0; }
    void* GetEntryPoint(PEModule, const char*) override { return nullptr; }
    void ReleaseModule(PEModule) override {}
    CString GetSetting(const char*, const char*, const char* defaultValue) override
    {
        return CString(defaultValue);
    }
    CString AtomName(uint16_t) override { return CString(); }

private:
    PEEngineMessages m_messages{};
};

RefusingPlatform& Refusing()
{
    // Built on the first call that needs it, so use during static start-up does not depend on
    // initialization order.
    static RefusingPlatform refusing;
    return refusing;
}

PEPlatform* g_platform = nullptr;

} // namespace

PEPlatform& ThePlatform()
{
    return g_platform ? *g_platform : Refusing();
}

PEPlatform* InstallPlatform(PEPlatform* platform)
{
    PEPlatform* previous = g_platform;
    g_platform = platform;
    return previous;
}
