// CFile: a file through the platform's file handle, and CFileStatus, what GetStatus tells
// about a file. Failures answer FALSE (or 0) and never throw.
#pragma once

#include <windows.h>

#include "ClassLibApi.h"
#include "CObject.h"
#include "CString.h"
#include "CTime.h"

struct CFileStatus {
    CTime m_ctime;        // creation
    CTime m_mtime;        // last write
    CTime m_atime;        // last access
    LONG m_size;          // bytes (the low 32 bits for a larger file)
    BYTE m_attribute;     // the file attribute bits, low byte
    BYTE m_padding;
    char m_szFullName[MAX_PATH];
};

class CLASSLIB_API CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
    };
    enum SeekPosition { begin = 0, current = 1, end = 2 };
    static const HANDLE hFileNull;

    CFile();
    explicit CFile(HANDLE hFile);
    CFile(LPCSTR lpszFileName, UINT nOpenFlags);   // check m_hFile for success
    ~CFile() override;   // closes a file it opened

    HANDLE m_hFile;
    operator HANDLE() const { return m_hFile; }

    virtual BOOL Open(LPCSTR lpszFileName, UINT nOpenFlags);
    virtual void Close();
    virtual void Abort();
    virtual UINT Read(void* lpBuf, UINT nCount);      // bytes read; 0 at the end or on failure
    virtual BOOL Write(const void* lpBuf, UINT nCount);
    virtual LONG Seek(LONG lOff, UINT nFrom);          // new position, -1 on failure
    void SeekToBegin() { Seek(0, begin); }
    DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
    virtual DWORD GetPosition() const;
    virtual DWORD GetLength() const;
    virtual BOOL SetLength(DWORD dwNewLen);
    virtual BOOL Flush();
    CString GetFilePath() const { return m_strFileName; }
    CString GetFileName() const;

    BOOL GetStatus(CFileStatus& rStatus) const;
    // The status of a file by name: FALSE when it does not exist.
    static BOOL GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus);
    static BOOL Rename(LPCSTR lpszOldName, LPCSTR lpszNewName);
    static BOOL Remove(LPCSTR lpszFileName);

protected:
    BOOL m_bCloseOnDelete;
    CString m_strFileName;
};
