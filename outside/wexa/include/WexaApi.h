// Export and import macros of the data-access library (wexa.dll).
//
// WEXA_API marks what wexa.dll itself exports.
//
// WEXA_RECORD_API marks the small record operations that this library's headers declare
// but does not export itself: the assignments of PASSWD_INF, ACCOUNT and CChkItem, the
// constructor and destructor of CTipIDList and the seven accessors of CPIMTimeSpan. Every
// extension library that uses these headers compiles and exports its own identical copy
// of them (the parts library and the communication start-up library both do); a host
// imports them from whichever of those libraries it links first.
//
// In the native build of portable code the stand-in is a static library and both are empty.
#pragma once

#if !defined(_WIN32)
#  define WEXA_API
#  define WEXA_RECORD_API
#elif defined(WEXA_BUILD)
#  define WEXA_API __declspec(dllexport)
#  define WEXA_RECORD_API
#else
#  define WEXA_API __declspec(dllimport)
#  if defined(WEXA_RECORDS_BUILD) || defined(VEMOPARTS_BUILD) || defined(JOBRASK_BUILD)
#    define WEXA_RECORD_API __declspec(dllexport)
#  else
#    define WEXA_RECORD_API __declspec(dllimport)
#  endif
#endif
