// CViewerApp: the viewer module's own application object (one static instance, bound to the
// module's own state) and the count of templates Init has added.
#pragma once

#include "ClassLib.h"

class CViewerApp : public CWinApp {
public:
    CViewerApp();

    // Hosts controls, keeps a recent-file list of four, names its help file; its title is
    // the text 57344.
    BOOL InitInstance() override;
    // Closes what is still open, without asking.
    int ExitInstance() override;

    // Templates Init has added (0 before Init): where Open finds the viewer's again.
    int m_nTemplatePosition;
    // The font of the frames when the parts library has none (not yet initialised).
    CFont* FallbackFont();

private:
    CString m_strTitle;
    CFont m_fallbackFont;
};

CViewerApp& ViewerApp();
