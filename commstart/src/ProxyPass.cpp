/*
 * Stands between the relay and the engine proxy: it registers this window for notifications,
 * passes on the passwords, opens and closes the line, and records registration and line in the
 * relay's second state word. Texts from the host rest in Secrets until the two Send methods hand
 * them over. Events come back through OnProxyNotify, which sends opened and closed on to the host
 * window and turns a lost line or a cut request into HandleNotify, at once or, during a transfer,
 * by way of the relay's deferred code.
 */
#include "ProxyPass.h"

#include <cstring>
#include <string>

#include "BoundedText.h"
#include "JobraskGlobals.h"
#include "WarpRelay.h"
#include "marquet.h"
#include "vh.h"
#include "yorlo.h"

// The texts the host hands over: in this process's memory only, wiped when they go.
struct CProxyPass::Secrets {
    std::string secret, password, user;
    ~Secrets() { Wipe(); }
    static void WipeText(std::string& s)
    {
        // Volatile keeps the compiler from dropping these writes, which it could otherwise treat
        // as dead because the string is cleared right after.
        volatile char* p = s.empty() ? nullptr : &s[0];
        for (size_t i = 0; i < s.size(); ++i)
            p[i] = 0;
        s.clear();
    }
    void Wipe()
    {
        WipeText(secret);
        WipeText(password);
        WipeText(user);
    }
};

IMPLEMENT_DYNAMIC(CProxyPass, CWnd)

BEGIN_MESSAGE_MAP(CProxyPass, CWnd)
    ON_REGISTERED_MESSAGE(g_nMsgProxyNotify, OnProxyNotify)
    ON_REGISTERED_MESSAGE(g_nSuiteMessageID[39], OnForward)
    ON_REGISTERED_MESSAGE(g_nSuiteMessageID[40], OnForward)
    ON_REGISTERED_MESSAGE(g_nSuiteMessageID[41], OnForward)
    ON_REGISTERED_MESSAGE(g_nSuiteMessageID[42], OnForward)
    ON_REGISTERED_MESSAGE(g_nSuiteMessageID[43], OnForward)
    ON_REGISTERED_MESSAGE(g_nSuiteMessageID[44], OnForward)
END_MESSAGE_MAP()

CProxyPass::CProxyPass(CWarpRelay* pRelay) : m_pRelay(pRelay), m_pSecrets(new Secrets)
{
    std::memset(m_szSOLVSecretPassWord, 0, sizeof m_szSOLVSecretPassWord);
    std::memset(m_szPDAPassWord, 0, sizeof m_szPDAPassWord);
    std::memset(m_szPDAUser, 0, sizeof m_szPDAUser);
}

CProxyPass::~CProxyPass()
{
    // A registration left at the end would outlive the window the proxy reports to.
    if ((m_pRelay->m_dwState2 & RELAY_REGISTERED) && MarquetProxyState() != MARQUET_PROXY_NONE)
        MarquetUnregister();
    // Deleting the structure runs its destructor, which wipes the three texts before their memory
    // is released.
    delete m_pSecrets;
    m_pSecrets = nullptr;
}

void CProxyPass::KeepSecret(const char* password)
{
    // The old text goes first, so a NULL or an overlong password leaves the secret empty and never
    // the previous one in force.
    Secrets::WipeText(m_pSecrets->secret);
    if (password && FitsBuffer(password, sizeof m_szSOLVSecretPassWord))
        m_pSecrets->secret = password;
}

void CProxyPass::KeepDevice(const char* user, const char* password)
{
    Secrets::WipeText(m_pSecrets->password);
    Secrets::WipeText(m_pSecrets->user);
    // Both texts are kept or neither: a user that fits beside a password of 256 bytes leaves both
    // empty.
    if (!FitsBuffer(user, sizeof m_szPDAUser) || !FitsBuffer(password, sizeof m_szPDAPassWord))
        return;
    m_pSecrets->password = password ? password : "";
    m_pSecrets->user = user ? user : "";
}

BOOL CProxyPass::ProxyOpen()
{
    // The proxy reports to this window handle, so the window must have been created before the
    // call.
    if (MarquetRegister(m_hWnd, g_nMsgProxyNotify) == 1) {
        m_pRelay->m_dwState2 |= RELAY_REGISTERED;
        return TRUE;
    }
    m_pRelay->InterError(IDS_XEL_INIT);
    m_pRelay->m_dwState2 |= RELAY_REGISTER_FAILED;
    return FALSE;
}

BOOL CProxyPass::ProxyClose()
{
    if (GetProxyState() == MARQUET_PROXY_NONE)
        return TRUE;
    // After a refusal the registered bit stays set, which lets the destructor try to unregister
    // once more.
    if (MarquetUnregister() != 1)
        return FALSE;
    m_pRelay->m_dwState2 &= ~RELAY_REGISTRATION_GROUP;
    return TRUE;
}

int CProxyPass::GetProxyState() { return MarquetProxyState(); }

BOOL CProxyPass::SendSecretPassWord()
{
    if (m_pSecrets->secret.empty()) {
        MarquetSetPassword("", MD5::Calc(""));
        return TRUE;
    }
    if (MarquetSetPassword(m_pSecrets->user.c_str(), m_pSecrets->secret.c_str()) != 1) {
        m_pRelay->InterError(IDS_XEL_PASSWORD);
        return FALSE;
    }
    return TRUE;
}

