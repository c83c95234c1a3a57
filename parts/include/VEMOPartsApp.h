// CVEMOPartsApp: the parts library's single application-services object.
//
// It is not an application object of the class library: it wraps the host's, taken when it
// is made, and keeps the suite-wide settings in the host's profile (sections "Main" and
// "CommProp", in the registry or an INI file as the host chose). Nothing is cached: every
// getter reads the profile, so a change by any module of the host is seen at once. Getters
// give their defaults and setters write nothing when the host has no application object.
//
// Colours with 0x02 in the top byte are palette-relative: drawn with the application
// palette selected they pick its nearest entry.
//
// Made by InitPartsDLL, reached through GetPartsApp (PartsDll.h), deleted when the library is
// unloaded; used on the host's user-interface thread only.
#pragma once

#include <windows.h>

#include "CPIMTime.h"
#include "CString.h"
#include "PIMCommon.h"
#include "PartsApi.h"
#include "WexaRecords.h"

class CWinApp;
class CFont;
class CPalette;
class CWEXAObj;

class PARTS_API CVEMOPartsApp {
public:
    CVEMOPartsApp();
    ~CVEMOPartsApp();
    CVEMOPartsApp(const CVEMOPartsApp&) = delete;
    CVEMOPartsApp& operator=(const CVEMOPartsApp&) = delete;

    // Section "Main".
    UINT GetTimeMode();                         // 2 (default) or as written
    void SetTimeMode(UINT mode);                // writes 2 for 2, else 1
    UINT GetStartDayOfWeek();                   // default 1
    int SetStartDayOfWeek(UINT day);            // 1 to 7; 1 when written
    COLORREF GetColorDayOfWeek(UINT day);       // day 1 to 7, default 0; else 0
    int SetColorDayOfWeek(UINT day, COLORREF color);
    COLORREF GetHolidayColor();                 // default 255
    void SetHolidayColor(COLORREF color);
    COLORREF GetMonthColor(int month);          // month 1 to 12; else 0
    int SetMonthColor(int month, COLORREF color);
    COLORREF GetAppColor(UINT kind);            // kind 1: "MemorialColor"
    COLORREF GetDuplicateColor(int kind);       // 0 to 3, anything else the default colour
    COLORREF GetDayAMPMColor(UINT kind);        // 1: morning, else afternoon
    COLORREF GetAddressBaseColor(UINT kind);    // 1: private, 2: business, else other
    // Loads palette entries 10 to 245 from the profile (default: PimColorDefaults), leaving
    // the entries without a default alone. 1; 0 for a NULL palette.
    int InitPaletteCode(CPalette* palette);

    // Section "CommProp".
    UINT GetSendProtocol();                     // default -1
    void SetSendProtocol(UINT protocol);        // keeps 0 and 1, else writes -1
    UINT GetTarget();                           // default 3
    void SetTarget(UINT target);                // keeps 0, 1, 2 and 4, else writes 3
    UINT GetSendMode();                         // default 0
    void SetSendMode(UINT mode, int unused);    // "ReceiveMode" and "SendMode": 1 for 1, else 0
    UINT GetAddressMode();                      // default 0
    void SetAddressMode(UINT mode);             // writes 1 for 1, else 0
    // 1 or 2 (infrared when "irMode" is set) with "SendMode" 0; 3 for the null-modem line
    // ("TovAddr" exactly "NULLMODEM"), else 4, with "SendMode" set.
    UINT GetLineType();
    int GetLineMode(UINT kind);                 // 1 "LineIRMode", 2 "LineCOMMode"; 0 while "LineInfo" is 0
    int SetLineMode(UINT kind, int value);      // value 0 or 1; 1 when written
    int GetLineInfo();                          // default 0
    int SetLineInfo(int info);                  // 1 when written
    UINT GetSendType();                         // "TransType", default 1
    int SetLineProp();                          // 1, does nothing

    // The suite's current date.
    int GetCurrentDate(CPIMTime* date);         // 1
    int SetCurrentDate(CPIMTime date);          // 1

    // The shared GDI set's fonts (2 to 5, anything else font 1) and palette; NULL before
    // the set exists.
    CFont* GetAppFont(UINT n);
    CPalette* GetAppPalette();

    // Per-database settings through the data-access library. value gets the stored
    // number, or the default when there is none or the read fails; the read's result code
    // is returned (0: read).
    UINT GetApplicationProfileInt(long db, CWEXAObj* obj, const char* section, const char* key,
                                  long defaultValue, long& value);
    int WriteApplicationProfileInt(long db, CWEXAObj* obj, const char* section, const char* key,
                                   long value);               // non-zero when written
    UINT GetHolidayDayOfWeek(long db, CWEXAObj* obj, UINT day);        // 1 or 2; 0 for a bad day
    int SetHolidayDayOfWeek(long db, CWEXAObj* obj, UINT day, UINT value);   // value 1 or 2

    // The database's password record, copied into this object; NULL on failure.
    PASSWD_INF* GetPasswd(long db, CWEXAObj* obj);

    // The application records "Free" and "Category" of a database (container 0x3014).
    // GetApplicationInfo copies at most *size bytes of the record to the memory at the
    // address buffer (that address itself is the destination) and sets *size to the bytes
    // copied; a missing record is created empty and gives 0. SetApplicationInfo replaces the
    // record's bytes. 1 on success, 0 on any failure or another kind.
    int GetApplicationInfo(long db, CWEXAObj* obj, char* kind, char** buffer, WORD* size);
    int SetApplicationInfo(long db, CWEXAObj* obj, char* kind, char* data, WORD size);

    // Opens a web ("http://") or mail ("mailto:") address with the user's program: 0 when
    // it was started, 0x80000000 (web) or 0x80000001 (mail) when the launcher setting cannot
    // be read or the start failed, 1 for any other address.
    long SetUrlAddress(CString address);

private:
    UINT ReadInt(const char* section, const char* key, int defaultValue);
    BOOL WriteInt(const char* section, const char* key, int value);
    CString ReadString(const char* section, const char* key, const char* defaultValue);

    CPIMTime m_currentDate;
    PASSWD_INF m_passwd;
    CWinApp* m_pHostApp;

public:
    // Message boxes and error messages of the library's own, with no window of its own.
    CPIMCommon m_Common;
};
