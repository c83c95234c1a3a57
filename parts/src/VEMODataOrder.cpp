// The data-organize dialogs and their list (see VEMODataOrder.h).
#include "VEMODataOrder.h"

#include <shellapi.h>

#include <string>

#include "CDC.h"
#include "CWEXAObj.h"
#include "CWinApp.h"
#include "DataOrderRules.h"
#include "DocTipName.h"
#include "DocTipTreat.h"
#include "ModuleState.h"
#include "PIMCommon.h"
#include "PIMDC.h"
#include "PIMDropTarget.h"
#include "PIMTimeFormat.h"
#include "PartsDll.h"
#include "PartsGlobals.h"
#include "PartsPortable.h"
#include "PartsResource.h"

namespace {

// Lets the user choose a period, gathers the items of one container that fall in it, and deletes
// all or some of them from a result list. OnOrganize has CollectItems fill a set of ids and hands
// it to the result dialog, which copies it and adds a row for each id it can read. The database
// object works on a current item: GetTip picks it and the getters that follow read it, so no other
// GetTip may come between. DeleteItems reports which ids are really gone, and Delete uses that
// answer to bring the rows and the id set into line.
const long kPlans = 0x3000, kPlanSubjects = 0x3001, kPlanSteps = 0x3002, kActions = 0x300C;
const int kListId = 890;
const int kOrganizeButton = 1015, kDeleteSelected = 1014, kDeleteAll = 700, kHolder = 1013;
// The message maps repeat 700, 1014, 1015, 1020 and 1021 as plain numbers, so a changed id has to
// change there too. The start date has the higher number of the two.
const int kFilterLabel = 1017, kFilterCombo = 1019, kStartDate = 1021, kEndDate = 1020;

// The position in this array is the filter number: FilterOf returns it from the combo box, and the
// date rules receive it in CollectItems and AddRow.
const char* const kFilters[] = {"期限日", "開始日", "チェック日"};

// The dialog with the library's resources current while it is shown.
int RunModal(CDialog& dialog)
{
    CResourceScope own(g_hPartsInstance);
    // Named with its class on purpose: the dialogs' own DoModal calls RunModal, so a virtual call
    // here would never end.
    return dialog.CDialog::DoModal();
}

// The boxes of data organizing carry their own caption.
int OrganizeBox(CWnd* owner, const char* text)
{
    return AfxShowMessageBox(owner ? owner->GetSafeHwnd() : nullptr, text, "データ整理", MB_OK | MB_ICONINFORMATION);
}

// The template's title with the kind and the database.
void SetOrganizeTitle(CWnd* dialog, const CString& kindName, const CString& dbName)
{
    CString title;
    dialog->GetWindowText(title);
    dialog->SetWindowText(title + " - " + kindName + " - " + dbName);
}

CString DatabaseName(CWEXAObj* db, long dbId)
{
    CString name;
    if (db)
        db->GetDBName(dbId, &name);
    return name;
}

// A date field of the period dialog: made when the dialog opens, gone with its window.
class OrganizeDateField : public CPIMPopCal {
protected:
    // The field deletes itself, so it must come from new and must not be deleted by the dialog
    // once it has its window.
    void PostNcDestroy() override { delete this; }
};

CPIMPopCal* DateField(CWnd* dialog, int id)
{
    // Only objects attached to a window are in the permanent map, so a control that could not be
    // subclassed gives null here rather than a temporary wrapper.
    CWnd* field = CWnd::FromHandlePermanent(::GetDlgItem(dialog->GetSafeHwnd(), id));
    return field && field->IsKindOf(RUNTIME_CLASS(CPIMPopCal)) ? static_cast<CPIMPopCal*>(field) : nullptr;
}

// Null stands both for a missing field and for a field without a date; CollectItems treats either
// as an open end of the period.
CPIMTime* DateIn(CWnd* dialog, int id)
{
    CPIMPopCal* field = DateField(dialog, id);
    return field ? field->GetDate() : nullptr;
}

// The date the filter of action items names: its choice, 0 (the due date) with none.
int FilterOf(CWnd* dialog)
{
    // CB_GETCURSEL gives CB_ERR (-1) with nothing chosen, which the test below turns into 0.
    const LRESULT choice = ::SendDlgItemMessageA(dialog->GetSafeHwnd(), kFilterCombo, CB_GETCURSEL, 0, 0);
    return choice > 0 ? static_cast<int>(choice) : 0;
}

}  // namespace

