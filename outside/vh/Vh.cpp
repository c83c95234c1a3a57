// The digest through the platform's cryptographic service (CryptoAPI).
#include <windows.h>
#include <wincrypt.h>

#include <cstring>

#include "vh.h"

// Hashes the text in a single call and spells the 16 result bytes as hex. The result stays empty
// unless each step succeeds, and each handle is released once obtained.
CString MD5::Calc(const char* text)
{
    if (!text)
        text = "";
    HCRYPTPROV prov = 0;
    // CRYPT_VERIFYCONTEXT needs no stored key container, which is enough for plain hashing.
    if (!CryptAcquireContextA(&prov, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return CString();
    CString out;
    HCRYPTHASH hash = 0;
    if (CryptCreateHash(prov, CALG_MD5, 0, 0, &hash)) {
        BYTE digest[16];
        DWORD size = sizeof digest;
        if (CryptHashData(hash, reinterpret_cast<const BYTE*>(text), static_cast<DWORD>(std::strlen(text)), 0) &&
            CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0) && size == sizeof digest) {
            static const char hex[] = "0123456789abcdef";
            char buf[33];
            for (int i = 0; i < 16; ++i) {
                // High half first: byte 0xD4 becomes "d" then "4".
                buf[2 * i] = hex[digest[i] >> 4];
                buf[2 * i + 1] = hex[digest[i] & 15];
            }
            buf[32] = 0;
            out = buf;
        }
        CryptDestroyHash(hash);
    }
    CryptReleaseContext(prov, 0);
    return out;
}
