// CPIMCommon: message boxes, data-access error messages, the palette and the Edit menu
// commands for one window of a host.
//
// Every box carries the caption "Solvandra", is owned by the served window (none when it is
// NULL) and keeps the host's main window disabled while it is open; GetMessageBoxStatus and
// GetMessageBoxStyle (PartsDll.h) report it meanwhile. Boxes go through the class library's
// one message-box entry (AfxShowMessageBox), which tests replace. Texts given by
// identifier come from the library's own string table.
//
// The Edit commands act on the control that has the focus, by its kind (FindEditMap); the
// edit map lists control identifiers that they leave alone.
#pragma once

#include <windows.h>

#include "CArray.h"
#include "CRect.h"
#include "CString.h"
#include "PartsApi.h"

class CWnd;

class PARTS_API CPIMCommon {
public:
    explicit CPIMCommon(CWnd* pWnd = nullptr);
    ~CPIMCommon();

    // The box itself: "%1" and "%2" of the text become a1 and a2 when a1 is given.
    // MB_SYSTEMMODAL is dropped from the style. The box's answer.
    int PimMessageBox(CString& text, UINT type = MB_OK, const char* a1 = nullptr, const char* a2 = nullptr);
    int PimMessageBox(UINT id, UINT type = MB_OK, const char* a1 = nullptr, const char* a2 = nullptr);
    // The information icon and an OK button.
    int InfoMessageBox(UINT id, const char* a1 = nullptr, const char* a2 = nullptr);
    int TmpInfoMessageBox(CString text, const char* a1 = nullptr, const char* a2 = nullptr);
    // The exclamation icon with the caller's buttons.
    int WarnMessageBox(UINT id, UINT type = MB_OK, const char* a1 = nullptr, const char* a2 = nullptr);
    int TmpWarnMessageBox(CString text, UINT type = MB_OK, const char* a1 = nullptr, const char* a2 = nullptr);
    // The stop icon with the caller's buttons.
    int ErrorMessageBox(UINT id, UINT type = MB_OK, const char* a1 = nullptr, const char* a2 = nullptr);
    int TmpErrorMessageBox(CString text, UINT type = MB_OK, const char* a1 = nullptr, const char* a2 = nullptr);
    // An error box whose text (string id) shows value in decimal in place of its "%d".
    void ErrorMessageBoxDec(UINT id, UINT type, long value);
    // The message of a data-access error code; code 0 shows string id with value x 10000.
    void WexaErrMsgDisp(int code, int id = 0, int value = 0);

    // The application palette realised for WM_QUERYNEWPALETTE and WM_PALETTECHANGED; TRUE
    // when it was realised (on palette displays only).
    BOOL QueryNewPalette(CWnd* pWnd);
    BOOL PaletteChanged(CWnd* pChanger, CWnd* pWnd);

    // The edit map: identifiers the Edit commands leave alone.
    void InitEditMap();
    // Adds (bRemove FALSE) or removes an identifier; TRUE when the map changed.
    BOOL ModifyEditMap(int id, BOOL bRemove);
    // 0: not an edit control of the served window, or listed in the map; 1 an edit, 2 the edit
    // of a combo box (the combo box's identifier is looked up), 3 a combo box, 4 a list box,
    // 5 a list view, 6 a list of the suite ("PIMBaseList").
    int FindEditMap(CWnd* pWnd);

    // On the focused control.
    void EditCut();
    void EditCopy();
    void EditPaste();
    int EditUndo();
    // 1 when done, -1 for a list of the suite (its host selects), 0 when nothing was done.
    int EditSelectAll();
    // Non-zero when the command is NOT available for that control of that kind.
    int CanEditCut(CWnd* pWnd, int kind);
    int CanEditCopy(CWnd* pWnd, int kind);
    int CanEditPaste(CWnd* pWnd, int kind);
    int CanEditUndo(CWnd* pWnd, int kind);
    int CanEditSelectAll(CWnd* pWnd, int kind);
    // TRUE when the screen point lies on the control and the control takes Edit commands.
    BOOL CanEditMenu(CWnd* pWnd, CPoint point);

    CWnd* m_pWnd;            // the window served; may be NULL
    CDWordArray m_EditMap;
};
