// The test exe as a host of the library: its own application object (profile in a
// temporary INI file), a host window that records the suite's messages it is sent, the
// message boxes of the library recorded by their text's id and answered as scripted, and a
// fixture that makes the relay with the engine proxy scripted.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "CWEXAObj.h"
#include "ClassLib.h"
#include "InterPass.h"
#include "ProxyPass.h"
#include "ViewMessageDlg.h"
#include "WarpRelay.h"
#include "XelAccess.h"
#include "dufrel.h"
#include "marquet.h"
#include "yorlo.h"

// One box as the library showed it.
struct ShownBox {
    UINT id;            // the library's text id, 0 for a text it does not have
    std::string caption;
    UINT type;
    HWND owner;
};

// Every box of the class library's hook, from any thread.
class BoxRecorder {
public:
    static BoxRecorder& Get();
    void Install();
    void Clear();
    std::vector<UINT> Ids();
    std::vector<ShownBox> Boxes();
    // The answers of the next boxes, in order; then IDOK (IDNO for a Yes/No question).
    void Answer(const std::vector<int>& answers);
    // Called from the hook: a box shown now.
    int Show(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
    // The library's text of an id.
    static std::string Text(UINT id);
    // Runs while a box is shown (before it is answered), e.g. to look at the screen.
    void (*onShow)(UINT id) = nullptr;

private:
    CRITICAL_SECTION m_lock;
    std::vector<ShownBox> m_boxes;
    std::deque<int> m_answers;
    std::map<std::string, UINT> m_ids;
};

// A hidden top-level window of the host: the relay's parent. It keeps every suite message
// (index into the message library's table) it is sent and answers 100 + the index.
class CHostWnd : public CWnd {
public:
    bool Make();
    struct Sent {
        int index;
        WPARAM wParam;
        LPARAM lParam;
    };
    std::vector<Sent> sent;
    std::vector<UINT> posted;   // the WM_APP messages it got (for responsiveness)
    void (*onPosted)(CHostWnd*) = nullptr;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};

// Pumps this thread's messages until pred() or ms have passed.
template <class Pred>
bool PumpUntil(Pred pred, DWORD ms = 5000)
{
    const DWORD start = GetTickCount();
    for (;;) {
        MSG m;
        while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&m);
            DispatchMessageA(&m);
        }
        if (pred())
            return true;
        if (GetTickCount() - start > ms)
            return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

// The relay made over a fresh host window, the proxy scripted, the communication library
// reset, a database to receive into; everything deleted at the end.
class RelayTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Sets the CommProp value in the host's profile.
    void SetCommProp(const char* key, int value);
    // What a line-on needs: the database object and the receive database.
    void PrepareLine();
    std::vector<UINT> Boxes() { return BoxRecorder::Get().Ids(); }

    CHostWnd host;
    CXelAccess access;
    CWarpRelay* relay = nullptr;
    CWEXAObj db;
    long dbId = 0;
};

UINT SuiteMessage(int index);
