// Document tips and the files of the document folder.
#include "DocTipTreat.h"

#include <objbase.h>
#include <shellapi.h>
#include <shlobj.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "AfxOle.h"
#include "CPIMTime.h"
#include "CSelectTips.h"
#include "CWEXAObj.h"
#include "CWinApp.h"
#include "CWnd.h"
#include "DocTipName.h"
#include "PartsGlobals.h"
#include "PartsPortable.h"
#include "PartsPicture.h"

namespace {

// Keeps the document tips of a database in step with the files of its document folder. SetDBid
// works out that folder, and the drop methods put shortcuts or copies there under free names and
// pass the names to AddNewTips, which writes one tip per new name through WriteDocTip.
// InitalDocTips reconciles both sides by scanning the folder. The methods share the current tip
// held by m_pDB: GetTip or PartsNextTip loads it, and the getters, setters and PutTip then work on
// it. Each FukuroLockOpen or FukuroOpen is paired with FukuroClose on every way out, even when the
// open itself failed.
const long kDocKind = 0x300D;
const unsigned short kDocFlag = 0xF00;
// AddNewTips keeps the total below this number, while InitalDocTips stops adding once the
// container has reached it.
const long kMaxDocs = 2048;
const int kMaxFreeNames = 10000;   // the free-name search gives up after this many tries
const char kShortcutSuffix[] = "へのｼｮｰﾄｶｯﾄ";

// All four bits of the mask must be set. The masked value can't exceed the mask, so >= acts as
// equality: 0x0F01 passes, 0x0700 does not.
bool IsDocument(unsigned short flag) { return (flag & kDocFlag) >= kDocFlag; }

// Index just past the last folder separator of a code page 932 path (0 when none).
int NameStart(const CString& path)
{
    int start = 0;
    const char* p = path;
    for (int i = 0; i < path.GetLength(); ++i) {
        unsigned char c = static_cast<unsigned char>(p[i]);
        // A trail byte can have the value of a backslash (0x5C), so both bytes of a double-byte
        // character are stepped over. For "C:\a\b.txt" the last separator is at index 4 and the
        // result is 5.
        if (doctip::IsLeadByte(c) && i + 1 < path.GetLength()) {
            ++i;
            continue;
        }
        if (c == '\\' || c == '/' || c == ':')
            start = i + 1;
    }
    return start;
}

CString NameOf(const CString& path) { return path.Mid(NameStart(path)); }
CString FolderOf(const CString& path) { return path.Left(NameStart(path)); }

// The extension with its dot ("" without one). A dot is never a trail byte.
CString ExtensionOf(const CString& name)
{
    // The folder is cut off first so that a dot in a folder name is not taken for the extension.
    // "C:\a.b\c" gives "", and "a.b.txt" gives ".txt".
    CString file = NameOf(name);
    int dot = file.ReverseFind('.');
    return dot < 0 ? CString() : file.Mid(dot);
}
CString StemOf(const CString& name)
{
    // Cuts at the same dot as ExtensionOf, so stem and extension joined give the file name back;
    // CopiedName relies on this to put a number between them.
    CString file = NameOf(name);
    int dot = file.ReverseFind('.');
    return dot < 0 ? file : file.Left(dot);
}
bool HasExtension(const CString& name, const char* ext) { return ExtensionOf(name).CompareNoCase(ext) == 0; }

CString WithSeparator(const CString& folder)
{
    // NameStart equals the length only when the path ends in a separator, and it is not misled by
    // a trail byte 0x5C. An empty folder stays empty, so that it does not turn into the root "\".
    if (folder.IsEmpty() || NameStart(folder) == folder.GetLength())
        return folder;
    return folder + "\\";
}

// True for folders as well as files. A path whose attributes can't be read counts as not there.
bool Exists(const CString& path) { return ::GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES; }

CString Lower(CString text)
{
    text.MakeLower();
    return text;
}

bool ToWide(const CString& text, wchar_t (&out)[MAX_PATH])
{
    // The length -1 converts the closing NUL too, so a path that does not fit into MAX_PATH wide
    // characters fails instead of being cut.
    return ::MultiByteToWideChar(CP_ACP, 0, text, -1, out, MAX_PATH) != 0;
}

IShellLinkA* NewLink()
{
    IShellLinkA* link = nullptr;
    // COM must be ready on the thread: the methods that get here declare a CComScope first. The
    // caller owns the returned reference and must release it.
    if (FAILED(::CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                  reinterpret_cast<void**>(&link))))
        return nullptr;
    return link;
}

