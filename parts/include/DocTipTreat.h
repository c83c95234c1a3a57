// CDocTipTreat: keeps a database's document tips (container 0x300D, tip flag 0xF00) and the
// files of its document folder in step: dropped files become shortcuts and tips, documents
// are copied between databases and out to folders, deleted with their files, opened, and
// the container is resynchronised with the folder.
//
// The document folder is the database's location of kind 2 followed by "\". A tip's file
// name is relative to it; a name that would reach outside the folder (a separator, a
// drive, "..", a device name, see DocTipName.h) is never used: such a tip is skipped, and
// removed at the next resynchronisation. The container holds at most 2048 documents.
//
// "Main"/"DocStatus" of the host's profile (default 1): 1 copies documents as files between
// databases and to outside folders, 0 makes shortcuts to them instead.
//
// The viewer's temporary drag files ("vemo" names in the system's temporary folder) are
// moved into the folder when they are dropped.
//
// Results: the long functions give 0 for success, the BOOL ones 1. Shell links need COM
// (each call initialises it for its own duration when the thread has not).
#pragma once

#include <windows.h>

#include "CArray.h"
#include "CString.h"
#include "PartsApi.h"

class CWnd;
class CWEXAObj;
class CSelectTips;

class PARTS_API CDocTipTreat {
public:
    // The window (may be NULL) owns the shell's dialogs; only its handle is kept.
    CDocTipTreat(CWEXAObj* db, long dbId, CWnd* window);
    ~CDocTipTreat();
    CDocTipTreat(const CDocTipTreat&) = delete;
    CDocTipTreat& operator=(const CDocTipTreat&) = delete;

    // Switches the database and recomputes the folder.
    void SetDBid(long db);

    // The target path of a shell link (raw, at most 260); FALSE when it cannot be loaded.
    static BOOL GetLinkFileAhead(CString link, CString& target);
    // A shortcut to `file` in the document folder under the first free name
    // "<name.ext>へのｼｮｰﾄｶｯﾄ[n].LNK"; *name receives the name used.
    BOOL CreateLinkFile(CString file, CString* name);
    // A shortcut to `file` in `folder` under the plain shortcut name (replacing one there):
    // its full path, or an empty text on failure.
    CString CreateLinkFile(CString folder, CString file);
    // A copy of the shell link `link` in the document folder under the first free name
    // "<name>[n]<.ext>"; *name receives the name used.
    BOOL CopyLinkFile(CString link, CString* name);
    // A copy of the link in `folder` under its own name: its full path, or empty.
    CString CopyLinkFile(CString folder, CString link, CString* name);

    // 0 for a directory, a hidden, system or temporary file; else 1.
    BOOL FileAttrCheck(DWORD attributes);
    // The file exists and passes FileAttrCheck.
    BOOL FileInfoCheck(CString path);
    // The file-type name shown for an extension (".txt"); out holds at least 260 bytes.
    static void GetRegName(char* out, char* extension);
    // "Main"/"DocStatus" (default 1).
    BOOL IsDocTipDropCopy();
    // 1 when every selected tip is a document (an empty selection too).
    BOOL IsDocOnly(CSelectTips* tips);
    // The file to open for a document tip: the folder plus its name, for a ".lnk" its
    // target; empty when the folder, the tip or its link cannot be found, or the name is
    // not a plain name.
    CString DocTipOpen(long tip);

    // Files dropped from outside: the viewer's temporary files are moved in, every other
    // file gets a shortcut (a ".lnk" is copied), and each becomes a tip. 1 on success.
    BOOL DropCreateTips(CStringArray& files, CSelectTips* out, int keepFailed);
    // Documents of another database: copied (or linked, "DocStatus" 0) into this folder and
    // added as tips. 0 on success (also for the same database, where nothing is done).
    long DropCopyTips(long sourceDb, CSelectTips& tips, CSelectTips* out, int reserved);
    // Tips for files already in the folder (names relative to it). A name that already has
    // a tip gets no second one; its tip goes to `out` unless onlyNew is 1. Tips and names
    // together stay below 2048 (the last names are dropped). With advise 1 the data-access
    // library is told when a tip was written. 0 on success.
    long AddNewTips(CStringArray& names, CSelectTips* out, int onlyNew, int advise);
    // Deletes the documents' files (not read-only, hidden or system ones) and their tips.
    // 1 on success; 0 when the shell could not delete (the container is resynchronised).
    BOOL DeleteDocTips(CSelectTips& tips);
    // Prepares the documents for a copy into an outside folder: `files` receives the paths
    // to copy (shortcuts are made in the folder for "DocStatus" 0). 1 on success.
    BOOL GetTipsFromCopyFile(CSelectTips& tips, CString& folder, CStringArray& files);
    // Takes the viewer's temporary files out of `files`: with keep 1 they are moved into
    // the folder and become tips (AddNewTips' result), otherwise deleted (0).
    long DeleteViewerTemp(CStringArray& files, int keep, CSelectTips* out);
    // Resynchronises the container with the folder: tips of missing, hidden or system files
    // (and of names that are not plain names) go and are reported in `removed`, changed
    // file dates are stored, files without a tip get one (`added`). 0 on success, 1 when
    // the folder cannot be read.
    long InitalDocTips(CSelectTips* removed, CSelectTips* added);

private:
    bool FolderFound() const { return !m_strFolder.IsEmpty(); }
    long WriteDocTip(const CString& name, long* id);
    long ReadDocument(long tip, CString* name, bool* isDocument);

    CWEXAObj* m_pDB;
    long m_lDB;
    HWND m_hWnd;            // the window's handle (the object is looked up at each use)
    CString m_strFolder;    // the document folder with its final "\", empty when unknown
};
