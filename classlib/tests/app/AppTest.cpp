/*
 * Tests the application side of the class library: profile storage, module states, the resource
 * chain, message boxes and string formatting. All cases share one static application object, and
 * the profile cases point it at the registry or at an INI file and wipe both stores around
 * themselves. The module cases load two test DLLs, one joining the host's state and one with a
 * state of its own, and compare what is current before, during and after calls into them. Since
 * handles, hooks and states are shared by the process, each case has to put back what it changes.
 */
#include <windows.h>
#include <shlwapi.h>

#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wcast-function-type"

#include <climits>
#include <string>
#include <vector>

#include "TestModules.h"

namespace {

// The name given here comes back in the tests as AfxGetAppName, as a level of the registry path
// and as the default message box caption.
class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("ClassLibTestApp") {}
};

// Built before main runs, so it is already the current application when the first test starts.
CTestApp theApp;

const char kRegistryKey[] = "ClassLibTests";

std::string TempIniPath()
{
    char dir[MAX_PATH];
    GetTempPathA(MAX_PATH, dir);
    return std::string(dir) + "classlib_profile_test.ini";
}

// The profile in the registry or in an INI file, fresh for each case.
enum class Store { Registry, Ini };

// Clears both stores whichever is chosen, so values left by an interrupted run cannot satisfy a
// test. It serves as set-up and as clean-up.
void UseStore(Store store)
{
    SHDeleteKeyA(HKEY_CURRENT_USER, (std::string("Software\\") + kRegistryKey).c_str());
    DeleteFileA(TempIniPath().c_str());
    // Static because m_pszProfileName is set to point into this string and is still read after the
    // function returns.
    static std::string ini;
    if (store == Store::Registry) {
        theApp.SetRegistryKey(kRegistryKey);
    } else {
        ini = TempIniPath();
        // A null registry key selects the INI file named by m_pszProfileName.
        theApp.m_pszRegistryKey = nullptr;
        theApp.m_pszProfileName = ini.c_str();
    }
}

class ProfileTest : public ::testing::TestWithParam<Store> {
protected:
    void SetUp() override { UseStore(GetParam()); }
    void TearDown() override { UseStore(GetParam()); }
};

TEST_P(ProfileTest, IntegersRoundTrip)
{
    EXPECT_EQ(7u, theApp.GetProfileInt("Main", "Missing", 7));
    // The default is given as an int but comes back unsigned, so -1 is expected as the largest
    // UINT.
    EXPECT_EQ(static_cast<UINT>(-1), theApp.GetProfileInt("Main", "Missing", -1));
    // The default 99 is not among these values, so a read that missed the entry would show. The
    // ends of the int range check that the sign survives both stores.
    for (int v : {0, 1, -1, 255, 0x2FF65FF, INT_MAX, INT_MIN}) {
        ASSERT_TRUE(theApp.WriteProfileInt("CommProp", "SendProtocol", v)) << v;
        EXPECT_EQ(static_cast<UINT>(v), theApp.GetProfileInt("CommProp", "SendProtocol", 99)) << v;
    }
    EXPECT_EQ(99u, theApp.GetProfileInt("Other", "SendProtocol", 99));   // sections are separate
}

TEST_P(ProfileTest, StringsRoundTripIncludingShiftJis)
{
    EXPECT_STREQ("def", theApp.GetProfileString("Main", "Face", "def"));
    EXPECT_STREQ("", theApp.GetProfileString("Main", "Face"));
    // Chosen for what a store could spoil: multibyte characters, a run of two spaces, and the =
    // and ; that have a meaning in INI files.
    const char* values[] = {"NULLMODEM", "ＭＳ Ｐゴシック", "a b  c", "x=y;z"};
    for (const char* v : values) {
        ASSERT_TRUE(theApp.WriteProfileString("CommProp", "TovAddr", v));
        EXPECT_STREQ(v, theApp.GetProfileString("CommProp", "TovAddr", "none")) << v;
    }
    // Long enough to show a read that stops at a small fixed buffer; the whole length must come
    // back.
    CString longText('x', 20000);
    ASSERT_TRUE(theApp.WriteProfileString("Main", "Long", longText));
    EXPECT_EQ(20000, theApp.GetProfileString("Main", "Long").GetLength());
}

