/*
 * Keeps databases of tips in memory and gives access to them through numbered handles and result
 * codes. Each database owns its tips by identifier, while its containers hold only lists of
 * identifiers, so one tip can be in several containers. Data moves through a single current tip:
 * ReadTip and GetTip fill it, the field getters and setters work on it, and PutTip stores it. A
 * container must be opened before it is read and lock-opened before its tips are changed with
 * PutTip or a set operation. GetImage and SetImage turn a database's items into bytes and back.
 */
#include "CWEXAObj.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "WexaPlatform.h"

namespace {

// Divides the kinds in two: 1 to 0xFFFF are standard and appear on first use, while those from
// here up exist only after FukuroCreate or a restored image, and only they can be deleted.
const long kFirstCreatedKind = 0x10000;

// Serves both as the stored record and as the current tip, so reading and putting are whole-record
// copies.
struct Tip {
    long id = 0;
    unsigned short flag = 0;
    CString name, memo, filename, dayOfWeek, displayString;
    // Tells a display text that was set, even to an empty one, from one never set; without it
    // GetDisplayString falls back to the name.
    bool hasDisplayString = false;
    std::string data;
    CPIMTime date, start, end, entryDay, limitDay, checkDate, displayStart, displayDate,
        fileModified;
    int check = 0, priority = 0, secret = 0, holiday = 0, displayPosition = 0;
    long parentPlan = 0;
};

enum KeyKind { kKeyHoliday, kKeyAnniversary };
enum Op { kGe, kGt, kLe, kLt, kEq };

// One condition on a tip's key string, together with the direction in which the matches are
// sorted.
struct Search {
    KeyKind key;
    bool descending;
    Op op;
    std::string value;
};

// A container and the state of its reader. Only the name and the identifiers go into an image;
// open, lock, position and search last only as long as the container is in use.
struct Fukuro {
    CString name;
    std::vector<long> ids;
    bool open = false;
    bool locked = false;
    long position = 0;
    bool searching = false;
    // Has no meaningful content until TipSearch sets searching to true.
    Search search;
    // The search's matches in key order, as of the database's change count below.
    std::vector<long> matches;
    // The database's change count when matches was built. A different count there means the
    // matches are out of date.
    unsigned long matchesOf = 0;
    bool matchesKnown = false;
};

struct Setting {
    CString section, key;
    long value;
};

// The maps keep their elements in place while others are added, so a Database or Fukuro pointer
// stays valid across insertions and until its own element is erased.
struct Database {
    CString name;
    std::map<long, Tip> tips;
    std::map<long, Fukuro> fukuros;
    std::map<int, CString> locations;
    std::vector<Setting> settings;
    PASSWD_INF passwd;
    // Starts at 1 because Put takes identifier 0 as the request for a new tip.
    long nextId = 1;
    long nextKind = kFirstCreatedKind;
    long advise = 0;
    unsigned long changes = 0;   // counts every change of a tip or a container's list
};

// The tip's key of a search, or false when the tip has none.
bool KeyOf(const Tip& t, KeyKind key, std::string* out)
{
    char buf[64];
    if (key == kKeyHoliday) {
        if (t.date.IsEmpty())
            return false;
        // Month and day are padded with zeros so that string order is date order. 3 May 2004 gives
        // Z20040503 and six blanks.
        std::snprintf(buf, sizeof buf, "Z%4d%02d%02d      ", t.date.GetYear(), t.date.GetMonth(),
                      t.date.GetDay());
    } else if (!t.dayOfWeek.IsEmpty()) {
        // A weekday rule goes before the tip's date. Its leading Y sorts before the Z of dated
        // keys, so in ascending order the rules come first.
        std::snprintf(buf, sizeof buf, "Y    %s", t.dayOfWeek.GetString());
    } else if (!t.date.IsEmpty()) {
        // The year is left blank, so anniversaries sort by month and day whatever year they began
        // in.
        std::snprintf(buf, sizeof buf, "Z    %02d%02d      ", t.date.GetMonth(), t.date.GetDay());
    } else {
        return false;
    }
    *out = buf;
    return true;
}

// Compares the strings byte by byte over their whole length, so an equality search has to give the
// key's trailing blanks too.
bool Matches(const std::string& k, const Search& s)
{
    const int c = k.compare(s.value);
    switch (s.op) {
    case kGe: return c >= 0;
    case kGt: return c > 0;
    case kLe: return c <= 0;
    case kLt: return c < 0;
    case kEq: return c == 0;
    }
    return false;
}

// Reads ((KEY ORDER ((OP "value")))) with any blanks between the parts.
bool ParseSearch(const char* text, Search* out)
{
    if (!text)
        return false;
    const char* p = text;
    auto skip = [&p](const char* set) {
        // The test for the end of the text has to come first, because strchr also finds the
        // terminating NUL of the set and the loop would run past the text.
        while (*p && std::strchr(set, *p))
            ++p;
    };
    auto word = [&p]() {
        std::string w;
        while (*p && *p != ' ' && *p != '\t' && *p != '(' && *p != ')' && *p != '"')
            w += *p++;
        return w;
    };
    // Opening parentheses are skipped without being counted; only the closing ones are checked, at
    // the end. In ((HOL1 DESString ((>= "Z20040101")))) the key is HOL1, the order descending, the
    // operator >= and the value Z20040101.
    skip("( \t");
    const std::string key = word();
    if (key == "HOL1")
        out->key = kKeyHoliday;
    else if (key == "ANN1" || key == "ANN2")
        out->key = kKeyAnniversary;
    else
        return false;
    skip(" \t");
    const std::string order = word();
    if (order == "ACSString")
        out->descending = false;
    else if (order == "DESString")
        out->descending = true;
    else
        return false;
    skip("( \t");
    const std::string op = word();
    if (op == ">=")
        out->op = kGe;
    else if (op == ">")
        out->op = kGt;
    else if (op == "<=")
        out->op = kLe;
    else if (op == "<")
        out->op = kLt;
    else if (op == "=" || op == "==")
        out->op = kEq;
    else
        return false;
    skip(" \t");
    if (*p != '"')
        return false;
    // The value runs to the next quote and there is no escape, so a value cannot contain a quote
    // itself.
    const char* end = std::strchr(++p, '"');
    if (!end)
        return false;
    out->value.assign(p, end - p);
    p = end + 1;
    // After the value only blanks and exactly four closing parentheses may follow; other text, or
    // a different number of them, makes the expression invalid.
    int depth = 0;
    for (; *p; ++p) {
        if (*p == ')')
            ++depth;
        else if (*p != ' ' && *p != '\t')
            return false;
    }
    return depth == 4;
}

}  // namespace

