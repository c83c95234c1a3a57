/*
 * Starts, runs and ends the application, and keeps its settings and recent files. AfxWinMain sets
 * the order: AfxWinInit fills in the application object, InitApplication and InitInstance follow,
 * Run pumps messages until WM_QUIT, and AfxWinTerm cleans up. A CWinApp enters itself in its
 * module's state when constructed, and AfxGetApp finds it there. The profile methods use the
 * registry once SetRegistryKey has given a key and an INI file otherwise; the recent file list
 * saves itself through them. Message boxes and help calls go through replaceable hooks.
 */
#include "CWinApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "AfxOle.h"
#include "CFrameWnd.h"
#include "CWnd.h"
#include "ThreadState.h"

namespace {

// _strdup allocates with malloc, so these copies are released with free and not with delete.
char* Dup(LPCSTR s) { return s ? _strdup(s) : nullptr; }

// The module whose image holds the address, or NULL (heap and stack objects).
HMODULE ModuleOfAddress(const void* p)
{
    // The module's reference count is left unchanged, so no FreeLibrary is due for the handle.
    HMODULE h = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            static_cast<LPCSTR>(p), &h))
        return nullptr;
    return h;
}

// The module's full path without its extension; empty when it cannot be read.
CString ModulePathWithoutExtension(HMODULE h)
{
    char path[MAX_PATH + 1] = {0};
    DWORD n = GetModuleFileNameA(h, path, MAX_PATH);
    // A result of MAX_PATH or more means that the path was cut; it is treated as unreadable.
    if (n == 0 || n >= MAX_PATH)
        return CString();
    CString full(path, static_cast<int>(n));
    int dot = full.ReverseFind('.');
    // The dot has to lie inside the file name and not at its start: "C:\a.b\tool" has its last dot
    // in the folder and stays whole, and so does "C:\x\.cfg".
    if (dot > full.ReverseFind('\\') + 1)
        full = full.Left(dot);
    return full;
}

CString ModuleBaseName(HMODULE h)
{
    CString full = ModulePathWithoutExtension(h);
    // Without a backslash ReverseFind gives -1, and Mid(0) returns the whole text.
    return full.Mid(full.ReverseFind('\\') + 1);
}

// The module's full path with its extension replaced; empty when it cannot be read.
CString ModulePathWithExtension(HMODULE h, LPCSTR ext)
{
    CString full = ModulePathWithoutExtension(h);
    // An empty path stays empty, so that the result is not a bare extension.
    return full.IsEmpty() ? full : full + ext;
}

AFX_MESSAGEBOX_HOOK g_messageBoxHook = nullptr;
AFX_WINHELP_HOOK g_winHelpHook = nullptr;

int DefaultMessageBox(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    return ::MessageBoxA(hWndOwner, lpszText, lpszCaption, nType);
}

}  // namespace

// ---- CWinThread -----------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread()
    : m_pMainWnd(nullptr), m_pActiveWnd(nullptr), m_nThreadID(GetCurrentThreadId()), m_hThread(nullptr),
      m_bAutoDelete(TRUE), m_pfnThreadProc(nullptr), m_pThreadParams(nullptr), m_pStarterModuleState(nullptr)
{
    // Cleared so that ExitInstance returns 0 if no message has been read yet.
    std::memset(&m_msgCur, 0, sizeof m_msgCur);
}

CWinThread::~CWinThread()
{
    // Gives up the handle only; a thread still running is not stopped by this.
    if (m_hThread)
        ::CloseHandle(m_hThread);
}

CWnd* CWinThread::GetMainWnd() { return m_pActiveWnd ? m_pActiveWnd : m_pMainWnd; }
BOOL CWinThread::InitInstance() { return FALSE; }
// After WM_QUIT, wParam holds the exit code given to PostQuitMessage.
int CWinThread::ExitInstance() { return static_cast<int>(m_msgCur.wParam); }

BOOL CWinThread::IsIdleMessage(MSG* pMsg)
{
    // Mouse moves without a move and the blinking caret's timer do not end idle time.
    static POINT ptLast = {-1, -1};
    static UINT msgLast = 0;
    if (pMsg->message == WM_MOUSEMOVE || pMsg->message == WM_NCMOUSEMOVE) {
        // Windows also posts mouse moves when the pointer has stayed put. The same message at the
        // same screen point therefore does not count as activity, or idle work would keep starting
        // over.
        if (pMsg->message == msgLast && pMsg->pt.x == ptLast.x && pMsg->pt.y == ptLast.y)
            return FALSE;
        ptLast = pMsg->pt;
        msgLast = pMsg->message;
        return TRUE;
    }
    return pMsg->message != WM_PAINT && pMsg->message != 0x0118 /* WM_SYSTIMER */;
}

