/*
 * Keeps one picture for each document: a new file is loaded into an object of its own, which takes
 * the old one's place only after success.
 */
#include "ViewerDoc.h"

IMPLEMENT_DYNCREATE(CViewerDoc, CDocument)

CViewerDoc::CViewerDoc() : m_pPicture(nullptr) {}

CViewerDoc::~CViewerDoc() { delete m_pPicture; }

BOOL CViewerDoc::LoadPicture(LPCSTR lpszPath)
{
    if (!lpszPath || !*lpszPath)
        return FALSE;
    auto* picture = new CPixmora;
    if (!picture->Load(lpszPath)) {
        delete picture;
        return FALSE;
    }
    delete m_pPicture;
    m_pPicture = picture;
    SetTitle(lpszPath);
    SetPathName(lpszPath, TRUE);
    return TRUE;
}

void CViewerDoc::Serialize(CArchive&) {}
