// Message-identifier library dufrel.dll: the suite's registered window messages.
//
// GetAllMessageID fills ids[0] to ids[61] with the numbers the system gives to the suite's
// 62 message names ("VEMOMSG_SUITE00" to "VEMOMSG_SUITE61"), so every module and process
// that asks gets the same numbers; it returns the count filled (62), or 0 for a NULL array.
// Exported by its plain name, with the Windows API calling convention.
#pragma once

#if defined(_WIN32)
#  define DUFREL_CALL __stdcall
#else
#  define DUFREL_CALL
#endif

#if defined(DUFREL_BUILD)
#  define DUFREL_API __declspec(dllexport)
#else
#  define DUFREL_API __declspec(dllimport)
#endif

enum { DUFREL_MESSAGE_COUNT = 62 };

#ifdef __cplusplus
extern "C" {
#endif

DUFREL_API int DUFREL_CALL GetAllMessageID(unsigned int* ids);

#ifdef __cplusplus
}
#endif