namespace {

// A frame of the module state in lParam: each module's idle time updates its own frames.
BOOL CALLBACK UpdateFrame(HWND hWnd, LPARAM lParam)
{
    // TRUE keeps the enumeration going, so a window of another module is passed over without
    // ending the walk.
    if (ClassLibWindowModuleState(hWnd) != reinterpret_cast<AFX_MODULE_STATE*>(lParam))
        return TRUE;
    // The permanent map is asked because a lookup there makes no temporary wrapper for each
    // foreign window met.
    if (auto* frame = DYNAMIC_DOWNCAST(CFrameWnd, CWnd::FromHandlePermanent(hWnd)))
        frame->OnIdleUpdateCmdUI();
    return TRUE;
}

}  // namespace

BOOL CWinThread::OnIdle(LONG lCount)
{
    // First idle call: the tool bars of this thread's frames of the current module follow
    // their commands' state; the next: the temporary wrappers go.
    if (lCount == 0)
        ::EnumThreadWindows(::GetCurrentThreadId(), UpdateFrame, reinterpret_cast<LPARAM>(AfxGetModuleState()));
    if (lCount >= 1)
        AfxDeleteTempMaps();
    // TRUE for count 0 alone: Run therefore calls with 0 and then with 1, and stops.
    return lCount < 1;
}

BOOL CWinThread::PreTranslateMessage(MSG* pMsg)
{
    // Offer the message to the window's object and its parents up to the top level.
    return CWnd::WalkPreTranslateTree(nullptr, pMsg);
}

