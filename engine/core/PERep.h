// PERep: the root of every engine body (application, command, peer, path, medium, raw
// client, packet). A body is reached only through handles (PEHandle), which count
// references; the registry holds one handle to every registered body.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "PEID.h"
#include "PEResult.h"
#include "PETrace.h"

class PEHandle;

class PERep {
public:
    explicit PERep(const PEID& id);

    // Enters a handle to this body into the registry.
    virtual PEResult Register();
    // Unregisters the body, gives its identifier's value back to its range and marks it
    // dead. Derived classes do their own work first and end with PERep::Destroy. The body
    // stays in memory while handles refer to it.
    virtual PEResult Destroy();
    virtual ~PERep();
    // The body itself while alive, else null.
    virtual PERep* IsValid();

    PEID GetID() const { return m_id; }
    PEHandle GetHandle();
    bool IsAlive() const { return m_alive != 0; }
    uint32_t GetRefCount() const { return m_refCount; }

    // "[<identifier>]<message>" on channel 1 (Trace) or 2 (Trace2); "*" first when dead.
    void Trace(const char* format, ...) PE_PRINTF(2, 3);
    void Trace2(const char* format, ...) PE_PRINTF(2, 3);
    void TraceV(int channel, const char* format, va_list args);

    PERep(const PERep&) = delete;
    PERep& operator=(const PERep&) = delete;

private:
    friend class PEHandle;

    PEID m_id;
    uint32_t m_alive;
    uint32_t m_refCount;
};
