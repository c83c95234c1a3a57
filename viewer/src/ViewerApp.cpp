#include "ViewerApp.h"

#include "AfxOle.h"
#include "resource.h"

namespace {
CViewerApp theViewerApp;
}  // namespace

CViewerApp& ViewerApp() { return theViewerApp; }

CViewerApp::CViewerApp() : CWinApp("viewer"), m_nTemplatePosition(0) {}

BOOL CViewerApp::InitInstance()
{
    // The viewer control, drops and the clipboard need OLE on the host's thread: a host that
    // has not started it finds it started here (for the thread's life; the host's own
    // start-up, if it comes later, finds it running).
    AfxOleInit();
    AfxEnableControlContainer();
    LoadStdProfileSettings(4);
    m_pszHelpFilePath = "quibrant.hlp";
    // The title of the module's message boxes.
    if (m_strTitle.LoadString(IDS_APP_TITLE)) {
        m_pszAppName = m_strTitle;
        m_pModuleState->m_lpszCurrentAppName = m_pszAppName;
    }
    return TRUE;
}

int CViewerApp::ExitInstance()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CloseAllDocuments(FALSE);
    return CWinApp::ExitInstance();
}

CFont* CViewerApp::FallbackFont()
{
    if (!m_fallbackFont.GetSafeHandle()) {
        LOGFONTA lf;
        if (::GetObjectA(::GetStockObject(DEFAULT_GUI_FONT), sizeof lf, &lf))
            m_fallbackFont.CreateFontIndirect(&lf);
    }
    return &m_fallbackFont;
}
