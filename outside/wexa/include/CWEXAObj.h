// CWEXAObj: the data-access library's database object.
//
// A database is this object plus a long identifier. Its PIM items are tips; a tip lives in
// the database and is listed in one or more containers ("Fukuro") of a numbered kind. The
// standard kinds (below 0x10000: 0x3000 plans, 0x3007 holidays, 0x3008 anniversaries, ...)
// exist in every database; FukuroCreate hands out further kinds from 0x10000 on (plan
// containers).
//
// The object has one current tip: ReadTip and GetTip load it, the field calls read and
// change it, PutTip writes it back. A failed ReadTip or GetTip leaves a cleared current tip
// (identifier 0); so does ReadTip past the last tip, which succeeds: readers walk a
// container until GetTipID gives 0.
//
// Argument types where the callers' needs leave a choice: databases, kinds and tip
// identifiers long; results handed back through pointers; times handed in by const
// reference, texts as const char*. The folder's calls.txt lists every call the suite's
// libraries make of this library (of the database object, the time, the span and the set
// of identifiers); their import checks refuse any other.
//
// Return conventions: container, tip and database calls return long, 0 for success and one
// of the WEXA_ERR_ codes otherwise; field calls return int, non-zero for success. A field
// call fails only for a date, time or weekday rule that the tip does not have, or for a
// NULL out-pointer.
//
// Containers: ReadTip, FukuroSeek, GetFukuroSize and TipSearch need the container open
// (FukuroOpen or FukuroLockOpen); PutTip, PutTipNoEntryDay, RemoveTip, PutTipToFukuro and
// RemoveTipFromFukuro need it opened with the lock. GetTip, GetTipList, CopyTip and DupTip
// need no opening. Opening resets the read position to the first tip and ends a search.
//
// Searches (TipSearch with mode 1, mode 0 ends the search) take the form
//     ((KEY ORDER ((OP "value"))))
// with ORDER "ACSString" (ascending) or "DESString" (descending), OP one of >= > <= < =,
// and KEY one of
//     HOL1        "Z" + the tip's date as "%4d%02d%02d" + six blanks (tips with a date);
//     ANN1, ANN2  "Y    " + the weekday rule (MMNNWW) for tips with one, otherwise
//                 "Z    " + month and day as "%02d%02d" + six blanks (tips with a date).
// While a search is on, ReadTip walks the container's matching tips in key order (ties in
// container order) and positions count in that order: FukuroSeek(.., 0, 1, &pos) after a
// read gives the index of the next match. A new search starts at the first match. Tips
// written while a search is on take their place among its matches.
//
// Per-database settings (EstFileReadLong, EstFileWriteLong) take any section and key, for
// example the weekly holidays "HolidayOfWeek1" (Sunday) to "HolidayOfWeek7" of section
// "Main" (1: a holiday, 2: not); keys compare without regard to ASCII case.
//
// Added to what the suite's callers use (so that hosts and tests can build databases and
// tips; CPIMTime::FixTickCount gives them a known "today"): CreateDB, DeleteDB, SetDBLocation, SetPasswd, GetAdviseCount, ClearTip (starts a
// fresh, cleared current tip before a new one is built, so that nothing of the tip read
// last is carried into it) and a setter for every field that has only a getter. For the
// communication library's backup and restore: GetImage and SetImage, a database's items as
// one block of bytes and back.
#pragma once

#include "CPIMTime.h"
#include "CSelectTips.h"
#include "CString.h"
#include "WexaApi.h"
#include "WexaRecords.h"

enum {
    WEXA_OK = 0,
    WEXA_ERR_NODB = 1,        // no database of that identifier
    WEXA_ERR_NOFUKURO = 2,    // no container of that kind
    WEXA_ERR_NOTOPEN = 3,     // the container is not open
    WEXA_ERR_NOTLOCKED = 4,   // a write to a container not opened with the lock
    WEXA_ERR_NOTIP = 5,       // no such tip (in that container)
    WEXA_ERR_PARAM = 6,       // an argument out of range or missing
    WEXA_ERR_SEARCH = 7,      // a search expression that cannot be read
    WEXA_ERR_FORMAT = 8,      // an image of a database that cannot be read
};

// Location kinds of GetDBLocation.
enum {
    WEXA_LOCATION_DB = 1,     // the database's folder
    WEXA_LOCATION_DOC = 2,    // the folder of its documents
};

class WEXA_API CWEXAObj {
public:
    CWEXAObj();
    virtual ~CWEXAObj();
    CWEXAObj(const CWEXAObj&) = delete;
    CWEXAObj& operator=(const CWEXAObj&) = delete;

