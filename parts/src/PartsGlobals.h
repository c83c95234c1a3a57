// The library's own globals, shared by its sources and not exported.
#pragma once

#include <windows.h>

// The library's module handle (its file, its resources).
extern HINSTANCE g_hPartsInstance;

// The private clipboard and drag formats, registered by name when the library is loaded.
extern UINT g_cfSolvandraClipBord;   // "Solvandra ClipBord Data"
extern UINT g_cfSolvandraCab;        // "Solvandra Cab Data"
extern UINT g_cfSolvandraBramwick;   // "Solvandra Bramwick Data"
extern UINT g_cfVemoImage;           // "VEMO_IMG"

class CWEXAObj;
// Loads the next tip of an open container: its identifier, 0 past the last or on a failure.
long PartsNextTip(CWEXAObj* db, long dbId, long kind);
