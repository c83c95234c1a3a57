// CPimEdit: the single-line edit field for Japanese text entry.
//
// - With property 1 it opens the input method when it gets the focus and closes it when it
//   loses it (OnSetfocusHiraganaKanji, OnKillfocusHiraganaKanji).
// - Linked to a reading field (SetYomiWnd) while the input method is open, it copies the
//   reading of what is typed (the kana before conversion, in full width) into that field.
// - Selected text is dragged out (copy or move) and text dropped in, through OLE (the
//   field's drop target takes CF_TEXT only; OLE must be initialised on the thread).
// - With property 2 a double click sends MsgId[22] ("RID_PARTS_LOCAL06") to the parent.
//
// Positions: the field works in bytes of its code page 932 text and converts to the edit
// control's own positions, which count bytes on Windows and characters under Wine.
#pragma once

#include <windows.h>

#include "CButton.h"
#include "CString.h"
#include "PIMDropData.h"
#include "PartsApi.h"

class CPIMDropTarget;

class PARTS_API CPimEdit : public CEdit, public CPIMNotifyClass {
    DECLARE_DYNAMIC(CPimEdit)
public:
    CPimEdit();
    ~CPimEdit() override;

    // The reading field (a permanent window object, or NULL for none); TRUE.
    BOOL SetYomiWnd(CPimEdit* yomi);
    // openOnFocus 1: the input method follows the focus; dblClickMessage 1: a double click
    // goes to the parent as MsgId[22] instead of selecting a word.
    void SetProPerty(int openOnFocus, int dblClickMessage);
    void OnSetfocusHiraganaKanji();
    void OnKillfocusHiraganaKanji();

    void OnDropOperation(CPIMDropData& data) override;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void PreSubclassWindow() override;

    afx_msg void OnSetFocus(CWnd* pOldWnd);
    afx_msg void OnKillFocus(CWnd* pNewWnd);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonDblClk(UINT nFlags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void CaptureReading(UINT message, LPARAM lParam);
    void ShowReading(const CString& text);
    CString ReadingFieldText() const;
    // Bytes of the text and the control's own positions.
    CString Text() const;
    bool CountsCharacters(const CString& text) const;
    int ToControl(const CString& text, int bytes) const;
    int FromControl(const CString& text, int position) const;
    void GetSelBytes(int& start, int& end) const;
    void SetSelBytes(int start, int end);
    int ByteAt(CPoint point) const;
    bool InSelection(CPoint point) const;
    void DragSelection(int start, int end);

    int m_nDropStart;           // the text the last drop here inserted (bytes)
    int m_nDropEnd;
    BOOL m_bKeepReading;
    BOOL m_bAppendReading;
    BOOL m_bImeOpen;
    HWND m_hYomiWnd;            // the reading field's handle, NULL for none
    CString m_strYomi;          // the reading so far
    CPIMDropTarget* m_pDropTarget;   // made with the field, one reference held
    BOOL m_bTargetRegistered;
    int m_nDragStart;           // the selection being dragged (bytes)
    int m_nDragEnd;
    BOOL m_bDragging;
    BOOL m_bDroppedHere;
    int m_nOpenOnFocus;         // property 1
    int m_nDblClickMessage;     // property 2
};
