// The data-organize dialogs over a fixture database: what a period selects for each
// container and kind, the dialogs run modally as the user goes through them (a script on a
// timer acts inside their loops, the message boxes answered by the test), what is deleted
// after Yes, and what is kept after No or a failed deletion.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "CWEXAObj.h"
#include "PIMTimeFormat.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"
#include "VEMODataOrder.h"

namespace {

const long kPlans = 0x3000, kSubjects = 0x3001, kSteps = 0x3002, kSchedules = 0x3003, kMemos = 0x300B,
           kActions = 0x300C, kDocuments = 0x300D, kFileBox = 0x3010;

CPIMTime Day(int day, int hour = 0) { return CPIMTime(2024, 5, day, hour, 0, 0); }

// The fixture: schedules, action items, memos, a plan with its own container, documents
// with their files (one read-only), and a file box referring to some of them.
struct OrganizeDb {
    CWEXAObj obj;
    long db;
    std::string folder;
    long early, inside, secret, allDay;             // schedules
    long due, noDue, shown, ticked, unticked;        // action items
    long memo;
    long plan, planKind, step, subject, planSchedule;
    long docFree, docLocked;

    OrganizeDb() : db(obj.CreateDB("整理DB"))
    {
        early = Put(kSchedules, 0x202, "1日から5日", Day(1, 9), Day(5, 18));
        inside = Put(kSchedules, 0x202, "打ち合わせ\r\n二行目", Day(3, 10), Day(4, 11));
        secret = Put(kSchedules, 0x202, "秘密", Day(6, 10), Day(6, 11), 1);
        allDay = Put(kSchedules, 0x201, "終日", Day(8), CPIMTime());
        due = Action("期限あり", Day(7), CPIMTime(), CPIMTime(), 0, 1);
        noDue = Action("期限なし", CPIMTime(), CPIMTime(), CPIMTime(), 0, 2);
        shown = Action("表示開始", CPIMTime(), Day(3), CPIMTime(), 0, 3);
        ticked = Action("済み", CPIMTime(), CPIMTime(), Day(9), 1, 4);
        unticked = Action("未了", CPIMTime(), CPIMTime(), Day(9), 0, 0);
        memo = Put(kMemos, 0x503, "メモ", CPIMTime(), CPIMTime(), 0, Day(4));
        // A plan of the 2nd-6th with its own container: a step, a subject and a schedule.
        obj.FukuroCreate(db, "plan", &planKind);
        plan = Put(kPlans, 0x101, "計画", Day(2), Day(6));
        obj.GetTip(db, kPlans, plan);
        obj.SetParentPlanFukuro(planKind);
        obj.FukuroLockOpen(db, kPlans);
        obj.PutTip(db, kPlans, &plan);
        obj.FukuroClose(db, kPlans);
        step = Put(kSteps, 0x102, "工程", Day(2), Day(3));
        subject = Put(kSubjects, 0x103, "項目", Day(2), Day(3));
        planSchedule = Put(kSchedules, 0x202, "計画の予定", Day(20, 9), Day(20, 10));
        List(planKind, {step, subject, planSchedule});
        // Documents in the database's folder.
        char temp[MAX_PATH];
        GetTempPathA(sizeof temp, temp);
        folder = std::string(temp) + "parts_organize_" + std::to_string(GetCurrentProcessId());
        CreateDirectoryA(folder.c_str(), nullptr);
        obj.SetDBLocation(db, 2, folder.c_str());
        docFree = Document("free.txt", false);
        docLocked = Document("locked.txt", true);
        List(kFileBox, {inside, memo, plan, due});
    }
    ~OrganizeDb()
    {
        for (const char* name : {"free.txt", "locked.txt"}) {
            const std::string path = folder + "\\" + name;
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            DeleteFileA(path.c_str());
        }
        RemoveDirectoryA(folder.c_str());
    }
    long Put(long kind, unsigned short flag, const char* text, CPIMTime start, CPIMTime end, int secretWord = 0,
             CPIMTime entry = CPIMTime())
    {
        obj.ClearTip();
        obj.SetTipFlag(flag);
        obj.SetDisplayString(text);
        obj.SetMemo(text);
        obj.SetStartTime(start);
        obj.SetEndTime(end);
        obj.SetSecret(secretWord);
        obj.SetEntryDay(entry);
        return Write(kind);
    }
    // The current tip as a new one of the container, with the entry day it has.
    long Write(long kind)
    {
        long id = 0;
        obj.FukuroLockOpen(db, kind);
        obj.PutTipNoEntryDay(db, kind, &id);
        obj.FukuroClose(db, kind);
        return id;
    }
    long Action(const char* text, CPIMTime limit, CPIMTime displayStart, CPIMTime checkDate, int check, int priority)
    {
        obj.ClearTip();
        obj.SetTipFlag(0x300);
        obj.SetMemo(text);
        obj.SetLimitDay(limit);
        obj.SetDisplayStart(displayStart);
        obj.SetCheckDate(checkDate);
        obj.SetCheck(check);
        obj.SetPriority(priority);
        return Write(kActions);
    }
    long Document(const char* name, bool readOnly)
    {
        const std::string path = folder + "\\" + name;
        HANDLE f = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        DWORD written = 0;
        WriteFile(f, "text", 4, &written, nullptr);
        CloseHandle(f);
        if (readOnly)
            SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_READONLY);
        obj.ClearTip();
        obj.SetTipFlag(0xF00);
        obj.SetFilename(name);
        obj.SetDisplayString(name);
        obj.SetFileModifiedTime(Day(5));
        obj.SetEntryDay(Day(4));
        return Write(kDocuments);
    }
    void List(long kind, std::initializer_list<long> ids)
    {
        CSelectTips tips;
        for (long id : ids)
            tips.Add(id);
        obj.FukuroLockOpen(db, kind);
        obj.PutTipToFukuro(db, kind, tips);
        obj.FukuroClose(db, kind);
    }
    bool Exists(long id) { return obj.GetTip(db, 0, id) == WEXA_OK; }
    bool Listed(long kind, long id) { return obj.GetTip(db, kind, id) == WEXA_OK; }
    bool FileThere(const char* name) { return GetFileAttributesA((folder + "\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES; }
};

CSelectTips Tips(std::initializer_list<long> ids)
{
    CSelectTips tips;
    for (long id : ids)
        tips.Add(id);
    return tips;
}

// The period dialog's date fields (start 1021, end 1020) and its filter combo.
CPIMPopCal* Field(CWnd& dialog, int id)
{
    CWnd* field = CWnd::FromHandlePermanent(::GetDlgItem(dialog.GetSafeHwnd(), id));
    EXPECT_TRUE(field && field->IsKindOf(RUNTIME_CLASS(CPIMPopCal))) << id;
    return static_cast<CPIMPopCal*>(field);
}
CComboBox* Filter(CWnd& dialog) { return static_cast<CComboBox*>(dialog.GetDlgItem(1019)); }

std::vector<long> Ids(const CSelectTips& tips)
{
    std::vector<long> v;
    for (int i = 0; i < tips.GetCount(); ++i)
        v.push_back(tips.GetAt(i));
    return v;
}

// Steps run from a timer while modal loops run: each waits until it is ready, then acts
// (an act may open another modal loop, in which the next steps run). A script that stalls
// ends every dialog of the thread after 15 seconds.
class ModalScript {
public:
    void Then(std::function<bool()> ready, std::function<void()> act) { m_steps.push_back({ready, act}); }
    void Start()
    {
        s_current = this;
        m_started = GetTickCount();
        m_timer = SetTimer(nullptr, 0, 20, &Tick);
    }
    ~ModalScript()
    {
        KillTimer(nullptr, m_timer);
        s_current = nullptr;
    }
    bool Finished() const { return m_next == m_steps.size(); }
    bool stalled = false;

private:
    struct Step {
        std::function<bool()> ready;
        std::function<void()> act;
    };
    static void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD)
    {
        ModalScript* me = s_current;
        if (!me)
            return;
        if (GetTickCount() - me->m_started > 15000) {
            me->stalled = true;
            EnumThreadWindows(GetCurrentThreadId(), &EndDialogs, 0);
            return;
        }
        if (me->m_next < me->m_steps.size() && me->m_steps[me->m_next].ready()) {
            auto act = me->m_steps[me->m_next].act;
            ++me->m_next;
            act();
        }
    }
    static BOOL CALLBACK EndDialogs(HWND h, LPARAM)
    {
        char cls[16];
        if (GetClassNameA(h, cls, sizeof cls) && std::string(cls) == "#32770")
            EndDialog(h, IDCANCEL);
        return TRUE;
    }
    static inline ModalScript* s_current = nullptr;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    UINT_PTR m_timer = 0;
    DWORD m_started = 0;
};

// The visible result dialog of this thread, or NULL.
BOOL CALLBACK FindResult(HWND h, LPARAM found)
{
    if (IsWindowVisible(h))
        if (auto* d = DYNAMIC_DOWNCAST(CPIMDataOrderResultDlg, CWnd::FromHandlePermanent(h))) {
            *reinterpret_cast<CPIMDataOrderResultDlg**>(found) = d;
            return FALSE;
        }
    return TRUE;
}

CPIMDataOrderResultDlg* ShownResult()
{
    CPIMDataOrderResultDlg* found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), &FindResult, reinterpret_cast<LPARAM>(&found));
    return found;
}

