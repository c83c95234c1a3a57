// CViewerDoc: one picture (owned; NULL until a file is loaded).
#pragma once

#include "CPixmora.h"
#include "ClassLib.h"

class CViewerDoc : public CDocument {
    DECLARE_DYNCREATE(CViewerDoc)
public:
    CViewerDoc();
    ~CViewerDoc() override;

    // A new picture from the file: on success the old one goes, the title and the path
    // name become the file's (and it joins the recent-file list); on failure the old
    // picture stays and FALSE is answered.
    BOOL LoadPicture(LPCSTR lpszPath);
    void Serialize(CArchive& ar) override;

    CPixmora* m_pPicture;
};
