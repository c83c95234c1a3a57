// Password-library interface: the fourteen entry points that "vemopwd.dll" exports by plain
// name.
//
// Every entry point uses the Windows API calling convention (the callee removes its
// arguments). Texts are NUL-terminated multibyte texts in code page 932; the application
// identifier is the requesting application's window handle as an unsigned 32-bit value.
// Each entry point answers a 32-bit result code, 0 for success (see VemopwdResult).
// The engine loads the library by name and resolves these names at run time; it never
// links the library, and it only needs the pointer types (define VEMOPWD_NO_PROTOTYPES).
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#  define VEMOPWD_CALL __stdcall
#else
#  define VEMOPWD_CALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Result codes.
enum VemopwdResult {
    VEMOPWD_OK = 0,
    VEMOPWD_ERROR = 1,               // unexpected failure (bad or over-long argument)
    VEMOPWD_NO_FUNCTION = 2,         // function not available
    VEMOPWD_NOT_LOADED = 3,          // what a caller reports when an entry point is missing
    VEMOPWD_USER_EXISTS = 4,         // the user is registered already
    VEMOPWD_USER_NOT_FOUND = 5,      // no such user
    VEMOPWD_WRONG_PASSWORD = 6,      // the password does not match
    VEMOPWD_INTERNAL = 7,            // internal failure
    VEMOPWD_BAD_APPID = 8,           // application identifier 0
    VEMOPWD_LOCKED = 9               // locked: the secret lock holds the entry
};

// Longest user name or password, in bytes; a longer text answers VEMOPWD_ERROR.
enum { VEMOPWD_MAX_TEXT = 255 };

// Entry-point shapes, by their arguments.
typedef int(VEMOPWD_CALL* VemopwdTwoTextProc)(const char* text1, const char* text2,
                                              uint32_t appId);
typedef int(VEMOPWD_CALL* VemopwdThreeTextProc)(const char* text1, const char* text2,
                                                const char* text3, uint32_t appId);
typedef int(VEMOPWD_CALL* VemopwdAllProc)(uint32_t appId);

#ifndef VEMOPWD_NO_PROTOTYPES
// Connection passwords: text1 user, text2 password (text3 the new password).
int VEMOPWD_CALL TovRegisterPassword(const char* user, const char* password, uint32_t appId);
int VEMOPWD_CALL TovModifyPassword(const char* user, const char* password,
                                   const char* newPassword, uint32_t appId);
int VEMOPWD_CALL TovUnRegisterPassword(const char* user, const char* password, uint32_t appId);
int VEMOPWD_CALL TovUnRegisterAllPassword(uint32_t appId);

// Local passwords, with the secret lock: a locked entry can be neither changed nor
// deleted one by one (VEMOPWD_LOCKED) until it is unlocked with its password.
int VEMOPWD_CALL TovRegisterLocalPassword(const char* user, const char* password,
                                          uint32_t appId);
int VEMOPWD_CALL TovModifyLocalPassword(const char* user, const char* password,
                                        const char* newPassword, uint32_t appId);
int VEMOPWD_CALL TovUnRegisterLocalPassword(const char* user, const char* password,
                                            uint32_t appId);
int VEMOPWD_CALL TovUnRegisterAllLocalPassword(uint32_t appId);
int VEMOPWD_CALL TovLockLocalPassword(const char* user, const char* password, uint32_t appId);
int VEMOPWD_CALL TovUnLockLocalPassword(const char* user, const char* password, uint32_t appId);

// Remote passwords.
int VEMOPWD_CALL TovRegisterRemotePassword(const char* user, const char* password,
                                           uint32_t appId);
int VEMOPWD_CALL TovModifyRemotePassword(const char* user, const char* password,
                                         const char* newPassword, uint32_t appId);
int VEMOPWD_CALL TovUnRegisterRemotePassword(const char* user, const char* password,
                                             uint32_t appId);
int VEMOPWD_CALL TovUnRegisterAllRemotePassword(uint32_t appId);
#endif

#ifdef __cplusplus
}
#endif
