// Extra exports of the stand-in medium driver, for tests: the call journal.
//
// Each call of a cma entry point appends one text line to the journal, e.g.
// "cmaOpen 5 00010050 <COM1> <addr> <params>". StandinJournal copies the journal
// (NUL-terminated, cut to the buffer) and returns its full length; StandinReset empties it.
#pragma once

#include "cma.h"

#ifdef __cplusplus
extern "C" {
#endif

CMA_EXPORT int CMA_CALL StandinJournal(char* buffer, int32_t size);
CMA_EXPORT void CMA_CALL StandinReset(void);

typedef int (CMA_CALL *StandinJournalProc)(char* buffer, int32_t size);
typedef void (CMA_CALL *StandinResetProc)(void);

#ifdef __cplusplus
}
#endif