// All state behind the public class. The constructor of CWEXAObj allocates it and the destructor
// deletes it.
struct CWEXAObj::Impl {
    std::map<long, Database> dbs;
    long nextDb = 1;
    // Belongs to the object and not to a database or container, so a tip read from one can be put
    // into another, and each read replaces what the last one left.
    Tip current;

    Database* Db(long db)
    {
        auto it = dbs.find(db);
        return it == dbs.end() ? nullptr : &it->second;
    }

    // The container of a kind; the standard kinds come into being on first use.
    long Find(long db, long kind, Database** d, Fukuro** f)
    {
        *d = Db(db);
        if (!*d)
            return WEXA_ERR_NODB;
        auto it = (*d)->fukuros.find(kind);
        if (it == (*d)->fukuros.end()) {
            // A created kind that is not in the map was never made or has been deleted, so it must
            // not come into being here as a standard one does.
            if (kind <= 0 || kind >= kFirstCreatedKind)
                return WEXA_ERR_NOFUKURO;
            it = (*d)->fukuros.emplace(kind, Fukuro()).first;
        }
        *f = &it->second;
        return WEXA_OK;
    }

    // The gate for calls that need an open container. With lock set it also asks for
    // FukuroLockOpen; the two missing states have separate error codes.
    long FindOpen(long db, long kind, bool lock, Database** d, Fukuro** f)
    {
        long rc = Find(db, kind, d, f);
        if (rc)
            return rc;
        if (!(*f)->open)
            return WEXA_ERR_NOTOPEN;
        if (lock && !(*f)->locked)
            return WEXA_ERR_NOTLOCKED;
        return WEXA_OK;
    }

    // The tips a ReadTip walks: the container's, or the search's matches in key order. The
    // matches are sorted once per search and change of the database, not at every read.
    const std::vector<long>& Order(const Database& d, Fukuro& f)
    {
        // Without a search the container's own list is returned, not a copy, so a caller must not
        // keep the reference across a change of the container.
        if (!f.searching)
            return f.ids;
        // Holds as long as nothing was put, copied or removed in the database since the last sort.
        // This is why each of those operations has to raise the change count.
        if (f.matchesKnown && f.matchesOf == d.changes)
            return f.matches;
        std::vector<std::pair<std::string, long>> keyed;
        for (long id : f.ids) {
            auto t = d.tips.find(id);
            std::string k;
            // Tips without a key, such as a holiday search meets in undated tips, are left out
            // whatever the operator is.
            if (t != d.tips.end() && KeyOf(t->second, f.search.key, &k) && Matches(k, f.search))
                keyed.emplace_back(k, id);
        }
        // Stable, so tips with equal keys stay in the order of the container in both directions.
        std::stable_sort(keyed.begin(), keyed.end(),
                         [&f](const std::pair<std::string, long>& a,
                              const std::pair<std::string, long>& b) {
                             return f.search.descending ? a.first > b.first : a.first < b.first;
                         });
        f.matches.clear();
        for (auto& k : keyed)
            f.matches.push_back(k.second);
        f.matchesOf = d.changes;
        f.matchesKnown = true;
        return f.matches;
    }

    // Opening an open container again is allowed: it goes back to the first tip and ends a running
    // search.
    long Open(long db, long kind, bool lock)
    {
        Database* d;
        Fukuro* f;
        long rc = Find(db, kind, &d, &f);
        if (rc)
            return rc;
        f->open = true;
        // A lock already held is kept by a plain FukuroOpen; FukuroClose is the call that gives it
        // up.
        f->locked = f->locked || lock;
        f->position = 0;
        f->searching = false;
        f->matchesKnown = false;
        return WEXA_OK;
    }

