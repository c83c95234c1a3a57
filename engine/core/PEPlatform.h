// The engine's few calls into the platform, gathered in one place.
//
// Representatives and start-up code reach windows, mappings, libraries, settings and atoms
// only through the current PEPlatform, so that they build without windows.h and can be
// driven natively with a fake. The Windows implementation lives in the platform edge
// (PEWinPlatform); the engine installs it before it creates its window.
#pragma once

#include <cstdint>

#include "CString.h"

// A window handle as a 32-bit value (the engine is a 32-bit program; applications' window
// handles double as identifiers).
typedef uint32_t PEWindow;

// A loaded library; 0 is none.
typedef uintptr_t PEModule;

// The numbers of the nine registered engine messages, fixed for the life of the process.
struct PEEngineMessages {
    uint32_t initiate;
    uint32_t ack;
    uint32_t nak;
    uint32_t request;
    uint32_t notify;
    uint32_t info;
    uint32_t terminate;
    uint32_t rawRequest;
    uint32_t cmaNotify;
};

// A view of a named page-file mapping. size is the size of the mapped region, which bounds
// every read of an image placed there by another process.
struct PEMappingView {
    void* data = nullptr;
    uint32_t size = 0;
    uintptr_t mapping = 0;   // platform's handle, 0 when none
};

class PEPlatform {
public:
    virtual ~PEPlatform();

    // Message numbers of the engine message set.
    virtual const PEEngineMessages& Messages() const = 0;

    // Post: posts a message; true when the platform accepted it.
    virtual bool Post(PEWindow window, uint32_t message, uint32_t wParam,
                             int32_t lParam) = 0;
    // Destroy: destroys a window of this process (the engine window at the end of shutdown).
    virtual bool Destroy(PEWindow window) = 0;
    // The identifier of the process that owns the window; 0 when there is no such window.
    // Window handles are reused: the same value may later name another process's window.
    virtual uint32_t WindowProcess(PEWindow window) = 0;

    // Named page-file mappings: Open maps an existing one read-only; Create makes a new one
    // of at least size bytes, writable. Both fill view and return true when they have the
    // mapping; view.data stays null when no view of it could be mapped (the mapping is open
    // all the same: Close it). A failed call leaves view empty. Close unmaps and closes, and
    // empties view (safe to repeat).
    virtual bool OpenMapping(const char* name, PEMappingView& view) = 0;
    virtual bool CreateMapping(const char* name, uint32_t size, PEMappingView& view) = 0;
    virtual void CloseMapping(PEMappingView& view) = 0;

    // Libraries loaded by name with the system's normal search; 0 when not loadable.
    virtual PEModule LoadModule(const char* fileName) = 0;
    // Address of an entry point exported under exactly this name, or null.
    virtual void* GetEntryPoint(PEModule module, const char* name) = 0;
    virtual void ReleaseModule(PEModule module) = 0;

    // A setting of the engine (section, key); defaultValue on any failure.
    virtual CString GetSetting(const char* section, const char* key,
                               const char* defaultValue) = 0;

    // Name of a global atom; empty when the atom names nothing.
    virtual CString AtomName(uint16_t atom) = 0;

    // The product version of a file from its version resource, the low 8 bits of each of
    // its four parts packed most significant first; -1 when there is none.
    virtual int32_t GetFileVersion(const char* path) { return -1; }
};

// The platform in use. Until one is installed every call goes to a platform that refuses
// everything (no window, no mapping, no library, every setting at its default).
PEPlatform& ThePlatform();

// Installs a platform and returns the previous one (null for the refusing one). The caller
// keeps ownership; pass null to go back to the refusing platform.
PEPlatform* InstallPlatform(PEPlatform* platform);
