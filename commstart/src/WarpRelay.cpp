/*
 * Brings the device line up and down through two companion objects, runs backups and restores over
 * it, and keeps the line settings in the application's profile. LineOn and LineOff drive the
 * companions step by step, and two state words record which steps are open, so closing follows
 * what is marked there. A transfer runs on a worker thread whose end comes back as a posted window
 * message, while the calling thread pumps messages inside Transfer. Both companions have to be set
 * before the relay's window is created, because OnCreate fails without them.
 */
#include "WarpRelay.h"

#include "BoundedText.h"
#include "CWinApp.h"
#include "InterPass.h"
#include "JobraskGlobals.h"
#include "ModuleState.h"
#include "ProxyPass.h"
#include "ViewMessageDlg.h"
#include "dufrel.h"
#include "marquet.h"

namespace {

const char kCaption[] = "Solvandra";
const char kCommProp[] = "CommProp";


}  // namespace

IMPLEMENT_DYNAMIC(CWarpRelay, CWnd)

BEGIN_MESSAGE_MAP(CWarpRelay, CWnd)
    ON_WM_CREATE()
    ON_REGISTERED_MESSAGE(g_nMsgBackupEnd, OnTransferEnd)
    ON_REGISTERED_MESSAGE(g_nMsgRestoreEnd, OnTransferEnd)
END_MESSAGE_MAP()

CWarpRelay::CWarpRelay(CWnd* parent)
    : m_pParentWnd(parent), m_pProxyPass(nullptr), m_pInterPass(nullptr), m_pViewMessage(nullptr),
      m_hRelayMap(nullptr), m_hProxyMap(nullptr), m_hInterMap(nullptr), m_dwState1(0), m_dwState2(0),
      m_dwReserved1(0), m_dwReserved2(0), m_bTornDown(FALSE), m_bChannelClosed(TRUE), m_pProxyView(nullptr),
      m_pInterView(nullptr), m_bTransferRunning(FALSE), m_bTransferDone(FALSE), m_nTransferResult(0),
      m_nDeferredNotify(0)
{
    GetAllMessageID(g_nSuiteMessageID);
    // Only raw memory is made here; the companions are built in it later. A null view means that
    // the mapping failed or that its name was already taken, and the maker has to check for it.
    m_pProxyView = JobraskCreateMap("PROXYPASS_MAP", XEL_PROXY_MAP_SIZE, &m_hProxyMap);
    m_pInterView = JobraskCreateMap("INTERPASS_MAP", XEL_INTER_MAP_SIZE, &m_hInterMap);
}

CWarpRelay::~CWarpRelay()
{
    m_dwState1 = 0;
    m_dwState2 = 0;
    CloseViewMessage();
    // No companion destructor runs here: whoever built the objects in these views destroys them
    // first, as JobraskDestroyRelay does. The relay's own mapping is left alone, since this object
    // still lives in it.
    for (auto* view : {&m_pProxyView, &m_pInterView}) {
        if (*view)
            ::UnmapViewOfFile(*view);
        *view = nullptr;
    }
    for (HANDLE* h : {&m_hProxyMap, &m_hInterMap}) {
        if (*h)
            ::CloseHandle(*h);
        *h = nullptr;
    }
    m_pProxyPass = nullptr;
    m_pInterPass = nullptr;
}

int CWarpRelay::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    // Returning -1 makes the creation of the window fail.
    if (CWnd::OnCreate(lpCreateStruct) == -1 || !m_pProxyPass || !m_pInterPass)
        return -1;
    const CRect rect(10, 10, 20, 20);
    if (!m_pProxyPass->Create(nullptr, nullptr, WS_CHILD | WS_BORDER, rect, this, 22) ||
        !m_pInterPass->Create(nullptr, nullptr, WS_CHILD | WS_BORDER, rect, this, 22))
        return -1;
    return 0;
}

// Leaves the result and the flag for the loop in Transfer, which does the rest of the work after
// its wait.
LRESULT CWarpRelay::OnTransferEnd(WPARAM wParam, LPARAM)
{
    // Also when another loop (a box the host shows meanwhile) hands the end message out.
    m_nTransferResult = static_cast<int>(wParam);
    m_bTransferDone = TRUE;
    return 0;
}

void CWarpRelay::SetCProxyPass(CProxyPass* pProxyPass)
{
    // Only an object built at the start of the relay's own view is taken. Another pointer, or
    // null, leaves the present companion as it is.
    if (pProxyPass && static_cast<void*>(pProxyPass) == m_pProxyView)
        m_pProxyPass = pProxyPass;
}

void CWarpRelay::SetCInterPass(CInterPass* pInterPass)
{
    if (pInterPass && static_cast<void*>(pInterPass) == m_pInterView)
        m_pInterPass = pInterPass;
}

