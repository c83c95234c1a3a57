// The bridge to the password library, loaded by name at start-up and released at the end.
//
// The engine keeps no passwords: each bridge hands its texts and the requesting
// application's identifier to the library and answers the library's result unchanged, or
// 3 when the library lacks that entry point (or is not loaded). Only function names are
// ever written to the diagnostic channels, never a text that was passed.
#pragma once

#include "CString.h"
#include "PEID.h"

// Loads the library: 0 loaded; 1 already loaded (the first one is kept); 2 not found;
// 3 one of the four connection-password entry points is missing (nothing stays loaded).
int InitiatePassword(const char* fileName);
// Releases it: 0 released, 2 when it was not loaded.
int TerminatePassword();
// True while a library is loaded.
bool IsPasswordLibraryLoaded();

// Connection passwords.
int TovRegisterPassword(const CString& text1, const CString& text2, const PEID& appId);
int TovModifyPasswd(const CString& text1, const CString& text2, const CString& text3,
                    const PEID& appId);
int TovUnRegisterPassword(const CString& text1, const CString& text2, const PEID& appId);
int TovUnRegisterAllPassword(const PEID& appId);
// Local passwords and the secret lock.
int TovRegisterLocalPassword(const CString& text1, const CString& text2, const PEID& appId);
int TovModifyLocalPasswd(const CString& text1, const CString& text2, const CString& text3,
                         const PEID& appId);
int TovUnRegisterLocalPassword(const CString& text1, const CString& text2, const PEID& appId);
int TovUnRegisterAllLocalPassword(const PEID& appId);
int TovLockLocalPassword(const CString& text1, const CString& text2, const PEID& appId);
int TovUnLockLocalPassword(const CString& text1, const CString& text2, const PEID& appId);
// Remote passwords.
int TovRegisterRemotePassword(const CString& text1, const CString& text2, const PEID& appId);
int TovModifyRemotePasswd(const CString& text1, const CString& text2, const CString& text3,
                          const PEID& appId);
int TovUnRegisterRemotePassword(const CString& text1, const CString& text2, const PEID& appId);
int TovUnRegisterAllRemotePassword(const PEID& appId);
