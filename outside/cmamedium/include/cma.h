// Medium-driver interface: the entry points every "CMA<medium>.DLL" exports by plain name.
//
// Every entry point uses the Windows API calling convention (the callee removes its
// arguments) and every argument occupies 32 bits. A peer number is passed with only its low
// 16 bits defined; the driver reads it as a signed 16-bit number. Texts are NUL-terminated
// byte strings. The engine loads a driver by name and resolves these names at run time; it
// never links a driver.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#  define CMA_CALL __stdcall
#else
#  define CMA_CALL
#endif

#if defined(_WIN32) && defined(CMA_BUILD)
#  define CMA_EXPORT __declspec(dllexport)
#else
#  define CMA_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

// The window value handed to cmaOpen, cmaListen and cmaOpenLow is the engine window: the
// driver posts VEMOMSG_CMA_NOTIFY for that peer number to it.
typedef uint32_t CmaWindow;

// Results the engine relies on.
enum {
    CMA_INIT_FAILED = -1,        // cmaInit: -1 or -16 mean initialisation failed
    CMA_INIT_FAILED_16 = -16,
    CMA_NOTHING_TO_ACCEPT = -8   // cmaAccept: the incoming-call event counts as handled
};

// Control codes of cmaCtrl used by the engine.
enum {
    CMA_CTRL_MACHINE_ID = 0x02,  // 8-byte buffer: the far machine identifier, MSB first
    CMA_CTRL_DESCRIPTION = 0x06, // 1,024-byte buffer: NUL-terminated description
    CMA_CTRL_RECV_LENGTH = 0x0E, // u32: bytes ready to be received
    CMA_CTRL_STOP_SEND = 0x17,   // u32, not read afterwards
    CMA_CTRL_ERROR_BITS = 0x20,  // u32: error bits of the last error event
    CMA_CTRL_CLEAR_ERROR = 0x21  // the engine's buffer, not read afterwards
};

enum { CMA_DESCRIPTION_SIZE = 1024, CMA_MACHINE_ID_SIZE = 8 };

// Events a driver posts as the registered message "VEMOMSG_CMA_NOTIFY" to the window given
// for the number: wParam = the peer number (low 16 bits), low 16 bits of lParam = the event
// (the engine also takes each with bit 0x8000 set); for an incoming call the high 16 bits of
// lParam are a global atom holding the caller's name, which the engine reads but never deletes.
enum {
    CMA_EVENT_OPEN = 0x0001,
    CMA_EVENT_CALLED = 0x0002,
    CMA_EVENT_CLOSE = 0x0004,
    CMA_EVENT_ERROR = 0x0010,
    CMA_EVENT_RECEIVE = 0x0020,
    CMA_EVENT_TRANSMIT = 0x0040,
    CMA_EVENT_GETHEADER = 0x0100,
    CMA_EVENT_RECVABORT = 0x0200,
    CMA_EVENT_SENDABORT = 0x0400
};

CMA_EXPORT int CMA_CALL cmaInit(const uint8_t* machineId);
CMA_EXPORT int CMA_CALL cmaInfo(void);
CMA_EXPORT int CMA_CALL cmaDefPeer(void);
CMA_EXPORT int CMA_CALL cmaOpen(int32_t peer, CmaWindow window, const char* device,
                                const char* address, const char* parameters);
CMA_EXPORT int CMA_CALL cmaListen(int32_t peer, CmaWindow window, const char* device,
                                  const char* address, const char* parameters);
CMA_EXPORT int CMA_CALL cmaOpenLow(int32_t peer, CmaWindow window, const char* device,
                                   const char* address, const char* parameters);
CMA_EXPORT int CMA_CALL cmaAccept(int32_t listeningPeer, int32_t newPeer);
CMA_EXPORT int CMA_CALL cmaCtrl(int32_t peer, int32_t code, void* data);
CMA_EXPORT int CMA_CALL cmaRecv(int32_t peer, void* buffer, int32_t wanted);
CMA_EXPORT int CMA_CALL cmaSend(int32_t peer, const void* data, int32_t length);
CMA_EXPORT int CMA_CALL cmaClose(int32_t peer);

typedef int (CMA_CALL *CmaInitProc)(const uint8_t* machineId);
typedef int (CMA_CALL *CmaInfoProc)(void);
typedef int (CMA_CALL *CmaDefPeerProc)(void);
typedef int (CMA_CALL *CmaOpenProc)(int32_t peer, CmaWindow window, const char* device,
                                    const char* address, const char* parameters);
typedef CmaOpenProc CmaListenProc;
typedef CmaOpenProc CmaOpenLowProc;
typedef int (CMA_CALL *CmaAcceptProc)(int32_t listeningPeer, int32_t newPeer);
typedef int (CMA_CALL *CmaCtrlProc)(int32_t peer, int32_t code, void* data);
typedef int (CMA_CALL *CmaRecvProc)(int32_t peer, void* buffer, int32_t wanted);
typedef int (CMA_CALL *CmaSendProc)(int32_t peer, const void* data, int32_t length);
typedef int (CMA_CALL *CmaCloseProc)(int32_t peer);

#ifdef __cplusplus
}
#endif
