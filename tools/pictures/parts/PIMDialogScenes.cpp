// Scenes of the parts library's dialogs: the anniversary dialog changing a weekday
// anniversary.
#include "ClassLib.h"
#include "PIMDColor.h"
#include "PIMMemorialAddDlg.h"
#include "PartsDll.h"
#include "PictureHost.h"

PICTURE_SCENE(memorial_change, "CPIMMemorialAddDlg: changing the anniversary of the second Sunday of May, a holiday")
{
    InitPartsDLL();
    CWnd* frame = PictureFrame("記念日", 200, 80);
    if (!frame)
        return CRect();
    auto* dlg = new CPIMMemorialAddDlg(frame);   // lives as long as the scene's program
    if (!dlg->Create(new MemorialData{0, 5, 2, 1, "母の日", 1}, 0))
        return CRect();
    dlg->SetWindowPos(nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg->GetDlgItem(1010)->SetFocus();
    PicturePump(200);
    return PictureRectOf(dlg);
}
