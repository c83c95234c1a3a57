// The parts library's application object: profile settings, the current date, the GDI set's
// fonts and palette, per-database settings and records, and the address launcher.
#include "VEMOPartsApp.h"

#include <shellapi.h>

#include <cstring>

#include "CWEXAObj.h"
#include "CWinApp.h"
#include "LauncherCommandLine.h"
#include "PartsComObj.h"
#include "PartsDll.h"
#include "PartsPortable.h"
#include "PimColorDefaults.h"

namespace {

const char kMain[] = "Main";
const char kCommProp[] = "CommProp";

// Both application records, "Free" and "Category", live in this one container and are told apart
// by their names.
const long kAppRecordKind = 0x3014;
const unsigned short kAppRecordFlag = 0x900;

// The two failure codes differ so that a caller of SetUrlAddress can tell a failed web start from
// a failed mail start.
const long kWebFailure = static_cast<long>(0x80000000UL);
const long kMailFailure = static_cast<long>(0x80000001UL);

// Defaults of "MonthColor01" to "MonthColor12" as the getter gives them.
const COLORREF kMonthColorDefaults[12] = {
    0x2FF65FF, 0x29999CC, 0x265CCCC, 0x29999FF, 0x2FF9999, 0x2CCCC32,
    0x2FFCC99, 0x299CC32, 0x26599CC, 0x200CCCC, 0x265CC65, 0x2FF99CC,
};

// The key of a numbered setting ("ColorDayOfWeek3", "MonthColor05"); false, and no key,
// for a number outside first to last.
bool NumberedKey(const char* format, long long number, long long first, long long last,
                 CString& key)
{
    // The number arrives as long long so that a UINT day and an int month both keep their value:
    // 0xFFFFFFFF stays 4294967295 and is refused instead of turning into -1. After this test the
    // cast to int loses nothing.
    if (number < first || number > last)
        return false;
    key.Format(format, static_cast<int>(number));
    return true;
}

bool IsAppRecordKind(const char* kind)
{
    // The comparison is case-sensitive, so "free" is refused. Null is refused too, which lets the
    // callers pass their argument on unchecked.
    return kind != nullptr && (strcmp(kind, "Free") == 0 || strcmp(kind, "Category") == 0);
}

// The text of a registry value (REG_SZ or REG_EXPAND_SZ, as stored); false when it cannot
// be read or holds no more than its NUL.
bool ReadRegistryText(HKEY key, const char* name, CString& text)
{
    DWORD type = 0;
    DWORD size = 0;
    // This first query passes no buffer and asks for type and size alone. A size of 0 or 1 leaves
    // no room for text beside the NUL.
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    if ((type != REG_SZ && type != REG_EXPAND_SZ) || size <= 1)
        return false;
    char* buffer = text.GetBufferSetLength(static_cast<int>(size));
    DWORD read = size;
    LONG rc = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &read);
    // A value that grew since the size was asked fails here with an error code. The string is
    // emptied before leaving, so no half-filled buffer reaches the caller.
    if (rc != ERROR_SUCCESS || read > size) {
        text.ReleaseBuffer(0);
        return false;
    }
    // The registry does not promise a terminated string, so a NUL is set by hand before
    // ReleaseBuffer(-1) measures the length. For "abc" stored with its NUL, size and read are both
    // 4, byte 3 is set and the length becomes 3.
    buffer[read < size ? read : size - 1] = '\0';
    text.ReleaseBuffer(-1);
    return !text.IsEmpty();
}

}  // namespace

// The host application is looked up once, here. If AfxGetApp gives null at this moment, reads
// answer with their defaults and writes report FALSE.
CVEMOPartsApp::CVEMOPartsApp() : m_currentDate(), m_passwd(), m_pHostApp(AfxGetApp()) {}

CVEMOPartsApp::~CVEMOPartsApp() = default;

// The result is unsigned, so a negative default comes back as a large number: -1 is returned as
// 0xFFFFFFFF.
UINT CVEMOPartsApp::ReadInt(const char* section, const char* key, int defaultValue)
{
    if (m_pHostApp == nullptr)
        return static_cast<UINT>(defaultValue);
    return m_pHostApp->GetProfileInt(section, key, defaultValue);
}

