// The module's six functions.
#define VIEWER_BUILD
#include "ViewerModule.h"

#include <new>

#include "MainFrame.h"
#include "ViewerApp.h"
#include "ViewerDoc.h"
#include "ViewerView.h"
#include "resource.h"

// The linker places this symbol at the module's load address, so its address serves as the module
// handle in GetVersionInfo.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

// The template Init added, found again by its position; NULL before Init.
CDocTemplate* ViewerTemplate()
{
    CViewerApp& app = ViewerApp();
    if (app.m_nTemplatePosition <= 0)
        return nullptr;
    POSITION pos = app.GetFirstDocTemplatePosition();
    CDocTemplate* found = nullptr;
    // The stored count doubles as a position counted from 1: with a count of 1 the loop runs once
    // and answers the first template.
    for (int i = 0; pos && i < app.m_nTemplatePosition; ++i)
        found = app.GetNextDocTemplate(pos);
    return found;
}

}  // namespace

void Init(void)
{
    // The host calls in with its own module state; until this switch, resources and application
    // lookups would go to the host instead of this module.
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CViewerApp& app = ViewerApp();
    // A second call must not add the template again.
    if (app.m_nTemplatePosition > 0)
        return;
    app.AddDocTemplate(new CMultiDocTemplate(IDR_VIEWERTYPE, RUNTIME_CLASS(CViewerDoc), RUNTIME_CLASS(CMainFrame),
                                             RUNTIME_CLASS(CViewerView)));
    app.m_nTemplatePosition = app.m_templateList.GetCount();
}

void Open(void)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // Before Init there is no template to open with.
    if (CDocTemplate* t = ViewerTemplate())
        t->OpenDocumentFile(nullptr, TRUE);
}

void Close(void)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    ViewerApp().CloseAllDocuments(FALSE);
}

int Fm(MSG* pMsg)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    if (!pMsg || !::IsWindow(pMsg->hwnd))
        return 0;
    CWnd* main = ViewerApp().m_pMainWnd;
    HWND mainHandle = main ? main->GetSafeHwnd() : nullptr;
    // Only messages for windows this module created are taken: the permanent map does not know the
    // host's windows. The main window must exist too, since the walk ends there.
    if (!mainHandle || !::IsWindow(mainHandle) || !CWnd::FromHandlePermanent(pMsg->hwnd))
        return 0;
    if (pMsg->hwnd != mainHandle && !::IsChild(mainHandle, pMsg->hwnd))
        return 0;
    // From the message's window up through its parents to the main window; 1 means the message was
    // consumed and must not be dispatched.
    return CWnd::WalkPreTranslateTree(mainHandle, pMsg) ? 1 : 0;
}

void Idle(void)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    // OnIdle answers nonzero while work remains, so the count climbs from 0 until it has none.
    for (LONG n = 0; ViewerApp().OnIdle(n); ++n) {
    }
}

int GetVersionInfo(DWORD* pRecord)
{
    if (!pRecord)
        return 1;
    char path[MAX_PATH + 1] = {0};
    DWORD n = ::GetModuleFileNameA(reinterpret_cast<HMODULE>(&__ImageBase), path, MAX_PATH);
    // A length of MAX_PATH means the path was cut short.
    if (n == 0 || n >= MAX_PATH)
        return 1;
    DWORD ignored = 0;
    DWORD size = ::GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0)
        return 1;
    char* block = new (std::nothrow) char[size];
    if (!block)
        return 1;
    int result = 1;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoSize = 0;
    if (::GetFileVersionInfoA(path, 0, size, block) &&
        ::VerQueryValueA(block, "\\", reinterpret_cast<void**>(&info), &infoSize) && info &&
        infoSize >= sizeof(VS_FIXEDFILEINFO)) {
        // The record is written only here, so a failure leaves it untouched. Each 32-bit half
        // holds two numbers: 0x00010002 gives 1 and 2. They are copied before the block goes,
        // because info points into it.
        pRecord[0] = VIEWER_MODULE_TYPE;
        pRecord[1] = HIWORD(info->dwFileVersionMS);
        pRecord[2] = LOWORD(info->dwFileVersionMS);
        pRecord[3] = HIWORD(info->dwFileVersionLS);
        pRecord[4] = LOWORD(info->dwFileVersionLS);
        result = 0;
    }
    delete[] block;
    return result;
}
