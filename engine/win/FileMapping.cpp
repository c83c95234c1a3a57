/*
 * Opens or creates a named mapping, maps all of it, and measures how many bytes the view really
 * covers. Open and Create both finish in MapView, which undoes everything through Drop if the view
 * fails, so a half-open object is never left behind. Neither one closes what the object held
 * before, so call Close before reusing it.
 */
#include "FileMapping.h"

#include "PETrace.h"

SIZE_T MappedRegionSize(const void* view)
{
    // The size comes from the system in whole pages: with 4096-byte pages, a mapping of 100 bytes
    // reports 4096.
    MEMORY_BASIC_INFORMATION info;
    if (!view || VirtualQuery(view, &info, sizeof info) != sizeof info)
        return 0;
    return info.RegionSize;
}

FileMapping::FileMapping() : m_mapping(nullptr), m_view(nullptr), m_size(0) {}

bool FileMapping::MapView(DWORD access)
{
    // A length of 0 maps from the start to the end of the mapping, whatever its size.
    m_view = MapViewOfFile(m_mapping, access, 0, 0, 0);
    if (!m_view) {
        Drop();
        return false;
    }
    m_size = MappedRegionSize(m_view);
    PETraceLine(PETraceChannel1, "MapViewOfFile 成功。<%08x>", (unsigned)(UINT_PTR)m_view);
    return true;
}

void FileMapping::Drop()
{
    if (m_view)
        UnmapViewOfFile(m_view);
    if (m_mapping)
        CloseHandle(m_mapping);
    m_mapping = nullptr;
    m_view = nullptr;
    m_size = 0;
}

bool FileMapping::Open(const char* name)
{
    m_mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    m_view = nullptr;
    m_size = 0;
    if (!m_mapping)
        return false;
    PETraceLine(PETraceChannel1, "OpenFileMapping 成功。<%d>", (int)(INT_PTR)m_mapping);
    return MapView(FILE_MAP_READ);
}

bool FileMapping::Create(const char* name, DWORD size)
{
    m_mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
    // Creating a name already in use still succeeds, and only the last error tells; read it before
    // another call, such as the trace, can change it.
    bool existed = m_mapping && GetLastError() == ERROR_ALREADY_EXISTS;
    m_view = nullptr;
    m_size = 0;
    if (!m_mapping)
        return false;
    PETraceLine(PETraceChannel1, "CreateFileMapping 成功。<%d>", (int)(INT_PTR)m_mapping);
    if (!MapView(FILE_MAP_ALL_ACCESS))
        return false;
    // The system hands back a mapping that already exists at its own size: writing size
    // bytes into a smaller one would run past its end.
    if (existed && m_size < size) {
        Drop();
        return false;
    }
    return true;
}

void FileMapping::Close()
{
    if (m_view) {
        PETraceLine(PETraceChannel1, "UnmapViewOfFile します。<%08x>", (unsigned)(UINT_PTR)m_view);
        UnmapViewOfFile(m_view);
    }
    if (m_mapping) {
        PETraceLine(PETraceChannel1, "CloseHandle します。<%d>", (int)(INT_PTR)m_mapping);
        CloseHandle(m_mapping);
    }
    // Forget the handles: a second Close must not close a handle the system has reused.
    m_mapping = nullptr;
    m_view = nullptr;
    m_size = 0;
}
