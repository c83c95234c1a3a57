// Export and import macros of the schedule-data library (wexaparts.dll).
//
// In the native build of portable code the stand-in is a static library and the macro is
// empty.
#pragma once

#if !defined(_WIN32)
#  define WEXAPARTS_API
#elif defined(WEXAPARTS_BUILD)
#  define WEXAPARTS_API __declspec(dllexport)
#else
#  define WEXAPARTS_API __declspec(dllimport)
#endif