// Loads or saves a link through its file interface.
bool LinkFile(IShellLinkA* link, const CString& path, bool save)
{
    wchar_t wide[MAX_PATH];
    IPersistFile* file = nullptr;
    // The conversion is tested first, so when it fails no interface has been taken that would need
    // a release.
    if (!ToWide(path, wide) || FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))))
        return false;
    HRESULT hr = save ? file->Save(wide, TRUE) : file->Load(wide, STGM_READ);
    file->Release();
    return SUCCEEDED(hr);
}

// A link loaded from a file, or NULL.
IShellLinkA* LoadLink(const CString& path)
{
    IShellLinkA* link = NewLink();
    if (link && !LinkFile(link, path, false)) {
        link->Release();
        link = nullptr;
    }
    return link;
}

bool SaveShortcut(const CString& target, const CString& path)
{
    IShellLinkA* link = NewLink();
    if (!link)
        return false;
    bool ok = SUCCEEDED(link->SetPath(target)) && SUCCEEDED(link->SetDescription("")) && LinkFile(link, path, true);
    link->Release();
    return ok;
}

// The first name of `folder` that no file has: make(n) for n = -1 (the plain name), 0, 1, ...
template <class Make>
CString FreeName(const CString& folder, Make make)
{
    // n ends at kMaxFreeNames - 1, and an empty result means that every name was taken, so callers
    // test for it. The folder must already end in a separator because the name is simply appended.
    // The name is only looked up, not reserved.
    for (int n = -1; n < kMaxFreeNames; ++n) {
        CString name = make(n);
        if (!Exists(folder + name))
            return name;
    }
    return CString();
}

CString ShortcutName(const CString& file, int n)
{
    // The extension stays in front of the suffix, and the number follows it: for "C:\x\a.txt" and
    // n = 0 the result is "a.txt", the suffix, "0" and ".LNK".
    CString name = NameOf(file) + kShortcutSuffix;
    if (n >= 0) {
        CString number;
        number.Format("%d", n);
        name += number;
    }
    return name + ".LNK";
}

CString CopiedName(const CString& file, int n)
{
    // "C:\x\a.txt" gives "a.txt" for n = -1 and "a0.txt" for n = 0, so the extension, and with it
    // the file type, is kept.
    if (n < 0)
        return NameOf(file);
    CString number;
    number.Format("%d", n);
    return StemOf(file) + number + ExtensionOf(file);
}

// The last-write date of a file (local time, the day only) and its attributes.
bool FileDate(const CString& path, CPIMTime* date, DWORD* attributes)
{
    // Either output may be null when the caller has no use for it. The time of day is set to zero
    // because InitalDocTips compares year, month and day only.
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(path, GetFileExInfoStandard, &data))
        return false;
    FILETIME local;
    SYSTEMTIME st;
    if (!::FileTimeToLocalFileTime(&data.ftLastWriteTime, &local) || !::FileTimeToSystemTime(&local, &st))
        return false;
    if (date)
        *date = CPIMTime(st.wYear, st.wMonth, st.wDay, 0, 0, 0);
    if (attributes)
        *attributes = data.dwFileAttributes;
    return true;
}

// The display date of a document: pictures only; a picture file's shooting date when it
// has one. A shortcut is judged by its target.
bool DisplayDate(const CString& path, const CPIMTime& fileDate, CPIMTime* date)
{
    CString picture = path;
    if (HasExtension(path, ".lnk")) {
        CString target;
        // A shortcut can load well and still have no file path, hence the test for an empty
        // target. On a false return *date is left as the caller had it.
        if (!CDocTipTreat::GetLinkFileAhead(path, target) || target.IsEmpty())
            return false;
        picture = target;
    }
    if (HasExtension(picture, ".bmp") || HasExtension(picture, ".jpg") || HasExtension(picture, ".jpeg")) {
        *date = fileDate;
        return true;
    }
    if (!HasExtension(picture, ".upf"))
        return false;
    *date = fileDate;
    // The file date is already in place as the fallback, and it is replaced only when the picture
    // loads and carries a shooting date. The other picture types always take the file date.
    PartsPicture image;
    SYSTEMTIME shot;
    if (image->Load(picture) && image.ShootingDate(&shot))
        *date = CPIMTime(shot.wYear, shot.wMonth, shot.wDay, 0, 0, 0);
    return true;
}

