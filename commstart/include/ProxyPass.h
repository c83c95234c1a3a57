// CProxyPass: the relay's companion towards the engine proxy library (registration,
// passwords, the line) and the window that receives the proxy's notifications.
//
// Lives in the mapping "PROXYPASS_MAP" as a hidden child of the relay. Its three text
// buffers stay zero: the texts the host hands the relay are kept in this process's own
// memory, wiped when they are replaced and when the object goes.
//
// The proxy's notification "VEMOMSG_PROXY_NOTIFY" carries an event code in the high word of
// wParam: 1 the line's state changed (the line is lost when the proxy reports it so), 2 and
// 4 are passed to the host window as the suite's messages 53 and 54, 16 the far side asked
// to cut the line. The suite's messages 39 to 44 that reach this window go on, unchanged, to
// the host window.
#pragma once

#include <windows.h>

#include "CWnd.h"
#include "JobraskApi.h"

class CWarpRelay;

class JOBRASK_API CProxyPass : public CWnd {
    DECLARE_DYNAMIC(CProxyPass)
public:
    explicit CProxyPass(CWarpRelay* pRelay);
    ~CProxyPass() override;

    BOOL ProxyOpen();
    BOOL ProxyClose();
    int GetProxyState();
    BOOL SendSecretPassWord();
    BOOL SendPDAPassWord();
    BOOL LineOpen();
    BOOL LineClose();

    // Members, in order after the window.
    CWarpRelay* m_pRelay;
    char m_szSOLVSecretPassWord[256];   // zero: the text is kept in private memory
    char m_szPDAPassWord[256];
    char m_szPDAUser[256];

protected:
    afx_msg LRESULT OnProxyNotify(WPARAM wParam, LPARAM lParam);
    afx_msg LRESULT OnForward(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    friend class CWarpRelay;
    struct Secrets;
    // Keeps the texts (NULL: empty); texts of 256 bytes or more are not taken.
    void KeepSecret(const char* password);
    void KeepDevice(const char* user, const char* password);
    LRESULT HandleNotify(UINT code);
    Secrets* m_pSecrets;   // process-private
};