    // Stores the current tip. Identifier 0 adds it as a new tip under the next free number;
    // another identifier replaces that tip. The number used is written back to id and to the
    // current tip.
    long Put(long db, long kind, long* id, bool entryDay)
    {
        if (!id)
            return WEXA_ERR_PARAM;
        Database* d;
        Fukuro* f;
        long rc = FindOpen(db, kind, true, &d, &f);
        if (rc)
            return rc;
        // The stamp goes into the current tip itself, so a caller reading the fields after the put
        // sees the new entry day.
        if (entryDay)
            current.entryDay = CPIMTime::GetTickCount();
        ++d->changes;
        if (*id == 0) {
            current.id = d->nextId++;
            d->tips[current.id] = current;
            f->ids.push_back(current.id);
        } else {
            auto t = d->tips.find(*id);
            // The tip must exist and be listed in this very container; one that is only in another
            // container cannot be replaced through this one.
            if (t == d->tips.end() || std::find(f->ids.begin(), f->ids.end(), *id) == f->ids.end())
                return WEXA_ERR_NOTIP;
            current.id = *id;
            // The record is stored once per database, so the new content shows in every container
            // that lists the tip.
            t->second = current;
        }
        *id = current.id;
        return WEXA_OK;
    }

    // The locked container of a set operation, once every tip of the set is found: in the
    // container itself (inFukuro) or anywhere in the database. WEXA_ERR_NOTIP otherwise.
    long FindLockedForSet(long db, long kind, const CSelectTips& tips, bool inFukuro,
                          Database** d, Fukuro** f)
    {
        long rc = FindOpen(db, kind, true, d, f);
        if (rc)
            return rc;
        // The whole set is checked before the caller changes anything, so one unknown identifier
        // makes the operation fail with no tip touched.
        return AllIn(tips, inFukuro ? &(*f)->ids : nullptr, *d) ? WEXA_OK : WEXA_ERR_NOTIP;
    }

    // Every identifier of the set checked against the database or the container.
    static bool AllIn(const CSelectTips& tips, const std::vector<long>* ids, const Database* d)
    {
        // A null ids chooses the database as the place to look. An empty set passes, and the
        // operation then has nothing to do.
        for (int i = 0; i < tips.GetCount(); ++i) {
            const long id = tips.GetAt(i);
            if (ids ? std::find(ids->begin(), ids->end(), id) == ids->end() : !d->tips.count(id))
                return false;
        }
        return true;
    }

    // Copies a stored tip into a container of the same or another database. The target container
    // need not be open or locked, unlike for Put, but a created kind must exist.
    long Copy(long srcDb, long id, long dstDb, long dstKind, long* newId)
    {
        if (!newId)
            return WEXA_ERR_PARAM;
        Database* s = Db(srcDb);
        if (!s)
            return WEXA_ERR_NODB;
        auto t = s->tips.find(id);
        if (t == s->tips.end())
            return WEXA_ERR_NOTIP;
        // A copy by value, so the new identifier does not touch the source tip.
        Tip copy = t->second;
        Database* d;
        Fukuro* f;
        long rc = Find(dstDb, dstKind, &d, &f);
        if (rc)
            return rc;
        // Each database numbers its own tips, so the copy takes its identifier from the target and
        // not from the source.
        copy.id = d->nextId++;
        ++d->changes;
        d->tips[copy.id] = copy;
        f->ids.push_back(copy.id);
        // The copy becomes the current tip, so its fields can be read or changed right after the
        // call.
        current = copy;
        *newId = copy.id;
        return WEXA_OK;
    }
};

CWEXAObj::CWEXAObj() : m_impl(new Impl) {}
CWEXAObj::~CWEXAObj() { delete m_impl; }

// Databases

long CWEXAObj::CreateDB(const char* name)
{
    // Handles count up from 1 and are not used again after DeleteDB, so an old handle gives
    // WEXA_ERR_NODB instead of reaching a newer database.
    const long id = m_impl->nextDb++;
    Database& d = m_impl->dbs[id];
    d.name = name;
    // The record's defaulted constructor leaves its bytes unset, so they are cleared here before
    // GetPasswd can copy them out.
    std::memset(static_cast<void*>(&d.passwd), 0, sizeof d.passwd);
    return id;
}

long CWEXAObj::DeleteDB(long db) { return m_impl->dbs.erase(db) ? WEXA_OK : WEXA_ERR_NODB; }

long CWEXAObj::SetDBLocation(long db, int kind, const char* folder)
{
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    if ((kind != WEXA_LOCATION_DB && kind != WEXA_LOCATION_DOC) || !folder)
        return WEXA_ERR_PARAM;
    d->locations[kind] = folder;
    return WEXA_OK;
}

long CWEXAObj::SetPasswd(long db, const PASSWD_INF* record)
{
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    if (!record)
        return WEXA_ERR_PARAM;
    std::memcpy(static_cast<void*>(&d->passwd), record, sizeof d->passwd);
    return WEXA_OK;
}

// An unknown database gives -1, because 0 is a proper count before the first BeginAdviseData.
long CWEXAObj::GetAdviseCount(long db) const
{
    const Database* d = m_impl->Db(db);
    return d ? d->advise : -1;
}

long CWEXAObj::GetDBName(long db, CString* name)
{
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    if (!name)
        return WEXA_ERR_PARAM;
    *name = d->name;
    return WEXA_OK;
}