BOOL CVEMOPartsApp::WriteInt(const char* section, const char* key, int value)
{
    if (m_pHostApp == nullptr)
        return FALSE;
    return m_pHostApp->WriteProfileInt(section, key, value);
}

CString CVEMOPartsApp::ReadString(const char* section, const char* key, const char* defaultValue)
{
    if (m_pHostApp == nullptr)
        return CString(defaultValue);
    return m_pHostApp->GetProfileString(section, key, defaultValue);
}

// Section "Main".

UINT CVEMOPartsApp::GetTimeMode()
{
    return ReadInt(kMain, "TimeMode", 2);
}

void CVEMOPartsApp::SetTimeMode(UINT mode)
{
    // Any mode but 2 is stored as 1, while a setting that was never written reads as 2.
    WriteInt(kMain, "TimeMode", mode == 2 ? 2 : 1);
}

UINT CVEMOPartsApp::GetStartDayOfWeek()
{
    return ReadInt(kMain, "StartDayOfWeek", 1);
}

// Returns 0 both for a day outside 1 to 7, which leaves the setting as it was, and for a write
// that failed.
int CVEMOPartsApp::SetStartDayOfWeek(UINT day)
{
    if (day < 1 || day > 7)
        return 0;
    return WriteInt(kMain, "StartDayOfWeek", static_cast<int>(day)) ? 1 : 0;
}

COLORREF CVEMOPartsApp::GetColorDayOfWeek(UINT day)
{
    CString key;
    // A refused day gives 0, the same value as a day whose colour was never set, so the result
    // alone does not show a bad argument.
    if (!NumberedKey("ColorDayOfWeek%d", day, 1, 7, key))
        return 0;
    return ReadInt(kMain, key, 0);
}

int CVEMOPartsApp::SetColorDayOfWeek(UINT day, COLORREF color)
{
    CString key;
    if (!NumberedKey("ColorDayOfWeek%d", day, 1, 7, key))
        return 0;
    return WriteInt(kMain, key, static_cast<int>(color)) ? 1 : 0;
}

COLORREF CVEMOPartsApp::GetHolidayColor()
{
    return ReadInt(kMain, "HolidayColor", 255);
}

void CVEMOPartsApp::SetHolidayColor(COLORREF color)
{
    WriteInt(kMain, "HolidayColor", static_cast<int>(color));
}

COLORREF CVEMOPartsApp::GetMonthColor(int month)
{
    CString key;
    if (!NumberedKey("MonthColor%02d", month, 1, 12, key))
        return 0;
    // NumberedKey has already limited month to 1 to 12, which keeps the table index within 0 to
    // 11. Month 5 reads "MonthColor05" with the default at index 4, 0x2FF9999.
    return ReadInt(kMain, key, static_cast<int>(kMonthColorDefaults[month - 1]));
}

int CVEMOPartsApp::SetMonthColor(int month, COLORREF color)
{
    CString key;
    if (!NumberedKey("MonthColor%02d", month, 1, 12, key))
        return 0;
    return WriteInt(kMain, key, static_cast<int>(color)) ? 1 : 0;
}

COLORREF CVEMOPartsApp::GetAppColor(UINT kind)
{
    // Only kind 1 has a setting behind it; every other kind gets this fixed value without a read.
    if (kind != 1)
        return 0x2000000;
    return ReadInt(kMain, "MemorialColor", 0x2FF0000);
}

COLORREF CVEMOPartsApp::GetDuplicateColor(int kind)
{
    static const char* const keys[4] = {"DupColorMainPlan", "DupColorDetailPlan",
                                        "DupColorTermSchedule", "DupColorTimeBar"};
    // The range test guards the index into keys. Any other kind, negative ones included, shares
    // "DupColorDefault", whose default differs from that of the four named keys.
    if (kind >= 0 && kind <= 3)
        return ReadInt(kMain, keys[kind], 255);
    return ReadInt(kMain, "DupColorDefault", 0xFFFFFF);
}

COLORREF CVEMOPartsApp::GetDayAMPMColor(UINT kind)
{
    if (kind == 1)
        return ReadInt(kMain, "DayAMColor", 0x299FFFF);
    return ReadInt(kMain, "DayPMColor", 0x2FFCCFF);
}

