// CWinThread and CWinApp: the application object, its message loop and its profile.
//
// The profile: after SetRegistryKey(key) the settings live under
// HKEY_CURRENT_USER\Software\<key>\<profile name>\<section> (the profile name is the
// application name); otherwise in the INI file m_pszProfileName (by default the application
// name with ".INI", which the system places in the Windows folder unless it is a full path).
// Numbers are REG_DWORD values in the registry and decimal texts in an INI file.
//
// m_pszAppName, m_pszRegistryKey, m_pszProfileName and m_pszExeName may be replaced by a
// host with texts of its own (a host keeps them alive); the object frees only its own copies.
#pragma once

#include <windows.h>

#include "ClassLibApi.h"
#include "CCmdTarget.h"
#include "CList.h"
#include "CString.h"
#include "ModuleState.h"

class CWnd;
class CDocTemplate;
class CDocument;

// The function a worker thread runs (AfxBeginThread); its result is the thread's exit code.
typedef UINT (__cdecl* AFX_THREADPROC)(LPVOID pParam);

// A thread of the library: the application's own (CWinApp) or a worker started with
// AfxBeginThread. A worker runs in the module state that was current where it was started
// (so AfxGetApp and AfxGetInstanceHandle answer as they did there) and has a thread state
// of its own (temporary wrappers, the creation hook, the message being handled), which is
// freed with its temporary wrappers and hook when the thread ends. The module state itself
// is shared with the starting thread: a worker never switches the resource handle (that
// would switch it for the starter too); it loads from an explicit module instead
// (CString::LoadString(HINSTANCE, UINT)).
class CLASSLIB_API CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    // A worker that will run pfnThreadProc(pParam) once CreateThread has started it.
    CWinThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam);
    ~CWinThread() override;   // closes the thread handle; the thread itself runs on

    CWnd* m_pMainWnd;
    CWnd* m_pActiveWnd;
    DWORD m_nThreadID;
    HANDLE m_hThread;         // NULL until CreateThread succeeds (and for the application)
    BOOL m_bAutoDelete;       // TRUE: the object deletes itself when its thread ends
    AFX_THREADPROC m_pfnThreadProc;
    LPVOID m_pThreadParams;

    operator HANDLE() const { return m_hThread; }
    // Starts the thread (dwCreateFlags CREATE_SUSPENDED keeps it waiting for ResumeThread)
    // in the current module state; FALSE when the system refuses.
    BOOL CreateThread(DWORD dwCreateFlags = 0, UINT nStackSize = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
    DWORD ResumeThread();
    DWORD SuspendThread();
    int GetThreadPriority();
    BOOL SetThreadPriority(int nPriority);
    // Called when the thread ends: deletes the object when m_bAutoDelete is set.
    virtual void Delete();

    virtual CWnd* GetMainWnd();
    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop: idle processing while the queue is empty, then PumpMessage; ends
    // with ExitInstance's result when WM_QUIT arrives.
    virtual int Run();
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    virtual BOOL PumpMessage();
    // lCount counts the idle calls since the last message: return TRUE for more idle time.
    virtual BOOL OnIdle(LONG lCount);
    virtual BOOL IsIdleMessage(MSG* pMsg);

    MSG m_msgCur;

private:
    AFX_MODULE_STATE* m_pStarterModuleState;   // the state the worker runs in
    friend unsigned __stdcall ClassLibThreadEntry(void* pThread);
};

// The recent-file list: at most nSize paths, newest first, kept in the application's profile
// as entries lpszEntryFormat (with the number from nStart) of section lpszSection.
class CLASSLIB_API CRecentFileList {
public:
    CRecentFileList(UINT nStart, LPCSTR lpszSection, LPCSTR lpszEntryFormat, int nSize, int nMaxDispLen = 0);
    virtual ~CRecentFileList();
    CRecentFileList(const CRecentFileList&) = delete;
    CRecentFileList& operator=(const CRecentFileList&) = delete;

    int GetSize() const { return m_nSize; }
    // An empty text where no path is kept.
    CString& operator[](int nIndex);
    // Puts the path first; the same path (compared without regard to case) is not kept twice,
    // and the oldest falls off a full list. An empty path is ignored.
    virtual void Add(LPCSTR lpszPathName);
    virtual void Remove(int nIndex);
    virtual void ReadList();
    virtual void WriteList();