long CWEXAObj::GetDBLocation(long db, int kind, CString* folder)
{
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    // A location that was never set is reported as WEXA_ERR_PARAM, the same as a null result
    // pointer.
    auto it = d->locations.find(kind);
    if (it == d->locations.end() || !folder)
        return WEXA_ERR_PARAM;
    *folder = it->second;
    return WEXA_OK;
}

int CWEXAObj::IsFileExist(const char* path)
{
    // Null and empty paths are answered here and do not reach the platform call.
    return path && *path && WexaPathExists(path);
}

long CWEXAObj::GetPasswd(long db, PASSWD_INF* record)
{
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    if (!record)
        return WEXA_ERR_PARAM;
    std::memcpy(static_cast<void*>(record), &d->passwd, sizeof *record);
    return WEXA_OK;
}

long CWEXAObj::BeginAdviseData(long db)
{
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    ++d->advise;
    return WEXA_OK;
}

// The default is stored before the database and the names are checked, so the caller has a usable
// value even when an error is returned. A setting that is not found is no error.
long CWEXAObj::EstFileReadLong(long db, const char* section, const char* key, long defaultValue,
                               long* value)
{
    if (!value)
        return WEXA_ERR_PARAM;
    *value = defaultValue;
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    if (!section || !key)
        return WEXA_ERR_PARAM;
    for (const Setting& s : d->settings)
        if (s.section.CompareNoCase(section) == 0 && s.key.CompareNoCase(key) == 0)
            *value = s.value;
    return WEXA_OK;
}

// Section and key are compared without regard to case. A match is overwritten and keeps its first
// spelling; otherwise a new setting is added.
long CWEXAObj::EstFileWriteLong(long db, const char* section, const char* key, long value)
{
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    if (!section || !key)
        return WEXA_ERR_PARAM;
    for (Setting& s : d->settings)
        if (s.section.CompareNoCase(section) == 0 && s.key.CompareNoCase(key) == 0) {
            s.value = value;
            return WEXA_OK;
        }
    d->settings.push_back(Setting{section, key, value});
    return WEXA_OK;
}

// Containers

long CWEXAObj::FukuroOpen(long db, long kind) { return m_impl->Open(db, kind, false); }
long CWEXAObj::FukuroLockOpen(long db, long kind) { return m_impl->Open(db, kind, true); }

long CWEXAObj::FukuroClose(long db, long kind)
{
    Database* d;
    Fukuro* f;
    long rc = m_impl->FindOpen(db, kind, false, &d, &f);
    if (rc)
        return rc;
    // Ends the lock and the search along with the opening. The next open begins with the full list
    // at its first tip.
    f->open = f->locked = f->searching = false;
    f->position = 0;
    return WEXA_OK;
}

// Counts the container's whole list even while a search is on; the number of matches is what
// FukuroSeek gives for offset 0 from origin 2.
long CWEXAObj::GetFukuroSize(long db, long kind, long* count)
{
    Database* d;
    Fukuro* f;
    long rc = m_impl->FindOpen(db, kind, false, &d, &f);
    if (rc)
        return rc;
    if (!count)
        return WEXA_ERR_PARAM;
    *count = (long)f->ids.size();
    return WEXA_OK;
}

long CWEXAObj::FukuroSeek(long db, long kind, long offset, int origin, long* position)
{
    Database* d;
    Fukuro* f;
    long rc = m_impl->FindOpen(db, kind, false, &d, &f);
    if (rc)
        return rc;
    // The limits follow what ReadTip walks, so during a search positions count matches and not all
    // tips.
    const long size = (long)m_impl->Order(*d, *f).size();
    // Wide enough that the sum of a position and an offset cannot overflow a 32-bit long.
    long long target;
    switch (origin) {
    case 0: target = offset; break;
    case 1: target = (long long)f->position + offset; break;
    // From the end: with 5 tips and offset -1 the target is 4, so the next ReadTip gives the last
    // tip.
    case 2: target = (long long)size + offset; break;
    default: return WEXA_ERR_PARAM;
    }
    // The position just after the last tip is allowed; a ReadTip there finds nothing. A refused
    // seek leaves the position as it was.
    if (target < 0 || target > size)
        return WEXA_ERR_PARAM;
    f->position = (long)target;
    if (position)
        *position = f->position;
    return WEXA_OK;
}

// The new container is empty and closed, so it has to be opened before tips can be put into it.
long CWEXAObj::FukuroCreate(long db, const char* name, long* kind)
{
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    if (!kind)
        return WEXA_ERR_PARAM;
    const long k = d->nextKind++;
    d->fukuros[k].name = name;
    *kind = k;
    return WEXA_OK;
}

// Only the list goes: its tips stay in the database and can still be reached with GetTip and kind
// 0. The container may be open when it is deleted.
long CWEXAObj::FukuroDelete(long db, long kind)
{
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    if (kind < kFirstCreatedKind)
        return WEXA_ERR_PARAM;
    return d->fukuros.erase(kind) ? WEXA_OK : WEXA_ERR_NOFUKURO;
}

// Tips