// ---- the list ---------------------------------------------------------------------------

CPIMDataOrderList::CPIMDataOrderDataType::CPIMDataOrderDataType() : image(2), showCheckBox(0) {}
CPIMDataOrderList::CPIMDataOrderDataType::~CPIMDataOrderDataType() {}

IMPLEMENT_DYNAMIC(CPIMDataOrderList, CPIMListCtrl)

BEGIN_MESSAGE_MAP(CPIMDataOrderList, CPIMListCtrl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

namespace {

// The row DrawItem is drawing, for the icon and check cells it draws.
thread_local int t_drawnRow = -1;

}  // namespace

// Pictures 0 to 2 of m_StateList are the fixed ones, 2 being a record's default; the pictures
// added for single records start at 3.
CPIMDataOrderList::CPIMDataOrderList() : CPIMListCtrl(IDB_PARTS_FILEBOX), nextImage(3) {}

CPIMDataOrderList::~CPIMDataOrderList()
{
    // After this destructor the object is no longer a CPIMDataOrderList and its OnDestroy would
    // not be reached, so a window that still exists gives up its drop registration here.
    if (m_hWnd)
        ::RevokeDragDrop(m_hWnd);
}

// Adds 0x10 to whatever options the caller gives: the result dialog's 0x06 reaches the base class
// as 0x16.
BOOL CPIMDataOrderList::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle, UINT option,
                               int iconColumn, int checkColumn)
{
    return CPIMListCtrl::Create(rect, parent, id, style, exStyle, option | 0x10, iconColumn, checkColumn);
}

int CPIMDataOrderList::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CPIMListCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    // Without OLE on the thread the list takes no drops; everything else still works.
    CPIMDropTarget* target = new CPIMDropTarget(this);
    // This reference holds the target during the registration. A successful RegisterDragDrop takes
    // a reference of its own, so the one taken here can be released straight after.
    target->AddRef();
    target->SetDropFormat(PIMDROP_CLIPBORD);
    ::RegisterDragDrop(m_hWnd, target);
    target->Release();
    return 0;
}

void CPIMDataOrderList::OnDestroy()
{
    // The registration lets go of the target (not registered: nothing happens).
    ::RevokeDragDrop(m_hWnd);
    CPIMListCtrl::OnDestroy();
}

// The picture goes to the end of the image list and the record remembers nextImage as its index,
// so the two must advance together: the first record gets 3, the second 4. The image list copies
// the icon, which stays the caller's to destroy.
int CPIMDataOrderList::AddIconData(CPIMDataOrderDataType* record, HICON icon)
{
    m_StateList.Add(icon);
    record->image = nextImage++;
    return AddData(record);
}

int CPIMDataOrderList::AddBitmapData(CPIMDataOrderDataType* record, CBitmap* bitmap)
{
    // White is the mask colour, which goes with the transparent drawing in DrawIcon. The caller
    // keeps the bitmap.
    m_StateList.Add(bitmap, RGB(255, 255, 255));
    record->image = nextImage++;
    return AddData(record);
}

// Removes the added pictures from the end, so the indexes still to be removed do not shift: with
// six pictures, 5, 4 and 3 go and 0 to 2 remain. nextImage returns to 3 to match, or the next
// record would point past its picture.
void CPIMDataOrderList::DeleteAllData()
{
    if (m_StateList.GetSafeHandle())
        for (int i = m_StateList.GetImageCount() - 1; i > 2; --i)
            m_StateList.Remove(i);
    nextImage = 3;
    CPIMListCtrl::DeleteAllData();
}