// The same folder, compared in its long form without regard to case.
bool SameFolder(const CString& a, const CString& b)
{
    char la[MAX_PATH], lb[MAX_PATH];
    // The temporary path may come in its short 8.3 form while the dropped file has the long one.
    // When the call returns 0, as for a folder that does not exist, the path is compared as given.
    CString fa = ::GetLongPathNameA(a, la, MAX_PATH) ? CString(la) : a;
    CString fb = ::GetLongPathNameA(b, lb, MAX_PATH) ? CString(lb) : b;
    return WithSeparator(fa).CompareNoCase(WithSeparator(fb)) == 0;
}

CString TempFolder()
{
    char temp[MAX_PATH];
    // When the buffer is too small the call returns the size needed, not 0, so both ends are
    // tested. An empty result makes IsViewerTemp refuse every file.
    DWORD n = ::GetTempPathA(MAX_PATH, temp);
    return n && n < MAX_PATH ? WithSeparator(CString(temp)) : CString();
}

bool IsViewerTemp(const CString& file, const CString& temp)
{
    // The file must lie directly in the temporary folder, not in a folder below it, and its name
    // must begin with "vemo" in upper or lower case. Files that pass may be deleted by
    // DeleteViewerTemp, so loosening any of these tests widens what gets deleted.
    return !temp.IsEmpty() && NameOf(file).Left(4).CompareNoCase("vemo") == 0 && SameFolder(FolderOf(file), temp);
}

}  // namespace

// Reads the next tip into db, where the getters then find it. A result of 0 stands for the end and
// for a failure alike, and the callers' loops stop on it. They open the container and call
// FukuroSeek before the first call.
long PartsNextTip(CWEXAObj* db, long dbId, long kind)
{
    long id = 0;
    if (!db || db->ReadTip(dbId, kind, 1) != 0 || !db->GetTipID(&id))
        return 0;
    return id;
}

// The window may be null; its handle serves only as the owner of the shell's delete operation.
// Nearly every method works through db, so it must stay valid while this object is in use.
CDocTipTreat::CDocTipTreat(CWEXAObj* db, long dbId, CWnd* window)
    : m_pDB(db), m_lDB(dbId), m_hWnd(window ? window->GetSafeHwnd() : nullptr)
{
    SetDBid(dbId);
}

CDocTipTreat::~CDocTipTreat() {}

void CDocTipTreat::SetDBid(long db)
{
    m_lDB = db;
    // Emptied before the lookup, so that a failed GetDBLocation leaves no folder rather than that
    // of the database set before. When set, it ends in a backslash, and names are appended to it
    // directly.
    m_strFolder.Empty();
    CString folder;
    if (m_pDB && m_pDB->GetDBLocation(db, 2, &folder) == 0 && !folder.IsEmpty())
        m_strFolder = folder + "\\";
}

// TRUE says only that the link could be loaded. The target can still be empty, so callers that
// need a file must test it too.
BOOL CDocTipTreat::GetLinkFileAhead(CString link, CString& target)
{
    CComScope com;
    IShellLinkA* shell = LoadLink(link);
    if (!shell)
        return FALSE;
    char path[MAX_PATH] = {};
    // The raw form is the path as stored, which may hold environment variables that are not
    // expanded. The link is not resolved, so a target that has moved is not searched for.
    HRESULT hr = shell->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH);
    shell->Release();
    path[MAX_PATH - 1] = '\0';
    target = SUCCEEDED(hr) ? path : "";
    return TRUE;
}

BOOL CDocTipTreat::CreateLinkFile(CString file, CString* name)
{
    if (!FolderFound())
        return FALSE;
    CString free = FreeName(m_strFolder, [&](int n) { return ShortcutName(file, n); });
    if (free.IsEmpty() || !doctip::IsSafeName(std::string(free)))
        return FALSE;
    // Set before the save, so the caller has the name even when the shortcut could not be written.
    // DropCreateTips depends on this when keepFailed is 0.
    if (name)
        *name = free;
    CComScope com;
    return SaveShortcut(file, m_strFolder + free) ? TRUE : FALSE;
}

CString CDocTipTreat::CreateLinkFile(CString folder, CString file)
{
    // Takes the plain shortcut name in the given folder without looking for a free one, and
    // returns the full path, or an empty string on failure.
    CString path = WithSeparator(folder) + ShortcutName(file, -1);
    CComScope com;
    return SaveShortcut(file, path) ? path : CString();
}

