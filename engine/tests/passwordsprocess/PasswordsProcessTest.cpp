/*
 * Runs the engine as a process of its own, once for each password library it may find beside it,
 * and checks what an application is answered. Each case fills a temporary folder with the engine,
 * its runtime and the chosen library, starts the engine there, connects one application and sends
 * the case's steps in order, since later steps build on what earlier ones registered. The engine
 * has to end before its folder is deleted and before the next case starts, because clients look
 * for a running engine without naming a folder.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TovClient.h"

using namespace tovclient;

namespace {

const DWORD kWait = 15000;

// A folder of its own holding the engine and its runtime, and the password library of the
// case as "vemopwd.dll" (none when library is empty). Removed again at the end.
class EngineFolder {
public:
    explicit EngineFolder(const std::string& library)
    {
        char temp[MAX_PATH];
        GetTempPathA(MAX_PATH, temp);
        // The process number in the name keeps two test runs at the same time out of each other's
        // folder.
        m_dir = std::string(temp) + "tovpwd" + std::to_string(GetCurrentProcessId()) + "\\";
        CreateDirectoryA(m_dir.c_str(), nullptr);
        for (const char* file : {"tov3.exe", "classlib.dll", "libgcc_s_dw2-1.dll",
                                 "libstdc++-6.dll", "libwinpthread-1.dll"})
            Copy(ProgramFolder() + file, file);
        if (!library.empty())
            Copy(ProgramFolder() + library, "vemopwd.dll");
    }
    ~EngineFolder()
    {
        // RemoveDirectoryA removes only an empty folder, so the copied files have to go first.
        for (const std::string& f : m_files)
            DeleteFileA((m_dir + f).c_str());
        RemoveDirectoryA(m_dir.c_str());
    }
    const std::string& Dir() const { return m_dir; }
    bool Ready() const { return m_ok; }

private:
    void Copy(const std::string& from, const char* to)
    {
        // The copy stands before m_ok in the condition, so it is tried even after an earlier
        // failure, and one failure keeps m_ok false for good.
        m_ok = CopyFileA(from.c_str(), (m_dir + to).c_str(), FALSE) != 0 && m_ok;
        m_files.push_back(to);
    }
    std::string m_dir;
    std::vector<std::string> m_files;
    bool m_ok = true;
};

// The engine started from its folder; asked to close at the end.
class Engine {
public:
    explicit Engine(const std::string& dir) : m_process(dir + "tov3.exe", "tov3.exe", dir) {}
    ~Engine()
    {
        if (!m_process.Started())
            return;
        // The close is only posted, so the destructor then waits up to kWait (15 seconds) for the
        // process to end; its files could not be deleted while it runs.
        if (HWND w = TovClient::FindEngine())
            PostMessageA(w, WM_CLOSE, 0, 0);
        DWORD code = 0;
        m_process.Ended(code, kWait);
    }
    bool Started() const { return m_process.Started(); }

private:
    ClientProcess m_process;
};

ClientPacket Command(uint16_t code, const std::vector<std::string>& texts)
{
    return MakeRequest(code, ClientAddress(), ClientAddress(), texts);
}

// The answer's name: "RPL" for a reply, else the error's family and number.
std::string Ask(TovClient& app, const ClientPacket& request)
{
    if (app.Request(request, 1, kWait) != TovClient::ANSWER_ACK)
        return "no ACK";
    ClientPacket answer;
    if (!app.Receive(answer, kWait))
        return "no answer";
    return answer.IsError() ? answer.ErrorName() : CodeName(answer.code);
}

struct Step {
    uint16_t code;
    std::vector<std::string> texts;
    const char* answer;
};

struct LibraryCase {
    const char* title;
    std::string library;   // under the bin folder; empty for none
    std::vector<Step> steps;
};

TEST(PasswordsProcess, CommandsAnsweredByTheLibraryBesideTheEngine)
{
    // An engine started by someone else would be found by FindEngine and would answer the commands
    // in place of the one under test.
    ASSERT_EQ(TovClient::FindEngine(), nullptr) << "an engine is already running";
    const LibraryCase cases[] = {
        {"full library", "vemopwd.dll",
         {{0x2112, {"user", "pw"}, "RPL"},
          {0x2112, {"user", "other"}, "CMD_40"},
          {0x2113, {"user", "wrong", "new"}, "CMD_42"},
          {0x2113, {"user", "pw", "new"}, "RPL"},
          {0x2114, {"nobody", "new"}, "CMD_41"},
          {0x2114, {"user", "new"}, "RPL"},
          {0x2115, {"user", "local"}, "RPL"},
          {0x211B, {"user", "local"}, "RPL"},
          {0x2116, {"user", "local", "x"}, "CMD_26"},
          {0x211C, {"user", "local"}, "RPL"},
          {0x2117, {"user", "local"}, "RPL"},
          {0x2118, {"user", "remote"}, "RPL"},
          {0x2119, {"user", "remote", "r2"}, "RPL"},
          {0x211A, {"user", "r2"}, "RPL"},
          {0x2112, {"user", "pw", "extra"}, "CMD_2"}}},
        {"connection functions only", "vemopwd-variants\\connonly\\vemopwd.dll",
         {{0x2112, {"user", "pw"}, "RPL"},
          {0x211B, {"user", "pw"}, "OTHER_23"},
          {0x2118, {"user", "pw"}, "OTHER_23"}}},
        {"a required function missing", "vemopwd-variants\\nounregall\\vemopwd.dll",
         {{0x2112, {"user", "pw"}, "OTHER_23"}, {0x2115, {"user", "pw"}, "OTHER_23"}}},
        {"no library", "",
         {{0x2112, {"user", "pw"}, "OTHER_23"}, {0x2113, {"user", "pw"}, "CMD_2"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        EngineFolder folder(c.library);
        ASSERT_TRUE(folder.Ready());
        {
            // The inner block ends app first and engine second, in reverse order of declaration,
            // and both before the folder is removed.
            Engine engine(folder.Dir());
            ASSERT_TRUE(engine.Started());
            ASSERT_NE(TovClient::WaitForEngine(kWait), nullptr);
            TovClient app;
            ASSERT_EQ(app.Connect(kWait), 1);
            for (const Step& s : c.steps) {
                SCOPED_TRACE(testing::Message() << std::hex << s.code);
                EXPECT_EQ(Ask(app, Command(s.code, s.texts)), s.answer);
            }
            EXPECT_EQ(app.Terminate(kWait), 0x10000);
        }
        // The next case must not find the window of this engine, so the test waits until it has
        // gone.
        ASSERT_TRUE(TovClient::PumpUntil([] { return TovClient::FindEngine() == nullptr; }, kWait));
    }
}

}  // namespace
