// A DLL with an application object of its own; its entry points switch to its own state.
#include <cstring>

#include "TestModules.h"

namespace {

class COwnApp : public CWinApp {
public:
    COwnApp() : CWinApp("OwnModuleApp") {}
};

COwnApp theOwnApp;

void Copy(char* out, const CString& s)
{
    // strncpy adds no terminator when the text has 63 characters or more, so the last byte is set
    // by hand. The limit fits the 64-byte text fields of OwnModuleReport.
    std::strncpy(out, s.GetString(), 63);
    out[63] = 0;
}

}  // namespace

extern "C" __declspec(dllexport) void OwnQuery(OwnModuleReport* report)
{
    // Must come first: the lookups below answer for the module state that is current when they
    // run.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    report->app = AfxGetApp();
    Copy(report->appName, AfxGetAppName());
    report->instance = AfxGetInstanceHandle();
    report->resource = AfxGetResourceHandle();
    CString own, ext;
    own.LoadString(IDS_OWN_TEXT);
    ext.LoadString(IDS_EXT_TEXT);
    Copy(report->ownText, own);
    Copy(report->extText, ext);
}

// Without a state switch, the answer depends on the state current at the call.
extern "C" __declspec(dllexport) CWinApp* OwnAppUnmanaged() { return AfxGetApp(); }

extern "C" __declspec(dllexport) int OwnCreateWithRegisteredClass()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return CreateWithRegisteredClass();
}