long CWEXAObj::ReadTip(long db, long kind, int direction)
{
    Database* d;
    Fukuro* f;
    // Cleared before the checks, so after an error or at the end of the list the fields do not
    // still show the previous tip.
    m_impl->current = Tip();
    long rc = m_impl->FindOpen(db, kind, false, &d, &f);
    if (rc)
        return rc;
    if (direction != 1)
        return WEXA_ERR_PARAM;
    const std::vector<long>& order = m_impl->Order(*d, *f);
    // At the end the call still returns WEXA_OK; the caller sees it by the current tip's
    // identifier being 0. The test also covers a position left beyond the list when tips were
    // removed.
    if (f->position < (long)order.size()) {
        m_impl->current = d->tips[order[f->position]];
        ++f->position;
    }
    return WEXA_OK;
}

// Finds a tip by its identifier without needing an open container and without moving its position.
// Kind 0 looks in the whole database; another kind also asks that the container lists the tip.
long CWEXAObj::GetTip(long db, long kind, long id)
{
    m_impl->current = Tip();
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    if (kind != 0) {
        Fukuro* f;
        long rc = m_impl->Find(db, kind, &d, &f);
        if (rc)
            return rc;
        if (std::find(f->ids.begin(), f->ids.end(), id) == f->ids.end())
            return WEXA_ERR_NOTIP;
    }
    auto t = d->tips.find(id);
    if (t == d->tips.end())
        return WEXA_ERR_NOTIP;
    m_impl->current = t->second;
    return WEXA_OK;
}

// Sets the entry day to the present time, while PutTipNoEntryDay stores the one that the current
// tip holds.
long CWEXAObj::PutTip(long db, long kind, long* id) { return m_impl->Put(db, kind, id, true); }
long CWEXAObj::PutTipNoEntryDay(long db, long kind, long* id) { return m_impl->Put(db, kind, id, false); }

// Mode 1 starts a search and mode 0 goes back to the full list; both begin again at the first tip.
// Matching waits for the first read or seek.
long CWEXAObj::TipSearch(long db, long kind, const char* expression, int mode)
{
    Database* d;
    Fukuro* f;
    long rc = m_impl->FindOpen(db, kind, false, &d, &f);
    if (rc)
        return rc;
    if (mode == 0) {
        f->searching = false;
        f->position = 0;
        return WEXA_OK;
    }
    if (mode != 1)
        return WEXA_ERR_PARAM;
    // Parsed into a local record, so a bad expression leaves a search already running, and its
    // position, untouched.
    Search s;
    if (!ParseSearch(expression, &s))
        return WEXA_ERR_SEARCH;
    f->search = s;
    f->searching = true;
    f->matchesKnown = false;
    f->position = 0;
    return WEXA_OK;
}

// Replaces the content of the set with the container's full list, even during a search. The
// container need not be open.
long CWEXAObj::GetTipList(long db, long kind, CSelectTips* tips)
{
    Database* d;
    Fukuro* f;
    long rc = m_impl->Find(db, kind, &d, &f);
    if (rc)
        return rc;
    if (!tips)
        return WEXA_ERR_PARAM;
    tips->RemoveAll();
    for (long id : f->ids)
        tips->Add(id);
    return WEXA_OK;
}

// Deletes the tips from the database for good, whereas RemoveTipFromFukuro only takes them off one
// list.
long CWEXAObj::RemoveTip(long db, long kind, CSelectTips& tips)
{
    Database* d;
    Fukuro* f;
    long rc = m_impl->FindLockedForSet(db, kind, tips, true, &d, &f);
    if (rc)
        return rc;
    ++d->changes;
    for (int i = 0; i < tips.GetCount(); ++i) {
        const long id = tips.GetAt(i);
        d->tips.erase(id);
        // Every container is searched, closed ones too, because an identifier left in a list would
        // name a tip that no longer exists.
        for (auto& kf : d->fukuros) {
            std::vector<long>& ids = kf.second.ids;
            ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
        }
    }
    return WEXA_OK;
}

// Lists existing tips in one more container. No tip is copied, so a later change shows through
// each container that lists it.
long CWEXAObj::PutTipToFukuro(long db, long kind, CSelectTips& tips)
{
    Database* d;
    Fukuro* f;
    long rc = m_impl->FindLockedForSet(db, kind, tips, false, &d, &f);
    if (rc)
        return rc;
    ++d->changes;
    for (int i = 0; i < tips.GetCount(); ++i) {
        const long id = tips.GetAt(i);
        // A tip already listed is passed over, which also covers an identifier that the set holds
        // twice.
        if (std::find(f->ids.begin(), f->ids.end(), id) == f->ids.end())
            f->ids.push_back(id);
    }
    return WEXA_OK;
}

// The tips stay in the database and in their other containers.
long CWEXAObj::RemoveTipFromFukuro(long db, long kind, CSelectTips& tips)
{
    Database* d;
    Fukuro* f;
    long rc = m_impl->FindLockedForSet(db, kind, tips, true, &d, &f);
    if (rc)
        return rc;
    ++d->changes;
    for (int i = 0; i < tips.GetCount(); ++i)
        f->ids.erase(std::remove(f->ids.begin(), f->ids.end(), tips.GetAt(i)), f->ids.end());
    return WEXA_OK;
}

long CWEXAObj::CopyTip(long srcDb, long id, long dstDb, long dstKind, long* newId)
{
    return m_impl->Copy(srcDb, id, dstDb, dstKind, newId);
}