BOOL CProxyPass::SendPDAPassWord()
{
    if (m_pSecrets->password.empty()) {
        MarquetSetDevicePassword("", MD5::Calc(""));
        return TRUE;
    }
    // The device password itself is not handed over here, only its MD5 digest together with the
    // user.
    CString digest = MD5::Calc(m_pSecrets->password.c_str());
    const int answer = MarquetSetDevicePassword(m_pSecrets->user.c_str(), digest);
    if (answer != 1) {
        m_pRelay->InterError(IDS_XEL_NO_PARTNER);
        return FALSE;
    }
    return TRUE;
}

BOOL CProxyPass::LineOpen()
{
    const int state = GetProxyState();
    // These two states end the attempt quietly, with no box and no failure bit.
    if (state == MARQUET_PROXY_LEFT || state == MARQUET_PROXY_BUSY)
        return FALSE;
    CString a1, a2, a3, a4, a5, a6;
    YorloGetLineSettings(&a1, &a2, &a3, &a4, &a5, &a6);
    // Both tests ignore case, and the second looks at the first five characters only, so "modem"
    // with "FLOW=x" takes this branch.
    if (a3.CompareNoCase("MODEM") == 0 && a5.Left(5).CompareNoCase("flow=") == 0) {
        // The modem line is the communication library's: it is only taken and given back.
        if (MarquetModemLine(FALSE) == 1) {
            MarquetModemLine(TRUE);
            return TRUE;
        }
        if (m_pRelay->XELMessageBox(IDS_XEL_MODULE_BUSY, MB_YESNO | MB_ICONEXCLAMATION) == IDYES &&
            MarquetModemLine(TRUE) == 1)
            return TRUE;
        m_pRelay->InterError(IDS_XEL_INIT);
        return FALSE;
    }
    // Six fields of 64 bytes at most, each ending in a NUL: a5, a4, a3, a1, a6, a2.
    char block[MARQUET_SETTINGS_SIZE] = {0};
    const CString* fields[6] = {&a5, &a4, &a3, &a1, &a6, &a2};
    // The field's place follows the array above, not the number in the name: with 64-byte fields
    // a3 (i = 2) starts at 128 and a2 (i = 5) at 320. At most 63 bytes are copied, and the zeroed
    // block supplies the ending NUL.
    for (int i = 0; i < 6; ++i)
        CopyBoundedText(block + i * MARQUET_FIELD_SIZE, MARQUET_FIELD_SIZE - 1, *fields[i]);
    // The first try passes FALSE. Only when it is refused is the user asked, and only a Yes leads
    // to the second try with TRUE; a No falls through to the failure below.
    if (MarquetLineOpen(block, FALSE) == 1 ||
        (m_pRelay->XELMessageBox(IDS_XEL_MODULE_BUSY, MB_YESNO | MB_ICONEXCLAMATION) == IDYES &&
         MarquetLineOpen(block, TRUE) == 1)) {
        m_pRelay->m_dwState2 |= RELAY_LINE_OPEN;
        return TRUE;
    }
    m_pRelay->m_dwState2 |= RELAY_LINE_OPEN_FAILED;
    m_pRelay->InterError(IDS_XEL_INIT);
    return FALSE;
}

BOOL CProxyPass::LineClose()
{
    if (MarquetLineClose() == 1) {
        // Clears the failure bit of an earlier open along with the open bit; when the proxy
        // refuses to close, both stay as they are.
        m_pRelay->m_dwState2 &= ~RELAY_LINE_GROUP;
        return TRUE;
    }
    m_pRelay->InterError(IDS_XEL_CLOSE_FAILED);
    return FALSE;
}

LRESULT CProxyPass::OnProxyNotify(WPARAM wParam, LPARAM)
{
    const int lineState = MarquetLineState();
    // Lets through only high words 1 to 16: 0x100000 gives code 16, while 0xFFFF would give 0 and
    // is dropped.
    if (wParam < 0x10000 || wParam > 0x10FFFF)
        return 1;
    const UINT code = HIWORD(wParam);
    switch (code) {
    case MARQUET_NOTIFY_LINE:
        if (lineState != MARQUET_LINE_LOST)
            return 1;
        break;
    case MARQUET_NOTIFY_OPENED:
        // SendMessage waits for the host window, and its answer becomes the answer to the proxy's
        // notification.
        return m_pRelay->GetParentWnd()->SendMessage(g_nSuiteMessageID[XEL_LINE_OPENED], 0, 0);
    case MARQUET_NOTIFY_CLOSED:
        return m_pRelay->GetParentWnd()->SendMessage(g_nSuiteMessageID[XEL_LINE_CLOSED], 0, 0);
    case MARQUET_NOTIFY_LEAVE:
        break;
    default:
        return 1;
    }
    // A close while a backup or restore uses the channel waits until it is over.
    if (m_pRelay->Busy()) {
        // The relay holds a single code, so a second event during the same transfer replaces the
        // first.
        m_pRelay->DeferNotify(code);
        return 1;
    }
    return HandleNotify(code);
}

LRESULT CProxyPass::HandleNotify(UINT code)
{
    // The box comes before the close, so the line is taken down only after the user has dismissed
    // it.
    m_pRelay->InterError(code == MARQUET_NOTIFY_LINE ? IDS_XEL_LINE_LOST : IDS_XEL_CUT_REQUEST);
    m_pRelay->InterProxyClose();
    return 1;
}

LRESULT CProxyPass::OnForward(WPARAM wParam, LPARAM lParam)
{
    // One handler serves six registered messages, so the number to pass on has to be read from the
    // message being handled.
    return m_pRelay->GetParentWnd()->SendMessage(GetCurrentMessage()->message, wParam, lParam);
}
