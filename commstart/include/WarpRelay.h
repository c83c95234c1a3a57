// CWarpRelay: the shared relay window through which a host's modules bring the line up and
// down, back up and restore the handheld device and keep the line settings.
//
// It lives in the mapping "WARPRELAY_MAP" as a hidden child of the host window given to
// CXelAccess::MakeWarpRelay, and reaches the engine proxy through its companion CProxyPass
// and the device's channel through CInterPass, each in a mapping of its own. What is open is
// recorded in two state words, read in groups of four bits (the RELAY_ constants). Failures
// are shown in message boxes captioned "Solvandra" with the library's texts and recorded in
// the state words; the caller gets FALSE.
//
// Backup and restore run the channel's transfer on a worker thread while the calling thread
// keeps handling messages; meanwhile the relay refuses every other line operation (FALSE)
// and keeps notifications that would close the line until the transfer is over. A WM_QUIT
// that arrives meanwhile is kept for the caller's own loop.
//
// The product and device passwords and the user are kept in the process's own memory,
// never in the mapping.
#pragma once

#include <windows.h>

#include "CTime.h"
#include "CWnd.h"
#include "JobraskApi.h"
#include "yorlo.h"

class CProxyPass;
class CInterPass;
class CViewMessageDlg;
class CWEXAObj;

enum : DWORD {
    // State word 1: the channel (bits 0-3), the connection (4-7), backup and restore (16-19).
    RELAY_CHANNEL_OPEN = 0x1,
    RELAY_CHANNEL_OPEN_FAILED = 0x2,
    RELAY_CHANNEL_CLOSE_FAILED = 0x4,
    RELAY_CONNECTED = 0x10,
    RELAY_CONNECT_FAILED = 0x20,          // connect or receive-database selection failed
    RELAY_DISCONNECT_FAILED = 0x40,
    RELAY_TRANSFER_RUNNING = 0x10000,     // backup or restore running
    RELAY_TRANSFER_FAILED = 0x20000,
    RELAY_CHANNEL_GROUP = 0xF,
    RELAY_CONNECTION_GROUP = 0xF0,
    RELAY_TRANSFER_GROUP = 0xF0000,
    // State word 2: the line (bits 8-11), the registration with the engine proxy (20-23).
    RELAY_LINE_OPEN = 0x100,
    RELAY_LINE_OPEN_FAILED = 0x200,
    RELAY_REGISTERED = 0x100000,
    RELAY_REGISTER_FAILED = 0x200000,
    RELAY_LINE_GROUP = 0xF00,
    RELAY_REGISTRATION_GROUP = 0xF00000,
};

// The library's texts (string table), shown through XELMessageBox and InterError.
enum {
    IDS_XEL_REGISTRY = 213,          // the mode could not be written
    IDS_XEL_INIT = 222,              // the line could not be initialised
    IDS_XEL_NOT_OPEN = 225,          // the line is not open
    IDS_XEL_NO_TRANSFER = 229,       // no backup or restore possible
    IDS_XEL_PASSWORD = 250,          // the line password could not be set
    IDS_XEL_MODULE_BUSY = 258,       // asked with Yes/No: another application may hold it
    IDS_XEL_LINE_LOST = 259,
    IDS_XEL_CLOSE_FAILED = 261,
    IDS_XEL_CUT_REQUEST = 262,
    IDS_XEL_NO_PARTNER = 263,        // the device password was not taken
    IDS_XEL_BUSY_BACKUP = 264,
    IDS_XEL_BUSY_RESTORE = 265,
    IDS_XEL_CANCELLED = 266,
    IDS_XEL_TRANSFER_ERROR = 267,
};

class JOBRASK_API CWarpRelay : public CWnd {
    DECLARE_DYNAMIC(CWarpRelay)
public:
    // Makes the two companion mappings (see CXelAccess); GetCProxyPass and GetCInterPass
    // stay NULL until the companions have been built in them and handed over.
    explicit CWarpRelay(CWnd* parent);
    ~CWarpRelay() override;   // clears the state words, unmaps and closes the two mappings

    // The companions, built in place at GetProxyPassView and GetInterPassView: accepted
    // only when they are the objects at those places (an object elsewhere cannot be moved
    // in: its window and handle map name its own address).
    void SetCProxyPass(CProxyPass* pProxyPass);
    void SetCInterPass(CInterPass* pInterPass);
    void* GetProxyPassView() const { return m_pProxyView; }
    void* GetInterPassView() const { return m_pInterView; }
    CProxyPass* GetCProxyPass();
    CInterPass* GetCInterPass();
    CWnd* GetParentWnd();

    BOOL SetWEXAObj(CWEXAObj* pWEXAObj);        // FALSE for NULL
    BOOL SetReceiveDB(long id);
    long GetReceiveDBID();
    // The channel handle inside CInterPass; NULL while no channel is open.
    YORLO* GetYorlo();

    // Texts of 256 bytes or more are not taken: the password (or both texts) become empty.
    void SetSOLVSecretPassWord(const char* password);
    void SetPDAPassWord(const char* user, const char* password);

    BOOL LineOn();
    BOOL LineOff();
    BOOL InterProxyOpen();    // with the progress dialog; LineOn when "LineInfo" is 1
    BOOL InterProxyClose();   // LineOff when "LineInfo" is 1
    BOOL InterDestroy(long reserved);
    // TRUE when the transfer ran (a cancel by the user included); FALSE when it was refused
    // or failed. The int argument is not used.
    BOOL DataBackup(int reserved);
    BOOL DataRestore(int reserved, const char* path, CTime* time);

    int XELMessageBox(UINT nID, UINT nType);
    void InterError(UINT nID);

    // Section "CommProp" of the host's profile (default 0 everywhere).
    UINT GetSendMode();
    int GetLineMode(UINT kind);                 // 1 "LineIRMode", 2 "LineCOMMode", else 0
    BOOL SetLineMode(UINT kind, int value);     // kind 1 or 2, value 0 or 1
    int GetLineInfo();
    BOOL SetLineInfo(int info);

    // Members, in order after the window.
    CWnd* m_pParentWnd;
    CProxyPass* m_pProxyPass;       // NULL until handed over
    CInterPass* m_pInterPass;
    CViewMessageDlg* m_pViewMessage;   // NULL when not shown
    HANDLE m_hRelayMap;
    HANDLE m_hProxyMap;
    HANDLE m_hInterMap;
    DWORD m_dwState1;
    DWORD m_dwState2;
    DWORD m_dwReserved1;
    DWORD m_dwReserved2;
    BOOL m_bTornDown;               // InterDestroy has run
    BOOL m_bChannelClosed;          // TRUE until a channel is opened; a failed open's answer

protected:
    BOOL ViewMessage();
    void CloseViewMessage();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg LRESULT OnTransferEnd(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    friend class CProxyPass;
    friend class CXelAccess;
    BOOL Transfer(bool restore, const char* path, CTime* time);
    // A notification that would close the line, kept while a transfer runs.
    void DeferNotify(UINT code) { m_nDeferredNotify = code; }
    BOOL Busy() const { return m_bTransferRunning; }
    BOOL WriteCommProp(const char* key, int value);

    void* m_pProxyView;
    void* m_pInterView;
    BOOL m_bTransferRunning;        // a backup or restore waits for its worker
    BOOL m_bTransferDone;           // its end message has come
    int m_nTransferResult;          // the communication library's answer
    UINT m_nDeferredNotify;
};
