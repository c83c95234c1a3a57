/*
 * Gives the relay tests a scripted surrounding. The fixture installs a message box hook, resets
 * the scripted libraries and the profile, then makes the relay over a fresh host window; teardown
 * deletes the relay while that window still exists. Boxes raised by the library run through the
 * hook into one shared recorder, which turns the text back into its id under a lock and picks the
 * answer. Suite messages end in the host window, which logs their table index and answers 100 plus
 * it.
 */
#include "RelayTestHost.h"

#include <cstdio>

namespace {

class CRelayTestApp : public CWinApp {
public:
    CRelayTestApp() : CWinApp("JobraskRelayTests")
    {
        char dir[MAX_PATH];
        GetTempPathA(MAX_PATH, dir);
        std::snprintf(m_ini, sizeof m_ini, "%sjobrask_relay_%lu.ini", dir, GetCurrentProcessId());
        // Without a registry key the profile calls use the INI file. The profile name points into
        // m_ini, so that buffer must live as long as the name is in use.
        m_pszRegistryKey = nullptr;
        m_pszProfileName = m_ini;
    }
    ~CRelayTestApp() override { DeleteFileA(m_ini); }

private:
    char m_ini[MAX_PATH];
};
CRelayTestApp theApp;

int Hook(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    return BoxRecorder::Get().Show(owner, text, caption, type);
}

}  // namespace

// The table is filled once, on the first call, and 0 comes back if that failed. The index must lie
// within 0 to DUFREL_MESSAGE_COUNT - 1.
UINT SuiteMessage(int index)
{
    static unsigned int ids[DUFREL_MESSAGE_COUNT];
    static const int filled = GetAllMessageID(ids);
    return filled ? ids[index] : 0;
}

BoxRecorder& BoxRecorder::Get()
{
    static BoxRecorder* r = [] {
        auto* b = new BoxRecorder;
        InitializeCriticalSection(&b->m_lock);
        // Turns the text table round, so that a shown text leads to its id; of two ids with the
        // same text the higher one would win.
        for (UINT id = 201; id <= 267; ++id) {
            const std::string t = Text(id);
            if (!t.empty())
                b->m_ids[t] = id;
        }
        return b;
    }();
    return *r;
}

std::string BoxRecorder::Text(UINT id)
{
    char buf[512] = {0};
    LoadStringA(GetModuleHandleA("Jobrask.dll"), id, buf, sizeof buf);
    return buf;
}

void BoxRecorder::Install() { AfxSetMessageBoxHook(&Hook); }

void BoxRecorder::Clear()
{
    EnterCriticalSection(&m_lock);
    m_boxes.clear();
    m_answers.clear();
    onShow = nullptr;
    LeaveCriticalSection(&m_lock);
}

std::vector<UINT> BoxRecorder::Ids()
{
    std::vector<UINT> ids;
    for (const ShownBox& b : Boxes())
        ids.push_back(b.id);
    return ids;
}

std::vector<ShownBox> BoxRecorder::Boxes()
{
    EnterCriticalSection(&m_lock);
    std::vector<ShownBox> copy = m_boxes;
    LeaveCriticalSection(&m_lock);
    return copy;
}

void BoxRecorder::Answer(const std::vector<int>& answers)
{
    EnterCriticalSection(&m_lock);
    m_answers.assign(answers.begin(), answers.end());
    LeaveCriticalSection(&m_lock);
}

int BoxRecorder::Show(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    EnterCriticalSection(&m_lock);
    // A null text is looked up as an empty one, which the map never holds, so it is recorded with
    // id 0.
    auto it = m_ids.find(text ? text : "");
    const UINT id = it == m_ids.end() ? 0 : it->second;
    m_boxes.push_back(ShownBox{id, caption ? caption : "", type, owner});
    int answer = (type & MB_TYPEMASK) == MB_YESNO ? IDNO : IDOK;
    if (!m_answers.empty()) {
        answer = m_answers.front();
        m_answers.pop_front();
    }
    // Copied under the lock but called after its release, so a slow hook does not block other
    // threads at the recorder. The answer is already chosen by then.
    void (*hook)(UINT) = onShow;
    LeaveCriticalSection(&m_lock);
    if (hook)
        hook(id);
    return answer;
}

bool CHostWnd::Make()
{
    return CreateEx(0, nullptr, "Jobrask test host", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, nullptr, nullptr) != FALSE;
}

LRESULT CHostWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= 0xC000) {
        for (int i = 0; i < DUFREL_MESSAGE_COUNT; ++i) {
            if (SuiteMessage(i) == message) {
                sent.push_back(Sent{i, wParam, lParam});
                return 100 + i;
            }
        }
    }
    if (message >= WM_APP && message < 0xC000) {
        posted.push_back(message);
        if (onPosted)
            onPosted(this);
        return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

void RelayTest::SetUp()
{
    BoxRecorder::Get().Install();
    BoxRecorder::Get().Clear();
    MarquetScript(TRUE);
    MarquetReset();
    YorloReset();
    // All nulls flush cached profile data, so old values cannot outlive the file deleted next.
    WritePrivateProfileStringA(nullptr, nullptr, nullptr, AfxGetApp()->m_pszProfileName);
    DeleteFileA(AfxGetApp()->m_pszProfileName);
    ASSERT_TRUE(host.Make());
    ASSERT_TRUE(access.MakeWarpRelay(&host));
    relay = access.GetWarpRelay();
    ASSERT_NE(nullptr, relay);
    dbId = db.CreateDB("device");
}

void RelayTest::TearDown()
{
    access.DeleteWarpRelay();
    host.DestroyWindow();
    BoxRecorder::Get().Clear();
    MarquetReset();
    MarquetScript(FALSE);
    YorloReset();
    // Nothing waits in the queue for the next case.
    PumpUntil([] { return false; }, 0);
}

void RelayTest::SetCommProp(const char* key, int value)
{
    AfxGetApp()->WriteProfileInt("CommProp", key, value);
}

void RelayTest::PrepareLine()
{
    relay->SetWEXAObj(&db);
    relay->SetReceiveDB(dbId);
}