void Click(CWnd* dialog, int id)
{
    dialog->SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(dialog->GetDlgItem(id)->GetSafeHwnd()));
}

std::vector<std::string> RowTexts(CPIMDataOrderResultDlg* d)
{
    std::vector<std::string> texts;
    for (int row = 0; row < d->list->GetItemCount(); ++row) {
        CPIMListCtrl::CPIMListCtrlDataType r;
        d->list->GetData(row, &r);
        texts.push_back(r.texts.GetSize() > 1 ? r.texts[1].GetString() : "");
    }
    return texts;
}

class DataOrderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(-1, FirstInitPartsDLL());
        ASSERT_TRUE(host.CreateEx(WS_EX_TOPMOST, nullptr, "organize host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300,
                                  200, nullptr, nullptr));
    }
    void TearDown() override
    {
        host.DestroyWindow();
        AfxDeleteTempMaps();
    }
    // Runs the dialog modally; once it shows, act runs inside its loop (and must end it).
    int RunModal(CDialog& dialog, std::function<void()> act)
    {
        ModalScript script;
        script.Then([&] { return dialog.GetSafeHwnd() && dialog.IsWindowVisible(); }, act);
        script.Start();
        const int result = dialog.DoModal();
        EXPECT_TRUE(script.Finished());
        EXPECT_FALSE(script.stalled);
        return result;
    }
    // What the period dialog collects, made modeless to look at it.
    std::vector<long> Collect(long container, int kind, int secretMode, CPIMTime* from, CPIMTime* to, int filter = -1)
    {
        CVEMODataOrder dlg(&data.obj, data.db, container, secretMode, &host, kind);
        EXPECT_TRUE(dlg.Create(706, &host));
        Field(dlg, 1021)->SetDate(from);
        Field(dlg, 1020)->SetDate(to);
        if (filter >= 0)
            Filter(dlg)->SetCurSel(filter);
        CSelectTips found;
        dlg.CollectItems(&found);
        dlg.DestroyWindow();
        return Ids(found);
    }

    OrganizeDb data;
    CWnd host;
};

}  // namespace