CProxyPass* CWarpRelay::GetCProxyPass() { return m_pProxyPass; }
CInterPass* CWarpRelay::GetCInterPass() { return m_pInterPass; }
CWnd* CWarpRelay::GetParentWnd() { return m_pParentWnd; }

BOOL CWarpRelay::SetWEXAObj(CWEXAObj* pWEXAObj)
{
    if (!pWEXAObj || !m_pInterPass)
        return FALSE;
    return m_pInterPass->SetWEXAObj(pWEXAObj);
}

BOOL CWarpRelay::SetReceiveDB(long id) { return m_pInterPass ? m_pInterPass->SetReceiveDB(id) : FALSE; }
long CWarpRelay::GetReceiveDBID() { return m_pInterPass ? m_pInterPass->GetReceiveDBID() : 0; }

YORLO* CWarpRelay::GetYorlo()
{
    // Any nonzero flag counts as closed, also a library answer such as 9 kept from a refused open.
    // What is returned points at the companion's own handle, so it must not outlive the companion.
    if (m_bChannelClosed || !m_pInterPass)
        return nullptr;
    return &m_pInterPass->m_hYorlo;
}

void CWarpRelay::SetSOLVSecretPassWord(const char* password)
{
    // Without a companion the password is dropped silently; it is not kept here for later.
    if (m_pProxyPass)
        m_pProxyPass->KeepSecret(password);
}

void CWarpRelay::SetPDAPassWord(const char* user, const char* password)
{
    if (m_pProxyPass)
        m_pProxyPass->KeepDevice(user, password);
}

// ---- line on and off ------------------------------------------------------------------

BOOL CWarpRelay::LineOn()
{
    CProxyPass* proxy = m_pProxyPass;
    CInterPass* inter = m_pInterPass;
    if (Busy() || !proxy || !inter)
        return FALSE;
    // A registration that already exists is reused. When a new one fails, InterError shows the box
    // and closes the proxy as well.
    if (proxy->GetProxyState() == MARQUET_PROXY_NONE && !proxy->ProxyOpen()) {
        InterError(IDS_XEL_INIT);
        return FALSE;
    }
    // Evaluation stops at the first refusal, so the line is opened only after both passwords went
    // through. A failure at any of the three gives up the registration too.
    if (!proxy->SendSecretPassWord() || !proxy->SendPDAPassWord() || !proxy->LineOpen()) {
        proxy->ProxyClose();
        return FALSE;
    }
    // The receive database has to be set between opening the channel and connecting, because a
    // choice made earlier was only kept. If a later step fails, an opened channel stays open and
    // marked in m_dwState1, where LineOff finds it.
    if (!inter->CommOpen() || !inter->SetReceiveDB(inter->GetReceiveDBID()) || !inter->Connect()) {
        proxy->ProxyClose();
        MarquetModemLine(TRUE);
        return FALSE;
    }
    return TRUE;
}

BOOL CWarpRelay::LineOff()
{
    CProxyPass* proxy = m_pProxyPass;
    CInterPass* inter = m_pInterPass;
    // A busy proxy refuses the whole call before the first step, so the state stays as it was.
    if (Busy() || !proxy || !inter || proxy->GetProxyState() == MARQUET_PROXY_BUSY)
        return FALSE;
    // Each step as far as it is open; a failed step is in the state words, not in the result.
    if ((m_dwState1 & RELAY_CONNECTION_GROUP) == RELAY_CONNECTED)
        inter->Disconnect();
    // The steps go in the reverse order of LineOn: connection, channel, line, registration. Each
    // test compares a whole group with one value, so a further bit of that group set beside it
    // skips the step.
    if ((m_dwState1 & RELAY_CHANNEL_GROUP) == RELAY_CHANNEL_OPEN)
        inter->CommClose();
    if ((m_dwState2 & RELAY_LINE_GROUP) == RELAY_LINE_OPEN)
        proxy->LineClose();
    if ((m_dwState2 & RELAY_REGISTRATION_GROUP) == RELAY_REGISTERED)
        proxy->ProxyClose();
    return TRUE;
}

BOOL CWarpRelay::InterProxyOpen()
{
    // The box is only a courtesy: its result is ignored, and closing does nothing if none could be
    // made.
    ViewMessage();
    // A line is opened only for a LineInfo of 1. With any other value, also the 0 of a missing
    // entry, the call reports success and opens nothing.
    const BOOL result = GetLineInfo() == 1 ? LineOn() : TRUE;
    CloseViewMessage();
    return result;
}

BOOL CWarpRelay::InterProxyClose()
{
    // The setting is read anew, not remembered from the opening.
    if (GetLineInfo() == 1)
        return LineOff();
    return TRUE;
}

