// Engine proxy library marquet.dll: the application side of the communication engine
// (tov3) for the suite's communication start-up library. It registers one window with the
// engine, hands the engine the product and device passwords, opens and closes one line (a
// peer and a path to it) and passes the engine's events on as one registered message.
//
// The library's entry points have no names: a caller links them by ordinal through the
// import library (the ordinal of each is given below). All use the Windows API calling
// convention and run on the caller's thread: a call that needs the engine's answer waits
// for it (bounded), handling only the library's own window meanwhile, so nothing of the
// caller runs inside a call.
//
// How the calls meet the engine (its application messages and mappings):
//   1  INITIATE with a hidden window of the library; 1 when the engine answers "connected".
//   2  TERMINATE (the engine drops the line and the passwords with it).
//   5  REGISTER_PWD (0x2112) of user and password, a connection password of the product;
//      the same user again with another password is CMD_MODIFY_PWD (0x2113).
//   6  REGISTER_REMOTEPWD (0x2118) of user and digest, the device's password; likewise
//      CMD_MODIFY_REMOTEPWD (0x2119).
//   8  DCP (0x2104) of the six fields of the settings block, in block order: peer name,
//      time text, medium, device, address, parameters; then DCO (0x210D) of that peer.
//      With force, every path of the peer is shut first (SHUTDOWN, 0x2111), whoever
//      opened it. An open line gives 1 at once.
//   9  DCC (0x210E) of the path, then DCR (0x2105) of the peer.
//   12 No engine command: records whether the modem line is taken (0) or given back (1).
// Each field of the 390-byte block is 65 bytes, NUL-padded; a field without its NUL is
// refused (0).
//
// Notifications: the library posts the registered message given to ordinal 1 to the
// window given there, with the event code in the high word of wParam (lParam 0):
//   MARQUET_NOTIFY_LINE     the line went without being asked (line state MARQUET_LINE_LOST)
//   MARQUET_NOTIFY_OPENED   the line is open (after ordinal 8)
//   MARQUET_NOTIFY_CLOSED   the line is closed (after ordinal 9)
//   MARQUET_NOTIFY_LEAVE    the engine has ended the registration (it is closing)
//
// Added to what the suite's callers use, exported by plain name: a scripted mode that
// talks to no engine and answers each ordinal as told (for tests of the callers), the
// arguments each ordinal was last called with, and a way to post a notification.
#pragma once

#include <windows.h>

#define MARQUET_CALL __stdcall

#if defined(MARQUET_BUILD)
#  define MARQUET_API __declspec(dllexport)
#else
#  define MARQUET_API __declspec(dllimport)
#endif

enum {
    // Line states (ordinal 10).
    MARQUET_LINE_NONE = 0,
    MARQUET_LINE_OPEN = 0x2002,
    MARQUET_LINE_LOST = 0x2003,
    // Proxy states (ordinal 11).
    MARQUET_PROXY_NONE = 0,        // not registered
    MARQUET_PROXY_READY = 1,       // registered
    MARQUET_PROXY_BUSY = 3,        // a call is waiting for the engine
    MARQUET_PROXY_LEFT = 9,        // the engine ended the registration; ordinal 2 tidies up
    // Event codes (high word of the notification's wParam).
    MARQUET_NOTIFY_LINE = 1,
    MARQUET_NOTIFY_OPENED = 2,
    MARQUET_NOTIFY_CLOSED = 4,
    MARQUET_NOTIFY_LEAVE = 16,
    // The settings block of ordinal 8.
    MARQUET_FIELD_SIZE = 65,
    MARQUET_SETTINGS_SIZE = 6 * 65,
};

extern "C" {

// The ordinal entry points (the name in this header is only the symbol of the import
// library, which links it by its ordinal).
MARQUET_API int MARQUET_CALL MarquetRegister(HWND notifyWnd, UINT notifyMsg);   // 1
MARQUET_API int MARQUET_CALL MarquetUnregister();                               // 2
MARQUET_API int MARQUET_CALL MarquetSetPassword(const char* user, const char* password);   // 5
MARQUET_API int MARQUET_CALL MarquetSetDevicePassword(const char* user, const char* digest);   // 6
MARQUET_API int MARQUET_CALL MarquetLineOpen(const char* settings, BOOL force);   // 8
MARQUET_API int MARQUET_CALL MarquetLineClose();                                // 9
MARQUET_API int MARQUET_CALL MarquetLineState();                                // 10
MARQUET_API int MARQUET_CALL MarquetProxyState();                               // 11
MARQUET_API int MARQUET_CALL MarquetModemLine(BOOL giveBack);                   // 12

// Scripted mode on (no engine: each ordinal answers its script, by default success, and
// keeps the states as the engine would) or off (the engine). Switching forgets the state.
MARQUET_API void MARQUET_CALL MarquetScript(BOOL on);
// The answer of an ordinal from now on, in the scripted mode; for 10 and 11 the state to
// report. MARQUET_UNSCRIPTED gives the default back.
enum { MARQUET_UNSCRIPTED = 0x7FFFFFFF };
MARQUET_API void MARQUET_CALL MarquetScriptResult(int ordinal, int result);
// Calls of an ordinal so far, in either mode.
MARQUET_API int MARQUET_CALL MarquetCallCount(int ordinal);
// The text arguments of the ordinal's last call, each with its NUL (5, 6: user and
// password; 8: the 390 bytes of the block), at most size bytes; *flag the BOOL argument
// (8, 12). The number of bytes copied.
MARQUET_API int MARQUET_CALL MarquetLastArgs(int ordinal, char* buffer, int size, int* flag);
// Posts the notification with this event code to the registered window; FALSE when none.
MARQUET_API BOOL MARQUET_CALL MarquetPostNotify(int code);
// Counts and last arguments forgotten, scripts cleared.
MARQUET_API void MARQUET_CALL MarquetReset();
}