// DrawIcon and DrawCheckBox are given a cell but no row, so the row number reaches them through
// t_drawnRow, which is valid only while the base class draws.
void CPIMDataOrderList::DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct)
{
    // The icon and check cells are drawn for this row.
    t_drawnRow = static_cast<int>(lpDrawItemStruct->itemID);
    CPIMListCtrl::DrawItem(lpDrawItemStruct);
    t_drawnRow = -1;
}

void CPIMDataOrderList::DrawIcon(CDC* pDC, CRect cell)
{
    CPIMDC dc(pDC);
    // Drawing an empty text first covers the cell, so it is painted even when no picture follows.
    dc.DrawTextRect(cell, CString(), 0);
    const auto* record = dynamic_cast<CPIMDataOrderDataType*>(RecordOf(t_drawnRow));
    // A row whose record is of another type falls back to picture 2, the same as a record without
    // a picture of its own.
    const int image = record ? record->image : 2;
    if (image >= 0 && image < m_StateList.GetImageCount())
        m_StateList.Draw(pDC, image, CPoint(cell.left, cell.top + 1), ILD_TRANSPARENT);
}

// The check box is drawn only for records with showCheckBox set to 1. The constructor sets 0, so
// by default the cell is just drawn empty.
void CPIMDataOrderList::DrawCheckBox(CDC* pDC, CRect cell, int check)
{
    const auto* record = dynamic_cast<CPIMDataOrderDataType*>(RecordOf(t_drawnRow));
    if (record && record->showCheckBox == 1) {
        CPIMListCtrl::DrawCheckBox(pDC, cell, check);
        return;
    }
    CPIMDC dc(pDC);
    dc.DrawTextRect(cell, CString(), 0);
}

// ---- the result dialog ------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CPIMDataOrderResultDlg, CDialog)

BEGIN_MESSAGE_MAP(CPIMDataOrderResultDlg, CDialog)
    ON_BN_CLICKED(700, OnDeleteAll)
    ON_BN_CLICKED(1014, OnDeleteSelected)
    ON_REGISTERED_MESSAGE(MsgId[44], OnListSelection)
    ON_WM_SHOWWINDOW()
    ON_WM_PAINT()
END_MESSAGE_MAP()

CPIMDataOrderResultDlg::CPIMDataOrderResultDlg(CWEXAObj* db, long dbId, long container, CSelectTips* ids, int filter,
                                               CWnd* parent)
    : CDialog(IDD_PARTS_DATAORDER_RESULT, parent), db(db), dbId(dbId), container(container), filter(filter),
      parentWnd(parent), deleteSelectedButton(new CButton), kindName(DataOrderKindName(container)),
      dbName(DatabaseName(db, dbId)), list(new CPIMDataOrderList)
{
    // The ids are copied, because Delete later takes entries out of the dialog's own set and the
    // caller's set should not change with it.
    if (ids)
        AddTips(&this->ids, *ids);
}

CPIMDataOrderResultDlg::~CPIMDataOrderResultDlg()
{
    // Destroying the window while the object is still whole lets the list's own OnDestroy run
    // before the delete.
    if (list->GetSafeHwnd())
        list->DestroyWindow();
    delete list;
    delete deleteSelectedButton;
}

int CPIMDataOrderResultDlg::DoModal() { return RunModal(*this); }

