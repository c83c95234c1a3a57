// Stand-in communication library. The "device" is the data-access library's database that
// the channel receives into: a backup copies its items into a file, a restore puts them
// back. State is shared by every thread of the process (a backup runs on a worker).
#include "yorlo.h"

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "CWEXAObj.h"

// The caller's handle is a pointer to this. YorloOpen allocates it and YorloClose deletes it; the
// database object is only borrowed. A receiveDb of 0 means none has been chosen.
struct YorloChannel {
    CWEXAObj* db;
    long receiveDb;
    bool connected;
};

namespace {

// Eight characters without a terminating zero, so it is copied and compared by length and never as
// a string.
const char kMagic[8] = {'Y', 'O', 'R', 'L', 'O', 'B', 'K', '1'};
// The time starts at offset 8, the identifier at 16 and the database image at 20. Backup and
// restore both rely on this layout.
const size_t kHeaderSize = 8 + 8 + 4;   // magic, backup time, database identifier

// Everything here is guarded by lock. YorloBackup and YorloRestore get no channel, so they work on
// db and receiveDb, which the latest open and the latest choice of a database leave here.
struct State {
    CRITICAL_SECTION lock;
    std::set<YorloChannel*> channels;
    std::map<int, int> results;
    std::map<int, DWORD> delays;
    std::map<int, int> calls;
    std::string settings[6];
    std::string folder;
    std::string lastBackup;
    CWEXAObj* db = nullptr;      // of the last open
    long receiveDb = 0;          // the last chosen

    // The critical section must exist before the first Lock. Defaults needs no lock here, because
    // no other thread can reach the object yet.
    State() { InitializeCriticalSection(&lock); Defaults(); }
    // The channels are left out on purpose of a reset: a handle opened before YorloReset stays
    // valid and still has to be closed. Outside the constructor the caller holds the lock.
    void Defaults()
    {
        // The loopback line of the engine's stand-in medium.
        static const char* const defaults[6] = {"loop", "", "LOOP", "", "Jobrask", "device"};
        for (int i = 0; i < 6; ++i)
            settings[i] = defaults[i];
        results.clear();
        delays.clear();
        calls.clear();
        folder.clear();
        lastBackup.clear();
        db = nullptr;
        receiveDb = 0;
    }
};

State& S()
{
    // Never deleted, so a worker still running at process exit does not meet a destroyed lock.
    static State* s = new State;   // used until the process ends, by every thread
    return *s;
}

class Lock {
public:
    Lock() { EnterCriticalSection(&S().lock); }
    ~Lock() { LeaveCriticalSection(&S().lock); }
};

// Counts the call, sleeps its scripted delay (outside the lock) and tells whether a result
// is scripted for it.
bool Scripted(int ordinal, int* result)
{
    // The delay is copied out under the lock and slept after it is released; otherwise one slow
    // call would hold up every other thread.
    DWORD delay = 0;
    bool scripted = false;
    {
        Lock l;
        ++S().calls[ordinal];
        auto d = S().delays.find(ordinal);
        if (d != S().delays.end())
            delay = d->second;
        auto r = S().results.find(ordinal);
        // A stored 0 counts as no script, so YorloScriptResult(6, 0) lets the next backup really
        // run. *result is written only when the function returns true.
        if (r != S().results.end() && r->second != 0) {
            *result = r->second;
            scripted = true;
        }
    }
    if (delay)
        Sleep(delay);
    return scripted;
}

// Looks the handle up in the set of open channels before anyone follows it, so a closed handle
// gives null instead of a use of freed memory. The caller must hold the lock, and keep it while
// using the result.
YorloChannel* Open(YORLO* channel)
{
    if (!channel || !*channel)
        return nullptr;
    return S().channels.count(*channel) ? *channel : nullptr;
}

// Writes the low byte first whatever the machine's byte order: 0x0102 becomes 02 01 and six zero
// bytes.
void PutU64(std::vector<char>& out, unsigned long long v)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<char>(v >> (8 * i)));
}

unsigned long long GetU64(const char* p)
{
    unsigned long long v = 0;
    // Starts at the last byte, which is the highest. Without the cast to unsigned char, a byte of
    // 0x80 or more would be sign-extended and spoil the bits above it.
    for (int i = 7; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(p[i]);
    return v;
}

bool ReadFile(const std::string& path, std::vector<char>& out)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return false;
    out.clear();
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) {
        // Checked before the block is appended, so the buffer never grows beyond 64 MiB.
        if (out.size() + n > 64u * 1024 * 1024) {   // far beyond any backup of ours
            std::fclose(f);
            return false;
        }
        out.insert(out.end(), buf, buf + n);
    }
    // fread returns 0 both at the end and on an error; only ferror tells a complete file from a
    // broken read.
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