TEST_P(ProfileTest, RemovingEntriesAndSections)
{
    theApp.WriteProfileString("Main", "A", "1");
    theApp.WriteProfileString("Main", "B", "2");
    // A null value removes one entry, and B must survive it; the null entry name further down
    // removes the whole section.
    EXPECT_TRUE(theApp.WriteProfileString("Main", "A", nullptr));
    EXPECT_STREQ("gone", theApp.GetProfileString("Main", "A", "gone"));
    EXPECT_STREQ("2", theApp.GetProfileString("Main", "B", "gone"));
    EXPECT_TRUE(theApp.WriteProfileString("Main", nullptr, nullptr));
    EXPECT_STREQ("gone", theApp.GetProfileString("Main", "B", "gone"));
}

TEST_P(ProfileTest, BinaryRoundTrip)
{
    // The leading zero byte would end a string at once, so this passes only if the length is
    // carried separately.
    const BYTE data[] = {0x00, 0xFF, 0x10, 0x83, 0x41};
    ASSERT_TRUE(theApp.WriteProfileBinary("Main", "Bytes", data, sizeof data));
    BYTE* out = nullptr;
    UINT n = 0;
    ASSERT_TRUE(theApp.GetProfileBinary("Main", "Bytes", &out, &n));
    ASSERT_EQ(sizeof data, n);
    EXPECT_EQ(0, memcmp(data, out, n));
    // The buffer belongs to the caller and came from new[].
    delete[] out;
    EXPECT_FALSE(theApp.GetProfileBinary("Main", "NoBytes", &out, &n));
    // out still held the freed address before the call, so null here shows that a failed read
    // clears it.
    EXPECT_EQ(nullptr, out);
}

INSTANTIATE_TEST_SUITE_P(Stores, ProfileTest, ::testing::Values(Store::Registry, Store::Ini),
                         [](const ::testing::TestParamInfo<Store>& i) {
                             // Names the instances, giving for example
                             // Stores/ProfileTest.BinaryRoundTrip/Ini.
                             return i.param == Store::Registry ? "Registry" : "Ini";
                         });

// Goes past the profile functions to the registry itself, to fix the key layout Software, registry
// key, application name, section, and to plant values the library would not write.
TEST(ProfileRegistryTest, LayoutAndOddValues)
{
    UseStore(Store::Registry);
    ASSERT_TRUE(theApp.WriteProfileInt("Main", "TimeMode", 2));
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ClassLibTests\\ClassLibTestApp\\Main", 0,
                                           KEY_READ | KEY_WRITE, &h));
    DWORD v = 0, size = sizeof v, type = 0;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(h, "TimeMode", nullptr, &type, reinterpret_cast<BYTE*>(&v), &size));
    EXPECT_EQ(static_cast<DWORD>(REG_DWORD), type);
    EXPECT_EQ(2u, v);
    // A number stored as text is not a number; a text stored without its NUL is read bounded.
    RegSetValueExA(h, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>("42"), 3);
    RegSetValueExA(h, "Raw", 0, REG_SZ, reinterpret_cast<const BYTE*>("abcdef"), 3);
    // Two bytes are fewer than a DWORD needs, so the integer read below must give its default 5.
    RegSetValueExA(h, "Short", 0, REG_BINARY, reinterpret_cast<const BYTE*>("ab"), 2);
    RegCloseKey(h);
    EXPECT_EQ(5u, theApp.GetProfileInt("Main", "Text", 5));
    EXPECT_STREQ("abc", theApp.GetProfileString("Main", "Raw"));
    EXPECT_EQ(5u, theApp.GetProfileInt("Main", "Short", 5));
    // Reading never makes keys.
    EXPECT_EQ(3u, theApp.GetProfileInt("NoSuchSection", "X", 3));
    EXPECT_NE(ERROR_SUCCESS, RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\ClassLibTests\\ClassLibTestApp\\NoSuchSection",
                                           0, KEY_READ, &h));
    UseStore(Store::Registry);
}

