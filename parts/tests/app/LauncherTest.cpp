// The address launcher: the command line built from a launcher template, and SetUrlAddress
// starting the recorder program in place of the user's browser or mailer.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "LauncherCommandLine.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "VEMOPartsApp.h"

// A bare %1 gains quotes, and one already in quotes gets no second pair. A template without %1 has
// the address appended in quotes, after a space unless the template is empty or already ends in
// one.
TEST(LauncherCommandLine, AddressIsAlwaysOneArgument)
{
    struct Case {
        const char* templ;
        const char* address;
        const char* expected;
    };
    const Case cases[] = {
        {"prog \"%1\"", "mailto:a", "prog \"mailto:a\""},
        {"prog %1", "mailto:a b", "prog \"mailto:a b\""},
        {"prog -url=%1", "m:x", "prog -url=\"m:x\""},
        {"prog", "mailto:a", "prog \"mailto:a\""},
        {"prog ", "mailto:a", "prog \"mailto:a\""},
        {"", "mailto:a", "\"mailto:a\""},
        {"prog \"%1\" %1", "m:x", "prog \"m:x\" \"m:x\""},
        // Nothing but the literal "%1" is replaced.
        {"prog %2 %% %1!s! %", "m:x", "prog %2 %% \"m:x\"!s! %"},
        {"prog \"%1\"", "m:%1", "prog \"m:%1\""},
        // A quote in the address cannot close the argument.
        {"prog \"%1\"", "m:a\"b", "prog \"m:a%22b\""},
        {"prog %1", "m:a\" /evil \"", "prog \"m:a%22 /evil %22\""},
        // Backslashes before the closing quote are doubled, others kept.
        {"prog \"%1\"", "m:a\\", "prog \"m:a\\\\\""},
        {"prog \"%1\"", "m:a\\\\b", "prog \"m:a\\\\b\""},
        {"prog", "m:a\\", "prog \"m:a\\\\\""},
        // The trail byte 0x5C of "ソ" is no backslash.
        {"prog \"%1\"", "m:ソ", "prog \"m:ソ\""},
        // An empty address inserts nothing, not even quotes.
        {"prog \"%1\"", "", "prog \"\""},
        {"prog %1", "", "prog "},
        {"prog", "", "prog"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templ) + " | " + c.address);
        EXPECT_STREQ(LauncherBuildCommandLine(c.templ, c.address).GetString(), c.expected);
    }
    // A null address counts as an empty one.
    EXPECT_STREQ(LauncherBuildCommandLine("prog %1", nullptr).GetString(), "prog ");
}

// The drive needs its colon, so "C" alone is a file name, and a share path has no drive. The
// extension starts at the last dot after the last separator: "a.b/c" has none, while "prog.tar.gz"
// splits before ".gz". The second byte of "表" in Shift-JIS is also 0x5C and must not pass for a
// separator.
TEST(LauncherCommandLine, SplitPathIsBoundedAndShiftJisAware)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* dir;
        const char* fname;
        const char* ext;
    };
    const Case cases[] = {
        {"C:\\dir\\prog.exe", "C:", "\\dir\\", "prog", ".exe"},
        {"prog.tar.gz", "", "", "prog.tar", ".gz"},
        {"C:prog", "C:", "", "prog", ""},
        {"\\\\server\\share\\a", "", "\\\\server\\share\\", "a", ""},
        {"a.b/c", "", "a.b/", "c", ""},
        {"", "", "", "", ""},
        {"C", "", "", "C", ""},
        {"表\\ソ.exe", "", "表\\", "ソ", ".exe"},
        {"prog.ソ -x", "", "", "prog", ".ソ -x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CString drive, dir, fname, ext;
        LauncherSplitPath(c.path, drive, dir, fname, ext);
        EXPECT_STREQ(drive.GetString(), c.drive);
        EXPECT_STREQ(dir.GetString(), c.dir);
        EXPECT_STREQ(fname.GetString(), c.fname);
        EXPECT_STREQ(ext.GetString(), c.ext);
    }
    // Far longer than any fixed path buffer.
    std::string longPath = "C:\\" + std::string(5000, 'd') + "\\" + std::string(3000, 'f') + ".exe";
    CString drive, dir, fname, ext;
    LauncherSplitPath(longPath.c_str(), drive, dir, fname, ext);
    // The drive is split off, leaving 5000 letters and the backslash on either side.
    EXPECT_EQ(dir.GetLength(), 5002);
    EXPECT_EQ(fname.GetLength(), 3000);
    EXPECT_STREQ(ext.GetString(), ".exe");
}

