// The image-sending library (bolix.dll): the dialog that sends pictures to the handheld
// over infrared in the IrTran-P way.
//
// Calling convention: a C++ class of the class library's kind, exported whole; members use
// the compiler's default member convention (thiscall). The list of paths is the class
// library's CStringList. The viewer calls the constructor, SendImage and the destructor
// by name, in room of its own, and relies on no size or virtual table of the class.
//
// This stand-in shows no window and sends nothing: it records the paths it was given, in
// order, for the process (BolixGetSentPaths, a C function exported by its plain name).
#pragma once

#include <windows.h>

#include "CList.h"

#if defined(BOLIX_BUILD)
#  define BOLIX_API __declspec(dllexport)
#else
#  define BOLIX_API __declspec(dllimport)
#endif

class CWnd;

class BOLIX_API CSendImageDlg {
public:
    explicit CSendImageDlg(CWnd* pParent = nullptr);
    virtual ~CSendImageDlg();
    CSendImageDlg(const CSendImageDlg&) = delete;
    CSendImageDlg& operator=(const CSendImageDlg&) = delete;

    // Sends the pictures of the list; the number of paths taken (0 for none or no list).
    virtual int SendImage(CStringList* pPaths);

    CWnd* m_pParent;
};

extern "C" {
// Every path sent so far, one line each ("\n" after each), into buffer (always terminated
// when size > 0); the full length.
BOLIX_API int __stdcall BolixGetSentPaths(char* buffer, int size);
BOLIX_API void __stdcall BolixClearSentPaths();
}
