// A complete host: one application class. Its exit code tells the test what happened:
// 23 when the main window was made, idle time came, the window closed and the loop ended.
#include <cstring>

#include "ClassLib.h"

namespace {

class CHostApp : public CWinApp {
public:
    CHostApp() : CWinApp("TestHost") {}

    BOOL InitInstance() override
    {
        if (m_lpCmdLine && std::strstr(m_lpCmdLine, "fail"))
            return FALSE;
        CWnd* main = new CWnd;
        if (!main->CreateEx(0, nullptr, "host", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr)) {
            delete main;
            return FALSE;
        }
        m_pMainWnd = main;
        m_window = main;
        return TRUE;
    }

    BOOL OnIdle(LONG lCount) override
    {
        if (lCount == 0 && !m_idled) {
            m_idled = true;
            m_pMainWnd->PostMessage(WM_CLOSE);
        }
        return CWinApp::OnIdle(lCount);
    }

    int ExitInstance() override
    {
        bool closed = m_window && m_window->m_hWnd == nullptr && m_pMainWnd == nullptr;
        delete m_window;
        if (m_lpCmdLine && std::strstr(m_lpCmdLine, "fail"))
            return 7;
        return (m_idled && closed) ? 23 : 1;
    }

private:
    CWnd* m_window = nullptr;
    bool m_idled = false;
};

CHostApp theApp;

}  // namespace