BOOL CDocTipTreat::CopyLinkFile(CString link, CString* name)
{
    if (!FolderFound())
        return FALSE;
    CComScope com;
    IShellLinkA* shell = LoadLink(link);
    if (!shell)
        return FALSE;
    // The link is written anew by loading and saving it, and it keeps its own name unless that is
    // taken: "a.lnk" then becomes "a0.lnk". The target stays the same.
    CString free = FreeName(m_strFolder, [&](int n) { return CopiedName(link, n); });
    bool ok = !free.IsEmpty() && doctip::IsSafeName(std::string(free)) && LinkFile(shell, m_strFolder + free, true);
    shell->Release();
    // Unlike CreateLinkFile, the name is handed out only after a successful save.
    if (ok && name)
        *name = free;
    return ok ? TRUE : FALSE;
}

CString CDocTipTreat::CopyLinkFile(CString folder, CString link, CString* name)
{
    CComScope com;
    IShellLinkA* shell = LoadLink(link);
    if (!shell)
        return CString();
    // Here the link keeps its name in the given folder, with no search for a free one.
    CString path = WithSeparator(folder) + NameOf(link);
    bool ok = LinkFile(shell, path, true);
    shell->Release();
    if (!ok)
        return CString();
    if (name)
        *name = NameOf(link);
    return path;
}

BOOL CDocTipTreat::FileAttrCheck(DWORD attributes)
{
    // GetFileAttributesA returns this value for a missing file, so FileInfoCheck refuses that as
    // well. Read-only files pass.
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return FALSE;
    const DWORD refused = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_TEMPORARY;
    return (attributes & refused) ? FALSE : TRUE;
}

BOOL CDocTipTreat::FileInfoCheck(CString path)
{
    return FileAttrCheck(::GetFileAttributesA(path));
}

void CDocTipTreat::GetRegName(char* out, char* extension)
{
    // The caller's buffer must hold MAX_PATH bytes, since its size is not passed. With no key for
    // the extension the name is made from the extension without its dot. Where the key exists but
    // leads to no type name, the general word further down is used, as it is for a null or empty
    // extension.
    if (!out)
        return;
    const int size = MAX_PATH;
    CString result;
    if (extension && *extension) {
        HKEY key = nullptr;
        if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, extension, 0, KEY_READ, &key) != ERROR_SUCCESS) {
            result = CString(extension[0] == '.' ? extension + 1 : extension) + " ﾌｧｲﾙ";
        } else {
            // The extension's key names the type's key, whose default value is the name.
            char type[size] = {};
            // One byte less than the zeroed buffer, because a registry string may be stored
            // without its closing NUL; the last byte then still ends it.
            DWORD bytes = sizeof type - 1;
            DWORD kind = 0;
            LONG got = ::RegQueryValueExA(key, nullptr, nullptr, &kind, reinterpret_cast<BYTE*>(type), &bytes);
            ::RegCloseKey(key);
            if (got == ERROR_SUCCESS && kind == REG_SZ && type[0]) {
                HKEY typeKey = nullptr;
                if (::RegOpenKeyExA(HKEY_CLASSES_ROOT, type, 0, KEY_READ, &typeKey) == ERROR_SUCCESS) {
                    char name[size] = {};
                    bytes = sizeof name - 1;
                    if (::RegQueryValueExA(typeKey, nullptr, nullptr, &kind, reinterpret_cast<BYTE*>(name), &bytes) ==
                            ERROR_SUCCESS &&
                        kind == REG_SZ)
                        result = name;
                    ::RegCloseKey(typeKey);
                }
            }
        }
    }
    if (result.IsEmpty())
        result = "ﾌｧｲﾙ";
    // Cut to the buffer at a character boundary.
    int length = 0;
    const char* p = result;
    while (length < result.GetLength()) {
        // At most 259 bytes are kept. A double-byte character starting at offset 258 would need
        // 260, so it is dropped whole and the text ends at 258 bytes.
        int step = doctip::IsLeadByte(static_cast<unsigned char>(p[length])) ? 2 : 1;
        if (length + step > size - 1)
            break;
        length += step;
    }
    std::memcpy(out, p, static_cast<size_t>(length));
    out[length] = '\0';
}

BOOL CDocTipTreat::IsDocTipDropCopy()
{
    // Nonzero means that documents are passed on as copies of the files, zero as shortcuts to
    // them. Copying is the default, both without the setting and without an application object.
    CWinApp* app = AfxGetApp();
    return app ? static_cast<BOOL>(app->GetProfileInt("Main", "DocStatus", 1)) : TRUE;
}

long CDocTipTreat::ReadDocument(long tip, CString* name, bool* isDocument)
{
    *isDocument = false;
    if (!m_pDB)
        return 1;
    // Makes the tip the current one of m_pDB, replacing whichever was current. A nonzero return is
    // an error, and *isDocument is then false.
    long err = m_pDB->GetTip(m_lDB, 0, tip);
    if (err)
        return err;
    unsigned short flag = 0;
    m_pDB->GetTipFlag(&flag);
    *isDocument = IsDocument(flag);
    if (name)
        m_pDB->GetFilename(name);
    return 0;
}