    int m_nSize;
    CString* m_arrNames;
    CString m_strSectionName;
    CString m_strEntryFormat;
    UINT m_nStart;
    int m_nMaxDisplayLength;
};

class CLASSLIB_API CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // The object binds itself to the module state of the module it lives in (a host exe's
    // object to the application state, a DLL's static object to that DLL's own state); an
    // object on the heap or the stack to the current state. When it goes, the state's
    // previous application object is current again.
    explicit CWinApp(LPCSTR lpszAppName = nullptr);
    ~CWinApp() override;

    LPCSTR m_pszAppName;
    LPCSTR m_pszRegistryKey;
    LPCSTR m_pszProfileName;
    LPCSTR m_pszExeName;
    HINSTANCE m_hInstance;
    HINSTANCE m_hPrevInstance;
    LPSTR m_lpCmdLine;
    int m_nCmdShow;

    virtual BOOL InitApplication();
    BOOL InitInstance() override;
    int ExitInstance() override;
    int Run() override;
    BOOL OnIdle(LONG lCount) override;
    // Every message box of the application goes here (AfxMessageBox, CWnd::MessageBox).
    virtual int DoMessageBox(LPCSTR lpszPrompt, UINT nType, UINT nIDPrompt);

    // The recent-file list of nMaxMRU entries ("Recent File List", "File1"...), read from
    // the profile; ExitInstance writes it back. 0 keeps no list.
    void LoadStdProfileSettings(UINT nMaxMRU = 4);
    void SaveStdProfileSettings();
    virtual void AddToRecentFileList(LPCSTR lpszPathName);
    CRecentFileList* m_pRecentFileList;

    // The help file (by default the module's path with ".HLP"); a host may point it at a
    // text of its own, which it keeps alive. WinHelp shows help with it through the hook of
    // AfxSetWinHelpHook (by default the system's help program).
    LPCSTR m_pszHelpFilePath;
    virtual void WinHelp(DWORD_PTR dwData, UINT nCmd = HELP_CONTEXT);

    // Moves the profile into the registry under Software\<key>.
    void SetRegistryKey(LPCSTR lpszRegistryKey);
    void SetRegistryKey(UINT nIDRegistryKey);

    UINT GetProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nDefault);
    BOOL WriteProfileInt(LPCSTR lpszSection, LPCSTR lpszEntry, int nValue);
    CString GetProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszDefault = nullptr);
    // lpszEntry NULL removes the whole section, lpszValue NULL removes the entry.
    BOOL WriteProfileString(LPCSTR lpszSection, LPCSTR lpszEntry, LPCSTR lpszValue);
    // Bytes; in an INI file as a text of two letters per byte. *ppData is allocated with new[]
    // and belongs to the caller.
    BOOL GetProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, BYTE** ppData, UINT* pBytes);
    BOOL WriteProfileBinary(LPCSTR lpszSection, LPCSTR lpszEntry, const BYTE* pData, UINT nBytes);

    // Registry keys of the profile (to be closed by the caller); NULL without a registry key.
    HKEY GetAppRegistryKey();
    HKEY GetSectionKey(LPCSTR lpszSection);

    HICON LoadIcon(LPCSTR lpszResourceName) const;
    HICON LoadIcon(UINT nIDResource) const;
    HICON LoadStandardIcon(LPCSTR lpszIconName) const;
    HCURSOR LoadCursor(LPCSTR lpszResourceName) const;
    HCURSOR LoadCursor(UINT nIDResource) const;
    HCURSOR LoadStandardCursor(LPCSTR lpszCursorName) const;

    // Document templates: the application owns and deletes them.
    void AddDocTemplate(CDocTemplate* pTemplate);
    POSITION GetFirstDocTemplatePosition() const { return m_templateList.GetHeadPosition(); }
    CDocTemplate* GetNextDocTemplate(POSITION& pos) const;
    virtual CDocument* OpenDocumentFile(LPCSTR lpszFileName);
    void CloseAllDocuments(BOOL bEndSession);
    CPtrList m_templateList;

    AFX_MODULE_STATE* m_pModuleState;   // the state this object is the application of

