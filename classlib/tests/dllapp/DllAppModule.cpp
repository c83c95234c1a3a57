// A DLL with an application object of its own, as the image viewer is: it records what its
// application and its frames see, in a record its host keeps.
#include <cstring>

#include "DllAppModule.h"

namespace {

// Null until the host calls DllAppSetRecord, so the code below tests it before each write. The
// record belongs to the host and has to outlive its use here.
DllAppRecord* g_record = nullptr;

// strncpy adds no terminator when the text has 63 bytes or more, so the last byte of the 64-byte
// field is set by hand.
void Copy(char* out, const CString& s)
{
    std::strncpy(out, s.GetString(), 63);
    out[63] = 0;
}

class CDllApp : public CWinApp {
public:
    CDllApp() : CWinApp("DllAppModule") {}
    BOOL InitInstance() override
    {
        if (g_record) {
            ++g_record->initCount;
            g_record->initApp = AfxGetApp();
            g_record->initResource = AfxGetResourceHandle();
        }
        return TRUE;
    }
    int ExitInstance() override
    {
        if (g_record) {
            ++g_record->exitCount;
            g_record->exitApp = AfxGetApp();
        }
        return CWinApp::ExitInstance();
    }
};

CDllApp theDllApp;

class CDllFrame : public CFrameWnd {
public:
    void OnIdleUpdateCmdUI() override
    {
        if (g_record)
            ++g_record->idleUpdates;
    }

protected:
    afx_msg LRESULT OnProbe(WPARAM, LPARAM)
    {
        if (g_record) {
            g_record->probeApp = AfxGetApp();
            // Neither load names a module, so the texts show whose resources are current while the
            // message is handled. IDS_DLLAPP_BOTH also exists in the host with another text, which
            // exposes a lookup in the wrong module.
            CString only, both;
            only.LoadString(IDS_DLLAPP_ONLY);
            both.LoadString(IDS_DLLAPP_BOTH);
            Copy(g_record->probeOnly, only);
            Copy(g_record->probeBoth, both);
        }
        return 1;
    }
    afx_msg void OnDestroy()
    {
        if (g_record)
            ++g_record->destroyCount;
        CFrameWnd::OnDestroy();
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDllFrame, CFrameWnd)
    ON_MESSAGE(WM_DLLAPP_PROBE, OnProbe)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

}  // namespace

// Not managed: it must not start the application.
extern "C" __declspec(dllexport) void DllAppSetRecord(DllAppRecord* record) { g_record = record; }

extern "C" __declspec(dllexport) HWND DllAppOpenFrame(BOOL bMakeMain)
{
    // Makes this module's state current until the function returns; without it AfxGetApp below
    // would answer for the caller's module.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    auto* frame = new CDllFrame;
    if (!frame->Create(nullptr, "dll frame", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 150))) {
        delete frame;
        return nullptr;
    }
    // Goes into the DLL's own application, as its state is current here; the host's main window
    // stays as it was.
    if (bMakeMain)
        AfxGetApp()->m_pMainWnd = frame;
    return frame->m_hWnd;
}

extern "C" __declspec(dllexport) CWinApp* DllAppGetApp()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxGetApp();
}

extern "C" __declspec(dllexport) BOOL DllAppIdle(LONG lCount)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxGetApp()->OnIdle(lCount);
}

extern "C" __declspec(dllexport) BOOL DllAppDestroy(HWND hWnd)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Finds only handles with a lasting window object; for others the result is FALSE and nothing
    // is destroyed.
    CWnd* w = CWnd::FromHandlePermanent(hWnd);
    return w ? w->DestroyWindow() : FALSE;
}