COLORREF CVEMOPartsApp::GetAddressBaseColor(UINT kind)
{
    if (kind == 1)
        return ReadInt(kMain, "AddressPrivateColor", 0x299FF99);
    if (kind == 2)
        return ReadInt(kMain, "AddressBusinessColor", 0x2FFCCCC);
    return ReadInt(kMain, "AddressEtcColor", 0x2C0C82F);
}

// Fills an existing palette from the settings. The palette must already have its GDI object,
// otherwise nothing is written and the result is 0.
int CVEMOPartsApp::InitPaletteCode(CPalette* palette)
{
    if (palette == nullptr || palette->GetSafeHandle() == nullptr)
        return 0;
    // Entries 0 to 9 and 246 to 255 are not touched. A table entry with colour -1 is skipped as
    // well, so the palette keeps what it had there.
    for (int i = 10; i <= 245; ++i) {
        const PimColorDefault& entry = PimColorDefaults[i];
        if (entry.color == -1)
            continue;
        COLORREF color = ReadInt(kMain, entry.name, static_cast<int>(entry.color));
        PALETTEENTRY pe;
        // Only the low three bytes of the colour go into the entry. A setting of 0x2FF65FF gives
        // red 0xFF, green 0x65 and blue 0xFF; its top byte is dropped.
        pe.peRed = GetRValue(color);
        pe.peGreen = GetGValue(color);
        pe.peBlue = GetBValue(color);
        pe.peFlags = 0;
        palette->SetPaletteEntries(static_cast<UINT>(i), 1, &pe);
    }
    return 1;
}

// Section "CommProp".

UINT CVEMOPartsApp::GetSendProtocol()
{
    return ReadInt(kCommProp, "SendProtocol", -1);
}

void CVEMOPartsApp::SetSendProtocol(UINT protocol)
{
    // Anything but 0 or 1 is stored as -1, which is also the default of GetSendProtocol; the
    // getter returns it as 0xFFFFFFFF.
    WriteInt(kCommProp, "SendProtocol", protocol == 0 || protocol == 1 ? static_cast<int>(protocol) : -1);
}

UINT CVEMOPartsApp::GetTarget()
{
    return ReadInt(kCommProp, "Target", 3);
}

void CVEMOPartsApp::SetTarget(UINT target)
{
    // 3 is missing from this list because it is the fallback: 0 to 4 are all stored as given, and
    // 7, for example, becomes 3.
    bool kept = target == 0 || target == 1 || target == 2 || target == 4;
    WriteInt(kCommProp, "Target", kept ? static_cast<int>(target) : 3);
}

UINT CVEMOPartsApp::GetSendMode()
{
    return ReadInt(kCommProp, "SendMode", 0);
}

void CVEMOPartsApp::SetSendMode(UINT mode, int)
{
    // Both directions are written with the same value, so the receive mode follows the send mode.
    // GetLineType later reads "SendMode" to choose its branch.
    int value = mode == 1 ? 1 : 0;
    WriteInt(kCommProp, "ReceiveMode", value);
    WriteInt(kCommProp, "SendMode", value);
}

UINT CVEMOPartsApp::GetAddressMode()
{
    return ReadInt(kCommProp, "AddressMode", 0);
}

void CVEMOPartsApp::SetAddressMode(UINT mode)
{
    WriteInt(kCommProp, "AddressMode", mode == 1 ? 1 : 0);
}

// Derives one number from up to two settings. With "SendMode" 0 the result is 2 or 1, depending on
// "irMode"; otherwise it is 3 when "TovAddr" is "NULLMODEM" or was never set, and 4 for any other
// address.
UINT CVEMOPartsApp::GetLineType()
{
    if (ReadInt(kCommProp, "SendMode", 0) == 0)
        return ReadInt(kCommProp, "irMode", 0) != 0 ? 2 : 1;
    return ReadString(kCommProp, "TovAddr", "NULLMODEM") == "NULLMODEM" ? 3 : 4;
}

int CVEMOPartsApp::GetLineMode(UINT kind)
{
    if (kind != 1 && kind != 2)
        return 0;
    // "LineInfo" acts as a master switch: while it is 0, both modes read as 0 whatever is stored
    // for them.
    if (ReadInt(kCommProp, "LineInfo", 0) == 0)
        return 0;
    return static_cast<int>(ReadInt(kCommProp, kind == 1 ? "LineIRMode" : "LineCOMMode", 0));
}

