/*
 * Loads a library by name, looks up its functions and forwards calls to them. InitiatePassword
 * fills the single table g_bridge, the Tov functions reach it through CallTwo, CallThree or
 * CallAll depending on how many texts they take, and TerminatePassword empties it. The bridges may
 * be called while nothing is loaded: they find a null address and answer 3.
 */
#include "PasswordLibrary.h"

#define VEMOPWD_NO_PROTOTYPES
#include "vemopwd.h"

#include "PEPlatform.h"
#include "PETrace.h"

namespace {

// The library's entry points, in the order they are looked up.
enum Entry {
    // The values index both kEntryNames and Bridge::entries, so a new entry needs its name at the
    // same position in the name table.
    RegisterPassword,
    ModifyPassword,
    UnRegisterPassword,
    UnRegisterAllPassword,
    RegisterLocalPassword,
    ModifyLocalPassword,
    UnRegisterLocalPassword,
    UnRegisterAllLocalPassword,
    LockLocalPassword,
    UnLockLocalPassword,
    RegisterRemotePassword,
    ModifyRemotePassword,
    UnRegisterRemotePassword,
    UnRegisterAllRemotePassword,
    EntryCount,
    // Works out as 3 + 1 = 4. An entry inserted before UnRegisterAllPassword would become required
    // as well.
    RequiredCount = UnRegisterAllPassword + 1
};

// These are the names asked of the library, and some differ from the bridge names: TovModifyPasswd
// here calls the entry TovModifyPassword.
const char* const kEntryNames[EntryCount] = {
    "TovRegisterPassword",        "TovModifyPassword",
    "TovUnRegisterPassword",      "TovUnRegisterAllPassword",
    "TovRegisterLocalPassword",   "TovModifyLocalPassword",
    "TovUnRegisterLocalPassword", "TovUnRegisterAllLocalPassword",
    "TovLockLocalPassword",       "TovUnLockLocalPassword",
    "TovRegisterRemotePassword",  "TovModifyRemotePassword",
    "TovUnRegisterRemotePassword", "TovUnRegisterAllRemotePassword"};

// Library results are passed on unchanged, so a caller cannot tell this value from a 3 returned by
// the library itself.
const int kMissing = 3;

// The default values are the unloaded state; Release relies on that when it assigns a fresh
// Bridge.
struct Bridge {
    PEModule module = 0;
    void* entries[EntryCount] = {};
};

Bridge g_bridge;

// Forgets the module and every address with it, so that no bridge can call into a library
// that is gone: they all answer 3 from then on.
void Release()
{
    // The handle is saved first because the next statement wipes it from the table.
    PEModule module = g_bridge.module;
    g_bridge = Bridge();
    if (module)
        ThePlatform().ReleaseModule(module);
}

// An invalid identifier does not stop the call: the library then receives 0 as the application.
uint32_t AppValue(const PEID& appId)
{
    return appId.GetValue().IsValid() ? appId.GetValue().ToULong() : 0;
}

// The cast checks nothing. The entry and the procedure type must match, which rests on each bridge
// choosing the right Call helper for its entry.
template <typename Proc>
Proc EntryOf(Entry e)
{
    return reinterpret_cast<Proc>(g_bridge.entries[e]);
}

// The name serves only the trace line, written before the address is tested, so calls to an absent
// entry point are traced too.
int CallTwo(Entry e, const char* name, const CString& text1, const CString& text2,
            const PEID& appId)
{
    TraceGlobal("%s", name);
    VemopwdTwoTextProc proc = EntryOf<VemopwdTwoTextProc>(e);
    if (!proc)
        return kMissing;
    return proc(text1.GetString(), text2.GetString(), AppValue(appId));
}

int CallThree(Entry e, const char* name, const CString& text1, const CString& text2,
              const CString& text3, const PEID& appId)
{
    TraceGlobal("%s", name);
    VemopwdThreeTextProc proc = EntryOf<VemopwdThreeTextProc>(e);
    if (!proc)
        return kMissing;
    return proc(text1.GetString(), text2.GetString(), text3.GetString(), AppValue(appId));
}

int CallAll(Entry e, const char* name, const PEID& appId)
{
    TraceGlobal("%s", name);
    VemopwdAllProc proc = EntryOf<VemopwdAllProc>(e);
    if (!proc)
        return kMissing;
    return proc(AppValue(appId));
}

}  // namespace