// What a period takes for each container, kind and secret mode.
TEST_F(DataOrderTest, WhatAPeriodSelects)
{
    OrganizeDb& d = data;
    CPIMTime second = Day(2), tenth = Day(10), first = Day(1);
    struct Case {
        const char* what;
        long container;
        int kind, secretMode;
        CPIMTime *from, *to;
        int filter;
        std::vector<long> ids;
    } cases[] = {
        {"schedules 2nd-10th", kSchedules, 0, 0, &second, &tenth, -1, {d.inside, d.secret, d.allDay}},
        {"without secrets", kSchedules, 0, 1, &second, &tenth, -1, {d.inside, d.allDay}},
        {"only an end date", kSchedules, 0, 1, nullptr, &tenth, -1, {d.early, d.inside, d.allDay}},
        {"only a start date", kSchedules, 0, 0, &tenth, nullptr, -1, {d.planSchedule}},
        {"actions by due date", kActions, 0, 0, &second, &tenth, 0, {d.due}},
        {"actions by display start", kActions, 0, 0, &second, &tenth, 1, {d.shown}},
        {"actions by check date", kActions, 0, 0, &second, &tenth, 2, {d.ticked}},
        {"memos", kMemos, 0, 0, &second, &tenth, -1, {d.memo}},
        {"plans", kPlans, 0, 0, &second, &tenth, -1, {d.plan}},
        {"a plan not whole in the period", kPlans, 0, 0, &first, &second, -1, {}},
        {"documents", kDocuments, 0, 0, &second, &tenth, -1, {d.docFree, d.docLocked}},
        {"file box of schedules", kFileBox, 1, 0, &second, &tenth, -1, {d.inside}},
        {"file box of memos", kFileBox, 2, 0, &second, &tenth, -1, {d.memo}},
        {"file box of actions", kFileBox, 3, 0, &second, &tenth, 0, {d.due}},
        {"file box of plans", kFileBox, 6, 0, &second, &tenth, -1, {d.plan}},
        {"file box of an unknown kind", kFileBox, 4, 0, &second, &tenth, -1, {}},
        {"file box of kind 9", kFileBox, 9, 0, &second, &tenth, -1, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.ids, Collect(c.container, c.kind, c.secretMode, c.from, c.to, c.filter)) << c.what;
}

// Opening: empty date fields with their clear buttons, the filter only for action items, the
// title with the kind and the database; OK with both dates empty, or with nothing in the
// period, keeps the dialog with a message.
TEST_F(DataOrderTest, PeriodDialog)
{
    for (long container : {kSchedules, kActions}) {
        CVEMODataOrder dlg(&data.obj, data.db, container, 0, &host, 0);
        MessageBoxRecorder boxes(GetMessageBoxStatus, GetMessageBoxStyle);
        EXPECT_EQ(IDCANCEL, RunModal(dlg, [&] {
            CString title;
            dlg.GetWindowText(title);
            EXPECT_EQ(std::string("ﾃﾞｰﾀ整理 - ") + (container == kActions ? "アクションリスト" : "スケジュール") +
                          " - 整理DB",
                      title.GetString());
            EXPECT_EQ(nullptr, Field(dlg, 1021)->GetDate());
            EXPECT_EQ(nullptr, Field(dlg, 1020)->GetDate());
            EXPECT_EQ(1, Field(dlg, 1021)->GetClearBtnState());
            EXPECT_EQ(container == kActions, Filter(dlg)->IsWindowEnabled() != FALSE);
            EXPECT_EQ(container == kActions ? 0 : -1, Filter(dlg)->GetCurSel());
            EXPECT_EQ(3, Filter(dlg)->GetCount());
            Click(&dlg, 1015);   // no dates at all
            CPIMTime late = Day(25);
            Field(dlg, 1021)->SetDate(&late);
            Click(&dlg, 1015);   // nothing after the 25th
            EXPECT_TRUE(dlg.IsWindowVisible());
            dlg.SendMessage(MsgId[26]);   // a typed text that is no date
            Click(&dlg, IDCANCEL);
        }));
        ASSERT_EQ(3u, boxes.boxes.size());
        EXPECT_EQ("開始日・終了日の両方を省略することはできません。", boxes.boxes[0].text);
        EXPECT_EQ("データ整理", boxes.boxes[0].caption);
        EXPECT_EQ(static_cast<UINT>(MB_ICONINFORMATION), boxes.boxes[0].style & MB_ICONMASK);
        EXPECT_EQ("指定範囲のデータはありません。", boxes.boxes[1].text);
        EXPECT_EQ("正しい日付ではありません。", boxes.boxes[2].text);
        EXPECT_EQ("Solvandra", boxes.boxes[2].caption);
    }
}

// The period's items in the result dialog, their texts and pictures; "全データ削除" answered
// No deletes nothing, Yes deletes every item and closes both dialogs with the message.
TEST_F(DataOrderTest, DeletingAllAfterYes)
{
    CVEMODataOrder dlg(&data.obj, data.db, kActions, 0, &host, 0);
    MessageBoxRecorder boxes(GetMessageBoxStatus, GetMessageBoxStyle);
    boxes.Answer(IDNO);
    boxes.Answer(IDYES);
    ModalScript script;
    CPIMTime second = Day(2), tenth = Day(10);
    std::vector<std::string> texts;
    int images = 0;
    script.Then([&] { return dlg.GetSafeHwnd() && dlg.IsWindowVisible(); },
                [&] {
                    Field(dlg, 1021)->SetDate(&second);
                    Field(dlg, 1020)->SetDate(&tenth);
                    Filter(dlg)->SetCurSel(0);
                    Click(&dlg, 1015);
                });
    script.Then([&] { return ShownResult() != nullptr; },
                [&] {
                    CPIMDataOrderResultDlg* r = ShownResult();
                    EXPECT_FALSE(dlg.IsWindowVisible());
                    texts = RowTexts(r);
                    images = r->list->nextImage;
                    EXPECT_FALSE(r->GetDlgItem(1014)->IsWindowEnabled());
                    EXPECT_FALSE(r->GetDlgItem(1013)->IsWindowVisible());
                    EXPECT_EQ(890, r->list->GetDlgCtrlID());
                    Click(r, 700);   // No
                    EXPECT_EQ(1, r->list->GetItemCount());
                    Click(r, 700);   // Yes: closes
                });
    script.Start();
    EXPECT_EQ(IDOK, dlg.DoModal());
    EXPECT_FALSE(script.stalled);
    EXPECT_TRUE(script.Finished());
    ASSERT_EQ(1u, texts.size());
    EXPECT_EQ(std::string(PIMTimeFormat("%PIMDATESHORT", Day(7)).GetString()) + " (緊) 期限あり", texts[0]);
    EXPECT_EQ(4, images);   // the row's own picture after the three of the list
    ASSERT_EQ(3u, boxes.boxes.size());
    EXPECT_EQ("全データを削除してよろしいですか？", boxes.boxes[0].text);
    EXPECT_EQ(static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2), boxes.boxes[0].style);
    EXPECT_EQ("整理中のデータは全て削除されました。", boxes.boxes[2].text);
    EXPECT_EQ("データ整理", boxes.boxes[2].caption);
    EXPECT_FALSE(data.Exists(data.due));
    EXPECT_TRUE(data.Exists(data.shown));
}