BOOL CPIMDataOrderResultDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    deleteSelectedButton->SubclassDlgItem(kDeleteSelected, this);
    // Nothing is selected yet; OnListSelection and Delete enable the button again when rows are.
    deleteSelectedButton->EnableWindow(FALSE);
    CRect place(0, 0, 300, 200);
    // The template's holder control only marks where the list goes. Its rectangle comes in screen
    // coordinates and has to be converted for the child window; without the control the 300 by 200
    // default is used.
    if (CWnd* holder = GetDlgItem(kHolder)) {
        holder->GetWindowRect(&place);
        ScreenToClient(&place);
        holder->ShowWindow(SW_HIDE);
    }
    list->Create(place, this, kListId, LVS_REPORT | WS_VISIBLE, WS_EX_CLIENTEDGE, 0x06, 0, -1);
    list->InsertColumn(0, "", 18, LVCFMT_CENTER);
    // The 22 covers the 18 of the icon column and 4 more: a place 300 wide gives 278.
    // FitContentColumn sets the width again once the rows are in.
    list->InsertColumn(1, "内容", place.Width() - 22, LVCFMT_CENTER);
    {
        CWaitCursor wait;
        for (int i = 0; i < ids.GetCount(); ++i)
            AddRow(ids.GetAt(i));
    }
    FitContentColumn();
    SetOrganizeTitle(this, kindName, dbName);
    return TRUE;
}

void CPIMDataOrderResultDlg::AddRow(long id)
{
    if (!db || db->GetTip(dbId, container, id) != WEXA_OK)
        return;
    unsigned short flag = 0;
    db->GetTipFlag(&flag);
    // The bits of 0xF00 give the kind, the low bits a variety of it: 0x102 and 0x103 both come out
    // as 0x100. The highest possible result is 0xF00, so the >= 0xF00 test below means exactly
    // that kind.
    const unsigned short kind = flag & 0xF00;
    CString text, display;
    db->GetDisplayString(&display);
    UINT bitmapId = 0;
    HICON icon = nullptr;
    if (kind == 0x100 || kind == 0x200) {
        text = display;
        bitmapId = kind == 0x100 ? IDB_PARTS_PLAN : IDB_PARTS_SCHEDULE;
    } else if (kind == 0x300) {
        CPIMTime date, unused;
        CString dateText;
        // Only the plain flag 0x300 shows a date, and it is the one the chosen filter names.
        // Otherwise dateText stays empty and the row starts with the bracketed priority.
        if (flag == 0x300 && DataOrderDatesOf(*db, filter, &date, &unused) == 1)
            dateText = PIMTimeFormat("%PIMDATESHORT", date);
        int priority = 0;
        db->GetPriority(&priority);
        CString memo;
        db->GetMemo(&memo);
        text.Format("%s (%s) %s", dateText.GetString(), DataOrderPriorityMark(priority), memo.GetString());
        bitmapId = IDB_PARTS_ACTION;
    } else if (kind == 0x500) {
        CPIMTime entry;
        db->GetEntryDay(&entry);
        text = PIMTimeFormat("%PIMDATESHORT", entry) + " " + display;
        bitmapId = IDB_PARTS_MEMO;
    } else if (kind >= 0xF00) {
        CPIMTime modified;
        db->GetFileModifiedTime(&modified);
        text = PIMTimeFormat("%PIMDATESHORT", modified) + " " + display;
        // The shell's small icon of the document's file, when its name is one of the folder.
        CString folder, name;
        if (db->GetDBLocation(dbId, WEXA_LOCATION_DOC, &folder) == WEXA_OK && db->GetFilename(&name) &&
            doctip::IsSafeName(std::string(name.GetString()))) {
            const CString path = folder + "\\" + name;
            // The length test keeps a file called just ".lnk" from counting as a shortcut. The
            // shell adds the arrow to the icon only when the overlay is asked for.
            const bool link = name.GetLength() > 4 && name.Right(4).CompareNoCase(".lnk") == 0;
            SHFILEINFOA info = {};
            if (::SHGetFileInfoA(path, 0, &info, sizeof info, SHGFI_ICON | SHGFI_SMALLICON | (link ? SHGFI_LINKOVERLAY : 0)))
                icon = info.hIcon;
        }
    }
    auto* record = new CPIMDataOrderList::CPIMDataOrderDataType;
    // The first text belongs to the icon column and stays empty; the content goes in the second.
    record->texts.Add(CString());
    record->texts.Add(DataOrderOneLine(text));
    record->check = 0;
    // The id in value ties the row to its item: Delete finds the rows to remove by it.
    record->value = static_cast<DWORD>(id);
    record->colour = RGB(0, 0, 0);
    if (icon) {
        // SHGetFileInfo hands the icon over to its caller; the image list has its own copy after
        // this call, so the icon is destroyed next.
        list->AddIconData(record, icon);
        ::DestroyIcon(icon);
    } else if (bitmapId) {
        CBitmap bitmap;
        {
            CResourceScope own(g_hPartsInstance);
            bitmap.LoadBitmap(bitmapId);
        }
        list->AddBitmapData(record, &bitmap);
    } else {
        // An item of any other kind, or a document without a shell icon, keeps the default picture
        // 2.
        list->AddData(record);
    }
}

