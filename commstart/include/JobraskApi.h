// Export and import of the communication start-up library's classes and functions.
//
// JOBRASK_API marks everything Jobrask.dll exports: whole classes (members, virtual tables,
// message maps and run-time class records) and free functions, which keep their C++ names.
// Inside the library (JOBRASK_BUILD) it exports, everywhere else it imports.
#pragma once

#if defined(JOBRASK_BUILD)
#  define JOBRASK_API __declspec(dllexport)
#else
#  define JOBRASK_API __declspec(dllimport)
#endif