// Deleting the selected rows: the button follows the selection, No keeps them, Yes deletes
// only them; a schedule's text is one line.
TEST_F(DataOrderTest, DeletingTheSelection)
{
    CSelectTips ids = Tips({data.inside, data.allDay, data.early});
    CPIMDataOrderResultDlg dlg(&data.obj, data.db, kSchedules, &ids, 0, &host);
    MessageBoxRecorder boxes(GetMessageBoxStatus, GetMessageBoxStyle);
    boxes.Answer(IDNO);
    boxes.Answer(IDYES);
    EXPECT_EQ(IDCANCEL, RunModal(dlg, [&] {
        EXPECT_EQ((std::vector<std::string>{"打ち合わせ 二行目", "終日", "1日から5日"}), RowTexts(&dlg));
        dlg.list->SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        PumpMessages();
        EXPECT_TRUE(dlg.GetDlgItem(1014)->IsWindowEnabled());
        Click(&dlg, 1014);   // No
        EXPECT_EQ(3, dlg.list->GetItemCount());
        Click(&dlg, 1014);   // Yes
        EXPECT_EQ((std::vector<std::string>{"打ち合わせ 二行目", "1日から5日"}), RowTexts(&dlg));
        EXPECT_FALSE(dlg.GetDlgItem(1014)->IsWindowEnabled());
        EXPECT_EQ((std::vector<long>{data.inside, data.early}), Ids(dlg.ids));
        Click(&dlg, IDCANCEL);   // "終了"
    }));
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_EQ("このデータを削除しますか？", boxes.boxes[0].text);
    EXPECT_FALSE(data.Exists(data.allDay));
    EXPECT_TRUE(data.Exists(data.inside));
    EXPECT_TRUE(data.Exists(data.early));
}

