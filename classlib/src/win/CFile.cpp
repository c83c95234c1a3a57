/*
 * Wraps one Win32 file handle together with the path it was opened from. A handle comes either
 * from Open, which makes the object its owner, or from the constructor taking a HANDLE, which
 * leaves ownership with the caller. INVALID_HANDLE_VALUE marks the closed state and is what Open
 * requires before it starts. Reads, writes and seeks go straight to the system, so the file
 * pointer in the handle is the only position kept. Failures are reported through return values.
 */
#include "CFile.h"

#include <cstring>

const HANDLE CFile::hFileNull = INVALID_HANDLE_VALUE;

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile() : m_hFile(INVALID_HANDLE_VALUE), m_bCloseOnDelete(FALSE) {}
CFile::CFile(HANDLE hFile) : m_hFile(hFile), m_bCloseOnDelete(FALSE) {}
CFile::CFile(LPCSTR lpszFileName, UINT nOpenFlags) : CFile() { Open(lpszFileName, nOpenFlags); }

CFile::~CFile()
{
    // An attached handle survives the object. Only Open sets the flag, though an explicit Close
    // closes an attached handle too.
    if (m_hFile != INVALID_HANDLE_VALUE && m_bCloseOnDelete)
        Close();
}

BOOL CFile::Open(LPCSTR lpszFileName, UINT nOpenFlags)
{
    if (m_hFile != INVALID_HANDLE_VALUE || !lpszFileName)
        return FALSE;
    DWORD access = 0;
    // The low two bits hold the access mode and the 0x70 bits the share mode. Each must match one
    // of the listed values exactly, or Open fails before touching the disk.
    switch (nOpenFlags & 3) {
    case modeRead: access = GENERIC_READ; break;
    case modeWrite: access = GENERIC_WRITE; break;
    case modeReadWrite: access = GENERIC_READ | GENERIC_WRITE; break;
    default: return FALSE;
    }
    DWORD share = 0;
    switch (nOpenFlags & 0x70) {
    case shareCompat: case shareExclusive: share = 0; break;
    case shareDenyWrite: share = FILE_SHARE_READ; break;
    case shareDenyRead: share = FILE_SHARE_WRITE; break;
    case shareDenyNone: share = FILE_SHARE_READ | FILE_SHARE_WRITE; break;
    default: return FALSE;
    }
    DWORD create = OPEN_EXISTING;
    // modeNoTruncate matters only together with modeCreate: both give OPEN_ALWAYS, which keeps
    // existing contents, while modeCreate alone empties an existing file.
    if (nOpenFlags & modeCreate)
        create = (nOpenFlags & modeNoTruncate) ? OPEN_ALWAYS : CREATE_ALWAYS;
    // Child processes can inherit the handle unless modeNoInherit is given.
    SECURITY_ATTRIBUTES sa = {sizeof sa, nullptr, (nOpenFlags & modeNoInherit) ? FALSE : TRUE};
    HANDLE h = ::CreateFileA(lpszFileName, access, share, &sa, create, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return FALSE;
    m_hFile = h;
    m_bCloseOnDelete = TRUE;
    m_strFileName = lpszFileName;
    return TRUE;
}

void CFile::Close()
{
    if (m_hFile != INVALID_HANDLE_VALUE)
        ::CloseHandle(m_hFile);
    m_hFile = INVALID_HANDLE_VALUE;
    m_bCloseOnDelete = FALSE;
    m_strFileName.Empty();
}

void CFile::Abort() { Close(); }

UINT CFile::Read(void* lpBuf, UINT nCount)
{
    DWORD got = 0;
    // Zero covers end of file, a failed read and an unusable argument alike.
    if (!lpBuf || !nCount || !::ReadFile(m_hFile, lpBuf, nCount, &got, nullptr))
        return 0;
    return got;
}

BOOL CFile::Write(const void* lpBuf, UINT nCount)
{
    if (nCount == 0)
        return TRUE;
    DWORD put = 0;
    // A short write counts as failure, even though the bytes that did fit are already in the file.
    return lpBuf && ::WriteFile(m_hFile, lpBuf, nCount, &put, nullptr) && put == nCount;
}

LONG CFile::Seek(LONG lOff, UINT nFrom)
{
    DWORD method = nFrom == current ? FILE_CURRENT : (nFrom == end ? FILE_END : FILE_BEGIN);
    DWORD pos = ::SetFilePointer(m_hFile, lOff, nullptr, method);
    // 0xFFFFFFFF can also be a genuine low half of a position, so the last error has to confirm
    // the failure.
    if (pos == INVALID_SET_FILE_POINTER && ::GetLastError() != NO_ERROR)
        return -1;
    return static_cast<LONG>(pos);
}

DWORD CFile::GetPosition() const { return ::SetFilePointer(m_hFile, 0, nullptr, FILE_CURRENT); }
DWORD CFile::GetLength() const { return ::GetFileSize(m_hFile, nullptr); }

BOOL CFile::SetLength(DWORD dwNewLen)
{
    // SetEndOfFile cuts or extends at the file pointer, so the pointer moves to the new length
    // first and is put back afterwards. With a new length of 200, position 50 is restored as 50,
    // but 500 becomes 200.
    DWORD pos = GetPosition();
    if (::SetFilePointer(m_hFile, static_cast<LONG>(dwNewLen), nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        ::GetLastError() != NO_ERROR)
        return FALSE;
    BOOL ok = ::SetEndOfFile(m_hFile);
    ::SetFilePointer(m_hFile, static_cast<LONG>(pos < dwNewLen ? pos : dwNewLen), nullptr, FILE_BEGIN);
    return ok;
}

BOOL CFile::Flush() { return m_hFile != INVALID_HANDLE_VALUE && ::FlushFileBuffers(m_hFile); }

CString CFile::GetFileName() const
{
    int slash = m_strFileName.ReverseFind('\\');
    int other = m_strFileName.ReverseFind('/');
    if (other > slash)
        slash = other;
    // ReverseFind gives -1 when nothing is found, so a bare name starts at 0 and is returned
    // whole. For "C:\a/b.txt" the separators are at 2 and 4, and Mid(5) gives "b.txt".
    return m_strFileName.Mid(slash + 1);
}

namespace {

CTime FromFileTime(const FILETIME& ft)
{
    // A zero FILETIME means the file system does not record that time.
    if (ft.dwLowDateTime == 0 && ft.dwHighDateTime == 0)
        return CTime();
    return CTime(ft);
}

}  // namespace

BOOL CFile::GetStatus(CFileStatus& rStatus) const
{
    // Cleared first, so a failed call leaves no values from an earlier file.
    rStatus = CFileStatus();
    BY_HANDLE_FILE_INFORMATION info;
    if (!::GetFileInformationByHandle(m_hFile, &info))
        return FALSE;
    lstrcpynA(rStatus.m_szFullName, m_strFileName, MAX_PATH);
    rStatus.m_attribute = static_cast<BYTE>(info.dwFileAttributes);
    rStatus.m_size = static_cast<LONG>(info.nFileSizeLow);
    rStatus.m_ctime = FromFileTime(info.ftCreationTime);
    rStatus.m_atime = FromFileTime(info.ftLastAccessTime);
    rStatus.m_mtime = FromFileTime(info.ftLastWriteTime);
    return TRUE;
}

BOOL CFile::GetStatus(LPCSTR lpszFileName, CFileStatus& rStatus)
{
    rStatus = CFileStatus();
    if (!lpszFileName || !*lpszFileName)
        return FALSE;
    char* filePart = nullptr;
    DWORD n = ::GetFullPathNameA(lpszFileName, MAX_PATH, rStatus.m_szFullName, &filePart);
    // A result of MAX_PATH or more is the size needed, not a length written, so the buffer holds
    // no usable path.
    if (n == 0 || n >= MAX_PATH) {
        rStatus.m_szFullName[0] = 0;
        return FALSE;
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!::GetFileAttributesExA(lpszFileName, GetFileExInfoStandard, &data)) {
        rStatus.m_szFullName[0] = 0;
        return FALSE;
    }
    rStatus.m_attribute = static_cast<BYTE>(data.dwFileAttributes);
    rStatus.m_size = static_cast<LONG>(data.nFileSizeLow);
    rStatus.m_ctime = FromFileTime(data.ftCreationTime);
    rStatus.m_atime = FromFileTime(data.ftLastAccessTime);
    rStatus.m_mtime = FromFileTime(data.ftLastWriteTime);
    return TRUE;
}

BOOL CFile::Rename(LPCSTR lpszOldName, LPCSTR lpszNewName) { return ::MoveFileA(lpszOldName, lpszNewName); }
BOOL CFile::Remove(LPCSTR lpszFileName) { return ::DeleteFileA(lpszFileName); }
