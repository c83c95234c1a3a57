// Records of the data-access library: the password record, an account, a check item and
// a list of tip identifiers. Their assignments, and the constructor and destructor of the
// list, are compiled and exported by the libraries that use this header (see WexaApi.h);
// the library itself only fills them.
#pragma once

#include "CArray.h"
#include "WexaApi.h"

// A database's password record (96 bytes).
struct PASSWD_INF {
    char szPassword[64];      // NUL-terminated
    char szUser[28];          // NUL-terminated
    unsigned long dwFlags;    // non-zero: the database asks for the password

    PASSWD_INF() = default;
    PASSWD_INF(const PASSWD_INF&) = default;
    WEXA_RECORD_API PASSWD_INF& operator=(const PASSWD_INF& other);   // copies all 96 bytes
};

// A login of the device side (32 bytes).
struct ACCOUNT {
    char szName[16];
    char szPassword[16];

    ACCOUNT() = default;
    ACCOUNT(const ACCOUNT&) = default;
    WEXA_RECORD_API ACCOUNT& operator=(const ACCOUNT& other);         // copies all 32 bytes
};

// One checked entry of a list: a tip, its container kind and its check state.
class CChkItem {
public:
    unsigned long m_nTipID;
    unsigned long m_nKind;
    unsigned long m_nCheck;

    CChkItem() = default;
    CChkItem(const CChkItem&) = default;
    WEXA_RECORD_API CChkItem& operator=(const CChkItem& other);       // copies the three words
};

// Tip identifiers, each held in a pointer-sized element. The list owns nothing: its
// destructor frees no element, because the elements are identifiers, not heap blocks.
// Arrays of lists are destroyed element by element through the virtual destructor.
class WEXA_RECORD_API CTipIDList : public CPtrArray {
public:
    CTipIDList();
    ~CTipIDList() override;
};

// The record layouts of the 32-bit Windows library (the native build's long is wider).
#if defined(_WIN32)
static_assert(sizeof(PASSWD_INF) == 96, "PASSWD_INF is a 96-byte record");
static_assert(sizeof(ACCOUNT) == 32, "ACCOUNT is a 32-byte record");
static_assert(sizeof(CChkItem) == 12, "CChkItem is three 32-bit words");
#endif