// A plan goes with its own container: its steps and subjects deleted, its other items only
// taken out. From a file box only the references go: the plan keeps its container.
TEST_F(DataOrderTest, PlansAndFileBoxes)
{
    CSelectTips fromBox = Tips({data.plan, data.inside, data.memo});
    CPIMDataOrderResultDlg box(&data.obj, data.db, kFileBox, &fromBox, 0, &host);
    CSelectTips deleted;
    EXPECT_EQ(1, box.DeleteItems(fromBox, &deleted));
    EXPECT_EQ(Ids(fromBox), Ids(deleted));
    for (long id : {data.plan, data.inside, data.memo}) {
        EXPECT_TRUE(data.Exists(id));
        EXPECT_FALSE(data.Listed(kFileBox, id));
    }
    EXPECT_TRUE(data.Listed(data.planKind, data.step));
    EXPECT_TRUE(data.Listed(kFileBox, data.due));   // not asked for

    CSelectTips plans = Tips({data.plan});
    CPIMDataOrderResultDlg dlg(&data.obj, data.db, kPlans, &plans, 0, &host);
    EXPECT_EQ(1, dlg.DeleteItems(plans, &deleted));
    EXPECT_EQ(Ids(plans), Ids(deleted));
    EXPECT_FALSE(data.Exists(data.plan));
    EXPECT_FALSE(data.Exists(data.step));
    EXPECT_FALSE(data.Exists(data.subject));
    EXPECT_TRUE(data.Exists(data.planSchedule));
    EXPECT_TRUE(data.Listed(kSchedules, data.planSchedule));
    CSelectTips gone;
    EXPECT_NE(WEXA_OK, data.obj.GetTipList(data.db, data.planKind, &gone));
}

