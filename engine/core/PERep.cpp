#include "PERep.h"

#include <string>

#include "PEHandle.h"
#include "PERegistry.h"

PERep::PERep(const PEID& id) : m_id(id), m_alive(1), m_refCount(0)
{
    Trace("Created!!");
}

PERep::~PERep()
{
    Trace("Deleted!!");
}

PEResult PERep::Register()
{
    // The temporary handle must not delete a body that nothing refers to yet.
    ++m_refCount;
    PEResult result = PERegistry::Add(GetHandle());
    --m_refCount;
    return result;
}

PEResult PERep::Destroy()
{
    // Hold the body while the registry lets go of it, so that a Destroy called on a body
    // that only the registry refers to does not run on in freed memory.
    ++m_refCount;
    PEResult result = PERegistry::Remove(m_id);
    m_id.GetRange().Release(m_id.GetValue());
    m_alive = 0;
    if (--m_refCount == 0)
        delete this;
    return result;
}

PERep* PERep::IsValid()
{
    return m_alive ? this : nullptr;
}

PEHandle PERep::GetHandle()
{
    return PEHandle(m_id, this, PEHandle::Plain());
}

void PERep::TraceV(int channel, const char* format, va_list args)
{
    if (!PETraceEnabled())
        return;
    std::string message = PEFormatMessage(format, args);
    if (!m_alive)
        PETracePiece(channel, "*");
    PETracePiece(channel, "[%s]%s", m_id.ToString().GetString(), message.c_str());
    PETraceEndLine(channel);
}

void PERep::Trace(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TraceV(PETraceChannel1, format, args);
    va_end(args);
}

void PERep::Trace2(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TraceV(PETraceChannel2, format, args);
    va_end(args);
}
