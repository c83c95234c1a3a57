// Export and import of the class library's classes and functions, and the few plain types
// that its portable headers share with the platform's headers.
//
// The class library is one shared DLL (classlib.dll) for the whole process:
//  - A host exe derives its application class from CWinApp and constructs one object of it
//    statically; WinMain comes from the small static library classlib_winmain (it calls
//    AfxWinMain), so a host writes only its application class.
//  - An extension DLL (one that shares its host's application object and module state)
//    calls AfxInitExtensionModule from its DllMain on process attach and then creates a
//    CDynLinkLibrary, so that its resources join the host's resource chain; on process
//    detach it calls AfxTermExtensionModule.
//  - A DLL with an application object of its own constructs its CWinApp object statically
//    as well; the object is bound to that DLL's own module state, and every entry point of
//    the DLL switches to that state first with AFX_MANAGE_STATE(AfxGetStaticModuleState()).
// Every piece of shared state (module states, handle maps, the resource chain) is made on
// first use, never by a static constructor of the library, so no start-up order matters.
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

// The platform's plain types, spelled exactly as its headers spell them on Windows, so that
// both may be included in either order. Natively they have the same widths.
typedef int BOOL;
typedef unsigned char BYTE;
typedef unsigned short WORD;
typedef unsigned int UINT;
#if defined(_WIN32)
typedef unsigned long DWORD;
typedef long LONG;
#else
typedef unsigned int DWORD;
typedef int LONG;
#endif
#ifndef FALSE
#  define FALSE 0
#endif
#ifndef TRUE
#  define TRUE 1
#endif

// An iterator of the lists and maps: opaque, NULL at the end.
struct __POSITION {};
typedef __POSITION* POSITION;