BOOL CWinThread::PumpMessage()
{
    // The message is read into the member, so that ExitInstance can take the exit code from it
    // once WM_QUIT has ended the loop.
    if (!::GetMessageA(&m_msgCur, nullptr, 0, 0))
        return FALSE;
    // A message that PreTranslateMessage has used up is neither translated nor dispatched.
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

int CWinThread::Run()
{
    BOOL bIdle = TRUE;
    LONG lIdleCount = 0;
    for (;;) {
        // PM_NOREMOVE only looks at the queue. Idle work goes on step by step while the queue is
        // empty and gives way as soon as a message waits.
        while (bIdle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(lIdleCount++))
                bIdle = FALSE;
        }
        // With idle work done, GetMessage inside PumpMessage waits here without using the
        // processor. Afterwards the loop empties the queue before idle work is considered again.
        do {
            if (!PumpMessage())
                return ExitInstance();
            // Real activity starts the idle count over: after a key press the queue empties,
            // OnIdle gets 0 and then 1, and the loop waits again.
            if (IsIdleMessage(&m_msgCur)) {
                bIdle = TRUE;
                lIdleCount = 0;
            }
        } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

// ---- CWinApp --------------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(LPCSTR lpszAppName)
    : m_pszAppName(nullptr), m_pszRegistryKey(nullptr), m_pszProfileName(nullptr), m_pszExeName(nullptr),
      m_hInstance(nullptr), m_hPrevInstance(nullptr), m_lpCmdLine(nullptr), m_nCmdShow(SW_SHOWNORMAL),
      m_pRecentFileList(nullptr), m_pszHelpFilePath(nullptr), m_pModuleState(nullptr), m_pPrevApp(nullptr),
      m_ownAppName(nullptr), m_ownRegistryKey(nullptr), m_ownProfileName(nullptr), m_ownExeName(nullptr),
      m_ownHelpFilePath(nullptr)
{
    // A static object inside a DLL belongs to that DLL's own state; any other object to the
    // state current now (the host's application state at start-up).
    HMODULE home = ModuleOfAddress(this);
    if (home && home != GetModuleHandleA(nullptr) && home != ClassLibModule())
        m_pModuleState = AfxGetModuleStateOf(home);
    else
        m_pModuleState = AfxGetModuleState();
    // An object on the heap, or one inside the class library, has no image of its own to take
    // names from, so the state's instance supplies the path.
    if (!home || home == ClassLibModule())
        home = m_pModuleState->m_hCurrentInstanceHandle;
    // The earlier application is remembered, so that the destructor can put it back.
    m_pPrevApp = m_pModuleState->m_pCurrentWinApp;
    m_pModuleState->m_pCurrentWinApp = this;
    if (m_pModuleState->m_bDLL) {
        // A DLL loaded again at the same address gets its state back as new.
        m_pModuleState->m_nDllAppState = AFX_DLLAPP_NOT_STARTED;
        m_pModuleState->m_hCurrentResourceHandle = m_pModuleState->m_hCurrentInstanceHandle;
    }
    m_hInstance = m_pModuleState->m_hCurrentInstanceHandle;

    // The order matters, as the later names build on the earlier ones. For C:\Apps\Tool.exe and no
    // name given, the executable and application names are "Tool", the profile is "Tool.INI" and
    // the help file is "C:\Apps\Tool.HLP".
    CString exe = ModuleBaseName(home);
    SetOwned(m_pszExeName, m_ownExeName, exe);
    SetOwned(m_pszAppName, m_ownAppName, lpszAppName ? lpszAppName : exe.GetString());
    SetOwned(m_pszProfileName, m_ownProfileName, CString(m_pszAppName) + ".INI");
    SetOwned(m_pszHelpFilePath, m_ownHelpFilePath, ModulePathWithExtension(home, ".HLP"));
    m_pModuleState->m_lpszCurrentAppName = m_pszAppName;
}

CWinApp::~CWinApp()
{
    // The state is changed only while this object is still the current one. Its name pointer
    // refers to a string freed below, so it has to be replaced as well.
    if (m_pModuleState && m_pModuleState->m_pCurrentWinApp == this) {
        m_pModuleState->m_pCurrentWinApp = m_pPrevApp;
        m_pModuleState->m_lpszCurrentAppName = m_pPrevApp ? m_pPrevApp->m_pszAppName : nullptr;
    }
    // The application owns the templates added to it and deletes them here.
    while (!m_templateList.IsEmpty())
        delete static_cast<CDocTemplate*>(m_templateList.RemoveHead());
    std::free(m_ownAppName);
    std::free(m_ownRegistryKey);
    std::free(m_ownProfileName);
    std::free(m_ownExeName);
    std::free(m_ownHelpFilePath);
    delete m_pRecentFileList;
}

// member is the pointer others read and owned is the one to free. Code that points member at a
// string of its own therefore never has that string freed here.
void CWinApp::SetOwned(LPCSTR& member, char*& owned, LPCSTR value)
{
    // The copy is made before the old string is freed, because value may point into that string.
    char* fresh = Dup(value);
    std::free(owned);
    owned = fresh;
    member = fresh;
}

BOOL CWinApp::InitApplication() { return TRUE; }

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate)
{
    // A template is entered once at most; a second entry would have the destructor delete it
    // twice.
    if (pTemplate && !m_templateList.Find(pTemplate))
        m_templateList.AddTail(pTemplate);
}

// Moves pos on to the next entry, or to null after the last. pos must not be null on the call.
CDocTemplate* CWinApp::GetNextDocTemplate(POSITION& pos) const
{
    return static_cast<CDocTemplate*>(m_templateList.GetNext(pos));
}

CDocument* CWinApp::OpenDocumentFile(LPCSTR lpszFileName)
{
    POSITION p = m_templateList.GetHeadPosition();
    // Only the first template in the list is asked to open the file.
    return p ? GetNextDocTemplate(p)->OpenDocumentFile(lpszFileName) : nullptr;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession)
{
    for (POSITION p = m_templateList.GetHeadPosition(); p;)
        GetNextDocTemplate(p)->CloseAllDocuments(bEndSession);
}
BOOL CWinApp::InitInstance() { return TRUE; }
// Writes the recent file list back, so an override has to call this one for the list to be saved.
int CWinApp::ExitInstance()
{
    SaveStdProfileSettings();
    return static_cast<int>(m_msgCur.wParam);
}

void CWinApp::LoadStdProfileSettings(UINT nMaxMRU)
{
    // A repeated call replaces the list. With 0 there is none, and adding and saving then do
    // nothing.
    delete m_pRecentFileList;
    m_pRecentFileList = nullptr;
    if (nMaxMRU == 0)
        return;
    // Numbering starts at 1, so the entries are File1, File2 and so on.
    m_pRecentFileList = new CRecentFileList(1, "Recent File List", "File%d", static_cast<int>(nMaxMRU));
    m_pRecentFileList->ReadList();
}

void CWinApp::SaveStdProfileSettings()
{
    if (m_pRecentFileList)
        m_pRecentFileList->WriteList();
}

void CWinApp::AddToRecentFileList(LPCSTR lpszPathName)
{
    if (m_pRecentFileList)
        m_pRecentFileList->Add(lpszPathName);
}

void CWinApp::WinHelp(DWORD_PTR dwData, UINT nCmd)
{
    CWnd* main = GetMainWnd();
    HWND owner = main ? main->GetSafeHwnd() : ::GetActiveWindow();
    AFX_WINHELP_HOOK hook = g_winHelpHook;
    if (hook)
        hook(owner, m_pszHelpFilePath, nCmd, dwData);
    else
        ::WinHelpA(owner, m_pszHelpFilePath, nCmd, dwData);
}

AFX_WINHELP_HOOK AfxSetWinHelpHook(AFX_WINHELP_HOOK pfnHook)
{
    // Returns the hook that was in force, so that a caller can restore it; null brings back the
    // system's WinHelp.
    AFX_WINHELP_HOOK prev = g_winHelpHook;
    g_winHelpHook = pfnHook;
    return prev;
}

// ---- CRecentFileList --------------------------------------------------------------------

CRecentFileList::CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize, int nMaxDispLen)
    : m_nSize(nSize > 0 ? nSize : 0), m_arrNames(new CString[nSize > 0 ? nSize : 1]), m_strSectionName(lpszSection),
      m_strEntryFormat(lpszEntryFormat), m_nStart(nStart), m_nMaxDisplayLength(nMaxDispLen)
{
}

