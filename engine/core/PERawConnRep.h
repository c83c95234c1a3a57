// PERawConnRep: one path that the raw-mode application opened on a medium; PERawConn, its
// handle. It carries plain bytes between the application and the driver, one send and one
// delivered receive at a time in each direction, and reports every outcome to the raw
// client (PERaw). Registered under its kind-H identifier, the driver's peer number, so the
// driver's events reach it through OnCmaNotify as they reach a packet path. Its own status
// is kept apart from the base path's, which stays INITIAL: the inherited Destroy therefore
// lets a raw path go at once.
#pragma once

#include <cstdint>

#include "CString.h"
#include "PEBlob.h"
#include "PEConnRep.h"

class PERaw;

class PERawConnRep : public PEConnRep {
public:
    enum RawStatus : uint32_t {
        INVALID = 0,
        INITIAL = 1,
        WAIT_OPEN = 2,
        READY = 3,
        WAIT_CLOSE = 4,
        WAIT_ERRCLOSE = 5,
        DELETED = 6,
    };
    // App2Cma and Cma2App: WAIT_RECV nothing under way, SENDING a send handed to the driver
    // (App2Cma) or delivered data not yet taken by the application (Cma2App).
    enum Direction : uint32_t { WAIT_RECV = 0, SENDING = 1 };

    // Failures beside 1: a send while one is under way, a driver value code not accepted.
    enum { SendBusy = 0x1000, CodeRefused = 0x1001 };

    PERawConnRep(const PEID& id, const CString& medium);
    ~PERawConnRep() override;

    PEResult NotifyOpen() override;
    PEResult NotifyClose() override;
    PEResult NotifyCalled(const CString& caller) override;
    PEResult NotifyError() override;
    PEResult NotifyReceive() override;
    PEResult NotifyTransmit() override;
    PEResult NotifyGetheader() override;
    PEResult NotifyRecvabort() override;
    PEResult NotifySendabort() override;

    virtual PEResult Open(const CString& name, const CString& time, const CString& device,
                          const CString& address, const CString& param);
    virtual PEResult Close();
    virtual PEResult Send(const PEBlob& data);
    virtual PEResult Recv();
    virtual PEResult GetStat(uint32_t code, PEBlob& out);
    virtual PEResult SetStat(uint32_t code, const PEBlob& data);
    virtual PEResult Cancel();
    virtual CString GetName() const { return m_name; }
    virtual CString GetTime() const { return m_time; }
    virtual CString GetMedium() const { return m_rawMedium; }
    virtual CString GetDevice() const { return m_device; }
    virtual CString GetAddress() const { return m_address; }
    virtual CString GetParam() const { return m_param; }

    uint32_t GetRawStatus() const { return m_status; }
    uint32_t GetApp2Cma() const { return m_app2cma; }
    uint32_t GetCma2App() const { return m_cma2app; }
    bool HasMoreData() const { return m_moreData != 0; }

    static const char* StatusName(uint32_t status);
    static const char* DirectionName(uint32_t direction);
    // The error code reported for the driver's error bits: the lowest bit that has a code.
    static uint8_t ErrorCodeOfBits(uint32_t bits);

    // The largest received block taken from the driver at once.
    enum { MaxReceive = 16 * 1024 * 1024 };

private:
    PEResult TakeFromDriver(bool waiting);
    void SetRawStatus(uint32_t status);
    void SetApp2CmaStatus(uint32_t status);
    void SetCma2AppStatus(uint32_t status);
    bool RequireStatus(uint32_t wanted);
    PERaw RawClientOrInvalid();

    uint32_t m_status;
    uint32_t m_app2cma;
    uint32_t m_cma2app;
    uint32_t m_moreData;
    CString m_name, m_time, m_rawMedium, m_device, m_address, m_param;
};

class PERawConn : public PEHandleOf<PERawConnRep, PEConnection> {
public:
    PERawConn() {}
    // create 1: a new raw path of that identifier on the medium, registered; create 0: the
    // registered raw path of that identifier (a packet path of that number is not one).
    PERawConn(const PEID& id, const CString& medium, int create);
    PERawConn(const PEHandle& other) : PEHandleOf(other) {}

    PEResult Open(const CString& name, const CString& time, const CString& device,
                  const CString& address, const CString& param);
    PEResult Close();
    PEResult Send(const PEBlob& data);
    PEResult Recv();
    PEResult GetStat(uint32_t code, PEBlob& out);
    PEResult SetStat(uint32_t code, const PEBlob& data);
    PEResult Cancel();
    CString GetName();
    CString GetTime();
    CString GetMedium();
    CString GetDevice();
    CString GetAddress();
    CString GetParam();
};