// Closes the connection and the channel but leaves line and registration up, so that a transfer,
// which refuses a standing connection, can follow.
BOOL CWarpRelay::InterDestroy(long)
{
    CInterPass* inter = m_pInterPass;
    if (Busy() || !inter)
        return FALSE;
    const bool channelOpen = (m_dwState1 & RELAY_CHANNEL_GROUP) == RELAY_CHANNEL_OPEN;
    if (!m_bTornDown) {
        if (channelOpen) {
            // Set only when an open channel was found, so a call with nothing open does not use up
            // the one full teardown.
            m_bTornDown = TRUE;
            if ((m_dwState1 & RELAY_CONNECTION_GROUP) == RELAY_CONNECTED)
                inter->Disconnect();
            inter->CommClose();
        }
    } else if (channelOpen && !(m_dwState1 & RELAY_CONNECTED) && (m_dwState1 & RELAY_DISCONNECT_FAILED)) {
        // After that teardown a channel is closed only if the connection bit is gone and a failed
        // disconnect is marked. One opened anew without that mark stays open.
        inter->CommClose();
    }
    return TRUE;
}

// ---- backup and restore ---------------------------------------------------------------

namespace {

// Runs on the worker thread and hands its result over as the wParam of a posted message, writing
// no member of the relay itself. The relay must outlive it, which is why a deletion waits for the
// transfer.
UINT __cdecl BackupWorker(LPVOID p)
{
    CWarpRelay* relay = static_cast<CWarpRelay*>(p);
    const int result = relay->GetCInterPass()->RunTransfer(false);
    ::PostMessageA(relay->m_hWnd, g_nMsgBackupEnd, static_cast<WPARAM>(result), 0);
    return 0;
}

UINT __cdecl RestoreWorker(LPVOID p)
{
    CWarpRelay* relay = static_cast<CWarpRelay*>(p);
    const int result = relay->GetCInterPass()->RunTransfer(true);
    ::PostMessageA(relay->m_hWnd, g_nMsgRestoreEnd, static_cast<WPARAM>(result), 0);
    return 0;
}

}  // namespace

BOOL CWarpRelay::DataBackup(int) { return Transfer(false, nullptr, nullptr); }

BOOL CWarpRelay::DataRestore(int, const char* path, CTime* time) { return Transfer(true, path, time); }

BOOL CWarpRelay::Transfer(bool restore, const char* path, CTime* time)
{
    CInterPass* inter = m_pInterPass;
    // The window is required because the worker posts its end to it.
    if (Busy() || !inter || !m_hWnd)
        return FALSE;
    BeginWaitCursor();
    m_dwState1 |= RELAY_TRANSFER_RUNNING;
    // A standing connection is not dropped here: the caller lets it go first, for example through
    // InterDestroy.
    if ((m_dwState1 & RELAY_CONNECTION_GROUP) == RELAY_CONNECTED) {
        InterError(restore ? IDS_XEL_BUSY_RESTORE : IDS_XEL_BUSY_BACKUP);
        EndWaitCursor();
        return FALSE;
    }
    if (restore) {
        // A path that does not fit the buffer whole is not cut: the restore is refused.
        if (!path || !FitsBuffer(path, sizeof inter->m_szRestorePath)) {
            m_dwState1 = (m_dwState1 & ~RELAY_TRANSFER_RUNNING) | RELAY_TRANSFER_FAILED;
            InterError(IDS_XEL_TRANSFER_ERROR);
            EndWaitCursor();
            return FALSE;
        }
        // One byte less than the buffer, because CopyBoundedText writes the NUL after the maxBytes
        // it may copy.
        CopyBoundedText(inter->m_szRestorePath, sizeof inter->m_szRestorePath - 1, path);
        inter->m_RestoreTime = time ? *time : CTime();
    }
    if (!inter->CanTransfer()) {
        EndWaitCursor();
        return FALSE;
    }
    m_bTransferRunning = TRUE;
    // An earlier transfer leaves this TRUE, which would end the wait below at once.
    m_bTransferDone = FALSE;
    CWinThread* worker = AfxBeginThread(restore ? &RestoreWorker : &BackupWorker, this);
    if (!worker) {
        // Nothing will end the wait: no wait at all.
        m_bTransferRunning = FALSE;
        m_dwState1 &= ~RELAY_TRANSFER_RUNNING;
        InterError(IDS_XEL_TRANSFER_ERROR);
        EndWaitCursor();
        return FALSE;
    }
    // The caller's messages go on meanwhile; the relay's own are dropped, a WM_QUIT is kept
    // for the caller's loop, and the thread sleeps while nothing comes.
    const UINT endMsg = restore ? g_nMsgRestoreEnd : g_nMsgBackupEnd;
    bool quit = false;
    WPARAM quitCode = 0;
    // The inner loop empties the queue and the outer one sleeps until new input comes. Both test
    // the flag, so no further message is taken from the caller once the end has arrived.
    while (!m_bTransferDone) {
        MSG msg;
        while (!m_bTransferDone && ::PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                quit = true;
                quitCode = msg.wParam;
            } else if (msg.hwnd == m_hWnd) {
                if (msg.message == endMsg)
                    OnTransferEnd(msg.wParam, msg.lParam);
            } else {
                ::TranslateMessage(&msg);
                ::DispatchMessageA(&msg);
            }
        }
        if (!m_bTransferDone)
            ::MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    }
    m_bTransferRunning = FALSE;
    // Kept in a local, since the relay may already be destroyed when the function returns.
    const BOOL result = inter->EndTransfer(m_nTransferResult);
    EndWaitCursor();
    // What waited for the transfer: a close the proxy asked for, the host's quit, the
    // deletion of the relay (after which nothing of it may be touched).
    if (const UINT code = m_nDeferredNotify) {
        // Cleared before the call, so the code is no longer pending while its handler runs.
        m_nDeferredNotify = 0;
        m_pProxyPass->HandleNotify(code);
    }
    // PeekMessageA has taken the WM_QUIT out of the queue; unless it is posted again with its
    // code, the host's loop would not end.
    if (quit)
        ::PostQuitMessage(static_cast<int>(quitCode));
    if (g_bRelayDeletePending)
        JobraskDestroyRelay();
    return result;
}