void CPIMDataOrderResultDlg::FitContentColumn()
{
    if (!list->GetSafeHwnd())
        return;
    CRect r;
    list->GetWindowRect(&r);
    int width = r.Width() - 22;
    // From eight rows on, room is left for the vertical scroll bar: in a list 300 wide with a
    // 17-pixel bar the column goes from 278 to 261. Delete calls this again, so the column widens
    // once fewer rows are left.
    if (list->GetItemCount() >= 8)
        width -= ::GetSystemMetrics(SM_CXVSCROLL);
    list->SetColumnWidth(1, width);
}

// Deletes what it can and returns 1 only when nothing failed; without a database it returns 0. The
// caller must take the ids that are gone from deleted, since a 0 can still mean that most items
// went. Documents are kept apart from the rest because their files have to go as well.
int CPIMDataOrderResultDlg::DeleteItems(CSelectTips& items, CSelectTips* deleted)
{
    deleted->RemoveAll();
    if (!db)
        return 0;
    CWaitCursor wait;
    const bool fileBox = DataOrderIsFileBox(container);
    bool failed = false;
    CSelectTips documents, others;
    for (int i = 0; i < items.GetCount(); ++i) {
        const long id = items.GetAt(i);
        unsigned short flag = 0;
        if (db->GetTip(dbId, container, id) != WEXA_OK || !db->GetTipFlag(&flag)) {
            failed = true;
            continue;
        }
        // Taken before the plan's children are read, since their GetTip calls replace the current
        // item.
        const unsigned short kind = flag & 0xF00;
        // A file box only lets go of its references: the plan keeps its own items.
        if (!fileBox && kind == 0x100) {
            long planKind = 0;
            // A plan whose container number is 0 has nothing to empty and goes straight to the
            // deletion below.
            if (db->GetParentPlanFukuro(&planKind) && planKind != 0) {
                // Its steps and subjects are deleted, the rest only taken out, then the
                // plan's container goes.
                CSelectTips children, steps, subjects, rest;
                if (db->GetTipList(dbId, planKind, &children) == WEXA_OK) {
                    for (int c = 0; c < children.GetCount(); ++c) {
                        unsigned short childFlag = 0;
                        // A child that cannot be read, or has another flag, goes into rest, so in
                        // doubt it is only taken out and not deleted.
                        if (db->GetTip(dbId, planKind, children.GetAt(c)) == WEXA_OK && db->GetTipFlag(&childFlag))
                            (childFlag == 0x102 ? steps : childFlag == 0x103 ? subjects : rest).Add(children.GetAt(c));
                        else
                            rest.Add(children.GetAt(c));
                    }
                    bool emptied = true;
                    // Each entry names the container to work on: steps and subjects are removed
                    // from their own fixed containers, while the rest only leaves the plan's
                    // container.
                    const struct {
                        long kind;
                        CSelectTips* tips;
                        bool remove;
                    } sets[] = {{kPlanSteps, &steps, true}, {kPlanSubjects, &subjects, true}, {planKind, &rest, false}};
                    for (const auto& set : sets) {
                        if (set.tips->GetCount() == 0)
                            continue;
                        // Each change to a container happens between FukuroLockOpen and
                        // FukuroClose, and the close follows whether or not the change succeeded.
                        db->FukuroLockOpen(dbId, set.kind);
                        const long rc = set.remove ? db->RemoveTip(dbId, set.kind, *set.tips)
                                                   : db->RemoveTipFromFukuro(dbId, set.kind, *set.tips);
                        db->FukuroClose(dbId, set.kind);
                        // A failed set does not stop the next one, but it keeps emptied false, so
                        // the plan's container and the plan itself are left in place.
                        emptied = emptied && rc == WEXA_OK;
                    }
                    if (!emptied || db->FukuroDelete(dbId, planKind) != WEXA_OK) {
                        failed = true;
                        continue;   // the plan stays listed
                    }
                }
            }
        }
        (kind >= 0xF00 ? documents : others).Add(id);
    }
    // Every item alone, so that one that fails leaves the others deleted.
    auto each = [&](CSelectTips& tips, bool takeOut) {
        // An empty set returns before the container is locked.
        if (tips.GetCount() == 0)
            return;
        db->FukuroLockOpen(dbId, container);
        for (int i = 0; i < tips.GetCount(); ++i) {
            CSelectTips one;   // the item alone, for the data library's set calls
            one.Add(tips.GetAt(i));
            // Taking out ends only the item's place in this container, as a file box needs;
            // RemoveTip deletes the item.
            const long rc = takeOut ? db->RemoveTipFromFukuro(dbId, container, one) : db->RemoveTip(dbId, container, one);
            if (rc == WEXA_OK)
                deleted->Add(tips.GetAt(i));
            else
                failed = true;
        }
        db->FukuroClose(dbId, container);
    };
    if (fileBox) {
        // In a file box documents are handled like the other items: only the reference goes and
        // their files are not touched.
        AddTips(&others, documents);
        each(others, true);
    } else {
        if (documents.GetCount() > 0) {
            // The documents with their files; one whose file cannot go (read-only, hidden,
            // system) keeps its tip, and counts as not deleted.
            CDocTipTreat docs(db, dbId, this);
            docs.DeleteDocTips(documents);
            for (int i = 0; i < documents.GetCount(); ++i) {
                // The outcome is read from the database instead of from the call: a tip that can
                // still be fetched was not deleted.
                if (db->GetTip(dbId, container, documents.GetAt(i)) == WEXA_OK)
                    failed = true;
                else
                    deleted->Add(documents.GetAt(i));
            }
        }
        each(others, false);
    }
    return failed ? 0 : 1;
}

