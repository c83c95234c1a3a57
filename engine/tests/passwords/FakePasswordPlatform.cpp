/*
 * Puts a platform in place of the current one for as long as the object lives, offering one
 * password library and a table of settings. LoadModule hands out a fixed handle for the right file
 * name, GetEntryPoint turns that handle and a name into one of fourteen recording functions, and
 * ReleaseModule only notes what was given back. The recorded calls and the chosen result are
 * static, because the functions are plain ones without an object; the constructor clears them.
 * Mappings are refused.
 */
#include "FakePasswordPlatform.h"

#define VEMOPWD_NO_PROTOTYPES
#include "vemopwd.h"

#include <cstring>

int FakePasswordPlatform::result = 0;
std::vector<FakePasswordCall> FakePasswordPlatform::calls;

const char* const FakePasswordPlatform::kNames[14] = {
    "TovRegisterPassword",        "TovModifyPassword",
    "TovUnRegisterPassword",      "TovUnRegisterAllPassword",
    "TovRegisterLocalPassword",   "TovModifyLocalPassword",
    "TovUnRegisterLocalPassword", "TovUnRegisterAllLocalPassword",
    "TovLockLocalPassword",       "TovUnLockLocalPassword",
    "TovRegisterRemotePassword",  "TovModifyRemotePassword",
    "TovUnRegisterRemotePassword", "TovUnRegisterAllRemotePassword"};

namespace {

// The index is fixed at compile time, so each table entry reports its own number without any extra
// argument.
template <int I>
int VEMOPWD_CALL FakeTwo(const char* a, const char* b, uint32_t app)
{
    FakePasswordPlatform::calls.push_back({I, {a, b}, app});
    return FakePasswordPlatform::result;
}

template <int I>
int VEMOPWD_CALL FakeThree(const char* a, const char* b, const char* c, uint32_t app)
{
    FakePasswordPlatform::calls.push_back({I, {a, b, c}, app});
    return FakePasswordPlatform::result;
}

template <int I>
int VEMOPWD_CALL FakeAll(uint32_t app)
{
    FakePasswordPlatform::calls.push_back({I, {}, app});
    return FakePasswordPlatform::result;
}

// Same order as kNames; GetEntryPoint uses the index found in one table for the other.
void* const kEntries[14] = {
    reinterpret_cast<void*>(&FakeTwo<0>),  reinterpret_cast<void*>(&FakeThree<1>),
    reinterpret_cast<void*>(&FakeTwo<2>),  reinterpret_cast<void*>(&FakeAll<3>),
    reinterpret_cast<void*>(&FakeTwo<4>),  reinterpret_cast<void*>(&FakeThree<5>),
    reinterpret_cast<void*>(&FakeTwo<6>),  reinterpret_cast<void*>(&FakeAll<7>),
    reinterpret_cast<void*>(&FakeTwo<8>),  reinterpret_cast<void*>(&FakeTwo<9>),
    reinterpret_cast<void*>(&FakeTwo<10>), reinterpret_cast<void*>(&FakeThree<11>),
    reinterpret_cast<void*>(&FakeTwo<12>), reinterpret_cast<void*>(&FakeAll<13>)};

}  // namespace

// m_previous is the last member declared, so the other members are already built when this is
// installed.
FakePasswordPlatform::FakePasswordPlatform() : m_previous(InstallPlatform(this))
{
    result = 0;
    calls.clear();
}

FakePasswordPlatform::~FakePasswordPlatform()
{
    // With nested fakes, the inner one must be destroyed first, or the wrong platform is put back.
    InstallPlatform(m_previous);
}

bool FakePasswordPlatform::OpenMapping(const char*, PEMappingView& view)
{
    view = PEMappingView();
    return false;
}

bool FakePasswordPlatform::CreateMapping(const char*, uint32_t, PEMappingView& view)
{
    view = PEMappingView();
    return false;
}

PEModule FakePasswordPlatform::LoadModule(const char* name)
{
    // Failed attempts count too, so loads can be larger than the number of modules handed out.
    ++loads;
    // The null test comes first because comparing a std::string with a null pointer is undefined.
    return name && fileName == name ? kModule : 0;
}

void* FakePasswordPlatform::GetEntryPoint(PEModule module, const char* name)
{
    // A name in missing answers null even though the tables have it, which lets a test take away
    // single functions after construction.
    if (module != kModule || missing.count(name))
        return nullptr;
    for (int i = 0; i < 14; ++i)
        if (std::strcmp(kNames[i], name) == 0)
            return kEntries[i];
    return nullptr;
}

void FakePasswordPlatform::ReleaseModule(PEModule module)
{
    // Counts any handle, including 0 or a foreign one; lastReleased shows which it was.
    ++releases;
    lastReleased = module;
}

CString FakePasswordPlatform::GetSetting(const char* section, const char* key,
                                         const char* defaultValue)
{
    // Section and key are joined by a single backslash, the form the test must use when it fills
    // settings.
    auto it = settings.find(std::string(section) + "\\" + key);
    return it == settings.end() ? CString(defaultValue) : CString(it->second.c_str());
}