CRecentFileList::~CRecentFileList() { delete[] m_arrNames; }

CString& CRecentFileList::operator[](int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        ClassLibIndexFault();
    return m_arrNames[nIndex];
}

void CRecentFileList::Add(LPCSTR lpszPathName)
{
    if (!lpszPathName || !*lpszPathName || m_nSize == 0)
        return;
    // Copied first, since the argument may point into one of the strings moved below.
    CString path(lpszPathName);
    // Where it already is (or the last place), everything before moves down by one.
    int at = m_nSize - 1;
    for (int i = 0; i < m_nSize; ++i) {
        // Case is ignored as in Windows file names, and the new spelling replaces the old one.
        if (m_arrNames[i].CompareNoCase(path) == 0) {
            at = i;
            break;
        }
    }
    // In a list A, B, C, adding C gives C, A, B; adding D gives D, A, B, and C drops out.
    for (int i = at; i > 0; --i)
        m_arrNames[i] = m_arrNames[i - 1];
    m_arrNames[0] = path;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    for (int i = nIndex; i < m_nSize - 1; ++i)
        m_arrNames[i] = m_arrNames[i + 1];
    // The last place is free after the others have moved up; removing the last entry itself comes
    // down to this line.
    m_arrNames[m_nSize - 1].Empty();
}

namespace {
CString EntryName(const CString& format, UINT n)
{
    CString name;
    name.Format(format, n);
    return name;
}
}  // namespace

void CRecentFileList::ReadList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    int kept = 0;
    for (int i = 0; i < m_nSize; ++i) {
        CString path = app->GetProfileString(m_strSectionName, EntryName(m_strEntryFormat, m_nStart + i));
        // Gaps are closed while reading: with File1 and File3 present, they land in places 0 and
        // 1. kept never passes i.
        if (!path.IsEmpty())
            m_arrNames[kept++] = path;
    }
    for (int i = kept; i < m_nSize; ++i)
        m_arrNames[i].Empty();
}

void CRecentFileList::WriteList()
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    for (int i = 0; i < m_nSize; ++i) {
        CString entry = EntryName(m_strEntryFormat, m_nStart + i);
        // A null value deletes the entry, so that a list that has become shorter leaves no old
        // names behind.
        app->WriteProfileString(m_strSectionName, entry, m_arrNames[i].IsEmpty() ? nullptr : m_arrNames[i].GetString());
    }
}

int CWinApp::Run()
{
    if (!m_pMainWnd) {
        // Nothing to show: a host that only runs InitInstance ends here.
        return ExitInstance();
    }
    return CWinThread::Run();
}

BOOL CWinApp::OnIdle(LONG lCount) { return CWinThread::OnIdle(lCount); }

int CWinApp::DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt)
{
    HWND owner = nullptr;
    CWnd* pMain = GetMainWnd();
    // A disabled window is not taken as owner, as it usually lies behind a modal dialog. An
    // enabled active window, such as that dialog, goes before the main window.
    if (pMain && pMain->m_hWnd && ::IsWindowEnabled(pMain->m_hWnd))
        owner = pMain->m_hWnd;
    HWND active = ::GetActiveWindow();
    if (active && ::IsWindowEnabled(active))
        owner = active;
    return AfxShowMessageBox(owner, lpszPrompt, m_pszAppName, nType);
}

