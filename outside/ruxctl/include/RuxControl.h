// The viewer control (ruxctl.dll): the ActiveX control that hands each viewer window the
// path of the picture to show, is told of the window's frame, of its closing and of modal
// boxes, and can enable or disable the frame and ask it to close.
//
// An in-process COM server (apartment threaded) of one class, registered per user
// (HKEY_CURRENT_USER\Software\Classes) by DllRegisterServer, so `regsvr32 ruxctl.dll`
// registers it; on a system whose class root does not show the user's classes (Wine's COM
// looks in the machine's only) it is registered in the class root as well. It has no window and draws nothing. Its interfaces: IOleObject,
// IPersistStreamInit, IDispatch (the members below, by dispatch identifier; no type
// library), IConnectionPointContainer with one connection point for the events below, and
// IProvideClassInfo2 (the events' interface as the default source).
//
// The test hooks are C functions (__stdcall) exported by their plain names; they reach the
// control objects of the calling process: the DLL the host loads by name is the one COM
// loads by class.
#pragma once

#include <windows.h>
#include <ole2.h>

#if defined(RUXCTL_BUILD)
#  define RUXCTL_API __declspec(dllexport)
#else
#  define RUXCTL_API __declspec(dllimport)
#endif

// {29D8BE64-D8F2-11D0-A824-0080C83EED29}
static const CLSID CLSID_RuxControl = {0x29d8be64, 0xd8f2, 0x11d0, {0xa8, 0x24, 0x00, 0x80, 0xc8, 0x3e, 0xed, 0x29}};
// The events' dispatch interface {CC1485CD-D65F-4F5E-A330-A3513DA6E486}.
static const IID DIID_RuxControlEvents = {0xcc1485cd, 0xd65f, 0x4f5e, {0xa3, 0x30, 0xa3, 0x51, 0x3d, 0xa6, 0xe4, 0x86}};

// Dispatch identifiers of the members.
enum RuxDispId {
    RUX_DISPID_MODULETYPE = 1,     // property, long: the module type of its window (get, put)
    RUX_DISPID_FILEPATH = 13,      // property, text: full path of the picture to show (get)
    RUX_DISPID_OPTION14 = 14,      // property, long (get, put)
    RUX_DISPID_FRAMEWND = 15,      // property, long: the window's frame handle (get, put)
    RUX_DISPID_NOTIFYCLOSE = 25,   // method (long) -> BOOL: the window closes
    RUX_DISPID_INITCONTROL = 26,   // method (long) -> BOOL: set-up done, with its options
    RUX_DISPID_SETMODALSTATE = 46, // method (long) -> long: 0 before a modal box, 1 after
};

// Dispatch identifiers of the events.
enum RuxEventId {
    RUX_EVENT_NOTICE = 2,          // no arguments
    RUX_EVENT_CLOSE = 7,           // no arguments: close the window
    RUX_EVENT_ENABLEFRAME = 14,    // BOOL: enable (non-zero) or disable the frame
};

extern "C" {
// The path the next control object made takes as its file path (NULL or "" for none).
RUXCTL_API void __stdcall RuxSetNextPath(const char* path);
// Fires an event at the control whose frame property is hFrame (NULL: the newest control):
// argCount 0 or 1 (a BOOL argument). The sink's BOOL answer; -1 when there is no such
// control or it has no sink, -2 when the sink fails.
RUXCTL_API int __stdcall RuxFireEvent(HWND hFrame, long dispid, long argCount, BOOL arg);
// The calls of every control so far, one line each ("InitControl 8452", "SetModalState 0",
// "GetFilePath"...), into buffer (always terminated when size > 0); the full length.
RUXCTL_API int __stdcall RuxGetCallLog(char* buffer, int size);
RUXCTL_API void __stdcall RuxClearCallLog();
// Control objects alive now.
RUXCTL_API int __stdcall RuxInstanceCount();
}
