// The image library's picture object as the parts use it (not exported).
//
// The library's header names the members the callers compile against, but the object and
// its picture record (of which only the date field, 20 bytes in, is the callers' business)
// are the library's own and may be larger than the header tells: both are made in room to
// spare, so that a larger one never writes past them.
#pragma once

#include <windows.h>

#include <new>

#include "CPixmora.h"

class PartsPicture {
public:
    PartsPicture() : m_pPixmora(new (m_room) CPixmora) {}
    ~PartsPicture() { m_pPixmora->~CPixmora(); }
    PartsPicture(const PartsPicture&) = delete;
    PartsPicture& operator=(const PartsPicture&) = delete;

    CPixmora* operator->() const { return m_pPixmora; }

    // The shooting date of the picture file loaded last; false when it carries none (or a
    // year 0).
    bool ShootingDate(SYSTEMTIME* date)
    {
        alignas(8) unsigned char record[kRecordRoom] = {};
        SYSTEMTIME shot = {};
        if (!m_pPixmora->GetUnipictureData(reinterpret_cast<UNIPICTURE*>(record)) ||
            !m_pPixmora->UPFToSys(reinterpret_cast<char*>(record) + kDateOffset, &shot) || shot.wYear == 0)
            return false;
        *date = shot;
        return true;
    }

private:
    static const size_t kRoom = sizeof(CPixmora) + 4096;
    static const size_t kRecordRoom = 4096;
    static const size_t kDateOffset = 20;

    alignas(16) unsigned char m_room[kRoom];
    CPixmora* m_pPixmora;
};