BOOL CDocTipTreat::IsDocOnly(CSelectTips* tips)
{
    // No selection and an empty one both count as documents only. The first tip that can't be read
    // or is no document ends the check with FALSE.
    if (!tips)
        return TRUE;
    for (int i = 0; i < tips->GetCount(); ++i) {
        bool document = false;
        if (ReadDocument(tips->GetAt(i), nullptr, &document) != 0 || !document)
            return FALSE;
    }
    return TRUE;
}

CString CDocTipTreat::DocTipOpen(long tip)
{
    CString name;
    bool document = false;
    if (!FolderFound() || ReadDocument(tip, &name, &document) != 0 || !doctip::IsSafeName(std::string(name)))
        return CString();
    CString path = m_strFolder + name;
    if (!HasExtension(name, ".lnk"))
        return path;
    // For a shortcut the path of its target is returned, not that of the link. It is empty when
    // the link can't be loaded or has no path, so the caller must expect an empty string.
    CString target;
    if (!GetLinkFileAhead(path, target))
        return CString();
    return target;
}

long CDocTipTreat::WriteDocTip(const CString& name, long* id)
{
    CString path = m_strFolder + name;
    CPIMTime date;
    // The file must already be in the document folder: without it there is no date and no tip is
    // written. Callers hold the container open through FukuroLockOpen.
    if (!FileDate(path, &date, nullptr))
        return 1;
    CPIMTime display;   // stays empty for a document that is no picture
    DisplayDate(path, date, &display);
    // Every field a document tip carries is set, so nothing of the tip current before is
    // carried into the new one.
    m_pDB->SetTipFlag(kDocFlag);
    m_pDB->SetFilename(name);
    m_pDB->SetFileModifiedTime(date);
    m_pDB->SetDisplayDate(display);
    *id = 0;
    // The id goes in as 0 for a new tip and comes back as the new one. InitalDocTips passes an
    // existing id instead to rewrite that tip.
    return m_pDB->PutTip(m_lDB, kDocKind, id);
}

long CDocTipTreat::AddNewTips(CStringArray& names, CSelectTips* out, int onlyNew, int advise)
{
    if (!m_pDB || !FolderFound())
        return 1;
    long err = m_pDB->FukuroLockOpen(m_lDB, kDocKind);
    if (err) {
        m_pDB->FukuroClose(m_lDB, kDocKind);
        return err;
    }
    // The document tips there are, by file name (lower case, double-byte characters as
    // they stand).
    std::map<std::string, long> existing;
    long position = 0;
    m_pDB->FukuroSeek(m_lDB, kDocKind, 0, 0, &position);
    while (const long id = PartsNextTip(m_pDB, m_lDB, kDocKind)) {
        unsigned short flag = 0;
        CString name;
        // emplace keeps the first id when two tips have the same file name.
        if (m_pDB->GetTipFlag(&flag) && IsDocument(flag) && m_pDB->GetFilename(&name))
            existing.emplace(std::string(Lower(name)), id);
    }
    long size = 0;
    m_pDB->GetFukuroSize(m_lDB, kDocKind, &size);
    // Surplus names are dropped from the end of the caller's own array, before it is known which
    // of them already have tips. With 2040 tips in the container at most 7 names stay, since 2040
    // + 8 reaches 2048.
    while (names.GetSize() > 0 && size + names.GetSize() >= kMaxDocs)
        names.RemoveAt(names.GetSize() - 1);
    bool wrote = false;
    for (int i = 0; i < names.GetSize(); ++i) {
        const CString name = names[i];
        if (!doctip::IsSafeName(std::string(name)))
            continue;
        const std::string key(Lower(name));
        auto found = existing.find(key);
        if (found != existing.end()) {
            // With onlyNew 0 the caller also gets the tips that were there before, so out then
            // covers old and new documents alike.
            if (out && onlyNew == 0)
                out->Add(found->second);
            continue;
        }
        long id = 0;
        err = WriteDocTip(name, &id);
        if (err) {
            m_pDB->FukuroClose(m_lDB, kDocKind);
            return err;
        }
        // Enters the new name as well, so a name given twice, or in another case, does not get a
        // second tip.
        existing.emplace(key, id);
        wrote = true;
        if (out)
            out->Add(id);
    }
    m_pDB->FukuroClose(m_lDB, kDocKind);
    // Sent after the container is closed, and only if at least one tip was written.
    if (advise == 1 && wrote)
        m_pDB->BeginAdviseData(m_lDB);
    return 0;
}