// Documents go with their files; one whose file is read-only stays listed with its tip and
// its file, and the user is told that not everything was deleted.
TEST_F(DataOrderTest, AFailedDeletionKeepsItsRow)
{
    CSelectTips ids = Tips({data.docFree, data.docLocked});
    CPIMDataOrderResultDlg dlg(&data.obj, data.db, kDocuments, &ids, 0, &host);
    MessageBoxRecorder boxes(GetMessageBoxStatus, GetMessageBoxStyle);
    boxes.Answer(IDYES);
    std::vector<std::string> before, after;
    RunModal(dlg, [&] {
        before = RowTexts(&dlg);
        Click(&dlg, 700);
        after = RowTexts(&dlg);
        Click(&dlg, IDCANCEL);
    });
    const std::string modified = PIMTimeFormat("%PIMDATESHORT", Day(5)).GetString();
    EXPECT_EQ((std::vector<std::string>{modified + " free.txt", modified + " locked.txt"}), before);
    EXPECT_EQ((std::vector<std::string>{modified + " locked.txt"}), after);
    ASSERT_EQ(2u, boxes.boxes.size());
    EXPECT_EQ("削除できなかったデータがあります。", boxes.boxes[1].text);
    EXPECT_FALSE(data.Exists(data.docFree));
    EXPECT_FALSE(data.FileThere("free.txt"));
    EXPECT_TRUE(data.Exists(data.docLocked));
    EXPECT_TRUE(data.FileThere("locked.txt"));
    EXPECT_EQ((std::vector<long>{data.docLocked}), Ids(dlg.ids));
}

