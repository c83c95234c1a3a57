// The engine's two diagnostic channels.
//
// A line is one or more pieces followed by a line end ("\n\r" on channel 1, "\n" on
// channel 2). Every piece goes to the installed sink; with no sink (the product) it is
// discarded. A piece is handed on in chunks of at most 256 characters; a double-byte
// character is never cut in two.
#pragma once

#include <cstdarg>
#include <string>

#if defined(__GNUC__)
#  define PE_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#  define PE_PRINTF(fmt, first)
#endif

enum {
    PETraceChannel1 = 1,
    PETraceChannel2 = 2,
    PETracePieceLimit = 256,     // characters handed to the sink at once
    PETraceMessageLimit = 4095,  // characters of one formatted message
};

// Receives one piece (not NUL-terminated) of the given channel.
typedef void (*PETraceSink)(int channel, const char* piece, int length);

// Installs a sink (null discards everything) and returns the previous one.
PETraceSink PESetTraceSink(PETraceSink sink);
// False while everything is discarded: callers may skip formatting.
bool PETraceEnabled();

void PETracePiece(int channel, const char* format, ...) PE_PRINTF(2, 3);
void PETracePieceV(int channel, const char* format, va_list args);
void PETraceEndLine(int channel);
// One piece and the line end.
void PETraceLine(int channel, const char* format, ...) PE_PRINTF(2, 3);

// Formats into at most PETraceMessageLimit characters (never more, whatever the C library).
std::string PEFormatMessage(const char* format, va_list args);

// Lines that belong to no object: "[Global]" and the message.
void TraceGlobal(const char* format, ...) PE_PRINTF(1, 2);
void TraceGlobal2(const char* format, ...) PE_PRINTF(1, 2);
void TraceGlobalV(int channel, const char* format, va_list args);

// Collects both channels while it lives (for tests and tools); restores the previous sink
// and capture when it goes. Captures nest: the innermost one collects.
class PETraceCapture {
public:
    PETraceCapture();
    ~PETraceCapture();
    PETraceCapture(const PETraceCapture&) = delete;
    PETraceCapture& operator=(const PETraceCapture&) = delete;

    const std::string& Text(int channel) const;  // everything written so far, line ends included
    int PieceCount(int channel) const;
    void Reset();

private:
    static void Sink(int channel, const char* piece, int length);
    static PETraceCapture* s_current;
    PETraceSink m_previous;
    PETraceCapture* m_outer;
    std::string m_text[2];
    int m_pieces[2];
};