void CWinApp::SetRegistryKey(LPCSTR lpszRegistryKey)
{
    // From here on a non-null m_pszRegistryKey sends the profile methods to the registry instead
    // of the INI file.
    SetOwned(m_pszRegistryKey, m_ownRegistryKey, lpszRegistryKey);
    // The profile name becomes the application name (the key below the company's).
    SetOwned(m_pszProfileName, m_ownProfileName, m_pszAppName);
}

void CWinApp::SetRegistryKey(UINT nIDRegistryKey)
{
    CString key;
    key.LoadString(nIDRegistryKey);
    SetRegistryKey(key.GetString());
}

// Opens the application's key below HKEY_CURRENT_USER\Software and makes the missing levels. The
// caller has to close the key; null means that it could not be had.
HKEY CWinApp::GetAppRegistryKey()
{
    if (!m_pszRegistryKey || !m_pszProfileName)
        return nullptr;
    HKEY hSoftware = nullptr, hCompany = nullptr, hApp = nullptr;
    DWORD disp;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_WRITE | KEY_READ, &hSoftware) != ERROR_SUCCESS)
        return nullptr;
    if (RegCreateKeyExA(hSoftware, m_pszRegistryKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ,
                        nullptr, &hCompany, &disp) == ERROR_SUCCESS) {
        RegCreateKeyExA(hCompany, m_pszProfileName, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ,
                        nullptr, &hApp, &disp);
        // The parent keys can be closed now, because a handle to a subkey stays valid without
        // them.
        RegCloseKey(hCompany);
    }
    RegCloseKey(hSoftware);
    return hApp;
}

// Makes the section if it is missing, which is why the writing methods use it and the reading ones
// call OpenSectionForRead. The caller closes the key.
HKEY CWinApp::GetSectionKey(LPCSTR lpszSection)
{
    if (!lpszSection)
        return nullptr;
    HKEY hApp = GetAppRegistryKey();
    if (!hApp)
        return nullptr;
    HKEY hSection = nullptr;
    DWORD disp;
    if (RegCreateKeyExA(hApp, lpszSection, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE | KEY_READ, nullptr,
                        &hSection, &disp) != ERROR_SUCCESS)
        hSection = nullptr;
    RegCloseKey(hApp);
    return hSection;
}

namespace {

// Opens Software\<key>\<profile>\<section> for reading only, without making it.
HKEY OpenSectionForRead(LPCSTR registryKey, LPCSTR profile, LPCSTR section)
{
    if (!registryKey || !profile || !section)
        return nullptr;
    CString path = CString("Software\\") + registryKey + "\\" + profile + "\\" + section;
    HKEY h = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &h) != ERROR_SUCCESS)
        return nullptr;
    return h;
}

// A registry value of the given type, read in full whatever its size.
bool ReadValue(HKEY h, LPCSTR entry, DWORD wantType, std::vector<BYTE>& out)
{
    DWORD type = 0, size = 0;
    // The first query asks for type and size alone. A value of another type counts as not found.
    if (RegQueryValueExA(h, entry, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != wantType)
        return false;
    for (int attempt = 0; attempt < 4; ++attempt) {
        // The extra byte keeps the buffer from being empty: for a value of size 0 a null data
        // pointer would turn the call into another size query.
        out.assign(size + 1, 0);
        DWORD got = size;
        LONG rc = RegQueryValueExA(h, entry, nullptr, &type, out.data(), &got);
        if (rc == ERROR_SUCCESS && type == wantType) {
            // Cut to the bytes really read, which drops the extra byte and covers a value that
            // shrank between the two calls.
            out.resize(got);
            return true;
        }
        if (rc != ERROR_MORE_DATA)
            return false;
        size = got;   // the value grew meanwhile
    }
    return false;
}

}  // namespace