// To change libraries, call TerminatePassword first; a second call with another name returns 1 and
// loads nothing. Results 2 and 3 leave the table empty.
int InitiatePassword(const char* fileName)
{
    TraceGlobal("InitiatePassword");
    if (g_bridge.module) {
        TraceGlobal("パスワード dll がロードされているので何もしない。");
        return 1;
    }
    // A null name counts as a library that was not found.
    PEModule module = fileName ? ThePlatform().LoadModule(fileName) : 0;
    if (!module) {
        TraceGlobal("パスワード dll が見つからない。");
        return 2;
    }
    // Stored before the lookups because Release takes the module from the table; otherwise the
    // failure path below would not give it back.
    g_bridge.module = module;
    for (int i = 0; i < EntryCount; ++i)
        g_bridge.entries[i] = ThePlatform().GetEntryPoint(module, kEntryNames[i]);
    // Only entries 0 to 3 are demanded. If TovLockLocalPassword is absent, loading still returns 0
    // and that bridge answers 3 when called.
    for (int i = 0; i < RequiredCount; ++i) {
        if (!g_bridge.entries[i]) {
            TraceGlobal("関数がロードできない。");
            Release();
            return 3;
        }
    }
    return 0;
}

int TerminatePassword()
{
    TraceGlobal("TerminatePassword");
    if (!g_bridge.module) {
        TraceGlobal("パスワード dll がロードされていないので何もしない。");
        return 2;
    }
    Release();
    return 0;
}

bool IsPasswordLibraryLoaded()
{
    return g_bridge.module != 0;
}

int TovRegisterPassword(const CString& text1, const CString& text2, const PEID& appId)
{
    return CallTwo(RegisterPassword, "TovRegisterPassword", text1, text2, appId);
}

int TovModifyPasswd(const CString& text1, const CString& text2, const CString& text3,
                    const PEID& appId)
{
    return CallThree(ModifyPassword, "TovModifyPasswd", text1, text2, text3, appId);
}

int TovUnRegisterPassword(const CString& text1, const CString& text2, const PEID& appId)
{
    return CallTwo(UnRegisterPassword, "TovUnRegisterPassword", text1, text2, appId);
}

// Last of the four required entries: once loading has succeeded, its address is present until the
// library is released.
int TovUnRegisterAllPassword(const PEID& appId)
{
    return CallAll(UnRegisterAllPassword, "TovUnRegisterAllPassword", appId);
}

// From here on the entries are optional, so 3 is possible even while a library is loaded.
int TovRegisterLocalPassword(const CString& text1, const CString& text2, const PEID& appId)
{
    return CallTwo(RegisterLocalPassword, "TovRegisterLocalPassword", text1, text2, appId);
}

int TovModifyLocalPasswd(const CString& text1, const CString& text2, const CString& text3,
                         const PEID& appId)
{
    return CallThree(ModifyLocalPassword, "TovModifyLocalPasswd", text1, text2, text3, appId);
}

int TovUnRegisterLocalPassword(const CString& text1, const CString& text2, const PEID& appId)
{
    return CallTwo(UnRegisterLocalPassword, "TovUnRegisterLocalPassword", text1, text2, appId);
}

int TovUnRegisterAllLocalPassword(const PEID& appId)
{
    return CallAll(UnRegisterAllLocalPassword, "TovUnRegisterAllLocalPassword", appId);
}

int TovLockLocalPassword(const CString& text1, const CString& text2, const PEID& appId)
{
    return CallTwo(LockLocalPassword, "TovLockLocalPassword", text1, text2, appId);
}

int TovUnLockLocalPassword(const CString& text1, const CString& text2, const PEID& appId)
{
    return CallTwo(UnLockLocalPassword, "TovUnLockLocalPassword", text1, text2, appId);
}

int TovRegisterRemotePassword(const CString& text1, const CString& text2, const PEID& appId)
{
    return CallTwo(RegisterRemotePassword, "TovRegisterRemotePassword", text1, text2, appId);
}

int TovModifyRemotePasswd(const CString& text1, const CString& text2, const CString& text3,
                          const PEID& appId)
{
    return CallThree(ModifyRemotePassword, "TovModifyRemotePasswd", text1, text2, text3, appId);
}

int TovUnRegisterRemotePassword(const CString& text1, const CString& text2, const PEID& appId)
{
    return CallTwo(UnRegisterRemotePassword, "TovUnRegisterRemotePassword", text1, text2, appId);
}

int TovUnRegisterAllRemotePassword(const PEID& appId)
{
    return CallAll(UnRegisterAllRemotePassword, "TovUnRegisterAllRemotePassword", appId);
}
