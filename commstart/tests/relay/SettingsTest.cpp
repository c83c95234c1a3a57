// The line settings in the host's profile, the library's boxes and the progress box.
#include "RelayTestHost.h"

#include <atomic>
#include <string>

namespace {

using Settings = RelayTest;

TEST_F(Settings, CommPropValuesOfTheHostsProfile)
{
    EXPECT_EQ(0u, relay->GetSendMode());
    EXPECT_EQ(0, relay->GetLineMode(1));
    EXPECT_EQ(0, relay->GetLineInfo());
    SetCommProp("SendMode", 1);
    SetCommProp("LineIRMode", 1);
    SetCommProp("LineInfo", 0);
    // The relay reads the mode itself, "LineInfo" or not.
    EXPECT_EQ(1u, relay->GetSendMode());
    EXPECT_EQ(1, relay->GetLineMode(1));
    EXPECT_EQ(0, relay->GetLineMode(3));
    // The rows that succeed use kinds 1 and 2 with 0 or 1; the refused ones step just outside,
    // such as kind 1 with value 2 or kind 2 with -1.
    const struct {
        UINT kind;
        int value;
        BOOL result;
        const char* key;
    } writes[] = {
        {1, 0, TRUE, "LineIRMode"}, {2, 1, TRUE, "LineCOMMode"}, {1, 2, FALSE, nullptr}, {3, 1, FALSE, nullptr},
        {0, 0, FALSE, nullptr},    {2, -1, FALSE, nullptr},
    };
    for (const auto& w : writes) {
        // Both modes are read first, because a refused write must leave each as it was.
        const int before1 = relay->GetLineMode(1), before2 = relay->GetLineMode(2);
        EXPECT_EQ(w.result, relay->SetLineMode(w.kind, w.value)) << w.kind << "," << w.value;
        // 99 is the fallback for a missing key and no row writes it, so a write that went nowhere
        // cannot pass.
        if (w.key)
            EXPECT_EQ(w.value, static_cast<int>(AfxGetApp()->GetProfileInt("CommProp", w.key, 99)));
        else
            EXPECT_TRUE(relay->GetLineMode(1) == before1 && relay->GetLineMode(2) == before2) << "nothing written";
    }
    EXPECT_TRUE(relay->SetLineInfo(7));
    EXPECT_EQ(7, relay->GetLineInfo());
    EXPECT_TRUE(Boxes().empty());
}

TEST_F(Settings, AFailedWriteShowsItsBox)
{
    CWinApp* app = AfxGetApp();
    // Kept to be put back after the two failing calls: the fixture's next SetUp flushes and
    // deletes the profile by this same pointer.
    LPCSTR profile = app->m_pszProfileName;
    app->m_pszProfileName = "Z:\\no such folder\\at all\\x.ini";
    EXPECT_FALSE(relay->SetLineInfo(1));
    EXPECT_FALSE(relay->SetLineMode(1, 1));
    app->m_pszProfileName = profile;
    EXPECT_EQ((std::vector<UINT>{213, 213}), Boxes());
}

TEST_F(Settings, BoxesOfTheLibraryCaptionedAndOwned)
{
    // IDYES differs from the recorder's default for a Yes/No box, IDNO, so getting it back shows
    // that the box's answer is returned. The first box uses it up and the second gets the default.
    BoxRecorder::Get().Answer({IDYES});
    EXPECT_EQ(IDYES, relay->XELMessageBox(258, MB_YESNO | MB_ICONEXCLAMATION));
    relay->InterError(261);
    const std::vector<ShownBox> boxes = BoxRecorder::Get().Boxes();
    ASSERT_EQ(2u, boxes.size());
    EXPECT_EQ(258u, boxes[0].id);
    EXPECT_EQ("Solvandra", boxes[0].caption);
    EXPECT_EQ(host.m_hWnd, boxes[0].owner);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION), boxes[0].type);
    EXPECT_EQ(261u, boxes[1].id);
    EXPECT_EQ(static_cast<UINT>(MB_ICONSTOP), boxes[1].type);
    // The texts are the library's own, in Shift-JIS.
    EXPECT_EQ("通信路の閉鎖に失敗しました。", BoxRecorder::Text(261));
    EXPECT_EQ("ﾊﾞｯｸｱｯﾌﾟ及びﾘｽﾄｱが中断されました。", BoxRecorder::Text(266));
    EXPECT_EQ("レジストリへのアクセスが正しくできませんでした。\nモードは正しく変更されませんでした。", BoxRecorder::Text(213));
    // Of the 67 ids, 233 and 235 have no text; the recorder builds its lookup from the same range
    // and skips such gaps.
    for (UINT id = 201; id <= 267; ++id) {
        const bool none = id == 233 || id == 235;
        EXPECT_EQ(none, BoxRecorder::Text(id).empty()) << id;
    }
}