long CDocTipTreat::DeleteViewerTemp(CStringArray& files, int keep, CSelectTips* out)
{
    const CString temp = TempFolder();
    CStringArray viewerFiles;
    // Runs backwards so that RemoveAt does not shift entries still to be visited; inserting at the
    // front restores the original order. The viewer's files leave the caller's array whatever keep
    // says.
    for (int i = files.GetSize() - 1; i >= 0; --i) {
        if (IsViewerTemp(files[i], temp)) {
            viewerFiles.InsertAt(0, files[i]);
            files.RemoveAt(i);
        }
    }
    if (keep != 1) {
        for (int i = 0; i < viewerFiles.GetSize(); ++i)
            ::DeleteFileA(viewerFiles[i]);
        return 0;
    }
    CStringArray names;
    for (int i = 0; i < viewerFiles.GetSize(); ++i) {
        CString name = NameOf(viewerFiles[i]);
        if (!FolderFound() || !doctip::IsSafeName(std::string(name)))
            continue;
        // Gone from the temporary folder only once it is in the document folder.
        if (::CopyFileA(viewerFiles[i], m_strFolder + name, FALSE)) {
            ::DeleteFileA(viewerFiles[i]);
            names.Add(name);
        }
    }
    // With nothing copied, an error is returned only if there were viewer files and the document
    // folder is not found.
    if (names.GetSize() == 0)
        return viewerFiles.GetSize() == 0 || FolderFound() ? 0 : 1;
    // The copy may have replaced a file that already has a tip. With onlyNew 0 that tip is still
    // reported in out.
    return AddNewTips(names, out, 0, 1);
}

BOOL CDocTipTreat::DropCreateTips(CStringArray& files, CSelectTips* out, int keepFailed)
{
    const int dropped = files.GetSize();
    long viewer = DeleteViewerTemp(files, 1, out);
    // Taken before the attribute check below, which shortens the array as well and would make
    // ordinary refused files look like viewer files.
    const bool viewerFiles = files.GetSize() < dropped;
    for (int i = files.GetSize() - 1; i >= 0; --i)
        if (!FileInfoCheck(files[i]))
            files.RemoveAt(i);
    // Nothing that can become a document: a success only when viewer files were taken in.
    if (files.GetSize() == 0)
        return viewerFiles && viewer == 0;
    CStringArray names;
    for (int i = 0; i < files.GetSize(); ++i) {
        CString name;
        BOOL made = HasExtension(files[i], ".lnk") ? CopyLinkFile(files[i], &name) : CreateLinkFile(files[i], &name);
        // With keepFailed 0 a shortcut that could not be saved is passed on too. Unless a tip of
        // that name exists, WriteDocTip then finds no file, and the drop is reported as failed.
        if ((made || keepFailed == 0) && !name.IsEmpty())
            names.Add(name);
    }
    long added = AddNewTips(names, out, keepFailed, 1);
    return viewer == 0 && added == 0;
}

long CDocTipTreat::DropCopyTips(long sourceDb, CSelectTips& tips, CSelectTips* out, int)
{
    // Tips dropped on their own database need no copy, and this counts as success.
    if (sourceDb == m_lDB)
        return 0;
    if (!m_pDB || !FolderFound())
        return 1;
    CString sourceFolder;
    if (m_pDB->GetDBLocation(sourceDb, 2, &sourceFolder) != 0 || sourceFolder.IsEmpty())
        return 1;
    sourceFolder += "\\";
    const BOOL copyFiles = IsDocTipDropCopy();
    CStringArray names;
    for (int i = 0; i < tips.GetCount(); ++i) {
        // A tip that can't be read ends the whole copy with its error, while one that is no
        // document is merely skipped below.
        long err = m_pDB->GetTip(sourceDb, 0, tips.GetAt(i));
        if (err)
            return err;
        unsigned short flag = 0;
        CString name;
        if (!m_pDB->GetTipFlag(&flag) || !IsDocument(flag) || !m_pDB->GetFilename(&name) ||
            !doctip::IsSafeName(std::string(name)))
            continue;
        CString source = sourceFolder + name;
        if (!copyFiles) {
            CString made;
            if (CreateLinkFile(source, &made))
                names.Add(made);
            continue;
        }
        CString target;
        // When copying, a shortcut is replaced by the file it points to, so the new document no
        // longer depends on the old place. A link without a target path is copied as it stands.
        if (HasExtension(source, ".lnk") && GetLinkFileAhead(source, target) && !target.IsEmpty())
            source = target;
        // A document whose file has gone is skipped; the others are still copied.
        if (!Exists(source))
            continue;
        CString free = FreeName(m_strFolder, [&](int n) { return CopiedName(source, n); });
        // TRUE makes the copy fail rather than overwrite, should a file of that name have appeared
        // since FreeName looked.
        if (!free.IsEmpty() && doctip::IsSafeName(std::string(free)) && ::CopyFileA(source, m_strFolder + free, TRUE))
            names.Add(free);
    }
    return AddNewTips(names, out, 1, 1);
}

