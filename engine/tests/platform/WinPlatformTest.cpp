/*
 * Exercises the object returned by WinPlatform() against the real Win32 API: registered messages,
 * posting to a window, named shared memory, library loading, global atoms and settings. Expected
 * results come from Windows itself where possible, by calling the API directly beside the wrapper.
 * Failure paths count as much as successes: a refused call must give false, zero, null or an empty
 * string. Within a test the order matters, since later checks rely on handles opened or closed
 * earlier.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "PEWinPlatform.h"

namespace {

// The process id keeps two test runs at the same time from meeting in one named object. Within a
// process the same stem gives the same name.
std::string UniqueName(const char* stem)
{
    return std::string(stem) + "_" + std::to_string(GetCurrentProcessId());
}

} // namespace

TEST(WinPlatform, EngineMessagesAreTheRegisteredNumbers)
{
    const PEEngineMessages& m = WinPlatform().Messages();
    const struct {
        uint32_t number;
        const char* name;
    } cases[] = {
        {m.initiate, "VEMOMSG_PIMDE_INITIATE"}, {m.ack, "VEMOMSG_PIMDE_ACK"},
        {m.nak, "VEMOMSG_PIMDE_NAK"},           {m.request, "VEMOMSG_PIMDE_REQUEST"},
        {m.notify, "VEMOMSG_PIMDE_NOTIFY"},     {m.info, "VEMOMSG_PIMDE_INFO"},
        {m.terminate, "VEMOMSG_PIMDE_TERMINATE"}, {m.rawRequest, "VEMOMSG_PIMDE_RAWREQUEST"},
        {m.cmaNotify, "VEMOMSG_CMA_NOTIFY"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Registering a string again returns the number it already has in this session, so this
        // call works as a lookup.
        EXPECT_EQ(RegisterWindowMessageA(c.name), c.number);
        // Registered messages lie in 0xC000 to 0xFFFF. A failed registration returns 0, so this
        // also catches both sides failing alike.
        EXPECT_GE(c.number, 0xC000u);
    }
}

TEST(WinPlatform, PostReachesTheWindowOrFails)
{
    // STATIC is a system class, so no window class has to be registered first.
    HWND window = CreateWindowExA(0, "STATIC", "probe", 0, 0, 0, 10, 10, nullptr, nullptr,
                                  GetModuleHandleA(nullptr), nullptr);
    ASSERT_NE(nullptr, window);
    const PEWindow value = static_cast<PEWindow>(reinterpret_cast<uintptr_t>(window));
    const uint32_t message = WinPlatform().Messages().ack;
    EXPECT_TRUE(WinPlatform().Post(value, message, 0x1234, -1));
    MSG msg;
    // The window belongs to this thread, so the posted message is already in its queue and no
    // message loop is needed.
    ASSERT_TRUE(PeekMessageA(&msg, window, message, message, PM_REMOVE));
    EXPECT_EQ(0x1234u, msg.wParam);
    EXPECT_EQ(-1, msg.lParam);
    EXPECT_TRUE(WinPlatform().Destroy(value));
    EXPECT_FALSE(IsWindow(window));
    EXPECT_FALSE(WinPlatform().Post(value, message, 0, 0));
    EXPECT_FALSE(WinPlatform().Destroy(value));
}

TEST(WinPlatform, MappingsByName)
{
    const std::string name = UniqueName("TOVTEST_MAP");
    PEMappingView missing;
    // A stale value, to show that a failed open resets the view.
    missing.size = 99;
    EXPECT_FALSE(WinPlatform().OpenMapping(name.c_str(), missing));
    EXPECT_EQ(nullptr, missing.data);
    EXPECT_EQ(0u, missing.size);
    EXPECT_EQ(0u, missing.mapping);

    PEMappingView written;
    ASSERT_TRUE(WinPlatform().CreateMapping(name.c_str(), 100, written));
    ASSERT_NE(nullptr, written.data);
    EXPECT_GE(written.size, 100u);
    // Six bytes are the five letters plus the terminator that the string comparison below needs.
    std::memcpy(written.data, "image", 6);

    PEMappingView read;
    ASSERT_TRUE(WinPlatform().OpenMapping(name.c_str(), read));
    EXPECT_STREQ("image", static_cast<const char*>(read.data));
    EXPECT_EQ(written.size, read.size);   // the whole region, which bounds every read

    // A mapping of that name still held, smaller than asked for, is not taken over.
    PEMappingView bigger;
    // The 100 bytes were rounded up to whole pages; with 4096-byte pages that is 4096, less than
    // the 12288 asked for here.
    EXPECT_FALSE(WinPlatform().CreateMapping(name.c_str(), 3 * 4096, bigger));
    EXPECT_EQ(nullptr, bigger.data);
    PEMappingView same;
    EXPECT_TRUE(WinPlatform().CreateMapping(name.c_str(), 100, same));
    WinPlatform().CloseMapping(same);

    WinPlatform().CloseMapping(read);
    EXPECT_EQ(nullptr, read.data);
    EXPECT_EQ(0u, read.mapping);
    WinPlatform().CloseMapping(read);   // a second close touches nothing
    WinPlatform().CloseMapping(written);
    // The name disappears only when its last handle and view are gone, so this also fails if the
    // refused create above kept one.
    EXPECT_FALSE(WinPlatform().OpenMapping(name.c_str(), missing));
}

TEST(WinPlatform, LibrariesAndEntryPointsByName)
{
    EXPECT_EQ(0u, WinPlatform().LoadModule("CMANOSUCH.DLL"));
    EXPECT_EQ(nullptr, WinPlatform().GetEntryPoint(0, "cmaInit"));
    const PEModule module = WinPlatform().LoadModule("CMAFAKE.DLL");
    ASSERT_NE(0u, module);
    const char* const names[] = {"cmaInit", "cmaInfo", "cmaOpen", "cmaOpenLow", "cmaDefPeer",
                                 "cmaListen", "cmaAccept", "cmaCtrl", "cmaRecv", "cmaSend",
                                 "cmaClose"};
    for (const char* n : names)
        EXPECT_NE(nullptr, WinPlatform().GetEntryPoint(module, n)) << n;
    // Only the plain name is exported.
    EXPECT_EQ(nullptr, WinPlatform().GetEntryPoint(module, "cmaInit@4"));
    EXPECT_EQ(nullptr, WinPlatform().GetEntryPoint(module, "_cmaInit@4"));
    WinPlatform().ReleaseModule(module);
    // Nothing is asserted: releasing module 0 just has to return.
    WinPlatform().ReleaseModule(0);
}

TEST(WinPlatform, AtomNames)
{
    const ATOM atom = GlobalAddAtomA("TOVTEST_PEER_NAME");
    ASSERT_NE(0, atom);
    // The name must be read before the atom is deleted.
    EXPECT_STREQ("TOVTEST_PEER_NAME", WinPlatform().AtomName(atom).GetString());
    GlobalDeleteAtom(atom);
    EXPECT_TRUE(WinPlatform().AtomName(0).IsEmpty());
}

TEST(WinPlatform, SettingsThroughTheEngineReader)
{
    EXPECT_STREQ("dflt",
                 WinPlatform().GetSetting("TOVTEST_NO_SECTION", "NoKey", "dflt").GetString());
}
