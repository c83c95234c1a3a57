// Stand-in password library. It keeps users and their passwords in memory only, per
// application and separately for the connection, local and remote sets; nothing is ever
// written to a file, a log or the screen, and a password's bytes are overwritten before
// its storage is given back.
//
// Built in variants from this one source (see CMakeLists.txt): each VEMOPWD_WITHOUT_...
// switch leaves a group of entry points out, as an older or partial library would.
#include "vemopwd.h"

#include <cstring>
#include <map>
#include <new>
#include <string>
#include <utility>

namespace {

// Keeps passwords in three separate in-memory sets and answers each call with a result code. The
// exported functions only choose a set and pass their arguments on to a shared helper. For calls
// that name a user, the helper checks the arguments, looks up the entry, compares the password
// where the entry must already exist, and tests the lock before changing or deleting. The order of
// these checks decides which code a caller sees when several things are wrong. Removal goes
// through the set's own methods, which overwrite the password before the entry is freed.
struct Entry {
    std::string password;
    bool locked = false;
};

// Writes through a volatile pointer, because ordinary writes to a string that is about to be
// cleared could be dropped by the optimizer. The zeros must come before clear, since size() bounds
// the loop.
void Wipe(std::string& text)
{
    volatile char* p = text.empty() ? nullptr : &text[0];
    for (size_t i = 0; i < text.size(); ++i)
        p[i] = 0;
    text.clear();
}

// One set of passwords: user names are compared byte for byte, within one application.
class PasswordSet {
public:
    // The application identifier is part of the key, so the same user name under two applications
    // makes two independent entries.
    typedef std::pair<uint32_t, std::string> Key;

    // The sets are globals, so this wipes what is left when the module's static objects are
    // destroyed.
    ~PasswordSet() { Clear(); }

    // The pointer refers into the map and stays good until that entry is erased; adding other
    // entries does not move it.
    Entry* Find(uint32_t appId, const std::string& user)
    {
        auto it = m_entries.find(Key(appId, user));
        return it == m_entries.end() ? nullptr : &it->second;
    }

    // Needs a non-null password. Register calls it only after Find has come back empty, so
    // operator[] creates a fresh, unlocked entry. Lack of memory shows as an exception, not in the
    // return value.
    bool Add(uint32_t appId, const std::string& user, const char* password)
    {
        Entry& e = m_entries[Key(appId, user)];
        e.password = password;
        e.locked = false;
        return true;
    }

    // An absent user is silently ignored. The wipe has to come before erase, which frees the
    // string.
    void Remove(uint32_t appId, const std::string& user)
    {
        auto it = m_entries.find(Key(appId, user));
        if (it != m_entries.end()) {
            Wipe(it->second.password);
            m_entries.erase(it);
        }
    }

