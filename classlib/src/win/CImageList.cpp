/*
 * Wraps common-control image lists in owning objects and finds the object for a raw handle. Owners
 * are registered in a process-wide map under the process lock, while handles without an owner get
 * temporary wrappers in a per-thread map that needs no lock. Attach and Detach keep m_hImageList
 * and the process-wide map in step, and creation and deletion both go through them. Temporary
 * wrappers last until ClassLibDeleteTempImageLists runs on their thread.
 */
#include "CImageList.h"

#include <unordered_map>

#include "CDC.h"
#include "CGdiObject.h"
#include "ModuleState.h"
#include "ThreadState.h"

namespace {

std::unordered_map<HIMAGELIST, CImageList*>& Permanent()
{
    // Deliberately left allocated, so a static CImageList can still detach itself at process exit.
    static auto* map = new std::unordered_map<HIMAGELIST, CImageList*>;
    return *map;
}

// Temporary wrappers of this thread, freed with the other temporary maps.
struct TempImageLists {
    std::unordered_map<HIMAGELIST, CImageList*> map;
};
// Stays null until FromHandle first needs a temporary wrapper on this thread.
thread_local TempImageLists* t_temp = nullptr;

}  // namespace

// After this call, pointers this thread got from FromHandle for unowned handles are dangling, so
// they must not be kept across it.
void ClassLibDeleteTempImageLists()
{
    if (!t_temp)
        return;
    // The map is moved out and reset first, so deletion never iterates over a map that FromHandle
    // could be adding to.
    auto map = std::move(t_temp->map);
    t_temp->map.clear();
    for (auto& kv : map) {
        // Without this, the destructor would destroy an image list that the wrapper does not own.
        kv.second->m_hImageList = nullptr;
        delete kv.second;
    }
}

IMPLEMENT_DYNCREATE(CImageList, CObject)

CImageList::CImageList() : m_hImageList(nullptr) {}
CImageList::~CImageList() { DeleteImageList(); }

CImageList* CImageList::FromHandlePermanent(HIMAGELIST h)
{
    ClassLibLock lock(ClassLibProcessLock());
    auto it = Permanent().find(h);
    return it == Permanent().end() ? nullptr : it->second;
}

CImageList* CImageList::FromHandle(HIMAGELIST h)
{
    if (!h)
        return nullptr;
    if (CImageList* p = FromHandlePermanent(h))
        return p;
    if (!t_temp)
        t_temp = new TempImageLists;
    CImageList*& temp = t_temp->map[h];
    if (!temp) {
        temp = new CImageList;
        // Set directly and not through Attach, which keeps the borrowed handle out of the owners'
        // map.
        temp->m_hImageList = h;
    }
    return temp;
}

BOOL CImageList::Attach(HIMAGELIST h)
{
    if (!h || m_hImageList)
        return FALSE;
    m_hImageList = h;
    ClassLibLock lock(ClassLibProcessLock());
    Permanent()[h] = this;
    return TRUE;
}

HIMAGELIST CImageList::Detach()
{
    HIMAGELIST h = m_hImageList;
    if (h) {
        ClassLibLock lock(ClassLibProcessLock());
        auto it = Permanent().find(h);
        // Erases only this object's own entry; another wrapper registered later for the same
        // handle stays registered.
        if (it != Permanent().end() && it->second == this)
            Permanent().erase(it);
    }
    m_hImageList = nullptr;
    return h;
}

BOOL CImageList::DeleteImageList()
{
    if (!m_hImageList)
        return FALSE;
    return ImageList_Destroy(Detach());
}

// A failed creation leaves the current list untouched; a successful one destroys it before taking
// over the new handle.
BOOL CImageList::AttachCreated(HIMAGELIST h)
{
    if (!h)
        return FALSE;
    DeleteImageList();
    return Attach(h);
}

BOOL CImageList::Create(int cx, int cy, UINT nFlags, int nInitial, int nGrow)
{
    return AttachCreated(ImageList_Create(cx, cy, nFlags, nInitial, nGrow));
}

// cx is the width of one image, and the image count follows from the bitmap: 64 pixels wide with
// cx 16 gives 4 images.
BOOL CImageList::Create(UINT nBitmapID, int cx, int nGrow, COLORREF crMask)
{
    HINSTANCE h = AfxFindResourceHandle(MAKEINTRESOURCEA(nBitmapID), MAKEINTRESOURCEA(2) /* RT_BITMAP */);
    return AttachCreated(ImageList_LoadImageA(h, MAKEINTRESOURCEA(nBitmapID), cx, nGrow, crMask, IMAGE_BITMAP, 0));
}

int CImageList::GetImageCount() const { return ImageList_GetImageCount(m_hImageList); }
BOOL CImageList::SetImageCount(UINT n) { return ImageList_SetImageCount(m_hImageList, n); }
// Returns the index of the first new image, or -1 on failure. The bitmaps are copied, so the
// caller still owns them.
int CImageList::Add(CBitmap* img, CBitmap* mask)
{
    return ImageList_Add(m_hImageList, static_cast<HBITMAP>(img->GetSafeHandle()), static_cast<HBITMAP>(mask->GetSafeHandle()));
}
int CImageList::Add(CBitmap* img, COLORREF crMask)
{
    return ImageList_AddMasked(m_hImageList, static_cast<HBITMAP>(img->GetSafeHandle()), crMask);
}
int CImageList::Add(HICON hIcon) { return ImageList_AddIcon(m_hImageList, hIcon); }
// Later images move down by one index; -1 removes all of them.
BOOL CImageList::Remove(int n) { return ImageList_Remove(m_hImageList, n); }
BOOL CImageList::Replace(int n, CBitmap* img, CBitmap* mask)
{
    return ImageList_Replace(m_hImageList, n, static_cast<HBITMAP>(img->GetSafeHandle()), static_cast<HBITMAP>(mask->GetSafeHandle()));
}
int CImageList::Replace(int n, HICON hIcon) { return ImageList_ReplaceIcon(m_hImageList, n, hIcon); }
// Creates a new icon that the caller must free with DestroyIcon.
HICON CImageList::ExtractIcon(int n) { return ImageList_GetIcon(m_hImageList, n, ILD_NORMAL); }
BOOL CImageList::Draw(CDC* pDC, int n, POINT pt, UINT nStyle)
{
    return ImageList_Draw(m_hImageList, n, pDC->GetSafeHdc(), pt.x, pt.y, nStyle);
}
COLORREF CImageList::SetBkColor(COLORREF cr) { return ImageList_SetBkColor(m_hImageList, cr); }
COLORREF CImageList::GetBkColor() const { return ImageList_GetBkColor(m_hImageList); }
BOOL CImageList::GetImageInfo(int n, IMAGEINFO* p) const { return ImageList_GetImageInfo(m_hImageList, n, p); }
BOOL CImageList::GetIconSize(int* cx, int* cy) const { return ImageList_GetIconSize(m_hImageList, cx, cy); }
