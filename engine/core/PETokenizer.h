// PETokenizer: cuts a counted text into tokens at terminator characters, stepping over the
// line ends around them.
#pragma once

#include "CString.h"

class PETokenizer {
public:
    enum { MaxTerminators = 10 };

    explicit PETokenizer(const CString& text);

    // 0, or -1 when MaxTerminators are already set (the character is not added).
    int AddTerminator(char ch);
    // The run of ordinary characters at the position (possibly empty); then the line ends,
    // one terminator and the line ends after it are stepped over. At the end of the text
    // every further token is empty.
    CString NextToken();
    int GetPosition() const { return m_position; }

private:
    enum CharClass { End, CarriageReturn, LineFeed, Terminator, Other };
    CharClass ClassAt(int position) const;
    void SkipLineEnds();

    CString m_text;
    char m_terminators[MaxTerminators];
    int m_terminatorCount;
    int m_position;
};
