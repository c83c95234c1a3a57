// Communication library yorlo.dll: the channel to the handheld device (open, close,
// connect, disconnect, the database that receives), the six line settings, and backup and
// restore of a database's items.
//
// The library's entry points have no names: a caller links them by ordinal through the
// import library (the ordinal of each is given below). All use the Windows API calling
// convention. Results are 0 for success, YORLO_CANCELLED when the user stopped a backup or
// restore, and a positive YORLO_ERR_ code otherwise.
//
// A channel is named by a YORLO handle (0 = none) that the caller keeps in a variable of
// its own and hands over by address. The database object given at the open and the
// receive database chosen on the channel (ordinal 17) are the ones a backup (ordinal 6)
// writes out and a restore (ordinal 7) fills in; they are kept after the channel closes,
// so a backup may run once the channel is closed again. The caller's channel object
// (CInterPass) is passed to backup and restore for the real library's progress display;
// this library does not look into it.
//
// Added to what the suite's callers use, exported by plain name for tests and for hosts
// that drive the stand-in: results and delays to script per ordinal, the six line settings,
// the backup folder, the file of the last backup and the count of open channels.
#pragma once

#include <windows.h>

#include "CString.h"
#include "CTime.h"

class CProxyPass;
class CInterPass;
class CWEXAObj;

typedef struct YorloChannel* YORLO;

#define YORLO_CALL __stdcall

#if defined(YORLO_BUILD)
#  define YORLO_API __declspec(dllexport)
#else
#  define YORLO_API __declspec(dllimport)
#endif

enum {
    YORLO_OK = 0,
    YORLO_CANCELLED = -8,          // the user stopped the backup or restore
    YORLO_ERR_NOCHANNEL = 1,       // no open channel behind the handle
    YORLO_ERR_NODB = 2,            // no database object, or no such receive database
    YORLO_ERR_STATE = 3,           // connect while connected, disconnect while not
    YORLO_ERR_NOTSELECTED = 4,     // backup or restore before a receive database was chosen
    YORLO_ERR_FILE = 5,            // the backup file cannot be written or read
    YORLO_ERR_WRONGBACKUP = 6,     // the file is no backup, or not the one of that time
};

extern "C" {
// The ordinal entry points (the name in this header is only the symbol of the import
// library, which links it by its ordinal).
// 1: opens a channel; *channel is set on success. A handle that names an open channel is
// replaced only after that channel has been closed.
YORLO_API int YORLO_CALL YorloOpen(CProxyPass* proxy, CWEXAObj* db, YORLO* channel);
// 2: closes the channel and clears *channel.
YORLO_API int YORLO_CALL YorloClose(YORLO* channel);
// 3, 4: connects and disconnects the open channel.
YORLO_API int YORLO_CALL YorloConnect(YORLO* channel);
YORLO_API int YORLO_CALL YorloDisconnect(YORLO* channel);
// 6: copies every item of the receive database into a backup file of the backup folder.
YORLO_API int YORLO_CALL YorloBackup(CInterPass* inter);
// 7: puts the items of the backup file at path back into the receive database, replacing
// what it holds; time, when given and not 0, must be the time of that backup.
YORLO_API int YORLO_CALL YorloRestore(CInterPass* inter, CString path, CTime* time);
// 16: the line settings a1 to a6 (device, parameters, medium, time text, peer name,
// address of the line).
YORLO_API void YORLO_CALL YorloGetLineSettings(CString* a1, CString* a2, CString* a3, CString* a4, CString* a5,
                                               CString* a6);
// 17: chooses the database (by its identifier) that receives on the open channel.
YORLO_API int YORLO_CALL YorloSetReceiveDB(YORLO* channel, long db);

// From now on the ordinal answers result without doing its work (0 gives the work back),
// and sleeps ms first.
YORLO_API void YORLO_CALL YorloScriptResult(int ordinal, int result);
YORLO_API void YORLO_CALL YorloScriptDelay(int ordinal, DWORD ms);
// Replaces the six line settings (a NULL text is empty).
YORLO_API void YORLO_CALL YorloSetLineSettings(const char* a1, const char* a2, const char* a3, const char* a4,
                                               const char* a5, const char* a6);
// The folder backups go to (default: the temporary folder); a backup file is named
// "yorlo" followed by the receive database's identifier and ".bak".
YORLO_API void YORLO_CALL YorloSetBackupFolder(const char* folder);
// The path of the last backup written, "" when none; its length.
YORLO_API int YORLO_CALL YorloGetBackupFile(char* buffer, int size);
// Channels open now; calls of an ordinal so far.
YORLO_API int YORLO_CALL YorloOpenChannels();
YORLO_API int YORLO_CALL YorloCallCount(int ordinal);
// Back to the start: no script, no delays, default settings, nothing counted, no database
// for backups; open channels stay.
YORLO_API void YORLO_CALL YorloReset();
}
