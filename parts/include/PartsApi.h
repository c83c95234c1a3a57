// Export and import of the parts library's classes, functions and data.
//
// PARTS_API marks everything VEMOParts.dll exports: whole classes (members, virtual tables,
// message maps and run-time class records), free functions and exported globals. Inside the
// library (VEMOPARTS_BUILD) it exports, everywhere else it imports. Free functions keep
// their C++ names; the one export by plain name, GetVersionInfo, says extern "C" itself.
//
// The native build of the portable parts is a static library: PARTS_API is empty there.
#pragma once

#if !defined(_WIN32)
#  define PARTS_API
#elif defined(VEMOPARTS_BUILD)
#  define PARTS_API __declspec(dllexport)
#else
#  define PARTS_API __declspec(dllimport)
#endif