// Writes without looking at "LineInfo". A mode of 1 saved while that setting is 0 is kept, but
// GetLineMode reports it only once "LineInfo" is nonzero.
int CVEMOPartsApp::SetLineMode(UINT kind, int value)
{
    if ((kind != 1 && kind != 2) || (value != 0 && value != 1))
        return 0;
    return WriteInt(kCommProp, kind == 1 ? "LineIRMode" : "LineCOMMode", value) ? 1 : 0;
}

int CVEMOPartsApp::GetLineInfo()
{
    return static_cast<int>(ReadInt(kCommProp, "LineInfo", 0));
}

int CVEMOPartsApp::SetLineInfo(int info)
{
    return WriteInt(kCommProp, "LineInfo", info) ? 1 : 0;
}

UINT CVEMOPartsApp::GetSendType()
{
    return ReadInt(kCommProp, "TransType", 1);
}

int CVEMOPartsApp::SetLineProp()
{
    return 1;
}

// The current date, the GDI set.

int CVEMOPartsApp::GetCurrentDate(CPIMTime* date)
{
    if (date != nullptr)
        *date = m_currentDate;
    return 1;
}

int CVEMOPartsApp::SetCurrentDate(CPIMTime date)
{
    m_currentDate = date;
    return 1;
}

CFont* CVEMOPartsApp::GetAppFont(UINT n)
{
    CPartsComObj* gdi = m_pDllComPartsComObj;
    if (gdi == nullptr)
        return nullptr;
    switch (n) {
    case 2: return gdi->m_pFont2;
    case 3: return gdi->m_pFont3;
    case 4: return gdi->m_pFont4;
    case 5: return gdi->m_pFont5;
    // Every number outside 2 to 5, 0 included, gives the first font, so null comes from this
    // switch only if the font pointer itself is null.
    default: return gdi->m_pFont1;
    }
}

CPalette* CVEMOPartsApp::GetAppPalette()
{
    CPartsComObj* gdi = m_pDllComPartsComObj;
    // The palette is a member of the shared object, so the pointer is valid only as long as that
    // object lives and must not be deleted.
    return gdi != nullptr ? &gdi->m_Palette : nullptr;
}

// Per-database settings and records.

UINT CVEMOPartsApp::GetApplicationProfileInt(long db, CWEXAObj* obj, const char* section,
                                             const char* key, long defaultValue, long& value)
{
    // The default is set before the first return, so value is defined even when obj is null.
    value = defaultValue;
    if (obj == nullptr)
        return WEXA_ERR_PARAM;
    long rc = obj->EstFileReadLong(db, section, key, defaultValue, &value);
    // The failed call may have written to value, so the default is put back. The caller can use
    // value in any case and look at the returned code for the reason.
    if (rc != WEXA_OK)
        value = defaultValue;
    return static_cast<UINT>(rc);
}

int CVEMOPartsApp::WriteApplicationProfileInt(long db, CWEXAObj* obj, const char* section,
                                              const char* key, long value)
{
    if (obj == nullptr)
        return 0;
    return obj->EstFileWriteLong(db, section, key, value) == WEXA_OK ? 1 : 0;
}

UINT CVEMOPartsApp::GetHolidayDayOfWeek(long db, CWEXAObj* obj, UINT day)
{
    // The day colouring reads the same setting without an application object.
    return HolidayOfWeekSetting(db, obj, day);
}

int CVEMOPartsApp::SetHolidayDayOfWeek(long db, CWEXAObj* obj, UINT day, UINT value)
{
    CString key;
    // The value is tested first, then the day: value 2 for day 7 is written under
    // "HolidayOfWeek7", while value 0 or day 8 writes nothing and gives 0.
    if ((value != 1 && value != 2) || !NumberedKey("HolidayOfWeek%d", day, 1, 7, key))
        return 0;
    return WriteApplicationProfileInt(db, obj, kMain, key, static_cast<long>(value)) ? 1 : 0;
}

