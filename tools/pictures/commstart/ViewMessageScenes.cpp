// The relay's progress box.
#include "CWnd.h"
#include "PictureHost.h"
#include "ViewMessageDlg.h"

// Shows the progress box at (80, 100) without activating it, pumps messages for 300 ms so it can
// paint, and answers the frame's rectangle.
PICTURE_SCENE(viewmessage_progress, "CViewMessageDlg: the progress box while the relay brings the line up, over its host window")
{
    CWnd* frame = PictureFrame("host", 360, 220);
    CViewMessageDlg* box = new CViewMessageDlg(frame);
    box->Create(frame);
    box->SetWindowPos(nullptr, 80, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PicturePump(300);
    return PictureRectOf(frame);
}
