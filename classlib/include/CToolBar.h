// Control bars over the common controls: CControlBar, CToolBar (buttons from a tool-bar
// resource and its bitmap, found through the resource chain) and CStatusBar (panes with
// texts from the string table). A bar keeps itself along its parent's edge (CBRS_TOP or
// CBRS_BOTTOM) when the parent lays it out (RecalcLayout); bars on one edge stack.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include "CArray.h"
#include "CWnd.h"

#define CBRS_ALIGN_TOP 0x1000L
#define CBRS_ALIGN_BOTTOM 0x4000L
#define CBRS_TOOLTIPS 0x0010L
#define CBRS_FLYBY 0x0020L
#define CBRS_SIZE_DYNAMIC 0x0400L
#define CBRS_TOP (CBRS_ALIGN_TOP)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM)
#define AFX_IDW_TOOLBAR 0xE800
#define AFX_IDW_STATUS_BAR 0xE801
#define ID_SEPARATOR 0
// Status-bar pane styles.
#define SBPS_NORMAL 0x0000
#define SBPS_NOBORDERS 0x0100
#define SBPS_POPOUT 0x0200
#define SBPS_OWNERDRAW 0x1000
#define SBPS_DISABLED 0x04000000
#define SBPS_STRETCH 0x08000000

class CLASSLIB_API CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
public:
    CControlBar();
    ~CControlBar() override;
    DWORD GetBarStyle() const { return m_dwStyle; }
    // The CBRS_ styles; those a bar acts on (CBRS_TOOLTIPS of a tool bar) take effect at once,
    // also on a bar made before.
    virtual void SetBarStyle(DWORD dwStyle);
    int GetCount() const;
    // Moves the bar to its edge of the parent's whole client area; returns its height.
    int RecalcLayout();
    // Moves the bar to its edge (top or bottom) of area, the part of the parent's client area
    // that the bars laid out before it have left, and takes its height off that edge, so
    // that several bars on one edge stack; returns its height.
    int RecalcLayout(CRect& area);

protected:
    // Sizes the bar to its contents for the given width and returns its height.
    virtual int CalcBarHeight(int nWidth);
    DWORD m_dwStyle;
};

class CLASSLIB_API CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    CToolBar();
    ~CToolBar() override;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP, UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP, UINT nID = AFX_IDW_TOOLBAR);
    // The buttons and picture of a tool-bar resource; FALSE when either is missing or bad.
    BOOL LoadToolBar(LPCSTR lpszResourceName);
    BOOL LoadToolBar(UINT nIDResource) { return LoadToolBar(MAKEINTRESOURCEA(nIDResource)); }
    BOOL LoadBitmap(LPCSTR lpszResourceName);
    BOOL LoadBitmap(UINT nIDResource) { return LoadBitmap(MAKEINTRESOURCEA(nIDResource)); }
    // One button per identifier; ID_SEPARATOR makes a separator. NULL: that many separators.
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    int GetCount() const;   // buttons and separators
    void SetSizes(SIZE sizeButton, SIZE sizeImage);
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    // With CBRS_TOOLTIPS the bar gets a tool-tip control with one tool per button, whose text
    // is the part after "\n" of the string of the button's command (none when there is no
    // such part); without it the tips are switched off.
    void SetBarStyle(DWORD dwStyle) override;
    // Enables and checks each button as the target's ON_UPDATE_COMMAND_UI handlers say.
    void OnUpdateCmdUI(CCmdTarget* pTarget, BOOL bDisableIfNoHandler);

protected:
    int CalcBarHeight(int nWidth) override;
    afx_msg void OnToolTipText(UINT nID, NMHDR* pNMHDR, LRESULT* pResult);
    SIZE m_sizeImage;
    HBITMAP m_hbmImage;
    char m_szTipA[80];    // the text of the tip being shown
    WCHAR m_szTipW[80];
    DECLARE_MESSAGE_MAP()
};

class CLASSLIB_API CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar();
    ~CStatusBar() override;
    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, UINT nID = AFX_IDW_STATUS_BAR);
    // One pane per identifier, its text the string of that identifier (empty for ID_SEPARATOR).
    BOOL SetIndicators(const UINT* lpIDArray, int nIDCount);
    BOOL SetPaneText(int nIndex, LPCSTR lpszNewText, BOOL bUpdate = TRUE);
    CString GetPaneText(int nIndex) const;
    int GetCount() const { return m_ids.GetSize(); }
    UINT GetItemID(int nIndex) const;
    int CommandToIndex(UINT nIDFind) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    // A pane's identifier, style (SBPS_) and text width in pixels. Once a pane has a width
    // of its own, every pane is as wide as its width plus its borders, and SBPS_STRETCH panes
    // share what is left of the bar.
    void SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth);
    void GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const;
    UINT GetPaneStyle(int nIndex) const;
    void SetPaneStyle(int nIndex, UINT nStyle);

protected:
    int CalcBarHeight(int nWidth) override;
    BOOL LayoutPanes(int nWidth = -1);
    CUIntArray m_ids;
    CUIntArray m_paneStyles;
    CDWordArray m_paneWidths;   // (DWORD)-1: no width of its own
};