PASSWD_INF* CVEMOPartsApp::GetPasswd(long db, CWEXAObj* obj)
{
    if (obj == nullptr)
        return nullptr;
    // The record is read into a local first, so a failed read leaves m_passwd as it was. The
    // pointer returned refers to that member: the next successful call overwrites what it shows,
    // and the caller must not free it.
    PASSWD_INF record;
    if (obj->GetPasswd(db, &record) != WEXA_OK)
        return nullptr;
    m_passwd = record;
    return &m_passwd;
}

namespace {

// kRecordNew means that the record is prepared in the object but not yet stored; the caller has to
// put it into the container.
enum AppRecordFound { kRecordFailed, kRecordExists, kRecordNew };

// Makes the record of that kind the current tip: an existing one, or a new empty one (built
// on a cleared tip, so nothing of a tip read before is carried into it). The container is
// open with the lock. treatUnreadableSizeAsEmpty: the writer goes on when the size cannot be
// read, the reader does not.
AppRecordFound FindAppRecord(long db, CWEXAObj* obj, const char* kind, bool treatUnreadableSizeAsEmpty)
{
    long count = 0;
    bool empty = false;
    if (obj->GetFukuroSize(db, kAppRecordKind, &count) != WEXA_OK) {
        if (!treatUnreadableSizeAsEmpty)
            return kRecordFailed;
        empty = true;
    }
    // Two rounds, one for each kind that IsAppRecordKind accepts. With only "Free" stored and
    // "Category" wanted, the first round finds another name and the second gets id 0 and prepares
    // a new record. Two records with neither name matching end as kRecordFailed, so no third one
    // is added.
    for (int slot = 0; slot < 2; ++slot) {
        long id = 0;
        if (!empty) {
            // Only the first round seeks to the start; the second reads on from there. Seeking
            // again would return the same record.
            if (slot == 0) {
                long position = 0;
                if (obj->FukuroSeek(db, kAppRecordKind, 0, 0, &position) != WEXA_OK)
                    return kRecordFailed;
            }
            if (obj->ReadTip(db, kAppRecordKind, 1) != WEXA_OK)
                return kRecordFailed;
            if (!obj->GetTipID(&id))
                return kRecordFailed;
        }
        if (empty || id == 0) {
            // Every field of a record is set, so nothing of the tip read last goes into it.
            obj->SetTipFlag(kAppRecordFlag);
            obj->SetName(kind);
            obj->SetData("", 0);
            return kRecordNew;
        }
        CString name;
        if (!obj->GetName(&name))
            return kRecordFailed;
        if (name == kind)
            return kRecordExists;
    }
    return kRecordFailed;
}

}  // namespace

// On entry size holds the room at the destination, on return the bytes copied. The first request
// for a kind that has no record stores an empty one and still returns 0; a later request finds it.
int CVEMOPartsApp::GetApplicationInfo(long db, CWEXAObj* obj, char* kind, char** buffer, WORD* size)
{
    if (!IsAppRecordKind(kind) || obj == nullptr || size == nullptr)
        return 0;
    if (obj->FukuroLockOpen(db, kAppRecordKind) != WEXA_OK)
        return 0;
    int result = 0;
    AppRecordFound found = FindAppRecord(db, obj, kind, false);
    if (found == kRecordNew) {
        long id = 0;
        obj->PutTip(db, kAppRecordKind, &id);
    } else if (found == kRecordExists && buffer != nullptr) {
        char* data = nullptr;
        unsigned short length = 0;
        if (obj->GetData(&data, &length)) {
            // The smaller of the two lengths wins. With room for 100 bytes, a record of 40 sets
            // size to 40, while a record of 300 is cut to 100 and still counts as success.
            if (length < *size)
                *size = length;
            // The address given is itself the destination.
            if (*size > 0 && data != nullptr)
                memcpy(reinterpret_cast<char*>(buffer), data, *size);
            result = 1;
        }
    }
    // Every path after the successful open comes through here, since an early return would leave
    // the container locked. A failed close turns the result into 0 even if data was already
    // copied.
    if (obj->FukuroClose(db, kAppRecordKind) != WEXA_OK)
        result = 0;
    return result;
}

