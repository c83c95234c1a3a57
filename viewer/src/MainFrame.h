// CMainFrame: the frame of one viewer window: menu, the parts library's tool bar with its
// balloon tips, a one-pane status bar that explains the range mode, the three range modes,
// copying to the clipboard and size limits that follow the picture.
#pragma once

#include "ClassLib.h"
#include "PIMBalloon.h"
#include "PIMToolBar.h"

class CViewerView;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)
public:
    CMainFrame();
    ~CMainFrame() override;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void RecalcLayout(BOOL bNotify = TRUE) override;
    void ActivateFrame(int nCmdShow = -1) override;

    // The range mode: the command (32775 face, 32778 whole, 32776 drag) whose menu item
    // carries the radio mark; 0 when none does.
    UINT RangeMode() const;
    void SelectRangeMode(UINT nMode);

    CStatusBar m_wndStatusBar;
    CPIMToolBar m_wndToolBar;
    CPIMBalloon m_wndBalloon;
    CFont* m_pAppFont;
    int m_nMinFrameWidth;
    BOOL m_bClosing;   // the frame goes at once (its picture is shown elsewhere or missing)

protected:
    CViewerView* ActiveViewerView() const;
    // Shows or hides a bar, the frame growing or shrinking by the bar's height so that the
    // picture area keeps its size.
    void ToggleBar(CControlBar& bar);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnRangeFace();
    afx_msg void OnRangeWhole();
    afx_msg void OnRangeDrag();
    afx_msg void OnEditCopy();
    afx_msg void OnViewToolBar();
    afx_msg void OnViewStatusBar();
    afx_msg void OnUpdateViewToolBar(CCmdUI* pCmdUI);
    afx_msg void OnUpdateViewStatusBar(CCmdUI* pCmdUI);
    afx_msg void OnHelpOperation();
    afx_msg void OnClose();
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnGetMinMaxInfo(MINMAXINFO* lpMMI);
    afx_msg void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
    afx_msg void OnDestroy();
    afx_msg LRESULT OnToolTip(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()
};
