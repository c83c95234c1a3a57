// The picture hosts: one program per library (parts_pictures.exe, ...) that shows one scene
// of that library's real controls and writes what the screen shows of it to a BMP file.
// scripts/pictures.sh runs every scene of every host under Xvfb with Wine's X11 driver.
//
// A scene is a function that builds its windows and answers the screen rectangle to take;
// it is registered with its name (the picture's file name) and a caption (the line under the
// picture on docs/pictures.md):
//
//     PICTURE_SCENE(balloon_base_6, "Balloon, base 6: its bottom-left corner on the point")
//     {
//         CWnd* owner = PictureFrame("owner", 300, 200);   // a shown top-level window
//         ...
//         return PictureRectOf(owner);                       // its whole window
//     }
//
// Windows a scene makes live until the program ends. A host program is
//     host.exe --list            the scenes, one "name<TAB>caption" a line, in name order
//     host.exe NAME OUT.bmp      shows scene NAME and writes OUT.bmp; 0 on success
#pragma once

#include <windows.h>

#include "CRect.h"

class CWnd;

typedef CRect (*PictureSceneFn)();

// Adds a scene to the program's list (used by PICTURE_SCENE).
bool PictureRegisterScene(const char* name, const char* caption, PictureSceneFn fn);

#define PICTURE_SCENE(name, caption)                                                            \
    static CRect PictureScene_##name();                                                         \
    [[maybe_unused]] static const bool pictureSceneRegistered_##name =                                        \
        PictureRegisterScene(#name, caption, &PictureScene_##name);                             \
    static CRect PictureScene_##name()

// A top-level window of the host, shown at (20, 20) with the given outer size and title,
// painted in the button face colour; children of a scene go into it.
CWnd* PictureFrame(const char* title, int width, int height);
// The window's rectangle on the screen.
CRect PictureRectOf(CWnd* pWnd);
// Handles the program's messages for about ms milliseconds (timers, painting).
void PicturePump(DWORD ms);
// Moves the mouse to the screen point, as a user would (the windows under it get their
// mouse moves).
void PictureMoveMouse(POINT screen);
