// FileMapping: a named page-file mapping with one view of it.
//
// After Open or Create, mapping and view are both set or both none. Destroying the object
// closes nothing: its owner calls Close.
#pragma once

#include <windows.h>

// Bytes of the region a view of a mapping starts (whole pages); 0 when nothing is mapped
// there. It bounds every read of an image another process has placed in the mapping.
SIZE_T MappedRegionSize(const void* view);

class FileMapping {
public:
    FileMapping();

    // Opens an existing mapping and maps all of it for reading.
    bool Open(const char* name);
    // Creates a page-file mapping of size bytes and maps it for reading and writing. A
    // mapping of that name that already exists is taken as it is when it is large enough,
    // and refused when it is smaller than size.
    bool Create(const char* name, DWORD size);
    // Unmaps and closes what is held, and forgets it (a second Close does nothing).
    void Close();

    HANDLE GetMapping() const { return m_mapping; }
    void* GetView() const { return m_view; }
    // Bytes that may be read through the view (whole pages); 0 when nothing is mapped.
    SIZE_T GetSize() const { return m_size; }
    bool IsOpen() const { return m_view != nullptr; }

private:
    bool MapView(DWORD access);
    void Drop();

    HANDLE m_mapping;
    void* m_view;
    SIZE_T m_size;
};
