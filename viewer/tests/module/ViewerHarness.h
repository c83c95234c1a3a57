// The test host of the viewer module: it loads viewer.dll as a host does, drives its windows
// from its own loop (Fm, Idle), plays the user through the class library's hooks (message
// boxes, file dialogs, help, drags) and the viewer control's test hooks, and makes the
// pictures it opens.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "ClassLib.h"
#include "ViewerModule.h"

namespace harness {

// The module and the control's hooks; loaded once for the process.
struct Viewer : ViewerModuleFunctions {
    Viewer() : ViewerModuleFunctions() {}
    HMODULE dll = nullptr;
    HMODULE control = nullptr;
    void(__stdcall* setNextPath)(const char*) = nullptr;
    int(__stdcall* fire)(HWND, long, long, BOOL) = nullptr;
    int(__stdcall* callLog)(char*, int) = nullptr;
    void(__stdcall* clearLog)() = nullptr;
};
Viewer& V();
// Loads everything (once); false when the module or the control cannot be had.
bool Load();
// The viewer's own application object (through its module state).
CWinApp* ViewerAppObject();

// The host's loop for a while: each message through Fm first, idle time for the module.
void Pump(int milliseconds = 30);
// The viewer windows: shown top-level windows of this thread.
std::vector<HWND> ViewerWindows();
// Opens a window on a picture (the control hands it the path); the new window or NULL.
HWND OpenPicture(const std::string& path);
void CloseAll();
std::string CallLog();
std::string Title(HWND h);

HWND ViewOf(HWND frame);
HWND StatusBarOf(HWND frame);
HWND ToolBarOf(HWND frame);
CSize ClientSize(HWND h);
std::string PaneText(HWND frame);
// Sends a command to a frame as its menu would.
void Command(HWND frame, UINT id);

// Message boxes shown, and the answers to give (IDOK when none is queued).
struct Box {
    std::string text, caption;
    UINT type;
};
extern std::vector<Box> boxes;
extern std::vector<int> boxAnswers;

// File dialogs: the next one answers `fileAnswer` with that path and filter (IDCANCEL when
// the path is empty); what it was shown is kept.
struct FileAnswer {
    std::string path;
    DWORD filter = 1;
};
extern FileAnswer fileAnswer;
struct FileShown {
    bool open;
    std::string initialName;
    std::string filter;   // with "|" for the NULs
    DWORD flags;
};
extern std::vector<FileShown> filesShown;

// Help requests made.
struct Help {
    std::string file;
    UINT cmd;
    DWORD_PTR data;
};
extern std::vector<Help> helps;

// Drags: what each offered, and the effect the next drag's target answers.
struct Drag {
    std::vector<std::string> formats;
    std::string file;       // the first name of its CF_HDROP list
    bool fileExisted;       // while the drag ran
    std::string fileStart;  // its first eight bytes then
};
extern std::vector<Drag> drags;
extern DWORD dragAnswer;

// Pictures made for the tests, in the work folder.
std::string WorkDir();
std::string WorkPath(const std::string& name);
// A BMP of the given depth: the left half in colour A, the right half in colour B (palette
// entries 0 and 1 of 1, 4 and 8 bits; a palette of the given entries besides).
std::string WriteBmp(const std::string& name, int width, int height, int bits, COLORREF a, COLORREF b);
std::string WriteJpeg(const std::string& name, int width, int height, COLORREF a, COLORREF b);
// A picture file with a shooting date ("YYYY:MM:DD HH:MM:SS", "" for none).
std::string WriteUpf(const std::string& name, int width, int height, const char* date);
std::vector<unsigned char> ReadFile(const std::string& path);
bool Exists(const std::string& path);

// The clipboard's CF_DIB: width, height, depth, colours used, and a pixel's colour.
struct Dib {
    bool present = false;
    int width = 0, height = 0, bits = 0;
    unsigned used = 0;
    std::vector<unsigned char> block;
    COLORREF Pixel(int x, int y) const;
};
Dib ClipboardDib();

}  // namespace harness