// A switch that starts with a hyphen is overwritten with blanks, not cut out, so " -x:" becomes
// four spaces. A slash does not start a switch here: "/m:" loses only its final colon, as
// "C:\dir:" does. The hyphen has to be found after "ソ" as well.
TEST(LauncherCommandLine, SwitchesAreBlankedForTheProgramAlone)
{
    struct Case {
        const char* line;
        const char* expected;
    };
    const Case cases[] = {
        {"\"C:\\Prog\\mail.exe\" -compose \"\"", "\"C:\\Prog\\mail.exe\"            "},
        {"mail.exe -x:", "mail.exe    "},
        {"C:\\Prog\\mail.exe", "C:\\Prog\\mail.exe"},
        {"C:\\dir:", "C:\\dir"},
        {"C:\\Prog\\mail.exe /m:", "C:\\Prog\\mail.exe /m"},
        {"prog.ソ -x", "prog.ソ   "},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_STREQ(LauncherStripSwitches(c.line).GetString(), c.expected);
    }
}

// Blanks, control characters and quotes become percent codes, while an escape already present,
// such as %41, is not encoded again. Backslashes are encoded only in the run at the very end,
// where they could escape a closing quote: of "x\y\\" the first one stays.
TEST(LauncherCommandLine, ShellAddressKeepsOneToken)
{
    EXPECT_STREQ(LauncherShellAddress("http://a b\"c").GetString(), "http://a%20b%22c");
    EXPECT_STREQ(LauncherShellAddress("http://a\tb\r\n").GetString(), "http://a%09b%0D%0A");
    EXPECT_STREQ(LauncherShellAddress("http://x/ソ?q=1&r=%41").GetString(), "http://x/ソ?q=1&r=%41");
    EXPECT_STREQ(LauncherShellAddress("http://x\\y\\\\").GetString(), "http://x\\y%5C%5C");
    // The trail byte 0x5C of "ソ" is no backslash.
    EXPECT_STREQ(LauncherShellAddress("http://x/ソ").GetString(), "http://x/ソ");
    EXPECT_STREQ(LauncherShellAddress(nullptr).GetString(), "");
}

namespace {

// Both keys are opened under HKEY_CURRENT_USER, and TearDown deletes them.
const char kBrowserKey[] = "Software\\Tolva\\SOLVAND\\Linkbutler\\Browser";
const char kMailerKey[] = "Software\\Tolva\\SOLVAND\\Linkbutler\\Mailer";

// The recorder has to lie in the same folder as the test program: the path is cut just after its
// last backslash and the recorder's name is put there.
std::string RecorderPath()
{
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string dir(path);
    dir.resize(dir.find_last_of('\\') + 1);
    return dir + "parts_recorder.exe";
}

// The old key goes first so that a SingleOption from an earlier case cannot survive into one that
// passes none. A failed ASSERT returns from this helper only; the calling test runs on.
void SetKey(HKEY root, const char* path, const char* value, const char* singleOption = nullptr)
{
    RegDeleteKeyA(root, path);
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(root, path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr), ERROR_SUCCESS);
    RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), lstrlenA(value) + 1);
    if (singleOption != nullptr)
        RegSetValueExA(key, "SingleOption", 0, REG_SZ, reinterpret_cast<const BYTE*>(singleOption),
                       lstrlenA(singleOption) + 1);
    RegCloseKey(key);
}

// A class-root command key, put back as it was when the test ends.
class SavedClassKey {
public:
    // Must be constructed before the test writes to the key, because it reads the value to restore
    // at this point. When the key or its default value cannot be read, m_had stays false and the
    // destructor writes nothing.
    explicit SavedClassKey(const char* path) : m_path(path)
    {
        HKEY key;
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path, 0, KEY_READ, &key) == ERROR_SUCCESS) {
            char value[1024];
            LONG size = sizeof value;
            if (RegQueryValueA(HKEY_CLASSES_ROOT, path, value, &size) == ERROR_SUCCESS) {
                m_had = true;
                m_value = value;
            }
            RegCloseKey(key);
        }
    }
    ~SavedClassKey()
    {
        if (m_had)
            RegSetValueA(HKEY_CLASSES_ROOT, m_path.c_str(), REG_SZ, m_value.c_str(),
                         static_cast<DWORD>(m_value.size()));
    }

private:
    std::string m_path;
    bool m_had = false;
    std::string m_value;
};

