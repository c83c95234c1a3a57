/*
 * Reads a text from front to back, one token per call, by sorting each byte into a class and
 * moving a shared position past it. A line end closes a token just as a terminator does.
 * Terminators must be added before the tokens they are to cut.
 */
#include "PETokenizer.h"

PETokenizer::PETokenizer(const CString& text)
    : m_text(text), m_terminators{}, m_terminatorCount(0), m_position(0)
{
}

int PETokenizer::AddTerminator(char ch)
{
    if (m_terminatorCount >= MaxTerminators)
        return -1;
    m_terminators[m_terminatorCount++] = ch;
    return 0;
}

PETokenizer::CharClass PETokenizer::ClassAt(int position) const
{
    if (position >= m_text.GetLength())
        return End;
    char ch = m_text[position];
    // Line ends are tested first, so a CR or LF added as a terminator has no effect.
    if (ch == '\r')
        return CarriageReturn;
    if (ch == '\n')
        return LineFeed;
    for (int i = 0; i < m_terminatorCount; ++i)
        if (m_terminators[i] == ch)
            return Terminator;
    return Other;
}

void PETokenizer::SkipLineEnds()
{
    for (;;) {
        CharClass c = ClassAt(m_position);
        if (c == CarriageReturn)
            // A CR LF pair counts as one line end; a lone CR must not take the next
            // character (perhaps a quote) with it.
            m_position += ClassAt(m_position + 1) == LineFeed ? 2 : 1;
        else if (c == LineFeed)
            m_position += 1;
        else
            return;
    }
}

CString PETokenizer::NextToken()
{
    int start = m_position;
    while (ClassAt(m_position) == Other)
        ++m_position;
    int length = m_position - start;
    SkipLineEnds();
    // At most one terminator is taken, so with a comma as terminator a,,b gives a, an empty token
    // and b.
    if (ClassAt(m_position) == Terminator)
        ++m_position;
    SkipLineEnds();
    return m_text.Mid(start, length);
}
