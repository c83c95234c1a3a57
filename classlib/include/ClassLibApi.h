// Export and import of the class library's classes and functions.
#pragma once

#if defined(_WIN32) && !defined(CLASSLIB_STATIC)
#  ifdef CLASSLIB_BUILD
#    define CLASSLIB_API __declspec(dllexport)
#  else
#    define CLASSLIB_API __declspec(dllimport)
#  endif
#else
#  define CLASSLIB_API
#endif
