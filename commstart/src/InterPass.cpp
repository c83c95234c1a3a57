/*
 * Drives one channel of the communication library through the handle m_hYorlo and records outcomes
 * in the relay's first state word and its m_bChannelClosed flag. CommOpen obtains the handle that
 * Connect and Disconnect need, and CommClose gives it back. A transfer passes through CanTransfer,
 * RunTransfer and EndTransfer in that order, and starts only while the connection bits are clear,
 * so not between Connect and Disconnect.
 */
#include "InterPass.h"

#include <cstring>

#include "WarpRelay.h"

IMPLEMENT_DYNAMIC(CInterPass, CWnd)

CInterPass::CInterPass(CWarpRelay* pRelay)
    : m_pRelay(pRelay), m_hYorlo(nullptr), m_pWEXAObj(nullptr), m_lReceiveDB(0)
{
    std::memset(m_szRestorePath, 0, sizeof m_szRestorePath);
}

// Reads the relay's flag, so the relay must still be alive when this object goes.
CInterPass::~CInterPass()
{
    if (!m_pRelay->m_bChannelClosed && m_hYorlo)
        YorloClose(&m_hYorlo);
}

BOOL CInterPass::CommOpen()
{
    // An open channel stays: opening again would write over its handle.
    if (!m_pRelay->m_bChannelClosed && m_hYorlo)
        return TRUE;
    const int result = YorloOpen(m_pRelay->GetCProxyPass(), m_pWEXAObj, &m_hYorlo);
    // The library's answer itself is the relay's channel-closed flag: 0 is open.
    m_pRelay->m_bChannelClosed = result;
    if (result != 0) {
        m_pRelay->m_dwState1 |= RELAY_CHANNEL_OPEN_FAILED;
        m_pRelay->InterError(IDS_XEL_INIT);
        return FALSE;
    }
    m_pRelay->m_dwState1 |= RELAY_CHANNEL_OPEN;
    return TRUE;
}

BOOL CInterPass::CommClose()
{
    if (!m_hYorlo)
        return FALSE;
    if (YorloClose(&m_hYorlo) != 0) {
        m_pRelay->m_dwState1 |= RELAY_CHANNEL_CLOSE_FAILED;
        return FALSE;
    }
    m_hYorlo = nullptr;
    m_pRelay->m_dwState1 &= ~RELAY_CHANNEL_GROUP;
    m_pRelay->m_bChannelClosed = TRUE;
    return TRUE;
}

BOOL CInterPass::SetWEXAObj(CWEXAObj* pWEXAObj)
{
    if (!pWEXAObj)
        return FALSE;
    m_pWEXAObj = pWEXAObj;
    return TRUE;
}

BOOL CInterPass::SetReceiveDB(long id)
{
    // While the channel is closed the id is only remembered; with an open one it is kept only
    // after the library accepts it. An id of 0 is refused.
    if (id != 0) {
        if (m_pRelay->m_bChannelClosed || YorloSetReceiveDB(&m_hYorlo, id) == 0) {
            m_lReceiveDB = id;
            return TRUE;
        }
    }
    m_pRelay->m_dwState1 |= RELAY_CONNECT_FAILED;
    m_pRelay->InterError(IDS_XEL_NOT_OPEN);
    return FALSE;
}

long CInterPass::GetReceiveDBID() { return m_lReceiveDB; }

BOOL CInterPass::Connect()
{
    // A live connection is kept as it is, and not forgotten by a refusal.
    if (m_hYorlo && (m_pRelay->m_dwState1 & RELAY_CONNECTED))
        return TRUE;
    // A leftover failure bit refuses too: after a failed connect 0x20 & 0xF0 is not 0, so a new
    // try is turned away until the group is cleared, as a successful Disconnect does.
    if (!m_hYorlo || (m_pRelay->m_dwState1 & RELAY_CONNECTION_GROUP) != 0) {
        m_pRelay->InterError(IDS_XEL_NOT_OPEN);
        return FALSE;
    }
    if (YorloConnect(&m_hYorlo) == 0) {
        m_pRelay->m_dwState1 |= RELAY_CONNECTED;
        return TRUE;
    }
    m_pRelay->m_dwState1 |= RELAY_CONNECT_FAILED;
    m_pRelay->InterError(IDS_XEL_NOT_OPEN);
    return FALSE;
}

BOOL CInterPass::Disconnect()
{
    if (!m_hYorlo)
        return FALSE;
    if (YorloDisconnect(&m_hYorlo) == 0) {
        m_pRelay->m_dwState1 &= ~RELAY_CONNECTION_GROUP;
        return TRUE;
    }
    m_pRelay->m_dwState1 |= RELAY_DISCONNECT_FAILED;
    return FALSE;
}

BOOL CInterPass::CanTransfer()
{
    if ((m_pRelay->m_dwState1 & RELAY_CONNECTION_GROUP) != 0) {
        m_pRelay->InterError(IDS_XEL_NO_TRANSFER);
        return FALSE;
    }
    return TRUE;
}

int CInterPass::RunTransfer(bool restore)
{
    if (restore)
        return YorloRestore(this, CString(m_szRestorePath), &m_RestoreTime);
    return YorloBackup(this);
}

BOOL CInterPass::EndTransfer(int result)
{
    // A cancel counts as a finished transfer: it clears the group like a success and differs only
    // in its box.
    if (result == YORLO_OK || result == YORLO_CANCELLED) {
        m_pRelay->m_dwState1 &= ~RELAY_TRANSFER_GROUP;
        if (result == YORLO_CANCELLED)
            m_pRelay->InterError(IDS_XEL_CANCELLED);
        return TRUE;
    }
    m_pRelay->m_dwState1 |= RELAY_TRANSFER_FAILED;
    m_pRelay->InterError(IDS_XEL_TRANSFER_ERROR);
    return FALSE;
}

// The && keeps a refused transfer from reaching the library.
BOOL CInterPass::Backup() { return CanTransfer() && EndTransfer(RunTransfer(false)); }

BOOL CInterPass::Restore() { return CanTransfer() && EndTransfer(RunTransfer(true)); }