UINT CWinApp::GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault)
{
    if (!lpszSection || !lpszEntry)
        return static_cast<UINT>(nDefault);
    if (m_pszRegistryKey) {
        HKEY h = OpenSectionForRead(m_pszRegistryKey, m_pszProfileName, lpszSection);
        if (!h)
            return static_cast<UINT>(nDefault);
        std::vector<BYTE> data;
        UINT value = static_cast<UINT>(nDefault);
        // The size is checked before the copy, so that a value of an odd length yields the
        // default.
        if (ReadValue(h, lpszEntry, REG_DWORD, data) && data.size() == sizeof(DWORD)) {
            DWORD d;
            std::memcpy(&d, data.data(), sizeof d);
            value = static_cast<UINT>(d);
        }
        RegCloseKey(h);
        return value;
    }
    // The INI text is read as a signed decimal number, as WriteProfileInt writes it.
    CString text = GetProfileString(lpszSection, lpszEntry, nullptr);
    text.Trim();
    if (text.IsEmpty())
        return static_cast<UINT>(nDefault);
    const char* p = text.GetString();
    bool negative = false;
    if (*p == '-' || *p == '+') {
        negative = (*p == '-');
        ++p;
    }
    // Text that does not start with a digit gives the default, while "12abc" gives 12, as reading
    // stops at the first other character.
    if (*p < '0' || *p > '9')
        return static_cast<UINT>(nDefault);
    // v is at most 0xFFFFFFFF before each step, so ten times that plus a digit fits easily in 64
    // bits.
    unsigned long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + static_cast<unsigned>(*p - '0');
        if (v > 0xFFFFFFFFull)
            v = 0xFFFFFFFFull;   // saturate rather than wrap
    }
    UINT u = static_cast<UINT>(v);
    // For "-5" this gives 0xFFFFFFFB, which is -5 again once the caller converts it to int.
    return negative ? static_cast<UINT>(0u - u) : u;
}

BOOL CWinApp::WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue)
{
    if (!lpszSection || !lpszEntry)
        return FALSE;
    if (m_pszRegistryKey) {
        HKEY h = GetSectionKey(lpszSection);
        if (!h)
            return FALSE;
        DWORD d = static_cast<DWORD>(nValue);
        LONG rc = RegSetValueExA(h, lpszEntry, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&d), sizeof d);
        RegCloseKey(h);
        return rc == ERROR_SUCCESS;
    }
    char text[16];
    // The longest text, "-2147483648", takes 12 bytes with its end mark.
    std::snprintf(text, sizeof text, "%d", nValue);
    return ::WritePrivateProfileStringA(lpszSection, lpszEntry, text, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault)
{
    if (!lpszSection || !lpszEntry)
        return CString(lpszDefault);
    if (m_pszRegistryKey) {
        HKEY h = OpenSectionForRead(m_pszRegistryKey, m_pszProfileName, lpszSection);
        if (!h)
            return CString(lpszDefault);
        std::vector<BYTE> data;
        CString value(lpszDefault);
        if (ReadValue(h, lpszEntry, REG_SZ, data)) {
            // The stored bytes up to the first NUL (a value need not be terminated).
            size_t n = 0;
            while (n < data.size() && data[n])
                ++n;
            value = CString(reinterpret_cast<const char*>(data.data()), static_cast<int>(n));
        }
        RegCloseKey(h);
        return value;
    }
    const char* def = lpszDefault ? lpszDefault : "";
    // The API reports a cut text only by returning size - 1, so the buffer grows fourfold from 256
    // bytes to 1 MB until the text fits with room to spare. Beyond that the default is returned.
    for (DWORD size = 256; size <= 0x100000; size *= 4) {
        CString out;
        char* buf = out.GetBuffer(static_cast<int>(size));
        DWORD n = ::GetPrivateProfileStringA(lpszSection, lpszEntry, def, buf, size, m_pszProfileName);
        if (n < size - 1) {
            out.ReleaseBuffer(static_cast<int>(n));
            return out;
        }
        out.ReleaseBuffer(0);
    }
    return CString(lpszDefault);
}

BOOL CWinApp::WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue)
{
    if (!lpszSection)
        return FALSE;
    if (m_pszRegistryKey) {
        // A null entry removes the whole section. A section that was not there counts as removed.
        if (!lpszEntry) {
            HKEY hApp = GetAppRegistryKey();
            if (!hApp)
                return FALSE;
            LONG rc = RegDeleteKeyA(hApp, lpszSection);
            RegCloseKey(hApp);
            return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND;
        }
        HKEY h = GetSectionKey(lpszSection);
        if (!h)
            return FALSE;
        LONG rc;
        // A null value removes the entry, and one already missing is no failure.
        // WritePrivateProfileStringA below treats null pointers in the same way.
        if (!lpszValue) {
            rc = RegDeleteValueA(h, lpszEntry);
            if (rc == ERROR_FILE_NOT_FOUND)
                rc = ERROR_SUCCESS;
        } else {
            // The length stored includes the terminating NUL, as REG_SZ expects.
            rc = RegSetValueExA(h, lpszEntry, 0, REG_SZ, reinterpret_cast<const BYTE*>(lpszValue),
                                static_cast<DWORD>(std::strlen(lpszValue) + 1));
        }
        RegCloseKey(h);
        return rc == ERROR_SUCCESS;
    }
    return ::WritePrivateProfileStringA(lpszSection, lpszEntry, lpszValue, m_pszProfileName);
}