long CWEXAObj::DupTip(long db, long id, long dstKind, long* newId)
{
    return m_impl->Copy(db, id, db, dstKind, newId);
}

void CWEXAObj::ClearTip() { m_impl->current = Tip(); }

// Fields

namespace {
// Getters return 1 when a value was written and 0 for a null pointer, not the WEXA_ codes, where
// success has its own constant.
template <class T> int Out(T* out, const T& value)
{
    if (!out)
        return 0;
    *out = value;
    return 1;
}
// An empty time returns 0 and leaves the caller's variable unchanged, so a value from an earlier
// tip stays in it unless the result is checked.
int OutTime(CPIMTime* out, const CPIMTime& value) { return value.IsEmpty() ? 0 : Out(out, value); }
}  // namespace

// The three macros generate getter and setter pairs on the current tip. Setters change nothing in
// the database until a put follows.
#define WEXA_TIME_FIELD(Get, Set, member)                                              \
    int CWEXAObj::Get(CPIMTime* time) { return OutTime(time, m_impl->current.member); } \
    int CWEXAObj::Set(const CPIMTime& time)                                            \
    {                                                                                  \
        m_impl->current.member = time;                                                 \
        return 1;                                                                      \
    }
#define WEXA_INT_FIELD(Get, Set, type, member)                                     \
    int CWEXAObj::Get(type* value) { return Out(value, m_impl->current.member); }  \
    int CWEXAObj::Set(type value)                                                  \
    {                                                                              \
        m_impl->current.member = value;                                            \
        return 1;                                                                  \
    }
#define WEXA_TEXT_FIELD(Get, Set, member)                                          \
    int CWEXAObj::Get(CString* text) { return Out(text, m_impl->current.member); } \
    int CWEXAObj::Set(const char* text)                                            \
    {                                                                              \
        m_impl->current.member = text;                                             \
        return 1;                                                                  \
    }

// An identifier set here does not choose where a put goes: Put overwrites it with the one from its
// own argument.
WEXA_INT_FIELD(GetTipID, SetTipID, long, id)
WEXA_INT_FIELD(GetTipFlag, SetTipFlag, unsigned short, flag)
WEXA_INT_FIELD(GetCheck, SetCheck, int, check)
WEXA_INT_FIELD(GetPriority, SetPriority, int, priority)
WEXA_INT_FIELD(GetSecret, SetSecret, int, secret)
WEXA_INT_FIELD(GetHoliday, SetHoliday, int, holiday)
WEXA_INT_FIELD(GetDisplayPosition, SetDisplayPosition, int, displayPosition)
WEXA_INT_FIELD(GetParentPlanFukuro, SetParentPlanFukuro, long, parentPlan)
WEXA_TEXT_FIELD(GetName, SetName, name)
WEXA_TEXT_FIELD(GetMemo, SetMemo, memo)
WEXA_TEXT_FIELD(GetFilename, SetFilename, filename)
WEXA_TIME_FIELD(GetDate, SetDate, date)
WEXA_TIME_FIELD(GetStartTime, SetStartTime, start)
WEXA_TIME_FIELD(GetEndTime, SetEndTime, end)
WEXA_TIME_FIELD(GetEntryDay, SetEntryDay, entryDay)
WEXA_TIME_FIELD(GetLimitDay, SetLimitDay, limitDay)
WEXA_TIME_FIELD(GetCheckDate, SetCheckDate, checkDate)
WEXA_TIME_FIELD(GetDisplayStart, SetDisplayStart, displayStart)
WEXA_TIME_FIELD(GetDisplayDate, SetDisplayDate, displayDate)
WEXA_TIME_FIELD(GetFileModifiedTime, SetFileModifiedTime, fileModified)

int CWEXAObj::GetData(char** data, unsigned short* length)
{
    // Hands out the current tip's own buffer, not a copy. The pointer holds until the current tip
    // or its data is replaced, for example by the next ReadTip.
    if (!data || !length)
        return 0;
    *data = &m_impl->current.data[0];
    *length = (unsigned short)m_impl->current.data.size();
    return 1;
}

int CWEXAObj::SetData(const char* data, unsigned short length)
{
    // A null pointer is accepted with length 0 and clears the data.
    if (!data && length)
        return 0;
    m_impl->current.data.assign(data ? data : "", length);
    return 1;
}

int CWEXAObj::GetDayofWeek(CString* rule)
{
    return m_impl->current.dayOfWeek.IsEmpty() ? 0 : Out(rule, m_impl->current.dayOfWeek);
}

int CWEXAObj::SetDayofWeek(const char* rule)
{
    m_impl->current.dayOfWeek = rule;
    return 1;
}

// Gives the name when no display text was set on the tip.
int CWEXAObj::GetDisplayString(CString* text)
{
    const Tip& t = m_impl->current;
    return Out(text, t.hasDisplayString ? t.displayString : t.name);
}

int CWEXAObj::SetDisplayString(const char* text)
{
    m_impl->current.displayString = text;
    m_impl->current.hasDisplayString = true;
    return 1;
}

// ---- images of a database's items (backup and restore by the communication library) ----

