// CViewerView: the picture of its document, centred; the range selection in three modes
// (face, whole picture, dragged rectangle); dragging the selection out as a temporary picture
// file; taking picture files dropped on it; Open, Save As, sending over infrared, the
// associated program; and the viewer control through which it gets its picture's path.
#pragma once

#include "ClassLib.h"
#include "Rux.h"

class CViewerDoc;
class CMainFrame;

class CViewerView : public CScrollView {
    DECLARE_DYNCREATE(CViewerView)
public:
    CViewerView();
    ~CViewerView() override;

    CViewerDoc* GetViewerDoc() const;
    CMainFrame* GetViewerFrame() const;
    // The selection in picture coordinates (empty: none).
    CRect Selection() const { return m_rectSelect; }
    // Where the picture's top-left lies in the client area (non-zero while the view is larger).
    CPoint PictureOffset() const { return m_ptOffset; }

    // Loads a picture file into the document and fits the window to it (the module's state
    // current); a picture that cannot be read is reported and changes nothing.
    void LoadFile(LPCSTR lpszPath);
    // The viewer control of the window.
    CRux& Control() { return m_rux; }

    void OnDraw(CDC* pDC) override;
    void OnInitialUpdate() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;

    DROPEFFECT OnDragEnter(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    DROPEFFECT OnDragOver(COleDataObject* pDataObject, DWORD dwKeyState, CPoint point) override;
    BOOL OnDrop(COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point) override;

    // Replaces a shell link's path by its target's; FALSE (and the path kept) when the link
    // cannot be read.
    static BOOL ResolveLink(CString& path);

protected:
    void UpdateOffset();
    CRect PictureRect() const;             // in picture coordinates: (0, 0, w, h)
    CRect PlacedPictureRect() const;       // the picture as it lies in the client area
    CPoint ToPicture(CPoint client) const;
    BOOL InPicture(CPoint client) const;
    void DrawTracker(const CRect& selection);
    void SelectFace(CPoint client);
    void SelectWhole();
    void SelectDragged(CPoint client);
    void SelectByMode(CPoint client);
    void ClearSelection();
    // Drags the selection out as a temporary picture file; byPoint: started by the right
    // button at a point (the selection goes afterwards).
    void DragOut(BOOL byPoint);
    // The picture file a drop brings, resolved when it is a link; empty when the drop is
    // none the viewer takes.
    CString DroppedPicture(COleDataObject* pDataObject) const;
    void CloseViewer();
    // Moves the new frame out of sight and closes it (it shows nothing to keep).
    void CloseNewFrame();
    void ShowBox(UINT nIDText, UINT nType);

    afx_msg int OnCreate(LPCREATESTRUCT lpCreateStruct);
    afx_msg void OnSize(UINT nType, int cx, int cy);
    afx_msg BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    afx_msg void OnLButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnLButtonUp(UINT nFlags, CPoint point);
    afx_msg void OnRButtonDown(UINT nFlags, CPoint point);
    afx_msg void OnMouseMove(UINT nFlags, CPoint point);
    afx_msg void OnClose();
    afx_msg BOOL OnQueryNewPalette();
    afx_msg void OnPaletteChanged(CWnd* pFocusWnd);
    afx_msg void OnFileOpen();
    afx_msg void OnFileSaveAs();
    afx_msg void OnRefresh();
    afx_msg void OnFit();
    afx_msg void OnSendIrTranP();
    afx_msg void OnUpdateSendIrTranP(CCmdUI* pCmdUI);
    afx_msg void OnAssociated();
    afx_msg void OnCloseViewer();
    BOOL OnRuxNotice();
    BOOL OnRuxClose();
    BOOL OnRuxEnableFrame(BOOL bEnable);
    DECLARE_MESSAGE_MAP()
    DECLARE_EVENTSINK_MAP()

    CRect m_rectSelect;
    CPoint m_ptClick;          // (-1, -1): none
    CPoint m_ptOffset;
    CRux m_rux;
    COleDropTarget m_dropTarget;
    CString m_strTempFolder;   // with its trailing "\"
    HCURSOR m_hCursorFace;
    HCURSOR m_hCursorDrag;
    HCURSOR m_hCursorWhole;
};