// InterError also changes state: 229 leaves the transfer bits clear, 225 the connection bits and
// 222 the registration bits, after which the proxy state is MARQUET_PROXY_NONE. The steps share
// one relay, so each starts from what the one before left.
TEST_F(Settings, InterErrorsSideEffects)
{
    PrepareLine();
    ASSERT_TRUE(relay->LineOn());
    // Set by hand, as no transfer runs here, so that there is something to clear.
    relay->m_dwState1 |= RELAY_TRANSFER_FAILED | RELAY_TRANSFER_RUNNING;
    relay->InterError(229);
    EXPECT_EQ(0u, relay->m_dwState1 & RELAY_TRANSFER_GROUP);
    relay->InterError(225);
    EXPECT_EQ(0u, relay->m_dwState1 & RELAY_CONNECTION_GROUP);
    relay->InterError(222);
    EXPECT_EQ(0u, relay->m_dwState2 & RELAY_REGISTRATION_GROUP);
    EXPECT_EQ(MARQUET_PROXY_NONE, MarquetProxyState());
}

// Looks, from another thread, for the progress box while the line comes up.
std::atomic<bool> g_seen{false};

// Sets g_seen only for a visible window with both the caption and a Static child holding the
// progress text, since the caption alone could belong to another window. Answers TRUE so that the
// enumeration goes on.
BOOL CALLBACK FindBox(HWND w, LPARAM)
{
    // Read without a message to the window: its thread is busy bringing the line up.
    wchar_t title[64] = {0}, text[64] = {0};
    InternalGetWindowText(w, title, 64);
    if (std::wstring(title) == L"Solvandra" && IsWindowVisible(w)) {
        HWND child = nullptr;
        while ((child = FindWindowExA(w, child, "Static", nullptr)) != nullptr) {
            InternalGetWindowText(child, text, 64);
            if (std::wstring(text) == L"通信路の初期化中")
                g_seen = true;
        }
    }
    return TRUE;
}

DWORD WINAPI Watch(LPVOID)
{
    // A hundred looks with 10 ms pauses last about a second or more, longer than the 600 ms delay
    // the test scripts, and the limit ends the thread even if no box appears.
    for (int i = 0; i < 100 && !g_seen; ++i) {
        EnumWindows(FindBox, 0);
        Sleep(10);
    }
    return 0;
}

TEST_F(Settings, TheProgressBoxWhileTheLineComesUp)
{
    PrepareLine();
    SetCommProp("LineInfo", 1);
    YorloScriptDelay(1, 600);
    g_seen = false;
    // Started before InterProxyOpen, which keeps this thread busy until the line is up, so the box
    // has to be seen from another thread.
    HANDLE watcher = CreateThread(nullptr, 0, Watch, nullptr, 0, nullptr);
    EXPECT_TRUE(relay->InterProxyOpen());
    // The watcher should be over before g_seen is read and reset, as a late look could set it
    // again.
    WaitForSingleObject(watcher, 5000);
    CloseHandle(watcher);
    EXPECT_TRUE(g_seen);
    EXPECT_EQ(nullptr, relay->m_pViewMessage) << "closed again";
    g_seen = false;
    EnumWindows(FindBox, 0);
    EXPECT_FALSE(g_seen);
    EXPECT_TRUE(relay->InterProxyClose());
    EXPECT_EQ(0u, relay->m_dwState2);
    // With "LineInfo" other than 1 nothing is switched, and both answer TRUE.
    SetCommProp("LineInfo", 0);
    EXPECT_TRUE(relay->InterProxyOpen());
    EXPECT_EQ(0u, relay->m_dwState2);
    EXPECT_TRUE(relay->InterProxyClose());
}

}  // namespace

namespace {

TEST_F(Settings, TheProgressBoxHoldsItsIconAndText)
{
    CViewMessageDlg box(&host);
    ASSERT_TRUE(box.Create(&host));
    EXPECT_TRUE(box.IsWindowVisible());
    EXPECT_EQ(host.m_hWnd, ::GetWindow(box.m_hWnd, GW_OWNER));
    char text[64] = {0};
    ::GetWindowTextA(box.m_hWnd, text, sizeof text);
    EXPECT_STREQ("Solvandra", text);
    HWND icon = nullptr, label = nullptr;
    // The children are told apart by their static type: SS_ICON marks the icon, and whatever else
    // is found counts as the label.
    for (HWND c = ::GetWindow(box.m_hWnd, GW_CHILD); c; c = ::GetWindow(c, GW_HWNDNEXT)) {
        if ((::GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK) == SS_ICON)
            icon = c;
        else
            label = c;
    }
    ASSERT_NE(nullptr, icon);
    ASSERT_NE(nullptr, label);
    EXPECT_NE(0, ::SendMessageA(icon, STM_GETICON, 0, 0)) << "icon 100 of the library";
    ::GetWindowTextA(label, text, sizeof text);
    EXPECT_STREQ("通信路の初期化中", text);
    RECT ri, rl;
    ::GetWindowRect(icon, &ri);
    ::GetWindowRect(label, &rl);
    EXPECT_LT(ri.right, rl.left) << "the icon left of the text";
    box.DestroyWindow();
}

}  // namespace