// The recorder's report: its first line is the raw command line, and each later line is one
// argument. With started false the other two are empty, so tests assert started before they
// compare.
struct Recorded {
    bool started = false;
    std::string commandLine;
    std::vector<std::string> args;
};

class LauncherTest : public ::testing::Test {
protected:
    // Tests also call this inside their loops to get a fresh output file for each case. It clears
    // the host profile as well, so status values have to be written again after each call.
    void SetUp() override
    {
        FirstInitPartsDLL();
        app = GetPartsApp();
        ASSERT_NE(app, nullptr);
        ClearHostProfile();
        recorder = "\"" + RecorderPath() + "\"";
        ++serial;
        out = HostTempFile(("recorder" + std::to_string(serial) + ".txt").c_str());
        DeleteFileA(out.c_str());
        // A child process inherits the environment, so this must be set before the launch for the
        // recorder to know where to write.
        SetEnvironmentVariableA("PARTS_RECORDER_OUT", out.c_str());
    }
    void TearDown() override
    {
        RegDeleteKeyA(HKEY_CURRENT_USER, kBrowserKey);
        RegDeleteKeyA(HKEY_CURRENT_USER, kMailerKey);
        DeleteFileA(out.c_str());
        ClearHostProfile();
    }

    // What the recorder wrote; waits at most 30 s for it to appear and to be readable (the
    // recorder's rename may still hold it for a moment after the name has appeared).
    Recorded Wait()
    {
        Recorded r;
        std::ifstream in;
        for (int i = 0; i < 600 && !in.is_open(); ++i) {
            if (GetFileAttributesA(out.c_str()) != INVALID_FILE_ATTRIBUTES)
                in.open(out, std::ios::binary);
            // Sleeps only while the file is not open, so a report that is ready is read without
            // delay.
            if (!in.is_open())
                Sleep(50);
        }
        if (!in.is_open())
            return r;
        r.started = true;
        std::getline(in, r.commandLine);
        for (std::string line; std::getline(in, line);)
            r.args.push_back(line);
        return r;
    }

    // Set by SetUp from the library's own object; the fixture does not delete it.
    CVEMOPartsApp* app = nullptr;
    std::string recorder;
    std::string out;
    // Static because the test framework builds a new fixture object for each test: a plain member
    // would start again at 0 and reuse a file name, and a late recorder could then be taken for
    // the current one.
    static int serial;
};

int LauncherTest::serial = 0;

using Args = std::vector<std::string>;

}  // namespace

// Checks the arguments as a started program sees them, not just the text of the line. With the
// template "%1" next and an address ending in a backslash, that backslash is doubled on the line;
// the program's argument parser halves it again, and "next" stays an argument of its own.
TEST_F(LauncherTest, MailAddressesReachTheMailerAsOneArgument)
{
    struct Case {
        const char* templ;      // after the recorder's path
        const char* address;
        Args args;
    };
    const std::vector<Case> cases = {
        {" /m \"%1\"", "MAILTO:A@B", {"/m", "MAILTO:A@B"}},
        {" %1", "mailto:a b@c", {"mailto:a b@c"}},
        {" \"%1\"", "mailto:x\" \"/evil", {"mailto:x%22 %22/evil"}},
        {" %1 tail", "mailto:x\" /evil \"", {"mailto:x%22 /evil %22", "tail"}},
        {" \"%1\" tail", "mailto:%1@%1", {"mailto:%1@%1", "tail"}},
        {" \"%1\" next", "mailto:a\\", {"mailto:a\\", "next"}},
        {" \"%1\" next", "mailto:ソ", {"mailto:ソ", "next"}},
        {" -x", "mailto:q", {"-x", "mailto:q"}},
        {" %2 %% \"%1\"", "mailto:q", {"%2", "%%", "mailto:q"}},
    };
    WriteHostProfile("Main", "MailerStatus", "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.templ) + " | " + c.address);
        SetUp();
        // Comes after SetUp, which has just cleared the profile. The value 1 selects the launcher
        // in the current user's key; ClassRootLaunchers leaves it unset and gets the class root's
        // program.
        WriteHostProfile("Main", "MailerStatus", "1");
        SetKey(HKEY_CURRENT_USER, kMailerKey, (recorder + c.templ).c_str());
        // 0 means that a program was started.
        EXPECT_EQ(app->SetUrlAddress(c.address), 0);
        Recorded r = Wait();
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.args, c.args) << r.commandLine;
    }
}

