// Scenes of the parts library's dialogs: the anniversary dialog changing a weekday
// anniversary, and data organizing of an action list: the period chosen, and the items found
// in it.
#include "CWEXAObj.h"
#include "ClassLib.h"
#include "PIMDColor.h"
#include "PIMMemorialAddDlg.h"
#include "PartsDll.h"
#include "PictureHost.h"
#include "VEMODataOrder.h"

namespace {

// Makes one dialog per scene over a small host frame, moves it to a fixed place, pumps messages so
// that it can paint, and returns its rectangle, or an empty one when a window could not be made.
// The two data organizing scenes work on the same action list, which Actions() builds at its first
// call and keeps for the rest of the program. The anniversary scene needs no database and starts
// the parts library itself.
CPIMTime Day(int day) { return CPIMTime(2024, 5, day, 0, 0, 0); }

// An action list of May 2024: items with due dates and priorities.
struct ActionList {
    // Must stay declared before db: members are initialized in declaration order, and db comes
    // from a call on obj.
    CWEXAObj obj;
    long db;
    CSelectTips ids;
    ActionList() : db(obj.CreateDB("個人データ"))
    {
        const struct {
            int day, priority;
            const char* memo;
        } items[] = {{3, 1, "見積書を送る"}, {5, 2, "会議室の予約"}, {7, 0, "資料の印刷"}, {8, 3, "経費の精算"},
                     {9, 4, "名刺の注文"}, {10, 2, "議事録をまとめる"}, {24, 1, "月末の報告"}};
        for (const auto& item : items) {
            // One obj serves all the items in turn, so its tip is cleared before the next item's
            // values are set.
            obj.ClearTip();
            obj.SetTipFlag(0x300);
            obj.SetMemo(item.memo);
            obj.SetLimitDay(Day(item.day));
            obj.SetPriority(item.priority);
            long id = 0;
            obj.FukuroLockOpen(db, 0x300C);
            obj.PutTip(db, 0x300C, &id);
            obj.FukuroClose(db, 0x300C);
            // Six of the seven ids are kept; the item of 24 May falls outside the period to 10
            // May.
            if (item.day <= 10)
                ids.Add(id);
        }
    }
};

ActionList& Actions()
{
    // Static because the dialogs get pointers to obj and ids and still exist when the scene
    // function returns.
    static ActionList list;
    InitPartsDLL();
    return list;
}

}  // namespace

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

PICTURE_SCENE(dataorder_period, "CVEMODataOrder: organizing an action list, the period 2 to 10 May, by due date")
{
    ActionList& data = Actions();
    CWnd* frame = PictureFrame("データ整理", 200, 80);
    if (!frame)
        return CRect();
    auto* dlg = new CVEMODataOrder(&data.obj, data.db, 0x300C, 0, frame, 0);
    if (!dlg->Create(706, frame))
        return CRect();
    CPIMTime from = Day(2), to = Day(10);
    // FromHandlePermanent() finds just the objects already attached to a window, so the cast meets
    // the dialog's own field object and not a temporary CWnd.
    for (int id : {1021, 1020})   // the start and the end field
        static_cast<CPIMPopCal*>(CWnd::FromHandlePermanent(::GetDlgItem(dlg->GetSafeHwnd(), id)))
            ->SetDate(id == 1021 ? &from : &to);
    dlg->SetWindowPos(nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg->ShowWindow(SW_SHOW);
    PicturePump(200);
    return PictureRectOf(dlg);
}

PICTURE_SCENE(dataorder_result, "CPIMDataOrderResultDlg: the action items due in the period, two of them selected for deleting")
{
    ActionList& data = Actions();
    CWnd* frame = PictureFrame("データ整理", 200, 80);
    if (!frame)
        return CRect();
    auto* dlg = new CPIMDataOrderResultDlg(&data.obj, data.db, 0x300C, &data.ids, 0, frame);
    if (!dlg->Create(719, frame))
        return CRect();
    dlg->SetWindowPos(nullptr, 40, 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    dlg->ShowWindow(SW_SHOW);
    // Rows count from 0, so these are the second and fifth of the six items in ids.
    dlg->list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
    dlg->list->SetItemState(4, LVIS_SELECTED, LVIS_SELECTED);
    dlg->list->SetFocus();
    PicturePump(200);
    return PictureRectOf(dlg);
}