// The list's own pictures after the three of the report list, and back to three.
TEST_F(DataOrderTest, ListPictures)
{
    CPIMDataOrderList list;
    ASSERT_TRUE(list.Create(CRect(0, 0, 200, 100), &host, 890, LVS_REPORT | WS_VISIBLE, WS_EX_CLIENTEDGE, 0x06, 0, -1));
    list.InsertColumn(0, "", 18, LVCFMT_CENTER);
    list.InsertColumn(1, "内容", 150, LVCFMT_CENTER);
    EXPECT_EQ(3, list.nextImage);
    CBitmap bitmap;
    bitmap.CreateBitmap(16, 16, 1, 32, nullptr);
    for (int i = 0; i < 2; ++i) {
        auto* r = new CPIMDataOrderList::CPIMDataOrderDataType;
        r->texts.Add("");
        r->texts.Add("row");
        EXPECT_EQ(1, list.AddBitmapData(r, &bitmap));
        EXPECT_EQ(3 + i, r->image);
    }
    HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(32512));
    auto* r = new CPIMDataOrderList::CPIMDataOrderDataType;
    r->texts.Add("");
    EXPECT_EQ(1, list.AddIconData(r, icon));
    EXPECT_EQ(5, r->image);
    EXPECT_EQ(3, list.GetItemCount());
    list.DeleteAllData();
    EXPECT_EQ(3, list.nextImage);
    EXPECT_EQ(0, list.GetItemCount());
    list.DestroyWindow();
}

// With OLE on the thread the list is a drop target while its window lives, and is one no
// more once the window is gone.
TEST_F(DataOrderTest, ListIsADropTargetWhileItLives)
{
    ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
    struct Other : IDropTarget {
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** ppv) override
        {
            *ppv = this;
            return S_OK;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
        HRESULT STDMETHODCALLTYPE DragEnter(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
        HRESULT STDMETHODCALLTYPE DragOver(DWORD, POINTL, DWORD*) override { return S_OK; }
        HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
        HRESULT STDMETHODCALLTYPE Drop(IDataObject*, DWORD, POINTL, DWORD*) override { return S_OK; }
    } other;
    {
        CPIMDataOrderList list;
        ASSERT_TRUE(list.Create(CRect(0, 0, 200, 100), &host, 890, LVS_REPORT | WS_VISIBLE, 0, 0x06, 0, -1));
        EXPECT_EQ(DRAGDROP_E_ALREADYREGISTERED, RegisterDragDrop(list.m_hWnd, &other));
        const HWND gone = list.m_hWnd;
        list.DestroyWindow();
        EXPECT_NE(S_OK, RevokeDragDrop(gone));
    }
    CPIMDataOrderList unshown;   // never made: nothing to revoke
    OleUninitialize();
}

// Hosts make the dialogs, the list and its rows in room their members add up to: nothing of
// the library's own may lie among them.
namespace {

struct PeriodByMembers : CDialog {
    CWEXAObj* db;
    long dbId, container;
    int secretMode;
    CWnd* parent;
    int kindIndex;
    CPIMTime periodStart, periodEnd;
    CString kindName, dbName;
};

struct ResultByMembers : CDialog {
    CWEXAObj* db;
    long dbId, container;
    CSelectTips ids;
    int filter;
    CWnd* parent;
    CButton* deleteSelected;
    CString kindName, dbName;
    CPIMDataOrderList* list;
};

struct ListByMembers : CPIMListCtrl, CPIMNotifyClass {
    int nextImage;
};

struct RowByMembers : CPIMListCtrl::CPIMListCtrlDataType {
    int image, showCheckBox;
};

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
TEST(DataOrderObjects, LaidOutByTheirMembers)
{
    EXPECT_EQ(sizeof(PeriodByMembers), sizeof(CVEMODataOrder));
    EXPECT_EQ(offsetof(PeriodByMembers, dbName), offsetof(CVEMODataOrder, dbName));
    EXPECT_EQ(sizeof(ResultByMembers), sizeof(CPIMDataOrderResultDlg));
    EXPECT_EQ(offsetof(ResultByMembers, ids), offsetof(CPIMDataOrderResultDlg, ids));
    EXPECT_EQ(offsetof(ResultByMembers, list), offsetof(CPIMDataOrderResultDlg, list));
    EXPECT_EQ(sizeof(ListByMembers), sizeof(CPIMDataOrderList));
    EXPECT_EQ(sizeof(RowByMembers), sizeof(CPIMDataOrderList::CPIMDataOrderDataType));
}
#pragma GCC diagnostic pop