private:
    CWinApp* m_pPrevApp;                // the state's application before this one
    void SetOwned(LPCSTR& member, char*& owned, LPCSTR value);
    char* m_ownAppName;
    char* m_ownRegistryKey;
    char* m_ownProfileName;
    char* m_ownExeName;
    char* m_ownHelpFilePath;
};

// The current module state's application object and its main window (NULL when none).
CLASSLIB_API CWinApp* AfxGetApp();
CLASSLIB_API CWnd* AfxGetMainWnd();
CLASSLIB_API LPCSTR AfxGetAppName();
// This thread's CWinThread: the worker's own object on a thread started by AfxBeginThread,
// the application object on any other thread.
CLASSLIB_API CWinThread* AfxGetThread();

// Starts a worker thread that runs pfnThreadProc(pParam) in the current module state; the
// thread object, or NULL when the thread could not be started (nothing is left behind then).
// With m_bAutoDelete (the default) the object deletes itself when the thread ends, so a
// caller that keeps the pointer past that point clears m_bAutoDelete first: start it with
// CREATE_SUSPENDED, clear the flag, then ResumeThread (and delete the object itself).
CLASSLIB_API CWinThread* AfxBeginThread(AFX_THREADPROC pfnThreadProc, LPVOID pParam,
                                        int nPriority = THREAD_PRIORITY_NORMAL, UINT nStackSize = 0,
                                        DWORD dwCreateFlags = 0, LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);
// Ends the calling worker thread at once with nExitCode, after freeing its thread state
// (and its object when bDelete and m_bAutoDelete are set). Only for threads of AfxBeginThread.
CLASSLIB_API void AfxEndThread(UINT nExitCode, BOOL bDelete = TRUE);

// Start-up of a host: binds the instance and command line to the application object.
CLASSLIB_API BOOL AfxWinInit(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);
// The end of a host's life: temporary objects freed, OLE of AfxOleInit undone.
CLASSLIB_API void AfxWinTerm();
// The whole life of a host application: AfxWinInit, InitApplication, InitInstance, Run.
CLASSLIB_API int AfxWinMain(HINSTANCE hInstance, HINSTANCE hPrevInstance, LPSTR lpCmdLine, int nCmdShow);

// Message boxes. Every box of the library goes through one hook, which tests may replace;
// the default shows the system's message box. Returns the previous hook.
typedef int (*AFX_MESSAGEBOX_HOOK)(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType);
CLASSLIB_API AFX_MESSAGEBOX_HOOK AfxSetMessageBoxHook(AFX_MESSAGEBOX_HOOK pfnHook);
CLASSLIB_API int AfxShowMessageBox(HWND hWndOwner, LPCSTR lpszText, LPCSTR lpszCaption, UINT nType);
CLASSLIB_API int AfxMessageBox(LPCSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
CLASSLIB_API int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);

// Help requests. Every WinHelp of the library goes through one hook, which tests may
// replace; the default calls the system's WinHelp. Returns the previous hook.
typedef BOOL (*AFX_WINHELP_HOOK)(HWND hWndMain, LPCSTR lpszHelpFile, UINT nCmd, DWORD_PTR dwData);
CLASSLIB_API AFX_WINHELP_HOOK AfxSetWinHelpHook(AFX_WINHELP_HOOK pfnHook);

// "%1" and "%2" in a string-table text replaced by the given texts.
CLASSLIB_API void AfxFormatString1(CString& rString, UINT nIDS, LPCSTR lpsz1);
CLASSLIB_API void AfxFormatString2(CString& rString, UINT nIDS, LPCSTR lpsz1, LPCSTR lpsz2);
// The same on a given pattern: each "%n" (n 1 to 9) becomes the n-th text of the array.
CLASSLIB_API void AfxFormatStrings(CString& rString, LPCSTR lpszFormat, LPCSTR const* rglpsz, int nString);

// Frees the temporary wrapper objects made by FromHandle calls (windows, device contexts,
// GDI objects) on this thread; the message loop calls it when idle.
CLASSLIB_API void AfxDeleteTempMaps();