BOOL CDocTipTreat::DeleteDocTips(CSelectTips& tips)
{
    if (!m_pDB)
        return FALSE;
    // This first pass only sorts the tips under the lock. The container is closed while the shell
    // deletes the files, and it is locked again to remove the tips.
    if (m_pDB->FukuroLockOpen(m_lDB, kDocKind) != 0) {
        m_pDB->FukuroClose(m_lDB, kDocKind);
        return FALSE;
    }
    std::vector<char> list;   // names, each closed by a NUL, and a final NUL
    CSelectTips removed;
    for (int i = 0; i < tips.GetCount(); ++i) {
        if (!FolderFound()) {
            m_pDB->FukuroClose(m_lDB, kDocKind);
            return FALSE;
        }
        CString name;
        if (m_pDB->GetTip(m_lDB, kDocKind, tips.GetAt(i)) != 0 || !m_pDB->GetFilename(&name) ||
            !doctip::IsSafeName(std::string(name)))
            continue;
        const CString path = m_strFolder + name;
        const DWORD attributes = ::GetFileAttributesA(path);
        if (attributes == INVALID_FILE_ATTRIBUTES) {
            removed.Add(tips.GetAt(i));   // its file is gone already: only the tip goes
            continue;
        }
        // Such a file is kept together with its tip, and the method can still return TRUE.
        if (attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY))
            continue;
        // The + 1 takes each path's own NUL along. Two paths a and b give a, NUL, b, NUL, and the
        // NUL added later ends the list, as SHFileOperationA requires.
        list.insert(list.end(), path.GetString(), path.GetString() + path.GetLength() + 1);
        removed.Add(tips.GetAt(i));
    }
    m_pDB->FukuroClose(m_lDB, kDocKind);
    if (!list.empty()) {
        list.push_back('\0');
        SHFILEOPSTRUCTA op = {};
        op.hwnd = m_hWnd;
        op.wFunc = FO_DELETE;
        op.pFrom = list.data();
        // Without FOF_ALLOWUNDO the files do not go to the recycle bin. The flags also keep the
        // shell from asking or showing errors, so the result is all the caller learns.
        op.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
        if (::SHFileOperationA(&op) != 0 || op.fAnyOperationsAborted) {
            // Some files may be gone and others not, so the folder is scanned again to bring the
            // tips into line with what is left.
            InitalDocTips(nullptr, nullptr);
            return FALSE;
        }
    }
    if (removed.GetCount() > 0) {
        if (m_pDB->FukuroLockOpen(m_lDB, kDocKind) != 0) {
            m_pDB->FukuroClose(m_lDB, kDocKind);
            return FALSE;
        }
        // Tips go only after their files, so a failed deletion does not leave files without tips.
        long err = m_pDB->RemoveTip(m_lDB, kDocKind, removed);
        m_pDB->FukuroClose(m_lDB, kDocKind);
        if (err)
            return FALSE;
    }
    return TRUE;
}

BOOL CDocTipTreat::GetTipsFromCopyFile(CSelectTips& tips, CString& folder, CStringArray& files)
{
    files.RemoveAll();
    if (!m_pDB || m_pDB->FukuroOpen(m_lDB, kDocKind) != 0) {
        if (m_pDB)
            m_pDB->FukuroClose(m_lDB, kDocKind);
        return FALSE;
    }
    const CString into = WithSeparator(folder);
    const BOOL copyFiles = IsDocTipDropCopy();
    for (int i = 0; i < tips.GetCount(); ++i) {
        CString name;
        bool document = false;
        if (!FolderFound() || ReadDocument(tips.GetAt(i), &name, &document) != 0 || !document ||
            !doctip::IsSafeName(std::string(name)))
            continue;
        const CString path = m_strFolder + name;
        if (HasExtension(name, ".lnk")) {
            CString saved = CopyLinkFile(into, path, nullptr);
            if (!saved.IsEmpty())
                files.Add(saved);
        } else if (!copyFiles) {
            // A shortcut that can't be made ends the whole call with FALSE, whereas a link that
            // can't be copied is just left out of files.
            CString link = CreateLinkFile(into, path);
            if (link.IsEmpty()) {
                m_pDB->FukuroClose(m_lDB, kDocKind);
                return FALSE;
            }
            files.Add(link);
        } else {
            // The list gets the path in the document folder, not that of the copy. A file of the
            // same name already in the target folder is left as it is.
            files.Add(path);
            if (!Exists(into + name))
                ::CopyFileA(path, into + name, TRUE);
        }
    }
    m_pDB->FukuroClose(m_lDB, kDocKind);
    return TRUE;
}

