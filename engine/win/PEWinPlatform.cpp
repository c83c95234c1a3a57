/*
 * Carries out the engine's platform calls with Win32: window messages, shared mappings, modules,
 * settings, atoms and file versions. Window, mapping and module handles travel as plain integers
 * and are cast back at each call. The constructor registers the engine messages, so their numbers
 * are ready as soon as WinPlatform returns the object. A mapping view filled by OpenMapping or
 * CreateMapping belongs to the caller until CloseMapping.
 */
#include <windows.h>

#include <vector>

#include "PEWinPlatform.h"
#include "FileMapping.h"
#include "PESettings.h"

namespace {

uint32_t Register(const char* name)
{
    // Every process that registers the same text gets the same number, which is how separate
    // programs agree on these messages; 0 means the registration failed.
    return RegisterWindowMessageA(name);
}

uint32_t RegionSize(const void* view)
{
    return static_cast<uint32_t>(MappedRegionSize(view));
}

// Hands a mapped view and its mapping to view.
bool Keep(PEMappingView& view, HANDLE mapping, void* data)
{
    view.data = data;
    view.size = RegionSize(data);
    view.mapping = reinterpret_cast<uintptr_t>(mapping);
    return true;
}

} // namespace

PEWinPlatform::PEWinPlatform()
{
    m_messages.initiate = Register("VEMOMSG_PIMDE_INITIATE");
    m_messages.ack = Register("VEMOMSG_PIMDE_ACK");
    m_messages.nak = Register("VEMOMSG_PIMDE_NAK");
    m_messages.request = Register("VEMOMSG_PIMDE_REQUEST");
    m_messages.notify = Register("VEMOMSG_PIMDE_NOTIFY");
    m_messages.info = Register("VEMOMSG_PIMDE_INFO");
    m_messages.terminate = Register("VEMOMSG_PIMDE_TERMINATE");
    m_messages.rawRequest = Register("VEMOMSG_PIMDE_RAWREQUEST");
    m_messages.cmaNotify = Register("VEMOMSG_CMA_NOTIFY");
}

bool PEWinPlatform::Post(PEWindow window, uint32_t message, uint32_t wParam, int32_t lParam)
{
    // Posting returns without waiting for the receiver, so true means only that the message was
    // queued.
    return PostMessageA(reinterpret_cast<HWND>(static_cast<uintptr_t>(window)), message,
                        static_cast<WPARAM>(wParam), static_cast<LPARAM>(lParam)) != 0;
}

bool PEWinPlatform::Destroy(PEWindow window)
{
    return ::DestroyWindow(reinterpret_cast<HWND>(static_cast<uintptr_t>(window))) != 0;
}

uint32_t PEWinPlatform::WindowProcess(PEWindow window)
{
    HWND handle = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
    DWORD process = 0;
    // An answer of 0 stands for a window that does not exist.
    if (!IsWindow(handle) || GetWindowThreadProcessId(handle, &process) == 0)
        return 0;
    return process;
}

bool PEWinPlatform::OpenMapping(const char* name, PEMappingView& view)
{
    // Clearing first means a failed open leaves the caller with an empty view, but it also forgets
    // any mapping the view still held, so close that one before.
    view = PEMappingView();
    HANDLE mapping = OpenFileMappingA(FILE_MAP_READ, FALSE, name);
    if (!mapping)
        return false;
    void* data = MapViewOfFile(mapping, FILE_MAP_READ, 0, 0, 0);
    // This still counts as success: the caller must test data before reading, and must call
    // CloseMapping to release the mapping handle.
    if (!data) {
        view.mapping = reinterpret_cast<uintptr_t>(mapping);  // open, without a view
        return true;
    }
    return Keep(view, mapping, data);
}

bool PEWinPlatform::CreateMapping(const char* name, uint32_t size, PEMappingView& view)
{
    view = PEMappingView();
    HANDLE mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                        size, name);
    // The last error is read at once, because later calls may overwrite it.
    bool existed = mapping && GetLastError() == ERROR_ALREADY_EXISTS;
    if (existed) {
        // The name is in use: let go of it and ask once more; while the other side still
        // holds it, this is the same mapping again.
        CloseHandle(mapping);
        mapping = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, size, name);
        existed = mapping && GetLastError() == ERROR_ALREADY_EXISTS;
    }
    if (!mapping)
        return false;
    void* data = MapViewOfFile(mapping, FILE_MAP_ALL_ACCESS, 0, 0, 0);
    if (!data) {
        view.mapping = reinterpret_cast<uintptr_t>(mapping);  // open, without a view
        return true;
    }
    // A mapping of that name left over from before may be smaller than asked for.
    if (existed && RegionSize(data) < size) {
        UnmapViewOfFile(data);
        CloseHandle(mapping);
        return false;
    }
    return Keep(view, mapping, data);
}

void PEWinPlatform::CloseMapping(PEMappingView& view)
{
    // The two parts are released separately, since a view may hold a mapping without data.
    if (view.data)
        UnmapViewOfFile(view.data);
    if (view.mapping)
        CloseHandle(reinterpret_cast<HANDLE>(view.mapping));
    // Once emptied, the view can be closed again without touching a released handle.
    view = PEMappingView();
}

PEModule PEWinPlatform::LoadModule(const char* fileName)
{
    return reinterpret_cast<PEModule>(LoadLibraryA(fileName));
}

void* PEWinPlatform::GetEntryPoint(PEModule module, const char* name)
{
    if (!module)
        return nullptr;
    return reinterpret_cast<void*>(GetProcAddress(reinterpret_cast<HMODULE>(module), name));
}

void PEWinPlatform::ReleaseModule(PEModule module)
{
    if (module)
        FreeLibrary(reinterpret_cast<HMODULE>(module));
}

CString PEWinPlatform::GetSetting(const char* section, const char* key, const char* defaultValue)
{
    return EngineSettings.GetString(section, key, defaultValue);
}

CString PEWinPlatform::AtomName(uint16_t atom)
{
    char name[256];
    // The length excludes the closing NUL and is 0 when the atom cannot be read, which gives an
    // empty string.
    const UINT length = GlobalGetAtomNameA(atom, name, sizeof name);
    return length ? CString(name, static_cast<int>(length)) : CString();
}

PEWinPlatform& WinPlatform()
{
    // Being local, the object is built at the first call, so static initialisers in other files
    // can use it whatever their order.
    static PEWinPlatform platform;
    return platform;
}

int32_t PEWinPlatform::GetFileVersion(const char* path)
{
    DWORD handle = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0)
        return -1;
    std::vector<unsigned char> info(size);
    if (!GetFileVersionInfoA(path, 0, size, info.data()))
        return -1;
    // This will point into info, so it is usable only while that buffer lives.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || !fixed ||
        length < sizeof(VS_FIXEDFILEINFO))
        return -1;
    // The number comes from the product version, not the file version, despite the method's name.
    const uint32_t ms = fixed->dwProductVersionMS, ls = fixed->dwProductVersionLS;
    return static_cast<int32_t>(((ms >> 16) & 0xFF) << 24 | (ms & 0xFF) << 16 |
                                ((ls >> 16) & 0xFF) << 8 | (ls & 0xFF));
}
