/*
 * Keeps bodies alive by counting the handles that point at them: every change of body goes through
 * Attach, which deletes a body when its last handle lets go. A handle gets its body by copying, by
 * binding and registering a new one, or by looking it up in the registry. Register, Destroy and
 * GetTargetID act on a live body only, so a handle may outlast its object and then answers with a
 * fixed result.
 */
#include "PEHandle.h"

#include <string>

#include "PERegistry.h"

const char PENoBodyText[] = "オブジェクトの実体がない。";

PEHandle::PEHandle() : m_id(), m_body(nullptr) {}

PEHandle::PEHandle(const PEHandle& other) : m_id(other.m_id), m_body(nullptr)
{
    Attach(other.m_body);
}

PEHandle& PEHandle::operator=(const PEHandle& other)
{
    // Copy both first: other may live inside the body that is let go below.
    PEID id = other.m_id;
    Attach(other.m_body);
    m_id = id;
    return *this;
}

PEHandle::PEHandle(const PEID& id, PERep* body, int create) : m_id(), m_body(nullptr)
{
    if (create)
        BindNew(id, body);
    else
        ResolveRegistered(id);
}

PEHandle::PEHandle(const PEID& id, int create) : m_id(), m_body(nullptr)
{
    if (create)
        BindNew(id, new PERep(id));
    else
        ResolveRegistered(id);
}

PEHandle::PEHandle(const PEID& id, PERep* body, Plain) : m_id(id), m_body(nullptr)
{
    Attach(body);
}

PEHandle::~PEHandle()
{
    Attach(nullptr);
}

void PEHandle::Attach(PERep* body)
{
    // Attaching the same body again must leave the count alone.
    if (body == m_body)
        return;
    if (body)
        ++body->m_refCount;
    // The swap is finished before the delete, so a destructor that reaches this handle finds the
    // new body.
    PERep* old = m_body;
    m_body = body;
    if (old && --old->m_refCount == 0)
        delete old;
}

void PEHandle::BindNew(const PEID& id, PERep* body)
{
    m_id = id;
    // The reference comes before Register, so a temporary handle made and dropped there cannot
    // bring the count back to zero and delete the body.
    Attach(body);
    if (m_body && m_body->IsValid() && !Register().IsOK())
        Attach(nullptr);
}

void PEHandle::ResolveRegistered(const PEID& id)
{
    PEHandle found = PERegistry::Find(id);
    // found holds its own reference until this method ends. The identifier asked for is kept even
    // when no body turns up.
    Attach(found.m_body);
    m_id = id;
}

PEResult PEHandle::Register()
{
    PERep* body = GetLiveBody();
    return body ? body->Register() : PEResult(1);
}

PEResult PEHandle::Destroy()
{
    PERep* body = GetLiveBody();
    return body ? body->Destroy() : PEResult(0);
}

void PEHandle::Clear()
{
    Attach(nullptr);
    m_id = PEID();
}

PEID PEHandle::GetTargetID() const
{
    PERep* body = GetLiveBody();
    return body ? body->GetID() : PEID();
}

PERep* PEHandle::ForwardBody(const char* name, PERep* liveBody)
{
    Trace2("%s:", name);
    if (!liveBody)
        Trace("%s", PENoBodyText);
    return liveBody;
}

void PEHandle::TraceV(int channel, const char* format, va_list args)
{
    if (m_body) {
        m_body->TraceV(channel, format, args);
        return;
    }
    if (!PETraceEnabled())
        return;
    std::string message = PEFormatMessage(format, args);
    PETracePiece(channel, "[   Invalid]%s", message.c_str());
    PETraceEndLine(channel);
}

void PEHandle::Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TraceV(PETraceChannel1, format, args);
    va_end(args);
}

void PEHandle::Trace2(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TraceV(PETraceChannel2, format, args);
    va_end(args);
}
