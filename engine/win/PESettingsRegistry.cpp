// PESettings over the registry of the current user.
#include <windows.h>

#include <cstring>

#include "PESettings.h"

CString PESettings::GetString(const char* section, const char* key,
                              const char* defaultValue) const
{
    if (m_mode != RegistryMode)
        return CString(defaultValue);

    // Key names longer than 255 bytes are cut; the buffer keeps room for the NUL.
    char keyName[MaxKeyLength + 1];
    const char* k = key ? key : "";
    size_t keyLength = std::strlen(k);
    if (keyLength > MaxKeyLength)
        keyLength = MaxKeyLength;
    std::memcpy(keyName, k, keyLength);
    keyName[keyLength] = 0;

    const CString path = m_base + (section ? section : "");
    HKEY hkey = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &hkey) != ERROR_SUCCESS)
        return CString(defaultValue);

    // At most 255 bytes are asked for, so a 254-character text with its NUL fits and
    // anything longer is refused by the registry; the 256th byte is always room for a NUL.
    BYTE value[MaxValueLength + 2];
    DWORD size = MaxValueLength + 1;
    const LONG status = RegQueryValueExA(hkey, keyName, nullptr, nullptr, value, &size);
    RegCloseKey(hkey);
    if (status != ERROR_SUCCESS || size > MaxValueLength + 1)
        return CString(defaultValue);

    // A value stored without its NUL (binary, or an unterminated text) ends after the last
    // byte read.
    value[size] = 0;
    const char* text = reinterpret_cast<const char*>(value);
    return CString(text, static_cast<int>(strnlen(text, size)));
}