bool WriteFile(const std::string& path, const std::vector<char>& data)
{
    // Written beside and moved into place, so a failed write never spoils the last backup.
    const std::string temp = path + ".new";
    FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    // fclose stands first so that it runs even after a failed write. Its result counts as well,
    // because buffered data may be written only then. The file must be closed before it is moved.
    ok = std::fclose(f) == 0 && ok;
    if (ok)
        ok = MoveFileExA(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING) != 0;
    if (!ok)
        DeleteFileA(temp.c_str());
    return ok;
}

// The caller holds the lock, since the folder is shared. Folder C:\bk and database 3 give
// C:\bk\yorlo3.bak, so each new backup of a database to the same folder replaces the one before.
std::string BackupPath(long db)
{
    std::string folder = S().folder;
    if (folder.empty()) {
        char temp[MAX_PATH + 1] = {0};
        DWORD n = GetTempPathA(MAX_PATH, temp);
        // GetTempPathA returns the needed size when the buffer is too small. The folder then stays
        // empty, and the file name is relative to the current directory.
        folder.assign(temp, n <= MAX_PATH ? n : 0);
    }
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    char name[32];
    std::snprintf(name, sizeof name, "yorlo%ld.bak", db);
    return folder + name;
}

}  // namespace

int YORLO_CALL YorloOpen(CProxyPass*, CWEXAObj* db, YORLO* channel)
{
    // A scripted result returns before any argument is looked at, so no channel is made and
    // *channel is not written.
    int r;
    if (Scripted(1, &r))
        return r;
    if (!channel)
        return YORLO_ERR_NOCHANNEL;
    if (!db)
        return YORLO_ERR_NODB;
    Lock l;
    if (Open(channel))
        return YORLO_ERR_STATE;   // never lose an open channel by writing over its handle
    YorloChannel* c = new YorloChannel{db, 0, false};
    S().channels.insert(c);
    // The last open wins: with two channels open, backup and restore use the database object of
    // the later one.
    S().db = db;
    *channel = c;
    return YORLO_OK;
}

int YORLO_CALL YorloClose(YORLO* channel)
{
    int r;
    if (Scripted(2, &r))
        return r;
    Lock l;
    YorloChannel* c = Open(channel);
    if (!c)
        return YORLO_ERR_NOCHANNEL;
    S().channels.erase(c);
    delete c;
    *channel = nullptr;
    return YORLO_OK;
}

namespace {

// Connects (or disconnects) the open channel: the step the ordinal asks for, once.
int SetConnected(int ordinal, YORLO* channel, bool connected)
{
    int r;
    if (Scripted(ordinal, &r))
        return r;
    Lock l;
    YorloChannel* c = Open(channel);
    if (!c)
        return YORLO_ERR_NOCHANNEL;
    // Connecting a connected channel, or disconnecting one that is not connected, is a state error
    // and changes nothing.
    if (c->connected == connected)
        return YORLO_ERR_STATE;
    c->connected = connected;
    return YORLO_OK;
}

}  // namespace

int YORLO_CALL YorloConnect(YORLO* channel) { return SetConnected(3, channel, true); }
int YORLO_CALL YorloDisconnect(YORLO* channel) { return SetConnected(4, channel, false); }

int YORLO_CALL YorloSetReceiveDB(YORLO* channel, long db)
{
    int r;
    if (Scripted(17, &r))
        return r;
    Lock l;
    YorloChannel* c = Open(channel);
    if (!c)
        return YORLO_ERR_NOCHANNEL;
    CString name;
    // The name itself is not used; asking for it is the test that the database exists.
    if (db == 0 || c->db->GetDBName(db, &name) != WEXA_OK)
        return YORLO_ERR_NODB;
    c->receiveDb = db;
    S().receiveDb = db;
    return YORLO_OK;
}

void YORLO_CALL YorloGetLineSettings(CString* a1, CString* a2, CString* a3, CString* a4, CString* a5, CString* a6)
{
    int r;
    // There is no return value, so a scripted result has no effect here, but the call is still
    // counted and delayed.
    Scripted(16, &r);
    Lock l;
    CString* out[6] = {a1, a2, a3, a4, a5, a6};
    for (int i = 0; i < 6; ++i) {
        if (out[i])
            *out[i] = S().settings[i].c_str();
    }
}