BOOL CWinApp::GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, BYTE** ppData, UINT* pBytes)
{
    // Both results are cleared before anything can fail. On success the caller owns the buffer and
    // has to free it with delete[].
    if (!ppData || !pBytes)
        return FALSE;
    *ppData = nullptr;
    *pBytes = 0;
    if (!lpszSection || !lpszEntry)
        return FALSE;
    if (m_pszRegistryKey) {
        HKEY h = OpenSectionForRead(m_pszRegistryKey, m_pszProfileName, lpszSection);
        if (!h)
            return FALSE;
        std::vector<BYTE> data;
        bool ok = ReadValue(h, lpszEntry, REG_BINARY, data);
        RegCloseKey(h);
        if (!ok)
            return FALSE;
        *ppData = new BYTE[data.size() ? data.size() : 1];
        // An empty registry value succeeds with a count of 0 and a pointer that is still not null.
        if (!data.empty())
            std::memcpy(*ppData, data.data(), data.size());
        *pBytes = static_cast<UINT>(data.size());
        return TRUE;
    }
    CString text = GetProfileString(lpszSection, lpszEntry, nullptr);
    // Each byte takes two letters, so text of odd length cannot be valid.
    if (text.IsEmpty() || text.GetLength() % 2)
        return FALSE;
    int n = text.GetLength() / 2;
    BYTE* out = new BYTE[n];
    for (int i = 0; i < n; ++i) {
        char hi = text[2 * i], lo = text[2 * i + 1];
        if (hi < 'A' || hi > 'P' || lo < 'A' || lo > 'P') {
            delete[] out;
            return FALSE;
        }
        // Each letter from A to P stands for four bits, high half first: "DP" is 3 and 15, so
        // 0x3F.
        out[i] = static_cast<BYTE>(((hi - 'A') << 4) | (lo - 'A'));
    }
    *ppData = out;
    *pBytes = static_cast<UINT>(n);
    return TRUE;
}

BOOL CWinApp::WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, const BYTE* pData, UINT nBytes)
{
    // A null pointer is accepted only together with a length of 0.
    if (!lpszSection || !lpszEntry || (!pData && nBytes))
        return FALSE;
    if (m_pszRegistryKey) {
        HKEY h = GetSectionKey(lpszSection);
        if (!h)
            return FALSE;
        LONG rc = RegSetValueExA(h, lpszEntry, 0, REG_BINARY, pData, nBytes);
        RegCloseKey(h);
        return rc == ERROR_SUCCESS;
    }
    CString text;
    for (UINT i = 0; i < nBytes; ++i) {
        // The reverse of what GetProfileBinary reads: 0x3F becomes "D" and then "P". Letters keep
        // the INI text free of characters with a meaning there.
        text += static_cast<char>('A' + (pData[i] >> 4));
        text += static_cast<char>('A' + (pData[i] & 0x0F));
    }
    return WriteProfileString(lpszSection, lpszEntry, text);
}

HICON CWinApp::LoadIcon(LPCSTR lpszResourceName) const
{
    // The module that holds the resource is looked up first, as it may be a DLL and not the
    // program itself.
    return ::LoadIconA(AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCEA(14) /* RT_GROUP_ICON */),
                       lpszResourceName);
}
HICON CWinApp::LoadIcon(UINT nIDResource) const { return LoadIcon(MAKEINTRESOURCEA(nIDResource)); }
// A null instance selects the system's own icons.
HICON CWinApp::LoadStandardIcon(LPCSTR lpszIconName) const { return ::LoadIconA(nullptr, lpszIconName); }
HCURSOR CWinApp::LoadCursor(LPCSTR lpszResourceName) const
{
    return ::LoadCursorA(AfxFindResourceHandle(lpszResourceName, MAKEINTRESOURCEA(12) /* RT_GROUP_CURSOR */),
                         lpszResourceName);
}
HCURSOR CWinApp::LoadCursor(UINT nIDResource) const { return LoadCursor(MAKEINTRESOURCEA(nIDResource)); }
HCURSOR CWinApp::LoadStandardCursor(LPCSTR lpszCursorName) const { return ::LoadCursorA(nullptr, lpszCursorName); }

// ---- free functions -------------------------------------------------------------------

CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app ? app->GetMainWnd() : nullptr;
}

LPCSTR AfxGetAppName()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pszAppName : AfxGetModuleState()->m_lpszCurrentAppName;
}