    // Databases.
    long CreateDB(const char* name);          // the new database's identifier (never 0)
    long DeleteDB(long db);
    long SetDBLocation(long db, int kind, const char* folder);   // folder without final "\"
    long SetPasswd(long db, const PASSWD_INF* record);
    long GetAdviseCount(long db) const;       // BeginAdviseData calls so far, -1 for no db
    // A database's items (tips, containers, per-database settings) as one block of bytes:
    // *size gets the block's size, and the block is written when buffer is not NULL
    // (WEXA_ERR_PARAM, nothing written, when bufferSize is too small). SetImage replaces
    // the items with a block's, keeping the database's name, folders and password; every
    // container is closed afterwards. A block that cannot be read changes nothing
    // (WEXA_ERR_FORMAT).
    long GetImage(long db, char* buffer, long bufferSize, long* size);
    long SetImage(long db, const char* image, long size);

    long GetDBName(long db, CString* name);
    long GetDBLocation(long db, int kind, CString* folder);
    int IsFileExist(const char* path);        // non-zero when the file or folder exists
    long GetPasswd(long db, PASSWD_INF* record);   // an unset password gives a zeroed record
    long BeginAdviseData(long db);            // tells the library that data changed
    // Per-database settings; a missing value gives the default (and still success).
    long EstFileReadLong(long db, const char* section, const char* key, long defaultValue,
                         long* value);
    long EstFileWriteLong(long db, const char* section, const char* key, long value);

    // Containers.
    long FukuroOpen(long db, long kind);
    long FukuroLockOpen(long db, long kind);
    long FukuroClose(long db, long kind);
    long GetFukuroSize(long db, long kind, long* count);
    // origin 0: from the first tip, 1: from the current position, 2: from the end. The
    // position (0 to the size) is the index of the tip the next ReadTip loads.
    long FukuroSeek(long db, long kind, long offset, int origin, long* position);
    long FukuroCreate(long db, const char* name, long* kind);
    long FukuroDelete(long db, long kind);    // created kinds only; the tips stay

    // Tips.
    long ReadTip(long db, long kind, int direction);   // direction 1: the next tip
    long GetTip(long db, long kind, long id);          // kind 0: any container
    long PutTip(long db, long kind, long* id);         // *id 0: a new tip; sets the entry day
    long PutTipNoEntryDay(long db, long kind, long* id);
    long TipSearch(long db, long kind, const char* expression, int mode);
    long GetTipList(long db, long kind, CSelectTips* tips);    // the container's, in order
    // The set operations check every identifier first and change nothing when one fails.
    long RemoveTip(long db, long kind, CSelectTips& tips);     // deletes the tips
    long PutTipToFukuro(long db, long kind, CSelectTips& tips);
    long RemoveTipFromFukuro(long db, long kind, CSelectTips& tips);   // unlists them only
    // A copy with a new identifier, listed in the target container; it becomes current.
    long CopyTip(long srcDb, long id, long dstDb, long dstKind, long* newId);
    long DupTip(long db, long id, long dstKind, long* newId);
    void ClearTip();

    // Fields of the current tip.
    int GetTipID(long* id);
    int SetTipID(long id);
    int GetTipFlag(unsigned short* flag);
    int SetTipFlag(unsigned short flag);
    int GetName(CString* text);
    int SetName(const char* text);
    int GetMemo(CString* text);
    int SetMemo(const char* text);
    int GetFilename(CString* text);
    int SetFilename(const char* text);
    // The bytes stay the current tip's: valid until it changes.
    int GetData(char** data, unsigned short* length);
    int SetData(const char* data, unsigned short length);
    int GetDate(CPIMTime* time);
    int SetDate(const CPIMTime& time);        // an empty time removes the field
    int GetStartTime(CPIMTime* time);
    int SetStartTime(const CPIMTime& time);
    int GetEndTime(CPIMTime* time);
    int SetEndTime(const CPIMTime& time);
    int GetEntryDay(CPIMTime* time);
    int SetEntryDay(const CPIMTime& time);
    int GetLimitDay(CPIMTime* time);
    int SetLimitDay(const CPIMTime& time);
    int GetCheck(int* check);
    int SetCheck(int check);
    int GetCheckDate(CPIMTime* time);
    int SetCheckDate(const CPIMTime& time);
    int GetPriority(int* priority);
    int SetPriority(int priority);
    int GetSecret(int* secret);
    int SetSecret(int secret);
    int GetHoliday(int* holiday);
    int SetHoliday(int holiday);
    int GetDayofWeek(CString* rule);          // MMNNWW: month, week, weekday
    int SetDayofWeek(const char* rule);       // empty or NULL removes the rule
    int GetDisplayString(CString* text);      // the name while none was set
    int SetDisplayString(const char* text);
    int GetDisplayStart(CPIMTime* time);
    int SetDisplayStart(const CPIMTime& time);
    int GetDisplayPosition(int* position);
    int SetDisplayPosition(int position);
    int GetDisplayDate(CPIMTime* time);
    int SetDisplayDate(const CPIMTime& time);
    int GetFileModifiedTime(CPIMTime* time);
    int SetFileModifiedTime(const CPIMTime& time);
    int GetParentPlanFukuro(long* kind);
    int SetParentPlanFukuro(long kind);

private:
    struct Impl;
    Impl* m_impl;
};