// ---- messages and settings ------------------------------------------------------------

int CWarpRelay::XELMessageBox(UINT nID, UINT nType)
{
    // From the library's own module, whatever the resource handle of the moment.
    char text[512] = {0};
    ::LoadStringA(g_hJobraskInstance, nID, text, sizeof text);
    // If the string cannot be loaded, the zeroed buffer gives a box with empty text.
    return AfxShowMessageBox(m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr, text, kCaption, nType);
}

// Shows the box first, then undoes the state that the error makes void. Other ids only show their
// box.
void CWarpRelay::InterError(UINT nID)
{
    XELMessageBox(nID, MB_ICONSTOP);
    if (nID == IDS_XEL_INIT && m_pProxyPass)
        m_pProxyPass->ProxyClose();
    else if (nID == IDS_XEL_NOT_OPEN)
        m_dwState1 &= ~RELAY_CONNECTION_GROUP;
    else if (nID == IDS_XEL_NO_TRANSFER)
        m_dwState1 &= ~RELAY_TRANSFER_GROUP;
}

namespace {

// A missing entry and a missing application object both read as 0, so callers cannot tell them
// from a stored 0.
int ReadCommProp(const char* key)
{
    CWinApp* app = AfxGetApp();
    return app ? static_cast<int>(app->GetProfileInt(kCommProp, key, 0)) : 0;
}

}  // namespace

BOOL CWarpRelay::WriteCommProp(const char* key, int value)
{
    CWinApp* app = AfxGetApp();
    if (app && app->WriteProfileInt(kCommProp, key, value))
        return TRUE;
    InterError(IDS_XEL_REGISTRY);
    return FALSE;
}

UINT CWarpRelay::GetSendMode() { return static_cast<UINT>(ReadCommProp("SendMode")); }

int CWarpRelay::GetLineMode(UINT kind)
{
    if (kind == 1)
        return ReadCommProp("LineIRMode");
    if (kind == 2)
        return ReadCommProp("LineCOMMode");
    return 0;
}

BOOL CWarpRelay::SetLineMode(UINT kind, int value)
{
    // Checked before writing, so a refusal leaves the profile untouched and shows no box. Kind 2
    // with value 1 stores LineCOMMode as 1, while kind 2 with value 2 is refused.
    if ((kind != 1 && kind != 2) || (value != 0 && value != 1))
        return FALSE;
    return WriteCommProp(kind == 1 ? "LineIRMode" : "LineCOMMode", value);
}

int CWarpRelay::GetLineInfo() { return ReadCommProp("LineInfo"); }

BOOL CWarpRelay::SetLineInfo(int info) { return WriteCommProp("LineInfo", info); }

// ---- the progress box -----------------------------------------------------------------

BOOL CWarpRelay::ViewMessage()
{
    if (m_pViewMessage)
        return TRUE;
    CViewMessageDlg* dlg = new CViewMessageDlg(m_pParentWnd);
    if (!dlg->Create(m_pParentWnd)) {
        // The member is not set yet, so the failed dialog is deleted here and CloseViewMessage
        // will find nothing.
        delete dlg;
        return FALSE;
    }
    m_pViewMessage = dlg;
    return TRUE;
}

void CWarpRelay::CloseViewMessage()
{
    if (!m_pViewMessage)
        return;
    m_pViewMessage->DestroyWindow();
    delete m_pViewMessage;
    // Cleared so that a second call, such as the destructor's, returns at once and a later
    // ViewMessage makes a new box.
    m_pViewMessage = nullptr;
}