// With nothing after the scheme, the template's own switches and its %1 are dropped and the
// SingleOption text takes their place: -compose "%1" gives way to -single. The upper-case rows
// show that the scheme is matched without regard to case.
TEST_F(LauncherTest, SchemeAloneStartsTheProgramWithoutAddressOrSwitches)
{
    struct Case {
        const char* address;
        const char* statusKey;
        const char* key;
    };
    const Case cases[] = {
        {"mailto:", "MailerStatus", kMailerKey},
        {"MAILTO:", "MailerStatus", kMailerKey},
        {"http://", "BrowserStatus", kBrowserKey},
        {"HTTP://", "BrowserStatus", kBrowserKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        SetUp();
        WriteHostProfile("Main", c.statusKey, "1");
        SetKey(HKEY_CURRENT_USER, c.key, (recorder + " -compose \"%1\"").c_str(), " -single");
        EXPECT_EQ(app->SetUrlAddress(c.address), 0);
        Recorded r = Wait();
        ASSERT_TRUE(r.started);
        EXPECT_EQ(r.args, Args{"-single"}) << r.commandLine;
        EXPECT_EQ(r.commandLine.find("compose"), std::string::npos) << r.commandLine;
    }
}

// The result 1 is neither success nor one of the failure codes, so a caller can tell an address
// that is not handled from a launcher that failed. Several entries are near misses: a missing
// colon, a single slash, a longer scheme name.
TEST_F(LauncherTest, OtherSchemesAreNotLaunched)
{
    for (const char* address : {"ftp://x", "", "httpx://", "mailto", "http:/x", "file://c:/x"}) {
        SCOPED_TRACE(address);
        EXPECT_EQ(app->SetUrlAddress(address), 1);
    }
}

// Mail and web failures have codes of their own, 0x80000001 and 0x80000000. They are cast because
// SetUrlAddress returns a long, which has 32 bits on Windows, so both compare as negative numbers.
TEST_F(LauncherTest, UnreadableLauncherSettingIsAFailure)
{
    WriteHostProfile("Main", "MailerStatus", "1");
    WriteHostProfile("Main", "BrowserStatus", "1");
    // Both keys are removed so that the first two calls meet a missing key, whatever was there
    // before.
    RegDeleteKeyA(HKEY_CURRENT_USER, kMailerKey);
    RegDeleteKeyA(HKEY_CURRENT_USER, kBrowserKey);
    EXPECT_EQ(app->SetUrlAddress("mailto:a@b"), static_cast<long>(0x80000001UL));
    EXPECT_EQ(app->SetUrlAddress("http://x"), static_cast<long>(0x80000000UL));
    // A key whose command is empty is no launcher either.
    SetKey(HKEY_CURRENT_USER, kMailerKey, "");
    EXPECT_EQ(app->SetUrlAddress("mailto:"), static_cast<long>(0x80000001UL));
    // A program that cannot be started.
    SetKey(HKEY_CURRENT_USER, kMailerKey, "\"C:\\no\\such\\mailer.exe\" \"%1\"");
    // The key can be read here and only the start fails, yet the code is the same as for a missing
    // key.
    EXPECT_EQ(app->SetUrlAddress("mailto:a@b"), static_cast<long>(0x80000001UL));
}

TEST_F(LauncherTest, ClassRootLaunchers)
{
    // Both objects must exist before the first SetKey, which deletes the key it is about to write.
    SavedClassKey mailto("mailto\\shell\\open\\command");
    SavedClassKey http("http\\shell\\open\\command");
    SetKey(HKEY_CLASSES_ROOT, "mailto\\shell\\open\\command", (recorder + " \"%1\"").c_str());
    EXPECT_EQ(app->SetUrlAddress("mailto:z@y"), 0);
    Recorded r = Wait();
    // Stops here on a timeout, since an empty report would only produce a misleading mismatch of
    // arguments.
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.args, Args{"mailto:z@y"}) << r.commandLine;

    // A web address goes to the shell, which starts the class root's program; its quotes and
    // spaces arrive encoded, as one argument.
    SetUp();
    SetKey(HKEY_CLASSES_ROOT, "http\\shell\\open\\command", (recorder + " \"%1\"").c_str());
    EXPECT_EQ(app->SetUrlAddress("http://example.test/a\"b c"), 0);
    r = Wait();
    ASSERT_TRUE(r.started);
    EXPECT_EQ(r.args, Args{"http://example.test/a%22b%20c"}) << r.commandLine;
}
