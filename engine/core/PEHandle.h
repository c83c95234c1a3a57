// PEHandle: an identifier plus a counted reference to a body. Every operation first checks
// that the body is still alive; an operation on a handle without a live body is refused.
//
// Typed handles derive from PEHandleOf<Rep, Base>, which keeps only bodies of class Rep:
// resolving an identifier can find a body of another class with an equal identifier (kinds
// H and r share a code), and such a handle must behave as one without a body.
//
//     class PEPeer : public PEHandleOf<PEPeerRep, PEObj> {
//     public:
//         using PEHandleOf::PEHandleOf;
//         PEResult NotifyConnect(const PEID& path)
//         {
//             PEPeerRep* rep = Forward("NotifyConnect");
//             return rep ? rep->NotifyConnect(path) : PEResult(1);
//         }
//     };
#pragma once

#include <cstdarg>

#include "PEID.h"
#include "PERep.h"
#include "PEResult.h"
#include "PETrace.h"

// Written when an operation finds no live body behind its handle.
extern const char PENoBodyText[];

class PEHandle {
public:
    PEHandle();
    PEHandle(const PEHandle& other);
    PEHandle& operator=(const PEHandle& other);
    // Bind: create 1 takes the given body and registers it (a body that cannot be
    // registered is let go again, and so deleted when nothing else holds it); create 0
    // ignores the body and takes the one registered under an equal identifier.
    PEHandle(const PEID& id, PERep* body, int create);
    // Resolve: create 1 makes, binds and registers a bare PERep; create 0 looks the
    // identifier up in the registry.
    PEHandle(const PEID& id, int create);
    ~PEHandle();

    static PEHandle Bind(const PEID& id, PERep* body, int create) { return PEHandle(id, body, create); }
    static PEHandle Resolve(const PEID& id, int create) { return PEHandle(id, create); }

    PEResult Register();     // the body's Register; 1 without a live body
    PEResult Destroy();      // the body's Destroy; 0 without a live body
    void Clear();            // becomes the empty handle
    PEID GetTargetID() const;  // the live body's own identifier, else an invalid one

    const PEID& GetID() const { return m_id; }
    PERep* GetBody() const { return m_body; }           // alive or not
    PERep* GetLiveBody() const { return m_body ? m_body->IsValid() : nullptr; }
    bool IsValid() const { return GetLiveBody() != nullptr; }

    // Through the body (alive or not), else "[   Invalid]<message>".
    void Trace(const char* format, ...) PE_PRINTF(2, 3);
    void Trace2(const char* format, ...) PE_PRINTF(2, 3);
    void TraceV(int channel, const char* format, va_list args);

protected:
    // The create-1 form: bind the body, register it, let it go when that fails.
    void BindNew(const PEID& id, PERep* body);
    // The create-0 form: the registered body of that identifier, if it is a Rep.
    template <class Rep>
    void ResolveAs(const PEID& id)
    {
        ResolveRegistered(id);
        KeepOnly<Rep>();
    }
    template <class Rep>
    void KeepOnly()
    {
        if (m_body && !dynamic_cast<Rep*>(m_body))
            Attach(nullptr);
    }
    // Start of every forwarding operation: "<name>:" on channel 2, then the live body, or
    // null after the no-body line on channel 1.
    PERep* ForwardBody(const char* name, PERep* liveBody);

private:
    friend class PERep;
    struct Plain {};
    PEHandle(const PEID& id, PERep* body, Plain);   // bound, not registered

    void ResolveRegistered(const PEID& id);
    void Attach(PERep* body);   // takes the new reference before letting the old one go

    PEID m_id;
    PERep* m_body;
};

template <class Rep, class Base = PEHandle>
class PEHandleOf : public Base {
public:
    PEHandleOf() {}
    // create 1: a new Rep with that identifier, bound and registered; create 0: the
    // registered body of that identifier when it is a Rep.
    PEHandleOf(const PEID& id, int create)
    {
        if (create)
            this->BindNew(id, new Rep(id));
        else
            this->template ResolveAs<Rep>(id);
    }
    PEHandleOf(const PEID& id, Rep* body, int create)
    {
        if (create)
            this->BindNew(id, body);
        else
            this->template ResolveAs<Rep>(id);
    }
    PEHandleOf(const PEHandle& other) { Assign(other); }
    PEHandleOf& operator=(const PEHandle& other)
    {
        Assign(other);
        return *this;
    }
    PEHandleOf(const PEHandleOf& other) = default;
    PEHandleOf& operator=(const PEHandleOf& other) = default;

    // The live body, or null.
    Rep* GetRep() const { return dynamic_cast<Rep*>(this->GetLiveBody()); }

protected:
    Rep* Forward(const char* name) { return static_cast<Rep*>(this->ForwardBody(name, GetRep())); }

private:
    void Assign(const PEHandle& other)
    {
        PEHandle::operator=(other);
        this->template KeepOnly<Rep>();
    }
};
