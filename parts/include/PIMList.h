// CPIMList: the items (tips) of one database as a list, one row per item with its display
// text and a picture of its kind; documents show their file's shell icon or, for pictures
// in the icon and thumbnail views, a thumbnail. It copies items between databases on paste
// and drop, and gives hosts the display position of a plan.
//
// Rows: a new row goes in at the top and its pictures at the end of each image list, so row
// r shows image (row count - 1 - r) of the list of its view; every row has a picture in each
// list (a blank one for an item without), and removing rows keeps the numbering.
//
// Messages to the parent (MsgId, PartsDll.h), sent: 42 Delete with a selection, 43 the start
// of a drag, 44 a change of a row's selected state, 45 Enter or a double click with a
// selection (wParam the list, lParam 0), 46 a drop (the list, the CPIMDropData*; set its
// taken to take it), 47 the context menu when there are rows (the list, the cursor position).
// Pointers are valid during the call only.
//
// Views: 0 icons (32 pixels), 1 report (the default), 100 thumbnails (64 pixels).
#pragma once

#include <windows.h>

#include "CArray.h"
#include "CGdiObject.h"
#include "CImageList.h"
#include "CListCtrl.h"
#include "CMap.h"
#include "CPIMTime.h"
#include "CSelectTips.h"
#include "CString.h"
#include "PIMDropData.h"
#include "PartsApi.h"

class CWEXAObj;
class CPIMDropTarget;

// What a drop or a paste brings to copy (DropDataCopy fills it, PasteBordCopyTips uses it).
struct PARTS_API CPIMDropCopy {
    CPIMDropCopy() : format(0), sourceDb(0), sourceKind(0), extraValue(0), fileMode(0) {}
    DWORD format;          // the drop data's format bits
    CStringArray files;    // the dropped files' names
    long sourceDb;
    CSelectTips tips;      // the items' ids
    DWORD sourceKind;
    DWORD extraValue;
    DWORD fileMode;
};

class PARTS_API CPIMList : public CListCtrl, public CPIMNotifyClass {
    DECLARE_DYNAMIC(CPIMList)
public:
    CPIMList();
    ~CPIMList() override;

    BOOL Create(CWEXAObj* db, long dbId, CWnd* parent, CRect rect, UINT id, DWORD style, DWORD exStyle);
    // Another database: the list empties.
    void SetDBID(long dbId);
    // 1: items marked secret are left out.
    void SetSecretMode(UINT mode);

    // Adds one item at the top: 0 when it cannot be read, else 1 (also when it is left out:
    // a secret item in secret mode, a document whose file is gone).
    int AddTipID(long id);
    void SetSelectTips(CSelectTips* tips);
    int GetSelectTips(CSelectTips* tips);
    int GetSelectItems(CSelectTips* tips);
    void AllSelectItem();
    int DeleteTipID(long id);
    int DeleteSelectItems();
    BOOL DeleteAllItems();
    void ChangeViewStyle(UINT view);

    // Fills `out` from a drop: 1, or 0 when the items (current + count - 1 >= max) or the
    // files (current + names - 1 >= max) would be too many. The drop's file list is given
    // back either way.
    int DropDataCopy(int current, int max, CPIMDropCopy* out, CPIMDropData* in);
    // Copies the dropped items into database dstDb (plans with their items, documents with
    // their files) or, from dstDb itself, only shows them (show 1); the new ids go to
    // newIds. 0 on success, else the first failure's code.
    long PasteBordCopyTips(CWEXAObj* db, long dstDb, CSelectTips* newIds, CPIMDropCopy& drop, int show);
    // A plan (container 0x3000) with the items of its plan container: 0 or the data
    // library's error code.
    long CopyPlan(CWEXAObj* db, long dstDb, long* newId, long srcDb, long planId, int advise);

    // The display position for a plan: the first position 0-9 that no plan of an
    // overlapping period takes, plus 1; -1 when all ten are taken; 0xFF000000 added when the
    // plan's own position is free. An error e of reading the plan gives e - 0x10000000, of
    // opening the plans e + 0xF0000000. The second form takes the own position plus 1 and
    // the period, and opens the plans only with openContainer.
    static long GetMostPosition(CWEXAObj* db, long dbId, long planId);
    static long GetMostPosition(CWEXAObj* db, long dbId, long planId, int ownPosition, CPIMTime start, CPIMTime end,
                                int openContainer);
    // 1 when an end of either period lies within the other, ends included.
    static int CheckOverlapDate(CPIMTime s1, CPIMTime e1, CPIMTime s2, CPIMTime e2);

    DWORD OnDragOver(CPIMDropData* data, DWORD keyState, CPoint point, DWORD effect) override;
    void OnDropOperation(CPIMDropData& data) override;

protected:
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnDestroy();
    afx_msg void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    afx_msg void OnContextMenu(CWnd* pWnd, CPoint pos);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    afx_msg void OnDblClk(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnBeginDrag(NMHDR* pNMHDR, LRESULT* pResult);
    afx_msg void OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult);
    DECLARE_MESSAGE_MAP()

    // Makes the document pictures of one size (32 or 64) for every document row; 0 when an
    // item cannot be read.
    int ReadImageData(int size);

private:
    struct Picture;
    Picture* CachedPicture(long id) const;
    void FreeCache();
    void Notify(int index, WPARAM wParam, LPARAM lParam);
    void RemoveRow(int row);
    bool DocumentPath(const CString& name, CString* path, CString* picturePath, bool* link) const;
    bool MakePicture(const CString& path, int size, CBitmap* out, HICON largeIcon);
    // A blank picture at the end of the list of that size (16, 32 or 64), for an item
    // without one.
    void AddBlank(CImageList& list, int size);
    void WidenColumn();
    int RowHeight() const;

    // Hosts know of exactly these members and may make the object by them: add none.
    CWEXAObj* m_pDB;
    long m_lDB;
    CMap<long, long, void*, void*> m_Cache;   // item id -> Picture (documents)
    CImageList m_SmallList;
    CImageList m_LargeList;
    CImageList m_ThumbList;
    CPIMDropTarget* m_pDropTarget;   // one reference held
    UINT m_nViewStyle;
    UINT m_nSecretMode;
    CBitmap m_KindPictures[5][3];    // 0x100-0x500; 16, 32 and 64 pixels
    UINT m_nPictureFlags;            // bit 0: the 32-pixel document pictures are current, bit 1: the 64
};