CWinThread* AfxGetThread()
{
    // A thread without a thread object of its own is answered with the application of the current
    // module.
    CWinThread* own = AfxThreadState()->pCurrentThread;
    return own ? own : AfxGetApp();
}

BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    ClassLibInitCommonControls();
    AFX_MODULE_STATE* state = AfxGetAppModuleState();
    // A null instance leaves the handles already in the state as they are.
    if (hInstance) {
        state->m_hCurrentInstanceHandle = hInstance;
        state->m_hCurrentResourceHandle = hInstance;
    }
    // The application object was constructed before this call, without the start-up values; they
    // are filled in now.
    CWinApp* app = state->m_pCurrentWinApp;
    if (app) {
        app->m_hInstance = state->m_hCurrentInstanceHandle;
        app->m_hPrevInstance = hPrevInstance;
        app->m_lpCmdLine = lpCmdLine;
        app->m_nCmdShow = nCmdShow;
        app->m_nThreadID = GetCurrentThreadId();
    }
    return TRUE;
}

void AfxWinTerm()
{
    // The host ends: DLLs with applications of their own end theirs while their windows
    // and COM are still safe to use.
    ClassLibEndDllApps();
    AfxDeleteTempMaps();
    AfxOleTerm();
}

int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow)
{
    // The result when initialization fails or there is no application object.
    int result = -1;
    CWinApp* app = AfxGetApp();
    if (AfxWinInit(hInstance, hPrevInstance, lpCmdLine, nCmdShow) && app && app->InitApplication()) {
        // A failed InitInstance may already have made the main window. It is destroyed before
        // ExitInstance supplies the exit code.
        if (!app->InitInstance()) {
            if (app->m_pMainWnd && app->m_pMainWnd->m_hWnd)
                app->m_pMainWnd->DestroyWindow();
            result = app->ExitInstance();
        } else {
            result = app->Run();
        }
    }
    // Reached on every return path of the steps above, so cleanup also follows a failed start.
    AfxWinTerm();
    return result;
}

AFX_MESSAGEBOX_HOOK AfxSetMessageBoxHook(AFX_MESSAGEBOX_HOOK pfnHook)
{
    AFX_MESSAGEBOX_HOOK prev = g_messageBoxHook;
    g_messageBoxHook = pfnHook;
    return prev;
}

int AfxShowMessageBox(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType)
{
    // The hook is read at each call, and null selects the plain MessageBoxA.
    AFX_MESSAGEBOX_HOOK hook = g_messageBoxHook ? g_messageBoxHook : DefaultMessageBox;
    return hook(hWndOwner, lpszText ? lpszText : "", lpszCaption, nType);
}

int AfxMessageBox(LPCSTR lpszText, UINT nType, UINT nIDHelp)
{
    CWinApp* app = AfxGetApp();
    // The application picks the owner window and the caption; without one, the active window and
    // the module's name serve.
    if (app)
        return app->DoMessageBox(lpszText, nType, nIDHelp);
    return AfxShowMessageBox(::GetActiveWindow(), lpszText, AfxGetAppName(), nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp)
{
    CString text;
    text.LoadString(nIDPrompt);
    // -1 means that no help id was given, and the prompt's own id stands in.
    if (nIDHelp == static_cast<UINT>(-1))
        nIDHelp = nIDPrompt;
    return AfxMessageBox(text.GetString(), nType, nIDHelp);
}

void AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString)
{
    CString out;
    const char* p = lpszFormat ? lpszFormat : "";
    while (*p) {
        // Only one digit is read, so "%10" is argument 1 followed by "0". "%1 of %2" with "3" and
        // "7" becomes "3 of 7".
        if (p[0] == '%' && p[1] >= '1' && p[1] <= '9') {
            int i = p[1] - '1';
            // A placeholder without an argument is dropped from the result.
            if (i < nString && rglpsz && rglpsz[i])
                out += rglpsz[i];
            p += 2;
            continue;
        }
        // Copy a whole double-byte character so that its trail byte is never read as "%".
        if (IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1]) {
            out.Append(p, 2);
            p += 2;
            continue;
        }
        out += *p++;
    }
    // Assigned only at the end, because the format or an argument may point into rString itself.
    rString = out;
}

void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1)
{
    CString pattern;
    pattern.LoadString(nIDS);
    LPCSTR args[1] = {lpsz1};
    AfxFormatStrings(rString, pattern, args, 1);
}

void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2)
{
    CString pattern;
    pattern.LoadString(nIDS);
    LPCSTR args[2] = {lpsz1, lpsz2};
    AfxFormatStrings(rString, pattern, args, 2);
}