TEST(ProfileIniTest, NumbersAsText)
{
    UseStore(Store::Ini);
    // The default is 9. Leading digits count, so 12abc gives 12, while text without a number gives
    // 9 and a number too large gives the highest UINT.
    struct Case { const char* text; UINT expected; } cases[] = {
        {"42", 42}, {"  42 ", 42}, {"-1", static_cast<UINT>(-1)}, {"+3", 3}, {"abc", 9}, {"", 9},
        {"12abc", 12}, {"99999999999", 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        // Written with the system function, so the exact text reaches GetProfileInt without
        // passing through WriteProfileInt.
        WritePrivateProfileStringA("Main", "N", c.text, theApp.m_pszProfileName);
        EXPECT_EQ(c.expected, theApp.GetProfileInt("Main", "N", 9)) << c.text;
    }
    UseStore(Store::Ini);
}

// ---- application object and module states ------------------------------------------------

class ModuleTest : public ::testing::Test {
protected:
    // Runs once before the first test of this suite; theApp's instance handle is compared with the
    // same module handle below.
    static void SetUpTestSuite() { AfxWinInit(GetModuleHandleA(nullptr), nullptr, const_cast<char*>(""), SW_HIDE); }
};

TEST_F(ModuleTest, HostApplicationIsCurrent)
{
    EXPECT_EQ(&theApp, AfxGetApp());
    EXPECT_STREQ("ClassLibTestApp", AfxGetAppName());
    EXPECT_EQ(GetModuleHandleA(nullptr), AfxGetInstanceHandle());
    EXPECT_EQ(GetModuleHandleA(nullptr), theApp.m_hInstance);
    EXPECT_EQ(nullptr, AfxGetMainWnd());
    EXPECT_TRUE(theApp.IsKindOf(RUNTIME_CLASS(CWinThread)));
}

TEST_F(ModuleTest, TemporaryApplicationObjectGivesWayAgain)
{
    {
        // Constructing an application object makes it current, and leaving the block destroys it,
        // after which the earlier one must be current again.
        CWinApp scratch("Scratch");
        EXPECT_EQ(&scratch, AfxGetApp());
        EXPECT_STREQ("Scratch", AfxGetAppName());
    }
    EXPECT_EQ(&theApp, AfxGetApp());
    EXPECT_STREQ("ClassLibTestApp", AfxGetAppName());
}

TEST_F(ModuleTest, ResourceHandleSwitchAndRestore)
{
    HINSTANCE saved = AfxGetResourceHandle();
    CString s;
    EXPECT_TRUE(s.LoadString(IDS_HOST_PROMPT));
    EXPECT_STREQ("Prompt from the table", s);
    AfxSetResourceHandle(GetModuleHandleA("kernel32.dll"));
    EXPECT_EQ(GetModuleHandleA("kernel32.dll"), AfxGetResourceHandle());
    // Put back before the next lookup; otherwise kernel32 would stay at the head of the resource
    // chain for later tests.
    AfxSetResourceHandle(saved);
    EXPECT_EQ(saved, AfxGetResourceHandle());
    EXPECT_FALSE(s.LoadString(12345));
    // The string held the prompt before, so a failed load must empty it and not leave the old
    // text.
    EXPECT_TRUE(s.IsEmpty());
}

// The same text is missing before the load, found while the DLL is loaded and missing again after
// FreeLibrary, which shows that the library object is linked and unlinked with the DLL.
TEST_F(ModuleTest, ExtensionDllJoinsTheResourceChain)
{
    CString s;
    EXPECT_FALSE(s.LoadString(IDS_EXT_TEXT));
    HMODULE ext = LoadLibraryA("classlib_test_ext.dll");
    ASSERT_NE(nullptr, ext);
    EXPECT_TRUE(s.LoadString(IDS_EXT_TEXT));
    EXPECT_STREQ("テキスト of the extension", s);
    // The host holds the block of sixteen texts too (with IDS_SHARED_TEXT only): the text is
    // still found in the extension.
    EXPECT_EQ(GetModuleHandleA(nullptr), AfxFindResourceHandle(MAKEINTRESOURCEA(IDS_EXT_TEXT / 16 + 1), MAKEINTRESOURCEA(6)));
    // The host's own resources come first.
    EXPECT_TRUE(s.LoadString(IDS_SHARED_TEXT));
    EXPECT_STREQ("shared text, host copy", s);
    // It shares the host's application and run-time classes.
    auto getApp = reinterpret_cast<ExtGetAppFn>(GetProcAddress(ext, "ExtGetApp"));
    auto makeList = reinterpret_cast<ExtMakeListFn>(GetProcAddress(ext, "ExtMakeList"));
    ASSERT_TRUE(getApp && makeList);
    EXPECT_EQ(&theApp, getApp());
    CObject* list = makeList();
    EXPECT_TRUE(list->IsKindOf(RUNTIME_CLASS(CPtrArray)));
    EXPECT_FALSE(list->IsKindOf(RUNTIME_CLASS(CObArray)));
    // Deleted before FreeLibrary, because the object's destructor is code in the DLL.
    delete list;
    FreeLibrary(ext);
    EXPECT_FALSE(s.LoadString(IDS_EXT_TEXT));
}

// The DLL reports what it sees from inside a call, and the host then checks that its own view has
// not moved.
TEST_F(ModuleTest, DllWithItsOwnApplicationSwitchesState)
{
    // Needed for the extText check: the text is in this DLL, and the other one reaches it through
    // the host's chain.
    HMODULE ext = LoadLibraryA("classlib_test_ext.dll");
    HMODULE own = LoadLibraryA("classlib_test_own.dll");
    ASSERT_TRUE(ext && own);
    // Loading it did not take over the host's application object.
    EXPECT_EQ(&theApp, AfxGetApp());
    auto query = reinterpret_cast<OwnQueryFn>(GetProcAddress(own, "OwnQuery"));
    auto unmanaged = reinterpret_cast<OwnAppUnmanagedFn>(GetProcAddress(own, "OwnAppUnmanaged"));
    ASSERT_TRUE(query && unmanaged);
    OwnModuleReport r = {};
    query(&r);
    EXPECT_NE(&theApp, r.app);
    ASSERT_NE(nullptr, r.app);
    EXPECT_STREQ("OwnModuleApp", r.appName);
    EXPECT_EQ(own, r.instance);
    EXPECT_EQ(own, r.resource);
    EXPECT_STREQ("own module text", r.ownText);
    EXPECT_STREQ("テキスト of the extension", r.extText);   // the host's chain is still searched
    // Back in the host's state after the call; without a switch the DLL sees the host's.
    EXPECT_EQ(&theApp, AfxGetApp());
    EXPECT_EQ(&theApp, unmanaged());
    {
        // Each switch lasts until its block closes. The nested one goes back to the host and must
        // then restore the DLL's state, not the default.
        AFX_MANAGE_STATE(AfxGetModuleStateOf(own));
        EXPECT_EQ(r.app, AfxGetApp());
        {
            AFX_MANAGE_STATE(AfxGetAppModuleState());
            EXPECT_EQ(&theApp, AfxGetApp());
        }
        EXPECT_EQ(r.app, AfxGetApp());
    }
    EXPECT_EQ(&theApp, AfxGetApp());
    FreeLibrary(own);
    FreeLibrary(ext);
}

// A class of AfxRegisterWndClass serves Create and CreateEx in every module: the host, an
// extension DLL on the host's state, a DLL on a state of its own.
TEST_F(ModuleTest, RegisteredClassServesEveryModule)
{
    HMODULE ext = LoadLibraryA("classlib_test_ext.dll");
    HMODULE own = LoadLibraryA("classlib_test_own.dll");
    ASSERT_TRUE(ext && own);
    auto fromExt = reinterpret_cast<CreateWithRegisteredClassFn>(GetProcAddress(ext, "ExtCreateWithRegisteredClass"));
    auto fromOwn = reinterpret_cast<CreateWithRegisteredClassFn>(GetProcAddress(own, "OwnCreateWithRegisteredClass"));
    ASSERT_TRUE(fromExt && fromOwn);
    // The host calls the helper directly and each DLL calls it through an export; the result must
    // be the same 3 everywhere.
    EXPECT_EQ(3, CreateWithRegisteredClass());
    EXPECT_EQ(3, fromExt());
    EXPECT_EQ(3, fromOwn());
    FreeLibrary(own);
    FreeLibrary(ext);
}

namespace {

// Loads a text with the extension's resources first; leaves early when asked to.
CString TextOfScope(HMODULE module, bool early, HINSTANCE* inside)
{
    // Its destructor puts the resource handle back on both returns.
    CResourceScope scope(module);
    *inside = AfxGetResourceHandle();
    if (early)
        return "early";
    CString s;
    // The host and the extension each have this text with different wording, so the result tells
    // which was searched first.
    s.LoadString(IDS_SHARED_TEXT);
    return s;
}

}  // namespace

TEST_F(ModuleTest, ResourceScopeRestoresOnEveryPath)
{
    HMODULE ext = LoadLibraryA("classlib_test_ext.dll");
    ASSERT_NE(nullptr, ext);
    HINSTANCE before = AfxGetResourceHandle();
    HINSTANCE inside = nullptr;
    EXPECT_STREQ("early", TextOfScope(ext, true, &inside));
    EXPECT_EQ(ext, inside);
    EXPECT_EQ(before, AfxGetResourceHandle());
    // The extension's copy of a text the host has too.
    CString s = TextOfScope(ext, false, &inside);
    EXPECT_STREQ("shared text, extension copy", s);
    EXPECT_EQ(before, AfxGetResourceHandle());
    try {
        CResourceScope scope(ext);
        // Unwinding destroys the scope before the handler is entered, so the handle is already
        // restored when it is compared below.
        throw 1;
    } catch (int) {
    }
    EXPECT_EQ(before, AfxGetResourceHandle());
    FreeLibrary(ext);
}

// ---- message boxes and formatting --------------------------------------------------------

struct BoxCall {
    HWND owner;
    // Copied into strings, as the hook's pointers need not stay valid after the call; null is
    // stored as empty text.
    std::string text;
    std::string caption;
    UINT type;
};
std::vector<BoxCall> g_boxes;

// Stands in for the real box, so no window waits for a user. IDNO is an answer an MB_OK box cannot
// give, which proves that the result came from here.
int RecordingHook(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    g_boxes.push_back({owner, text ? text : "", caption ? caption : "", type});
    return IDNO;
}

TEST_F(ModuleTest, MessageBoxesGoThroughTheHook)
{
    g_boxes.clear();
    AFX_MESSAGEBOX_HOOK prev = AfxSetMessageBoxHook(RecordingHook);
    EXPECT_EQ(IDNO, AfxMessageBox("保存しますか", MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(IDNO, AfxMessageBox(IDS_HOST_PROMPT));
    // Has no window attached, so the recorded owner must be null.
    CWnd none;
    EXPECT_EQ(IDNO, none.MessageBox("text", nullptr, MB_OK));
    EXPECT_EQ(IDNO, none.MessageBox("text", "Solvandra", MB_OKCANCEL));
    // Restores the earlier hook ahead of the ASSERT below, which would leave the test on failure
    // with this one still installed.
    EXPECT_EQ(RecordingHook, AfxSetMessageBoxHook(prev));
    ASSERT_EQ(4u, g_boxes.size());
    EXPECT_EQ("保存しますか", g_boxes[0].text);
    EXPECT_EQ("ClassLibTestApp", g_boxes[0].caption);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONQUESTION), g_boxes[0].type);
    EXPECT_EQ("Prompt from the table", g_boxes[1].text);
    EXPECT_EQ(static_cast<UINT>(MB_OK), g_boxes[1].type);
    // A null caption is replaced by the application's name; a given one is kept.
    EXPECT_EQ("ClassLibTestApp", g_boxes[2].caption);
    EXPECT_EQ(nullptr, g_boxes[2].owner);
    EXPECT_EQ("Solvandra", g_boxes[3].caption);
}

TEST_F(ModuleTest, FormatStrings)
{
    // %1 and %2 are replaced by position, and a number past the two arguments gives nothing. A
    // percent sign without a digit after it stays, so %%1 becomes %a. The expected bytes are split
    // into two literals because \x41a would be read as one escape.
    struct Case { const char* format; const char* expected; } cases[] = {
        {"%1-%2", "a-b"}, {"%2%1", "ba"}, {"100%", "100%"}, {"%3|%9", "|"}, {"%%1", "%a"}, {"", ""},
        {"\x83\x41%1", "\x83\x41" "a"},
    };
    LPCSTR args[2] = {"a", "b"};
    for (const Case& c : cases) {
        CString out;
        AfxFormatStrings(out, c.format, args, 2);
        EXPECT_STREQ(c.expected, out) << c.format;
    }
    CString s;
    AfxFormatString2(s, IDS_HOST_PAIR, "一", "二");
    EXPECT_STREQ("二 と 一 ()", s);
    // With one argument the place of the second becomes empty, while the text around it stays.
    AfxFormatString1(s, IDS_HOST_PAIR, "x");
    EXPECT_STREQ(" と x ()", s);
}

}  // namespace
