// CInterPass: the relay's companion that holds the channel of the communication library:
// open and close, the database object and the database that receives, connect and
// disconnect, backup and restore.
//
// Lives in the mapping "INTERPASS_MAP" as a hidden child of the relay. Its destructor
// closes a channel that is still open.
#pragma once

#include <windows.h>

#include "CTime.h"
#include "CWnd.h"
#include "JobraskApi.h"
#include "yorlo.h"

class CWarpRelay;
class CWEXAObj;

class JOBRASK_API CInterPass : public CWnd {
    DECLARE_DYNAMIC(CInterPass)
public:
    explicit CInterPass(CWarpRelay* pRelay);
    ~CInterPass() override;

    BOOL CommOpen();
    BOOL CommClose();
    BOOL SetWEXAObj(CWEXAObj* pWEXAObj);
    BOOL SetReceiveDB(long id);
    long GetReceiveDBID();
    BOOL Connect();
    BOOL Disconnect();
    // The whole transfer on the calling thread: the check, the library's call and its
    // outcome in the state word and the boxes. The relay runs the same in two halves, the
    // call on its worker thread and the outcome back on its own.
    BOOL Backup();
    BOOL Restore();
    // The halves of a transfer: whether it may start (229 when not), the library's call
    // (on any thread; touches nothing of the relay), the outcome in the state word and the
    // boxes (on the relay's thread): TRUE for a transfer that ran, a user's cancel included.
    BOOL CanTransfer();
    int RunTransfer(bool restore);
    BOOL EndTransfer(int result);

    // Members, in order after the window.
    CWarpRelay* m_pRelay;
    YORLO m_hYorlo;                 // the channel, 0 when none
    CWEXAObj* m_pWEXAObj;
    long m_lReceiveDB;              // 0 when none
    char m_szRestorePath[256];
    CTime m_RestoreTime;
};