namespace {

// The first eight bytes of an image, compared before anything else is read.
const char kImageMagic[8] = {'W', 'E', 'X', 'A', 'I', 'M', 'G', '1'};

// Builds an image as a string of bytes, the lowest byte of each number first, whatever the
// machine's own order: 0x10000 becomes 00 00 01 00.
class ImageWriter {
public:
    std::string out;
    void U8(unsigned v) { out += static_cast<char>(v & 0xFF); }
    void U32(unsigned long v)
    {
        for (int i = 0; i < 4; ++i)
            U8(static_cast<unsigned>(v >> (8 * i)));
    }
    void I64(long long v)
    {
        // The count is made unsigned before the shift, so a negative time keeps its bit pattern
        // and I64 of the reader gives it back.
        for (int i = 0; i < 8; ++i)
            U8(static_cast<unsigned>(static_cast<unsigned long long>(v) >> (8 * i)));
    }
    // The length goes in front, so data containing NUL bytes survives.
    void Bytes(const char* p, size_t n)
    {
        U32(static_cast<unsigned long>(n));
        out.append(p, n);
    }
    void Text(const CString& s) { Bytes(s.GetString(), static_cast<size_t>(s.GetLength())); }
    // An empty time is written as 0, which the constructor from a count turns into an empty time
    // again.
    void Time(const CPIMTime& t) { I64(t.GetTime()); }
};

// Every read is checked against the bytes that are left; after the first failure every
// later read fails too and gives zeros.
class ImageReader {
public:
    // Keeps only a pointer, so the image must outlive the reader.
    ImageReader(const char* p, size_t n) : m_p(reinterpret_cast<const unsigned char*>(p)), m_n(n) {}
    bool ok = true;
    size_t Left() const { return ok ? m_n - m_at : 0; }
    unsigned U8() { return Need(1) ? m_p[m_at++] : 0; }
    unsigned long U32()
    {
        if (!Need(4))
            return 0;
        unsigned long v = 0;
        for (int i = 3; i >= 0; --i)
            v = v << 8 | m_p[m_at + i];
        m_at += 4;
        return v;
    }
    long long I64()
    {
        if (!Need(8))
            return 0;
        unsigned long long v = 0;
        for (int i = 7; i >= 0; --i)
            v = v << 8 | m_p[m_at + i];
        m_at += 8;
        return static_cast<long long>(v);
    }
    std::string Bytes()
    {
        unsigned long n = U32();
        // The length is checked before the string is built, so a damaged one cannot cause a huge
        // allocation or a read beyond the image.
        if (!Need(n))
            return std::string();
        std::string s(reinterpret_cast<const char*>(m_p + m_at), n);
        m_at += n;
        return s;
    }
    CString Text()
    {
        std::string s = Bytes();
        return CString(s.data(), static_cast<int>(s.size()));
    }
    CPIMTime Time() { return CPIMTime(I64()); }
    // A count of entries that each take at least minBytes: never more than the bytes left allow.
    unsigned long Count(size_t minBytes)
    {
        unsigned long n = U32();
        // With 100 bytes left and 12 per entry at most 8 entries fit, so a count of 9 fails at
        // once instead of after a long loop.
        if (ok && n > Left() / minBytes)
            ok = false;
        return ok ? n : 0;
    }

private:
    bool Need(size_t n)
    {
        // Written as a subtraction because m_at + n could wrap for a large n; m_at is never beyond
        // m_n, so the difference cannot.
        if (ok && n > m_n - m_at)
            ok = false;
        return ok;
    }
    const unsigned char* m_p;
    size_t m_n;
    size_t m_at = 0;
};

// Writes the items of a database: tips, containers and settings, with the two counters. The
// database's name, locations and password record are not part of an image. ReadImage reads the
// same fields in the same order, so a change here needs the same change there.
void WriteImage(const Database& d, ImageWriter& w)
{
    w.out.append(kImageMagic, 8);
    w.U32(static_cast<unsigned long>(d.nextId));
    w.U32(static_cast<unsigned long>(d.nextKind));
    w.U32(static_cast<unsigned long>(d.tips.size()));
    for (const auto& kv : d.tips) {
        const Tip& t = kv.second;
        w.U32(static_cast<unsigned long>(t.id));
        w.U32(t.flag);
        for (const CString* s : {&t.name, &t.memo, &t.filename, &t.dayOfWeek, &t.displayString})
            w.Text(*s);
        w.U8(t.hasDisplayString);
        w.Bytes(t.data.data(), t.data.size());
        for (const CPIMTime* c : {&t.date, &t.start, &t.end, &t.entryDay, &t.limitDay, &t.checkDate, &t.displayStart,
                                  &t.displayDate, &t.fileModified})
            w.Time(*c);
        for (int v : {t.check, t.priority, t.secret, t.holiday, t.displayPosition})
            w.U32(static_cast<unsigned long>(v));
        w.U32(static_cast<unsigned long>(t.parentPlan));
    }
    w.U32(static_cast<unsigned long>(d.fukuros.size()));
    for (const auto& kv : d.fukuros) {
        w.U32(static_cast<unsigned long>(kv.first));
        w.Text(kv.second.name);
        w.U32(static_cast<unsigned long>(kv.second.ids.size()));
        for (long id : kv.second.ids)
            w.U32(static_cast<unsigned long>(id));
    }
    w.U32(static_cast<unsigned long>(d.settings.size()));
    for (const Setting& s : d.settings) {
        w.Text(s.section);
        w.Text(s.key);
        w.U32(static_cast<unsigned long>(s.value));
    }
}

// Reads an image into d's items; false (d untouched) when it is not a whole, sound image.
bool ReadImage(const char* image, size_t size, Database& d)
{
    if (!image || size < 8 || std::memcmp(image, kImageMagic, 8) != 0)
        return false;
    ImageReader r(image + 8, size - 8);
    // Everything is read into this one first; d is changed only after the last check has passed.
    Database fresh;
    fresh.nextId = static_cast<long>(r.U32());
    fresh.nextKind = static_cast<long>(r.U32());
    // The smallest tip, 129 bytes: identifier, flag, five empty texts of 4 bytes each, one byte
    // for the display flag, the data length, nine times, five numbers and the parent plan.
    const size_t kTipMin = 4 + 4 + 5 * 4 + 1 + 4 + 9 * 8 + 5 * 4 + 4;
    for (unsigned long n = r.Count(kTipMin); r.ok && n > 0; --n) {
        Tip t;
        t.id = static_cast<long>(r.U32());
        t.flag = static_cast<unsigned short>(r.U32());
        for (CString* s : {&t.name, &t.memo, &t.filename, &t.dayOfWeek, &t.displayString})
            *s = r.Text();
        t.hasDisplayString = r.U8() != 0;
        t.data = r.Bytes();
        if (t.data.size() > 0xFFFF)
            r.ok = false;   // a tip's data has a 16-bit length
        for (CPIMTime* c : {&t.date, &t.start, &t.end, &t.entryDay, &t.limitDay, &t.checkDate, &t.displayStart,
                            &t.displayDate, &t.fileModified})
            *c = r.Time();
        for (int* v : {&t.check, &t.priority, &t.secret, &t.holiday, &t.displayPosition})
            *v = static_cast<int>(r.U32());
        t.parentPlan = static_cast<long>(r.U32());
        if (t.id <= 0 || !fresh.tips.emplace(t.id, t).second)
            r.ok = false;   // identifiers are positive and unique
    }
    // A container takes at least 12 bytes: its kind, the length of its name and the count of its
    // tips.
    for (unsigned long n = r.Count(12); r.ok && n > 0; --n) {
        long kind = static_cast<long>(r.U32());
        Fukuro f;
        f.name = r.Text();
        for (unsigned long m = r.Count(4); r.ok && m > 0; --m) {
            long id = static_cast<long>(r.U32());
            if (!fresh.tips.count(id))
                r.ok = false;   // a container lists only tips of the database
            f.ids.push_back(id);
        }
        if (kind <= 0 || !fresh.fukuros.emplace(kind, f).second)
            r.ok = false;
    }
    // Again 12 bytes at least: two text lengths and the value.
    for (unsigned long n = r.Count(12); r.ok && n > 0; --n) {
        Setting s;
        s.section = r.Text();
        s.key = r.Text();
        s.value = static_cast<long>(r.U32());
        fresh.settings.push_back(s);
    }
    // Bytes left over after the settings make the image invalid, just as missing ones do.
    if (!r.ok || r.Left() != 0)
        return false;
    // New identifiers and kinds never meet restored ones.
    for (const auto& kv : fresh.tips)
        fresh.nextId = std::max(fresh.nextId, kv.first + 1);
    for (const auto& kv : fresh.fukuros) {
        if (kv.first >= kFirstCreatedKind)
            fresh.nextKind = std::max(fresh.nextKind, kv.first + 1);
    }
    // The stored counters are only a lower bound: with a stored 3 and a highest tip 7 the next
    // identifier is 8.
    fresh.nextId = std::max(fresh.nextId, 1L);
    fresh.nextKind = std::max(fresh.nextKind, kFirstCreatedKind);
    // The swaps leave the old items in fresh, which frees them on return. The restored containers
    // come in closed and without known matches, so callers have to open them again.
    d.tips.swap(fresh.tips);
    d.fukuros.swap(fresh.fukuros);
    d.settings.swap(fresh.settings);
    d.nextId = fresh.nextId;
    d.nextKind = fresh.nextKind;
    return true;
}

}  // namespace

// Meant to be called twice: with a null buffer to learn the size, then with a buffer of that size.
// The size is also stored when the buffer is too small and WEXA_ERR_PARAM is returned.
long CWEXAObj::GetImage(long db, char* buffer, long bufferSize, long* size)
{
    if (!size)
        return WEXA_ERR_PARAM;
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    ImageWriter w;
    WriteImage(*d, w);
    *size = static_cast<long>(w.out.size());
    if (!buffer)
        return WEXA_OK;
    if (bufferSize < *size)
        return WEXA_ERR_PARAM;
    std::memcpy(buffer, w.out.data(), w.out.size());
    return WEXA_OK;
}

long CWEXAObj::SetImage(long db, const char* image, long size)
{
    Database* d = m_impl->Db(db);
    if (!d)
        return WEXA_ERR_NODB;
    // A negative size is refused before the cast, which would turn it into a huge one. On
    // WEXA_ERR_FORMAT the database keeps its items.
    if (size < 0 || !ReadImage(image, static_cast<size_t>(size), *d))
        return WEXA_ERR_FORMAT;
    return WEXA_OK;
}
