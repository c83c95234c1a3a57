// Data organizing for one container of a database: the user picks a period in
// CVEMODataOrder (template 706), the items of the container whose dates lie in it are listed
// in CPIMDataOrderResultDlg (template 719), and the user deletes all or some of them there,
// each time after answering Yes.
//
// Containers: 0x3000 plans, 0x3003 schedules, 0x300B memos, 0x300C action lists, 0x300D
// documents; 0x3010 and every kind above 0x3018 are file boxes, organized by one kind of
// item (the kind code 1 schedules, 2 memos, 3 action items, 5 documents, 6 plans); a file
// box only loses its references to the items deleted, never the items themselves.
//
// Deleting: a plan takes its own container with it (its items removed or taken out), a
// document its file; an item whose deletion fails stays listed, and the user is told. Both
// dialogs run modally on the host's user-interface thread, with the library's resources
// current while they are shown.
#pragma once

#include <windows.h>

#include "CButton.h"
#include "CDialog.h"
#include "CPIMTime.h"
#include "CSelectTips.h"
#include "CString.h"
#include "PIMDropData.h"
#include "PIMListCtrl.h"
#include "PIMPopCal.h"
#include "PartsApi.h"

class CWEXAObj;

// The result dialog's list: a report list whose rows show their own pictures (icon bitmap
// 723 for the icon column's default), taking the suite's private tip data when dropped on.
class PARTS_API CPIMDataOrderList : public CPIMListCtrl, public CPIMNotifyClass {
    DECLARE_DYNAMIC(CPIMDataOrderList)
public:
    // A row's record: the report list's, with the row's picture and whether the row shows a
    // check box (1).
    class PARTS_API CPIMDataOrderDataType : public CPIMListCtrl::CPIMListCtrlDataType {
    public:
        CPIMDataOrderDataType();
        ~CPIMDataOrderDataType() override;
        int image;          // in the list's state images
        int showCheckBox;
    };

    CPIMDataOrderList();
    ~CPIMDataOrderList() override;

    // The report list's Create with header clicks reported (option 0x10).
    BOOL Create(const RECT& rect, CWnd* parent, UINT id, DWORD style, DWORD exStyle, UINT option, int iconColumn,
                int checkColumn);
    // A row for the record (taken over) with the icon or the bitmap (white as its mask) as
    // its picture. 1.
    int AddIconData(CPIMDataOrderDataType* record, HICON icon);
    int AddBitmapData(CPIMDataOrderDataType* record, CBitmap* bitmap);
    void DeleteAllData() override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void DrawIcon(CDC* pDC, CRect cell) override;
    void DrawCheckBox(CDC* pDC, CRect cell, int check) override;

    int nextImage;          // 3 after construction and after DeleteAllData

protected:
    // Registers the list as a drop target; the registration holds the target, and the
    // destroyed window revokes it.
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};

class PARTS_API CPIMDataOrderResultDlg : public CDialog {
    DECLARE_DYNAMIC(CPIMDataOrderResultDlg)
public:
    // ids: the items listed (copied); filter: the date the action items were taken by.
    CPIMDataOrderResultDlg(CWEXAObj* db, long dbId, long container, CSelectTips* ids, int filter, CWnd* parent);
    ~CPIMDataOrderResultDlg() override;

    int DoModal() override;
    BOOL OnInitDialog() override;

    // Deletes the items (asked for by the user): ids deleted go into *deleted; 1 when all
    // were, 0 when any failed (the rest are deleted all the same).
    int DeleteItems(CSelectTips& items, CSelectTips* deleted);

    CWEXAObj* db;
    long dbId;
    long container;
    CSelectTips ids;              // still listed
    int filter;
    CWnd* parentWnd;
    CButton* deleteSelectedButton; // 1014, owned
    CString kindName;
    CString dbName;
    CPIMDataOrderList* list;      // owned

protected:
    afx_msg void OnDeleteAll();
    afx_msg void OnDeleteSelected();
    afx_msg LRESULT OnListSelection(WPARAM wParam, LPARAM lParam);
    afx_msg void OnShowWindow(BOOL bShow, UINT nStatus);
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void AddRow(long id);
    void FitContentColumn();
    void Delete(CSelectTips& items);
};

// The period dialog. Its date fields, start 1021 and end 1020, are CPIMPopCal objects made
// when the dialog opens and gone with its window (GetDlgItem gives them); the filter of
// action items is combo 1019 ("期限日", "開始日", "チェック日").
class PARTS_API CVEMODataOrder : public CDialog {
    DECLARE_DYNAMIC(CVEMODataOrder)
public:
    // kind: for a file box, the kind code of the items organized (1, 2, 3, 5 or 6).
    CVEMODataOrder(CWEXAObj* db, long dbId, long container, int secretMode, CWnd* parent, int kind);
    ~CVEMODataOrder() override;

    int DoModal() override;
    BOOL OnInitDialog() override;

    // The items of the container that the period takes, as OK collects them.
    void CollectItems(CSelectTips* found);

    CWEXAObj* db;
    long dbId;
    long container;
    int secretMode;               // 1: secret items are never listed
    CWnd* parentWnd;
    int kindIndex;                // 0-4, -1 for a file box of an unknown kind
    CPIMTime periodStart, periodEnd;
    CString kindName;
    CString dbName;

protected:
    void OnOK() override;
    afx_msg void OnOrganize();
    afx_msg void OnStartChanged();
    afx_msg void OnEndChanged();
    afx_msg LRESULT OnDateError(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
