/*
 * Formats trace messages and passes them to one process-wide sink in pieces of limited length;
 * with no sink set, nothing is output. A line is put together from separate calls for prefix,
 * message and line end, which reach the sink one by one. A capture object replaces the sink for
 * its lifetime and collects the pieces per channel.
 */
#include "PETrace.h"

#include <cstdio>
#include <cstring>

#include "CString.h"

namespace {

// Constant-initialised: safe to use from any static constructor or destructor.
PETraceSink g_sink = nullptr;

void Emit(int channel, const char* text, int length)
{
    if (!g_sink)
        return;
    int pos = 0;
    while (pos < length) {
        int n = length - pos;
        if (n > PETracePieceLimit) {
            n = PETracePieceLimit;
            // Keep a double-byte character whole: step back when the chunk would end on
            // a lead byte.
            int i = pos, last = pos;
            while (i < pos + n) {
                last = i;
                i += IsSjisLeadByte(static_cast<unsigned char>(text[i])) ? 2 : 1;
            }
            // If the limit were 4 and the bytes a, b, c, lead, trail, i would go 0, 1, 2, 3, 5; 5
            // is past 4, so the chunk is cut to 3 and the pair opens the next one.
            if (i > pos + n)
                n = last - pos;
        }
        // A piece cut from a longer text has no NUL after it, so the sink must go by the length.
        g_sink(channel, text + pos, n);
        pos += n;
    }
}

}  // namespace

PETraceSink PESetTraceSink(PETraceSink sink)
{
    PETraceSink previous = g_sink;
    g_sink = sink;
    return previous;
}

bool PETraceEnabled() { return g_sink != nullptr; }

std::string PEFormatMessage(const char* format, va_list args)
{
    char buffer[PETraceMessageLimit + 1];
    if (!format)
        return std::string();
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    // Some C libraries leave the buffer unterminated and return -1 on truncation.
    buffer[PETraceMessageLimit] = 0;
    // On truncation vsnprintf returns the length the full text would have had, so the real length
    // is measured in the buffer.
    if (n < 0 || n > PETraceMessageLimit)
        n = static_cast<int>(std::strlen(buffer));
    return std::string(buffer, static_cast<size_t>(n));
}

void PETracePieceV(int channel, const char* format, va_list args)
{
    if (!g_sink)
        return;
    // A piece is a short prefix and at most one message.
    char buffer[PETraceMessageLimit + 2 * PETracePieceLimit + 1];
    if (!format)
        return;
    int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    buffer[sizeof buffer - 1] = 0;
    if (n < 0 || n >= static_cast<int>(sizeof buffer))
        n = static_cast<int>(std::strlen(buffer));
    Emit(channel, buffer, n);
}

void PETracePiece(int channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PETracePieceV(channel, format, args);
    va_end(args);
}

void PETraceEndLine(int channel)
{
    if (channel == PETraceChannel1)
        Emit(channel, "\n\r", 2);
    else
        Emit(channel, "\n", 1);
}

void PETraceLine(int channel, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PETracePieceV(channel, format, args);
    va_end(args);
    PETraceEndLine(channel);
}

void TraceGlobalV(int channel, const char* format, va_list args)
{
    if (!g_sink)
        return;
    PETracePiece(channel, "[Global]");
    std::string message = PEFormatMessage(format, args);
    // The finished message goes through %s so that a percent sign in it is not read as a format.
    PETracePiece(channel, "%s", message.c_str());
    PETraceEndLine(channel);
}

void TraceGlobal(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TraceGlobalV(PETraceChannel1, format, args);
    va_end(args);
}

void TraceGlobal2(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    TraceGlobalV(PETraceChannel2, format, args);
    va_end(args);
}

PETraceCapture* PETraceCapture::s_current = nullptr;

// Captures nest: the inner one gets the output while it lives and the outer one gets none. They
// must be destroyed in reverse order of creation, since each puts back the sink and the capture it
// found.
PETraceCapture::PETraceCapture()
    : m_previous(PESetTraceSink(&PETraceCapture::Sink)), m_outer(s_current), m_pieces{0, 0}
{
    s_current = this;
}

PETraceCapture::~PETraceCapture()
{
    PESetTraceSink(m_previous);
    s_current = m_outer;
}

const std::string& PETraceCapture::Text(int channel) const
{
    return m_text[channel == PETraceChannel1 ? 0 : 1];
}

int PETraceCapture::PieceCount(int channel) const
{
    // Counts sink calls, not lines: a PETraceLine with a short, non-empty text adds 2, one for the
    // text and one for the line end.
    return m_pieces[channel == PETraceChannel1 ? 0 : 1];
}

void PETraceCapture::Reset()
{
    m_text[0].clear();
    m_text[1].clear();
    m_pieces[0] = m_pieces[1] = 0;
}

void PETraceCapture::Sink(int channel, const char* piece, int length)
{
    // The sink is called without an object, so it finds the capture to fill through s_current.
    if (!s_current)
        return;
    int i = channel == PETraceChannel1 ? 0 : 1;
    s_current->m_text[i].append(piece, static_cast<size_t>(length));
    ++s_current->m_pieces[i];
}