void CPIMDataOrderResultDlg::Delete(CSelectTips& items)
{
    CSelectTips deleted;
    const int all = DeleteItems(items, &deleted);
    // The rows of what was deleted go; the others stay.
    list->AllSelectCancel();
    // The rows go by way of the list's selection. The user's selection was cleared first, or
    // selected rows whose deletion failed would vanish too. Marking first and removing in one call
    // keeps the row numbers steady during the loop.
    for (int row = 0; row < list->GetItemCount(); ++row) {
        CPIMListCtrl::CPIMListCtrlDataType record;
        if (list->GetData(row, &record) == row && FindTip(deleted, static_cast<long>(record.value)) >= 0)
            list->SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    list->DeleteSelectData();
    // ids keeps only what still exists: with three ids and one failure, one remains and the dialog
    // stays open. At zero the dialog closes.
    for (int i = 0; i < deleted.GetCount(); ++i)
        ids.UnSelectTipID(deleted.GetAt(i));
    if (!all)
        OrganizeBox(this, "削除できなかったデータがあります。");
    if (ids.GetCount() == 0) {
        OrganizeBox(this, "整理中のデータは全て削除されました。");
        EndDialog(IDOK);
        return;
    }
    FitContentColumn();
    deleteSelectedButton->EnableWindow(list->GetSelectedCount() > 0);
}

void CPIMDataOrderResultDlg::OnDeleteAll()
{
    CPIMCommon common(this);
    // No is the default button, so pressing Enter at once deletes nothing.
    if (common.WarnMessageBox(IDS_PARTS_DELETE_ALL, MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    CSelectTips all;
    // Works on a copy, because Delete removes entries from ids.
    AddTips(&all, ids);
    Delete(all);
}

void CPIMDataOrderResultDlg::OnDeleteSelected()
{
    CSelectTips selected;
    // The selection is read before the question, so the ids confirmed are the ones that were
    // selected when the button was pressed.
    list->GetSelectItems(&selected);
    if (selected.GetCount() == 0)
        return;
    CPIMCommon common(this);
    if (common.WarnMessageBox(IDS_PARTS_DELETE_THIS, MB_YESNO | MB_DEFBUTTON2) != IDYES)
        return;
    Delete(selected);
}

LRESULT CPIMDataOrderResultDlg::OnListSelection(WPARAM, LPARAM)
{
    if (deleteSelectedButton->GetSafeHwnd())
        deleteSelectedButton->EnableWindow(list->GetSelectedCount() > 0);
    return 0;
}

void CPIMDataOrderResultDlg::OnShowWindow(BOOL bShow, UINT nStatus)
{
    CDialog::OnShowWindow(bShow, nStatus);
    if (list->GetSafeHwnd())
        list->Invalidate();
}

void CPIMDataOrderResultDlg::OnPaint()
{
    // The paint DC looks unused, but its constructor and destructor validate the window; without
    // it WM_PAINT would keep coming back.
    CPaintDC dc(this);
    if (list->GetSafeHwnd())
        list->Invalidate(FALSE);
}

// ---- the period dialog -------------------------------------------------------------------

IMPLEMENT_DYNAMIC(CVEMODataOrder, CDialog)

BEGIN_MESSAGE_MAP(CVEMODataOrder, CDialog)
    ON_BN_CLICKED(1015, OnOrganize)
    ON_CBN_SELCHANGE(1021, OnStartChanged)
    ON_CBN_SELCHANGE(1020, OnEndChanged)
    ON_REGISTERED_MESSAGE(MsgId[26], OnDateError)
END_MESSAGE_MAP()

CVEMODataOrder::CVEMODataOrder(CWEXAObj* db, long dbId, long container, int secretMode, CWnd* parent, int kind)
    : CDialog(IDD_PARTS_DATAORDER, parent), db(db), dbId(dbId), container(container), secretMode(secretMode),
      parentWnd(parent), kindIndex(DataOrderKindIndex(kind)), periodStart(CPIMTime::GetTickCount()),
      periodEnd(periodStart), kindName(DataOrderKindName(container)), dbName(DatabaseName(db, dbId))
{
}

CVEMODataOrder::~CVEMODataOrder() {}

int CVEMODataOrder::DoModal() { return RunModal(*this); }

BOOL CVEMODataOrder::OnInitDialog()
{
    CDialog::OnInitDialog();
    for (int id : {kStartDate, kEndDate}) {
        CPIMPopCal* field = new OrganizeDateField;
        // A field that never got its window gets no PostNcDestroy either, so it is deleted here.
        // DateField then returns null for that id and its date counts as left out.
        if (!field->SubclassDlgItem(id, this)) {
            delete field;
            continue;
        }
        field->InitCalendar(dbId, db);
        field->SetDate(nullptr);
        field->SetClearBtnState(1);
    }
    // The filter's items are filled here: the resource compiler has no initial list items.
    for (const char* f : kFilters)
        SendDlgItemMessage(kFilterCombo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(f));
    SendDlgItemMessage(kFilterCombo, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    // The filter applies only to action items, either in their own container or in a file box
    // opened for kind index 2. Elsewhere the combo box is disabled with no choice, and FilterOf
    // gives 0.
    const bool filtered = (DataOrderIsFileBox(container) && kindIndex == 2) || container == kActions;
    ::EnableWindow(::GetDlgItem(m_hWnd, kFilterLabel), filtered);
    ::EnableWindow(::GetDlgItem(m_hWnd, kFilterCombo), filtered);
    if (filtered)
        SendDlgItemMessage(kFilterCombo, CB_SETCURSEL, 0, 0);
    SetOrganizeTitle(this, kindName, dbName);
    return TRUE;
}

// Sets periodStart and periodEnd as well as the ids. When the list cannot be read, found stays
// empty and OnOrganize reports that the period holds nothing.
void CVEMODataOrder::CollectItems(CSelectTips* found)
{
    found->RemoveAll();
    const bool fileBox = DataOrderIsFileBox(container);
    // A file box of a kind the dialog does not know lists nothing.
    if (!db || (fileBox && kindIndex < 0))
        return;
    const CPIMTime* from = DateIn(this, kStartDate);
    const CPIMTime* to = DateIn(this, kEndDate);
    // A missing date opens that side of the period: with only a start date, the end becomes 31
    // December 2099; with only an end date, the start becomes 1 January 1901.
    periodStart = from ? DayOf(*from) : CPIMTime(1901, 1, 1, 0, 0, 0);
    periodEnd = to ? DayOf(*to) : CPIMTime(2099, 12, 31, 0, 0, 0);
    const int filter = FilterOf(this);
    CWaitCursor wait;
    CSelectTips all;
    if (db->GetTipList(dbId, container, &all) != WEXA_OK)
        return;
    for (int i = 0; i < all.GetCount(); ++i) {
        const long id = all.GetAt(i);
        if (db->GetTip(dbId, container, id) != WEXA_OK)
            continue;
        if (fileBox) {
            unsigned short flag = 0;
            // The item's kind is checked on the file box's entry first, so the second read is made
            // only for items of the chosen kind.
            if (!db->GetTipFlag(&flag) || (flag & 0xF00) != DataOrderFlagKind(kindIndex))
                continue;
            // Reads the item again from its own container and makes it the current one for the
            // tests below. A reference whose item is not found there is skipped.
            if (db->GetTip(dbId, DataOrderItemContainer(kindIndex), id) != WEXA_OK)
                continue;
        }
        int secret = 0;
        // Secret items are left out only in mode 1. An item whose secret mark cannot be read is
        // kept.
        if (secretMode == 1 && db->GetSecret(&secret) && secret == 1)
            continue;
        // Judges the current item, so it has to come after the last GetTip of the round.
        if (DataOrderTakes(*db, filter, periodStart, periodEnd))
            found->Add(id);
    }
}

void CVEMODataOrder::OnOrganize()
{
    // One date is enough, as CollectItems fills in the other; with both missing the period would
    // take in everything from 1901 to 2099.
    if (!DateIn(this, kStartDate) && !DateIn(this, kEndDate)) {
        OrganizeBox(this, "開始日・終了日の両方を省略することはできません。");
        return;
    }
    CSelectTips found;
    CollectItems(&found);
    if (found.GetCount() == 0) {
        OrganizeBox(this, "指定範囲のデータはありません。");
        return;
    }
    ShowWindow(SW_HIDE);
    const int filter = FilterOf(this);
    // The result dialog gets this dialog's parent as its own, since this one is hidden by now and
    // ends as soon as the other closes.
    CPIMDataOrderResultDlg result(db, dbId, container, &found, filter, parentWnd);
    result.kindName = kindName;
    result.dbName = dbName;
    result.DoModal();
    // Ends with IDOK whatever was done in the result dialog, even if nothing was deleted.
    EndDialog(IDOK);
}

// The Enter key takes the same path as the button, so it does not close the dialog before the
// checks.
void CVEMODataOrder::OnOK() { OnOrganize(); }

// Sets the field to the date it already reports; a control that was not subclassed is passed over.
void CVEMODataOrder::OnStartChanged()
{
    if (CPIMPopCal* field = DateField(this, kStartDate))
        field->SetDate(field->GetDate());
}

void CVEMODataOrder::OnEndChanged()
{
    if (CPIMPopCal* field = DateField(this, kEndDate))
        field->SetDate(field->GetDate());
}

LRESULT CVEMODataOrder::OnDateError(WPARAM, LPARAM)
{
    CPIMCommon common(this);
    common.InfoMessageBox(IDS_PARTS_BAD_DATE);
    return 1;
}