int YORLO_CALL YorloBackup(CInterPass*)
{
    int r;
    if (Scripted(6, &r))
        return r;
    CWEXAObj* obj;
    long db;
    std::string path;
    {
        // The shared values are copied and the lock released before the slow work, so other
        // threads can go on while the image is made and written.
        Lock l;
        obj = S().db;
        db = S().receiveDb;
        path = BackupPath(db);
    }
    if (!obj || !db)
        return YORLO_ERR_NOTSELECTED;
    long size = 0;
    if (obj->GetImage(db, nullptr, 0, &size) != WEXA_OK || size < 0)
        return YORLO_ERR_NODB;
    std::vector<char> data(kMagic, kMagic + 8);
    CTime now = CTime::GetCurrentTime();
    PutU64(data, static_cast<unsigned long long>(now.GetTime()));
    // Low byte first, as in PutU64: database 258 is stored as 02 01 00 00.
    for (int i = 0; i < 4; ++i)
        data.push_back(static_cast<char>(static_cast<unsigned long>(db) >> (8 * i)));
    data.resize(kHeaderSize + static_cast<size_t>(size));
    long written = 0;
    // The database may have changed since its size was asked for. A different length fails the
    // backup, so no file with a partial image or padding is written.
    if (obj->GetImage(db, data.data() + kHeaderSize, size, &written) != WEXA_OK || written != size)
        return YORLO_ERR_NODB;
    if (!WriteFile(path, data))
        return YORLO_ERR_FILE;
    // Recorded only once the file is in place; after a failed backup the path of the last good one
    // remains.
    Lock l;
    S().lastBackup = path;
    return YORLO_OK;
}

int YORLO_CALL YorloRestore(CInterPass*, CString path, CTime* time)
{
    int r;
    if (Scripted(7, &r))
        return r;
    CWEXAObj* obj;
    long db;
    {
        Lock l;
        obj = S().db;
        db = S().receiveDb;
    }
    if (!obj || !db)
        return YORLO_ERR_NOTSELECTED;
    std::vector<char> data;
    if (!ReadFile(path.GetString(), data))
        return YORLO_ERR_FILE;
    // The length is tested first, so the comparison and the read of the time below stay within the
    // data.
    if (data.size() < kHeaderSize || std::memcmp(data.data(), kMagic, 8) != 0)
        return YORLO_ERR_WRONGBACKUP;
    const long long made = static_cast<long long>(GetU64(data.data() + 8));
    // A null time or a time of 0 accepts any backup; otherwise it must equal the stored one to the
    // second. The stored database identifier is not compared, so the image goes into whichever
    // database is chosen now.
    if (time && time->GetTime() != 0 && time->GetTime() != made)
        return YORLO_ERR_WRONGBACKUP;
    // The data-access library checks the image itself and changes nothing when it is bad.
    long rc = obj->SetImage(db, data.data() + kHeaderSize, static_cast<long>(data.size() - kHeaderSize));
    // A missing database keeps its own error; every other refusal by SetImage is reported as a
    // wrong backup.
    if (rc == WEXA_ERR_NODB)
        return YORLO_ERR_NODB;
    return rc == WEXA_OK ? YORLO_OK : YORLO_ERR_WRONGBACKUP;
}

// Holds for every later call with this ordinal until it is replaced or YorloReset clears it.
void YORLO_CALL YorloScriptResult(int ordinal, int result)
{
    Lock l;
    S().results[ordinal] = result;
}

void YORLO_CALL YorloScriptDelay(int ordinal, DWORD ms)
{
    Lock l;
    S().delays[ordinal] = ms;
}

void YORLO_CALL YorloSetLineSettings(const char* a1, const char* a2, const char* a3, const char* a4, const char* a5,
                                     const char* a6)
{
    Lock l;
    const char* in[6] = {a1, a2, a3, a4, a5, a6};
    for (int i = 0; i < 6; ++i)
        S().settings[i] = in[i] ? in[i] : "";
}

// Null or an empty folder brings back the temporary directory.
void YORLO_CALL YorloSetBackupFolder(const char* folder)
{
    Lock l;
    S().folder = folder ? folder : "";
}

int YORLO_CALL YorloGetBackupFile(char* buffer, int size)
{
    Lock l;
    const std::string& p = S().lastBackup;
    if (buffer && size > 0) {
        // One byte is kept for the terminating zero. With a path of 20 characters and size 8, 7
        // are copied and 20 is returned, so a caller can see that the path was cut, or pass null
        // to ask for the length.
        size_t n = p.size() < static_cast<size_t>(size - 1) ? p.size() : static_cast<size_t>(size - 1);
        std::memcpy(buffer, p.data(), n);
        buffer[n] = 0;
    }
    return static_cast<int>(p.size());
}

int YORLO_CALL YorloOpenChannels()
{
    Lock l;
    return static_cast<int>(S().channels.size());
}

int YORLO_CALL YorloCallCount(int ordinal)
{
    Lock l;
    // Calls that ended in a scripted result are included, as Scripted counts before it decides.
    // find is used because [] would add an entry for an ordinal never called.
    auto it = S().calls.find(ordinal);
    return it == S().calls.end() ? 0 : it->second;
}

void YORLO_CALL YorloReset()
{
    Lock l;
    S().Defaults();
}