// Replaces the data of the record of that kind, creating the record if there is none. Null data is
// accepted only together with size 0.
int CVEMOPartsApp::SetApplicationInfo(long db, CWEXAObj* obj, char* kind, char* data, WORD size)
{
    if (!IsAppRecordKind(kind) || obj == nullptr || (data == nullptr && size != 0))
        return 0;
    if (obj->FukuroLockOpen(db, kAppRecordKind) != WEXA_OK)
        return 0;
    int result = 0;
    // A new and an existing record take the same path: name and flag are already in the current
    // tip, set by FindAppRecord or read from the container, so only the data is replaced before
    // the tip is stored.
    if (FindAppRecord(db, obj, kind, true) != kRecordFailed) {
        long id = 0;
        obj->GetTipID(&id);
        if (obj->SetData(data, size) && obj->PutTipNoEntryDay(db, kAppRecordKind, &id) == WEXA_OK)
            result = 1;
    }
    if (obj->FukuroClose(db, kAppRecordKind) != WEXA_OK)
        result = 0;
    return result;
}

// The launcher.

long CVEMOPartsApp::SetUrlAddress(CString address)
{
    // The lower-case copy serves the comparisons only; the address itself keeps its case for the
    // program that receives it.
    CString lower = address;
    lower.MakeLower();
    bool web;
    if (lower.Left(7) == "http://")
        web = true;
    else if (lower.Left(7) == "mailto:")
        web = false;
    else
        return 1;
    const long failure = web ? kWebFailure : kMailFailure;

    // A nonzero status setting selects the command stored under the current user's key; otherwise
    // the command registered for the scheme in HKEY_CLASSES_ROOT is used.
    const bool ownLauncher = ReadInt(kMain, web ? "BrowserStatus" : "MailerStatus", 0) != 0;
    HKEY root = ownLauncher ? HKEY_CURRENT_USER : HKEY_CLASSES_ROOT;
    const char* path;
    if (web)
        path = ownLauncher ? "Software\\Tolva\\SOLVAND\\Linkbutler\\Browser" : "HTTP\\shell\\open\\command";
    else
        path = ownLauncher ? "Software\\Tolva\\SOLVAND\\Linkbutler\\Mailer" : "mailto\\shell\\open\\command";
    // The scheme alone starts the program without an address.
    if (lower == "http://" || lower == "mailto:")
        address.Empty();

    HKEY key = nullptr;
    if (RegOpenKeyExA(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return failure;
    CString commandTemplate;
    // The null name reads the key's default value, which holds the command. The key has to be
    // closed on this path too.
    if (!ReadRegistryText(key, nullptr, commandTemplate)) {
        RegCloseKey(key);
        return failure;
    }
    CString commandLine = LauncherBuildCommandLine(commandTemplate, address);
    // Without an address the switches are removed from the command. "SingleOption" is optional: if
    // it cannot be read, the command is used without it.
    if (address.IsEmpty()) {
        commandLine = LauncherStripSwitches(commandLine);
        CString option;
        if (ReadRegistryText(key, "SingleOption", option))
            commandLine += option;
    }
    RegCloseKey(key);

    // A web address is handed to the shell instead of the command line built above. That command
    // is run for mail and for a start without an address, but its registry key must be readable in
    // all cases.
    if (web && !address.IsEmpty()) {
        CString shellAddress = LauncherShellAddress(address);
        HINSTANCE rc = ShellExecuteA(nullptr, "open", shellAddress, "", "", SW_SHOW);
        // ShellExecute reports success with a value above 32; smaller values are error codes.
        return reinterpret_cast<INT_PTR>(rc) > 32 ? 0 : failure;
    }
    STARTUPINFOA startup;
    ZeroMemory(&startup, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWNORMAL;
    PROCESS_INFORMATION process;
    ZeroMemory(&process, sizeof process);
    // CreateProcessA takes the command line as a writable buffer, hence GetBuffer here and
    // ReleaseBuffer after the call. With no application name given, the program is taken from the
    // start of this line.
    char* line = commandLine.GetBuffer(commandLine.GetLength());
    BOOL started = CreateProcessA(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                                  &startup, &process);
    commandLine.ReleaseBuffer();
    if (!started)
        return failure;
    // Closing the handles does not end the started program; it only gives up this process's
    // references, which would otherwise leak with each start.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return 0;
}