long CDocTipTreat::InitalDocTips(CSelectTips* removed, CSelectTips* added)
{
    if (removed)
        removed->RemoveAll();
    if (added)
        added->RemoveAll();
    if (!m_pDB || !FolderFound())
        return 1;
    // The folder's files, listed before the container is touched.
    struct Item {
        CString name;
        DWORD attributes;
    };
    std::vector<Item> items;
    WIN32_FIND_DATAA find;
    HANDLE search = ::FindFirstFileA(m_strFolder + "*", &find);
    if (search == INVALID_HANDLE_VALUE)
        return 1;
    do {
        if (std::strcmp(find.cFileName, ".") != 0 && std::strcmp(find.cFileName, "..") != 0)
            items.push_back({CString(find.cFileName), find.dwFileAttributes});
    } while (::FindNextFileA(search, &find));
    ::FindClose(search);

    long err = m_pDB->FukuroLockOpen(m_lDB, kDocKind);
    if (err) {
        m_pDB->FukuroClose(m_lDB, kDocKind);
        return err;
    }
    std::map<std::string, bool> known;
    CSelectTips gone;
    long position = 0;
    m_pDB->FukuroSeek(m_lDB, kDocKind, 0, 0, &position);
    while (const long id = PartsNextTip(m_pDB, m_lDB, kDocKind)) {
        unsigned short flag = 0;
        CString name;
        // Tips in the container that are not flagged as documents are left alone.
        if (!m_pDB->GetTipFlag(&flag) || !IsDocument(flag))
            continue;
        m_pDB->GetFilename(&name);
        CPIMTime date;
        DWORD attributes = 0;
        // A name that is not a plain name is no document of this folder.
        if (!doctip::IsSafeName(std::string(name)) || !FileDate(m_strFolder + name, &date, &attributes) ||
            (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM))) {
            // Only noted here and removed after the walk, so the container does not lose tips
            // while it is being read through. A missing file gets here because FileDate fails.
            gone.Add(id);
            if (removed)
                removed->Add(id);
            continue;
        }
        CPIMTime stored;
        // The time of day is ignored: a file saved again on the same day does not cause its tip to
        // be rewritten.
        if (!m_pDB->GetFileModifiedTime(&stored) || IsEmptyTime(stored) || stored.GetYear() != date.GetYear() ||
            stored.GetMonth() != date.GetMonth() || stored.GetDay() != date.GetDay()) {
            m_pDB->SetFileModifiedTime(date);
            long same = id;
            err = m_pDB->PutTip(m_lDB, kDocKind, &same);
            if (err) {
                m_pDB->FukuroClose(m_lDB, kDocKind);
                return err;
            }
        }
        // Keyed in lower case, as the file system ignores case; without it the last loop would
        // write a second tip for a file that has one.
        known[std::string(Lower(name))] = true;
    }
    if (gone.GetCount() > 0) {
        err = m_pDB->RemoveTip(m_lDB, kDocKind, gone);
        if (err) {
            m_pDB->FukuroClose(m_lDB, kDocKind);
            return err;
        }
    }
    for (const Item& item : items) {
        if (item.attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_DIRECTORY))
            continue;
        if (!doctip::IsSafeName(std::string(item.name)) || known.count(std::string(Lower(item.name))))
            continue;
        long size = 0;
        // Asked anew for each file, since every tip written raises the count. The removals above
        // have already made room.
        m_pDB->GetFukuroSize(m_lDB, kDocKind, &size);
        if (size >= kMaxDocs)
            break;
        long id = 0;
        err = WriteDocTip(item.name, &id);
        if (err) {
            m_pDB->FukuroClose(m_lDB, kDocKind);
            return err;
        }
        known[std::string(Lower(item.name))] = true;
        if (added)
            added->Add(id);
    }
    m_pDB->FukuroClose(m_lDB, kDocKind);
    return 0;
}