    void RemoveApp(uint32_t appId)
    {
        // The loop header has no increment: erase already returns the following element, and
        // advancing an erased iterator would be undefined.
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (it->first.first == appId) {
                Wipe(it->second.password);
                it = m_entries.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Clear()
    {
        for (auto& item : m_entries)
            Wipe(item.second.password);
        m_entries.clear();
    }

private:
    std::map<Key, Entry> m_entries;
};

// A user registered in one set is unknown to the other two, and passwords may differ between them.
PasswordSet g_connection;
PasswordSet g_local;
PasswordSet g_remote;

// A text argument: null is empty; longer than VEMOPWD_MAX_TEXT bytes is refused.
bool TextOK(const char* text)
{
    if (!text)
        return true;
    // The bound is inclusive so that the terminator of a longest text is seen: 255 bytes end with
    // a NUL at index 255 and pass, 256 bytes have none there and are refused. Reading stops at the
    // first NUL.
    for (int i = 0; i <= VEMOPWD_MAX_TEXT; ++i)
        if (text[i] == 0)
            return true;
    return false;
}

// Makes a null password equal to an empty one, both when it is stored and when it is compared.
const char* OrEmpty(const char* text) { return text ? text : ""; }

bool PasswordMatches(const Entry& e, const char* password)
{
    const char* p = OrEmpty(password);
    size_t n = std::strlen(p);
    // Lengths are compared first, so memcmp reads only bytes both texts have: "abc" against a
    // stored "abcd" fails on 3 and 4 without looking at the contents.
    return n == e.password.size() && std::memcmp(p, e.password.data(), n) == 0;
}

// The checks every call with a user begins with; VEMOPWD_OK to go on.
int CheckArguments(uint32_t appId, const char* user, const char* password,
                   const char* newPassword)
{
    // Tested first, so identifier 0 gives VEMOPWD_BAD_APPID even if the texts are bad as well.
    if (appId == 0)
        return VEMOPWD_BAD_APPID;
    // Calls without a new password pass null for it, which TextOK accepts.
    if (!TextOK(user) || !TextOK(password) || !TextOK(newPassword))
        return VEMOPWD_ERROR;
    // A null or empty user name stops here. The helpers rely on this when they build a std::string
    // from user, which must not be null.
    if (OrEmpty(user)[0] == 0)
        return VEMOPWD_ERROR;
    return VEMOPWD_OK;
}

// The user's entry, for a call that must give the user's password right; VEMOPWD_OK with
// entry set, or the reason the call may not go on.
int FindMatching(PasswordSet& set, uint32_t appId, const std::string& user, const char* password,
                 Entry*& entry)
{
    // The lock is left to the callers, which look at it afterwards. A wrong password for a locked
    // entry therefore answers VEMOPWD_WRONG_PASSWORD, not VEMOPWD_LOCKED.
    entry = set.Find(appId, user);
    if (!entry)
        return VEMOPWD_USER_NOT_FOUND;
    if (!PasswordMatches(*entry, password))
        return VEMOPWD_WRONG_PASSWORD;
    return VEMOPWD_OK;
}

int Register(PasswordSet& set, const char* user, const char* password, uint32_t appId)
{
    int result = CheckArguments(appId, user, password, nullptr);
    if (result != VEMOPWD_OK)
        return result;
    // Building strings and map nodes can throw, and the exception must not leave through the C
    // entry points, so it is turned into a result code.
    try {
        std::string name(user);
        // An existing user is refused whatever password is given, and the stored one stays as it
        // was.
        if (set.Find(appId, name))
            return VEMOPWD_USER_EXISTS;
        set.Add(appId, name, OrEmpty(password));
    } catch (const std::bad_alloc&) {
        return VEMOPWD_INTERNAL;
    }
    return VEMOPWD_OK;
}

int Modify(PasswordSet& set, const char* user, const char* password, const char* newPassword,
           uint32_t appId)
{
    int result = CheckArguments(appId, user, password, newPassword);
    if (result != VEMOPWD_OK)
        return result;
    try {
        Entry* e = nullptr;
        // The user name is converted to a temporary std::string for this call, which may allocate,
        // so it belongs inside the try block.
        result = FindMatching(set, appId, user, password, e);
        if (result != VEMOPWD_OK)
            return result;
        if (e->locked)
            return VEMOPWD_LOCKED;
        // The copy is made before the old password is wiped. If memory runs out here, the entry
        // still holds its old password; the wipe and swap after it do not allocate.
        std::string next(OrEmpty(newPassword));
        Wipe(e->password);
        e->password.swap(next);
    } catch (const std::bad_alloc&) {
        return VEMOPWD_INTERNAL;
    }
    return VEMOPWD_OK;
}

int UnRegister(PasswordSet& set, const char* user, const char* password, uint32_t appId)
{
    int result = CheckArguments(appId, user, password, nullptr);
    if (result != VEMOPWD_OK)
        return result;
    try {
        std::string name(user);
        Entry* e = nullptr;
        result = FindMatching(set, appId, name, password, e);
        if (result != VEMOPWD_OK)
            return result;
        // Reached only with the right password, so VEMOPWD_LOCKED also tells the caller that the
        // password matched.
        if (e->locked)
            return VEMOPWD_LOCKED;
        // The entry pointer e dangles after this and must not be used again.
        set.Remove(appId, name);
    } catch (const std::bad_alloc&) {
        return VEMOPWD_INTERNAL;
    }
    return VEMOPWD_OK;
}

// Asks for no user or password and does not look at the lock. It answers VEMOPWD_OK even when the
// application has no entries.
int UnRegisterAll(PasswordSet& set, uint32_t appId)
{
    if (appId == 0)
        return VEMOPWD_BAD_APPID;
    set.RemoveApp(appId);
    return VEMOPWD_OK;
}

// Its only callers are in the local group, so a build with VEMOPWD_WITHOUT_LOCAL leaves it unused;
// the attribute keeps the compiler from warning.
[[maybe_unused]] int SetLock(PasswordSet& set, const char* user, const char* password, uint32_t appId,
            bool locked)
{
    int result = CheckArguments(appId, user, password, nullptr);
    if (result != VEMOPWD_OK)
        return result;
    try {
        Entry* e = nullptr;
        result = FindMatching(set, appId, user, password, e);
        if (result != VEMOPWD_OK)
            return result;
        // The current state is not checked, so locking a locked entry or unlocking an open one
        // succeeds too.
        e->locked = locked;
    } catch (const std::bad_alloc&) {
        return VEMOPWD_INTERNAL;
    }
    return VEMOPWD_OK;
}

}  // namespace

extern "C" {

// The connection set has no lock functions, so its entries stay unlocked and these calls do not
// answer VEMOPWD_LOCKED.
int VEMOPWD_CALL TovRegisterPassword(const char* user, const char* password, uint32_t appId)
{
    return Register(g_connection, user, password, appId);
}

int VEMOPWD_CALL TovModifyPassword(const char* user, const char* password,
                                   const char* newPassword, uint32_t appId)
{
    return Modify(g_connection, user, password, newPassword, appId);
}

int VEMOPWD_CALL TovUnRegisterPassword(const char* user, const char* password, uint32_t appId)
{
    return UnRegister(g_connection, user, password, appId);
}

#ifndef VEMOPWD_WITHOUT_UNREGISTER_ALL
// Has its own switch, so a variant can lack this one name while the other three connection
// functions remain.
int VEMOPWD_CALL TovUnRegisterAllPassword(uint32_t appId)
{
    return UnRegisterAll(g_connection, appId);
}
#endif

#ifndef VEMOPWD_WITHOUT_LOCAL
int VEMOPWD_CALL TovRegisterLocalPassword(const char* user, const char* password,
                                          uint32_t appId)
{
    return Register(g_local, user, password, appId);
}

int VEMOPWD_CALL TovModifyLocalPassword(const char* user, const char* password,
                                        const char* newPassword, uint32_t appId)
{
    return Modify(g_local, user, password, newPassword, appId);
}

int VEMOPWD_CALL TovUnRegisterLocalPassword(const char* user, const char* password,
                                            uint32_t appId)
{
    return UnRegister(g_local, user, password, appId);
}

int VEMOPWD_CALL TovUnRegisterAllLocalPassword(uint32_t appId)
{
    // An application that leaves takes its locked entries with it as well.
    return UnRegisterAll(g_local, appId);
}

// Needs the entry's current password, as unlocking does. Afterwards Modify and UnRegister refuse
// the entry until it is unlocked.
int VEMOPWD_CALL TovLockLocalPassword(const char* user, const char* password, uint32_t appId)
{
    return SetLock(g_local, user, password, appId, true);
}

int VEMOPWD_CALL TovUnLockLocalPassword(const char* user, const char* password, uint32_t appId)
{
    return SetLock(g_local, user, password, appId, false);
}
#endif

#ifndef VEMOPWD_WITHOUT_REMOTE
// Works like the connection group on its own set, again without a lock. One switch leaves out all
// four remote functions together.
int VEMOPWD_CALL TovRegisterRemotePassword(const char* user, const char* password,
                                           uint32_t appId)
{
    return Register(g_remote, user, password, appId);
}

int VEMOPWD_CALL TovModifyRemotePassword(const char* user, const char* password,
                                         const char* newPassword, uint32_t appId)
{
    return Modify(g_remote, user, password, newPassword, appId);
}

int VEMOPWD_CALL TovUnRegisterRemotePassword(const char* user, const char* password,
                                             uint32_t appId)
{
    return UnRegister(g_remote, user, password, appId);
}

int VEMOPWD_CALL TovUnRegisterAllRemotePassword(uint32_t appId)
{
    return UnRegisterAll(g_remote, appId);
}
#endif

}  // extern "C"
