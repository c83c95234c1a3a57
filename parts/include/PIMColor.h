// CPIMColor: a drop-down list of sixteen colours, each item a framed swatch; the last item
// ("その他", other) takes any colour that is not in the list. CPIMColorDialog: the system's
// colour dialog under the suite's name.
#pragma once

#include <windows.h>

#include "CButton.h"
#include "CColorDialog.h"
#include "PartsApi.h"

// The items, in order: black, blue, green, cyan, red, magenta, yellow, white, dark grey, and
// the light forms of blue, green, cyan, red, magenta and yellow; the last, the other-colour
// item, starts as RGB(0, 128, 255).
enum { PIMCOLOR_COUNT = 16, PIMCOLOR_ITEM_HEIGHT = 15, PIMCOLOR_LIST_HEIGHT = 122 };

class PARTS_API CPIMColor : public CComboBox {
    DECLARE_DYNAMIC(CPIMColor)
public:
    CPIMColor();
    ~CPIMColor() override;

    // An owner-drawn drop-down list (CBS_OWNERDRAWFIXED | CBS_DROPDOWNLIST, never
    // CBS_OWNERDRAWVARIABLE), filled with the colours when it is made.
    virtual BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
    // Selects the first item of that colour; a colour that no item has goes to the last item.
    void SetColor(COLORREF color);
    // The colour of the selected item (both forms, so that callers declared either way link).
    COLORREF GetColor();
    COLORREF GetColor() const;

    void PreSubclassWindow() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
    void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
    void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

protected:
    // The sixteen items, item 0 selected; FALSE when an item cannot be stored.
    BOOL FillColors();
    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg HBRUSH OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor);
    afx_msg void OnDropDown();
    afx_msg void OnCloseUp();
    DECLARE_MESSAGE_MAP()

public:
    BOOL m_bFillOnSubclass;   // 1 after construction (dialog controls), 0 after Create
    BOOL m_bDroppedDown;
};

class PARTS_API CPIMColorDialog : public CColorDialog {
    DECLARE_DYNAMIC(CPIMColorDialog)
public:
    explicit CPIMColorDialog(COLORREF clrInit = 0, DWORD dwFlags = 0, CWnd* pParentWnd = nullptr);
    ~CPIMColorDialog() override;
};
