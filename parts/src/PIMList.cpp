// The PIM item list.
#include "PIMList.h"

#include <ole2.h>
#include <shellapi.h>

#include <string>

#include "CCmdTarget.h"
#include "CDC.h"
#include "CWEXAObj.h"
#include "DocTipName.h"
#include "DocTipTreat.h"
#include "ModuleState.h"
#include "PIMDC.h"
#include "PIMDropTarget.h"
#include "PIMTimeFormat.h"
#include "PartsComObj.h"
#include "PartsDll.h"
#include "PartsGlobals.h"
#include "PartsPicture.h"
#include "PartsPortable.h"
#include "PartsResource.h"
#include "VEMOPartsApp.h"

namespace {

// Plans live in a container of their own; CopyPlan and GetMostPosition lock, open and close it by
// this number.
const long kPlans = 0x3000;
const long kPlanItemsA = 0x3001;   // items of flag word 259
const long kPlanItemsB = 0x3002;   // items of flag word 258
// The container opened while rows are added, and also the fallback target in ContainerOfKind.
const long kListed = 0x300E;
// The row is kind / 0x100 - 1, so kind 0x300 uses row 2. The columns are the small and the
// 32-pixel picture; OnCreate derives the 64-pixel one from the second.
const int kKindPictures[5][2] = {
    {IDB_PARTS_PLAN, IDB_PARTS_PLAN32},             // 0x100
    {IDB_PARTS_SCHEDULE, IDB_PARTS_SCHEDULE32},     // 0x200
    {IDB_PARTS_ACTION, IDB_PARTS_ACTION32},         // 0x300
    {IDB_PARTS_ADDRESS, IDB_PARTS_ADDRESS32},       // 0x400
    {IDB_PARTS_MEMO, IDB_PARTS_MEMO32},             // 0x500
};

// Indexes into MsgId, not message numbers; Notify looks the message up.
enum { kDelete = 42, kBeginDrag = 43, kSelection = 44, kOpen = 45, kDropped = 46, kMenu = 47 };

// The container an item of a kind is copied into in another database.
long ContainerOfKind(int kind)
{
    switch (kind) {
    case 0x200: return 0x3003;
    case 0x300: return 0x300C;
    case 0x500: return 0x300B;
    case 0xF00: return 0x300D;
    default: return kListed;
    }
}

bool HasExtension(const CString& name, const char* ext)
{
    int dot = name.ReverseFind('.');
    // Compares everything from the last dot, ignoring case. A dot in a folder name does no harm:
    // "C:\x.bmp\readme" yields ".bmp\readme", which matches nothing.
    return dot >= 0 && name.Mid(dot).CompareNoCase(ext) == 0;
}

bool IsPictureFile(const CString& path)
{
    return HasExtension(path, ".bmp") || HasExtension(path, ".jpg") || HasExtension(path, ".jpeg") ||
           HasExtension(path, ".upf");
}

// The caller owns the icon returned and must destroy it; Picture does so in its destructor. Null
// when the shell gives none.
HICON ShellIcon(const CString& path, bool small, bool link)
{
    SHFILEINFOA info = {};
    UINT flags = SHGFI_ICON | (small ? SHGFI_SMALLICON : SHGFI_LARGEICON) | (link ? SHGFI_LINKOVERLAY : 0);
    if (!::SHGetFileInfoA(path, 0, &info, sizeof info, flags))
        return nullptr;
    return info.hIcon;
}

}  // namespace

// The pictures of a document item.
struct CPIMList::Picture {
    HICON icon = nullptr;        // the file's small shell icon
    HICON largeIcon = nullptr;
    // Null until a view needs it; ReadImageData makes the missing ones later.
    CBitmap* picture32 = nullptr;
    CBitmap* picture64 = nullptr;
    CString path;                // the file shown (a shortcut's target)
    bool isPicture = false;
    bool link = false;

    // The image lists hold copies, so these can go while rows still show them.
    ~Picture()
    {
        if (icon)
            ::DestroyIcon(icon);
        if (largeIcon)
            ::DestroyIcon(largeIcon);
        delete picture32;
        delete picture64;
    }
};

IMPLEMENT_DYNAMIC(CPIMList, CListCtrl)

BEGIN_MESSAGE_MAP(CPIMList, CListCtrl)
    ON_WM_CREATE()
    ON_WM_DESTROY()
    ON_WM_KEYDOWN()
    ON_WM_KEYUP()
    ON_WM_CONTEXTMENU()
    ON_WM_KILLFOCUS()
    ON_WM_MOUSEWHEEL()
    ON_NOTIFY_REFLECT(NM_DBLCLK, OnDblClk)
    ON_NOTIFY_REFLECT(LVN_BEGINDRAG, OnBeginDrag)
    ON_NOTIFY_REFLECT(LVN_ITEMCHANGED, OnItemChanged)
END_MESSAGE_MAP()

CPIMList::CPIMList()
    : m_pDB(nullptr), m_lDB(0), m_pDropTarget(new CPIMDropTarget(static_cast<CPIMNotifyClass*>(this))),
      m_nViewStyle(1), m_nSecretMode(0), m_nPictureFlags(0)
{
    // The target starts with a count of 0; this is the list's own reference, given back in the
    // destructor.
    m_pDropTarget->AddRef();
    m_pDropTarget->SetDropFormat(PIMDROP_HDROP | PIMDROP_CLIPBORD);
}

CPIMList::~CPIMList()
{
    // A window that outlives the object lets go of the target (a window never registered
    // just answers that it is not).
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::RevokeDragDrop(m_hWnd);
    m_pDropTarget->Release();
    FreeCache();
}

BOOL CPIMList::Create(CWEXAObj* db, long dbId, CWnd* parent, CRect rect, UINT id, DWORD style, DWORD exStyle)
{
    // Set before CreateEx, because OnCreate runs inside that call.
    m_pDB = db;
    m_lDB = dbId;
    INITCOMMONCONTROLSEX icc = {sizeof icc, ICC_LISTVIEW_CLASSES};
    ::InitCommonControlsEx(&icc);
    return CWnd::CreateEx(exStyle | WS_EX_ACCEPTFILES, WC_LISTVIEWA, nullptr,
                          style | WS_CHILD | WS_VISIBLE | LVS_NOCOLUMNHEADER | LVS_AUTOARRANGE | LVS_REPORT, rect, parent,
                          id);
}

int CPIMList::OnCreate(LPCREATESTRUCT lpCreateStruct)
{
    if (CListCtrl::OnCreate(lpCreateStruct) == -1)
        return -1;
    if (CVEMOPartsApp* app = GetPartsApp())
        if (CFont* font = app->GetAppFont(1))
            SetFont(font, FALSE);
    // Without OLE on the thread the list takes no drops; everything else still works.
    ::RegisterDragDrop(m_hWnd, m_pDropTarget);
    m_SmallList.Create(16, 16, ILC_COLORDDB | ILC_PALETTE, 1, 10);
    m_LargeList.Create(32, 32, ILC_COLORDDB | ILC_PALETTE, 1, 10);
    m_ThumbList.Create(64, 64, ILC_COLORDDB | ILC_PALETTE, 1, 10);
    {
        // Makes the parts' own module the source of the bitmaps loaded in this block.
        CResourceScope own(g_hPartsInstance);
        CClientDC dc(this);
        for (int k = 0; k < 5; ++k) {
            m_KindPictures[k][0].LoadBitmap(kKindPictures[k][0]);
            m_KindPictures[k][1].LoadBitmap(kKindPictures[k][1]);
            CPIMDC::MakeSenterBitmap(&dc, &m_KindPictures[k][2], &m_KindPictures[k][1], 64);
        }
    }
    SetImageList(&m_SmallList, LVSIL_SMALL);
    SetImageList(&m_LargeList, LVSIL_NORMAL);
    CRect client;
    GetClientRect(&client);
    CListCtrl::InsertColumn(0, "", LVCFMT_LEFT, client.Width());
    SetRedraw(FALSE);
    ChangeViewStyle(0);
    ChangeViewStyle(1);
    SetRedraw(TRUE);
    Invalidate();
    SetFocus();
    return 0;
}

void CPIMList::OnDestroy()
{
    // The registration is taken back here, while the window handle is still valid.
    FreeCache();
    ::RevokeDragDrop(m_hWnd);
    CListCtrl::OnDestroy();
}

CPIMList::Picture* CPIMList::CachedPicture(long id) const
{
    void* p = nullptr;
    // Null for rows that are not documents, since AddTipID caches only those.
    return m_Cache.Lookup(id, p) ? static_cast<Picture*>(p) : nullptr;
}

void CPIMList::FreeCache()
{
    POSITION pos = m_Cache.GetStartPosition();
    while (pos) {
        long id = 0;
        void* p = nullptr;
        m_Cache.GetNextAssoc(pos, id, p);
        delete static_cast<Picture*>(p);
    }
    m_Cache.RemoveAll();
}

void CPIMList::Notify(int index, WPARAM wParam, LPARAM lParam)
{
    if (CWnd* parent = GetParent())
        parent->SendMessage(static_cast<UINT>(MsgId[index]), wParam, lParam);
}

void CPIMList::WidenColumn()
{
    CRect client;
    GetClientRect(&client);
    SetColumnWidth(0, client.Width());
}

int CPIMList::RowHeight() const
{
    CRect r;
    // An empty list has no row to measure and gives 0, which OnMouseWheel takes as "do not
    // scroll".
    if (GetItemCount() > 0 && GetItemRect(0, &r, LVIR_BOUNDS) && r.Height() > 0)
        return r.Height();
    return 0;
}

void CPIMList::SetDBID(long dbId)
{
    // The rows hold identifiers of the previous database, so they are dropped with the change.
    m_lDB = dbId;
    DeleteAllItems();
}

// Affects only rows added afterwards; those already shown stay.
void CPIMList::SetSecretMode(UINT mode) { m_nSecretMode = mode; }

// ---- pictures -----------------------------------------------------------------------------

bool CPIMList::DocumentPath(const CString& name, CString* path, CString* picturePath, bool* link) const
{
    CString folder;
    if (!doctip::IsSafeName(std::string(name.GetString(), name.GetLength())) ||
        m_pDB->GetDBLocation(m_lDB, 2, &folder) != 0 || folder.IsEmpty())
        return false;
    *path = folder + "\\" + name;
    if (!m_pDB->IsFileExist(*path))
        return false;
    *link = HasExtension(name, ".lnk");
    *picturePath = *path;
    CString target;
    if (*link && CDocTipTreat::GetLinkFileAhead(*path, target) && !target.IsEmpty())
        *picturePath = target;
    return true;
}

void CPIMList::AddBlank(CImageList& list, int size)
{
    CClientDC dc(this);
    CBitmap blank;
    blank.CreateCompatibleBitmap(&dc, size, size);
    CDC mem;
    mem.CreateCompatibleDC(&dc);
    CBitmap* old = mem.SelectObject(&blank);
    mem.FillSolidRect(0, 0, size, size, ::GetSysColor(COLOR_WINDOW));
    // The bitmap has to leave the device context before the image list can read it.
    mem.SelectObject(old);
    list.Add(&blank, static_cast<CBitmap*>(nullptr));   // the list keeps a copy
}

// Draws a file's thumbnail into *out. Only at size 64, and with an icon given, does a failure fall
// back to the centred icon; at 32 the caller falls back itself.
bool CPIMList::MakePicture(const CString& path, int size, CBitmap* out, HICON largeIcon)
{
    CClientDC dc(this);
    PartsPicture image;
    HBITMAP thumb = image->LoadThumbNail(path, CRect(0, 0, size, size), 1);
    if (thumb && CPIMDC::MakeCopyBitmap(&dc, out, CBitmap::FromHandle(thumb), size, size))
        return true;
    // A picture that cannot be read shows as its icon.
    if (size == 64 && largeIcon) {
        HICON icon = largeIcon;
        return CPIMDC::MakeSenterBitmap(&dc, out, &icon, 64) != FALSE;
    }
    return false;
}

// Puts an item in a new top row. Images are appended while rows are inserted at row 0, so row r
// uses image count - 1 - r, and ReadImageData and RemoveRow depend on that. Each way to InsertItem
// must therefore add exactly one image to each of the three lists. The result is 0 only when the
// item cannot be read; 1 also covers a secret item or a document without a file, which get no row.
int CPIMList::AddTipID(long id)
{
    if (!m_pDB || m_pDB->GetTip(m_lDB, 0, id) != 0)
        return 0;
    CString text;
    m_pDB->GetDisplayString(&text);
    CStringArray lines;
    lines.Add(text);
    CrLfToSpc(lines);
    text = lines[0];
    unsigned short flag = 0;
    m_pDB->GetTipFlag(&flag);
    const int kind = flag & 0xF00;
    int secret = 0;
    m_pDB->GetSecret(&secret);
    CString fileName;
    if (kind == 0xF00)
        m_pDB->GetFilename(&fileName);

    CResourceScope own(g_hPartsInstance);
    if (m_nSecretMode == 1 && secret == 1)
        return 1;
    // The index the next image will get, as each list holds one image per row. It must be read
    // before the insert.
    const int image = GetItemCount();
    if (kind >= 0x100 && kind <= 0x500) {
        const int k = kind / 0x100 - 1;
        m_SmallList.Add(&m_KindPictures[k][0], static_cast<CBitmap*>(nullptr));
        m_LargeList.Add(&m_KindPictures[k][1], static_cast<CBitmap*>(nullptr));
        m_ThumbList.Add(&m_KindPictures[k][2], static_cast<CBitmap*>(nullptr));
    } else if (kind == 0xF00) {
        CString path, shown;
        bool link = false;
        if (!DocumentPath(fileName, &path, &shown, &link))
            return 1;
        auto* picture = new Picture;
        picture->path = shown;
        picture->link = link;
        picture->isPicture = IsPictureFile(shown);
        picture->icon = ShellIcon(shown, true, link);
        picture->largeIcon = ShellIcon(shown, false, link);
        // Each list gets one picture of the row, whatever the shell gave.
        if (picture->icon)
            m_SmallList.Add(picture->icon);
        else
            AddBlank(m_SmallList, 16);
        bool large = false;
        // Thumbnails are made only for the view in use; the other view shows the icon until
        // ReadImageData runs.
        if (m_nViewStyle == 0 && picture->isPicture) {
            picture->picture32 = new CBitmap;
            if (MakePicture(shown, 32, picture->picture32, nullptr))
                large = m_LargeList.Add(picture->picture32, static_cast<CBitmap*>(nullptr)) >= 0;
        }
        if (!large && picture->largeIcon)
            large = m_LargeList.Add(picture->largeIcon) >= 0;
        if (!large)
            AddBlank(m_LargeList, 32);
        bool thumb = false;
        if (picture->isPicture && m_nViewStyle == 100) {
            picture->picture64 = new CBitmap;
            thumb = MakePicture(shown, 64, picture->picture64, picture->largeIcon) &&
                    m_ThumbList.Add(picture->picture64, static_cast<CBitmap*>(nullptr)) >= 0;
        }
        if (!thumb && picture->largeIcon) {
            CClientDC dc(this);
            CBitmap centred;
            HICON icon = picture->largeIcon;
            thumb = CPIMDC::MakeSenterBitmap(&dc, &centred, &icon, 64) &&
                    m_ThumbList.Add(&centred, static_cast<CBitmap*>(nullptr)) >= 0;
        }
        if (!thumb)
            AddBlank(m_ThumbList, 64);
        // The same item may already have a row, and its older pictures would be lost when the
        // entry is overwritten.
        delete CachedPicture(id);
        m_Cache.SetAt(id, picture);
    } else {
        // An item of a kind without a picture still takes its place in every list.
        AddBlank(m_SmallList, 16);
        AddBlank(m_LargeList, 32);
        AddBlank(m_ThumbList, 64);
    }
    InsertItem(LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM, 0, text, 0, 0, image, static_cast<LPARAM>(id));
    WidenColumn();
    // The new row may lack a thumbnail, so both sizes count as unread again.
    m_nPictureFlags = 0;
    return 1;
}

// Replaces document images of one size with thumbnails or icons. A bit per size in m_nPictureFlags
// skips the work until AddTipID clears it.
int CPIMList::ReadImageData(int size)
{
    const UINT bit = size == 32 ? 1u : 2u;
    if (m_nPictureFlags & bit)
        return 1;
    CImageList& list = size == 32 ? m_LargeList : m_ThumbList;
    const int count = GetItemCount();
    CClientDC dc(this);
    for (int row = 0; row < count; ++row) {
        Picture* p = CachedPicture(static_cast<long>(GetItemData(row)));
        if (!p)
            continue;   // not a document: its kind picture stays
        // Rows and images run in opposite directions: with 5 rows, row 0 uses image 4 and row 4
        // uses image 0.
        const int image = count - 1 - row;
        // A reference to the pointer, so a bitmap made here stays in the Picture and is not made
        // again.
        CBitmap*& made = size == 32 ? p->picture32 : p->picture64;
        if (p->isPicture && !made) {
            made = new CBitmap;
            if (!MakePicture(p->path, size, made, size == 64 ? p->largeIcon : nullptr)) {
                // Reset to null, so the icon is used below and a later pass may try again.
                delete made;
                made = nullptr;
            }
        }
        if (p->isPicture && made) {
            list.Replace(image, made, static_cast<CBitmap*>(nullptr));
        } else if (size == 32 && p->largeIcon) {
            list.Replace(image, p->largeIcon);
        } else if (p->largeIcon) {
            CBitmap centred;
            HICON icon = p->largeIcon;
            if (CPIMDC::MakeSenterBitmap(&dc, &centred, &icon, 64))
                list.Replace(image, &centred, static_cast<CBitmap*>(nullptr));
        }
    }
    m_nPictureFlags |= bit;
    return 1;
}

void CPIMList::ChangeViewStyle(UINT view)
{
    // 0 shows 32-pixel icons, 1 the report and 100 the 64-pixel thumbnails; other values change
    // nothing.
    if (view != 0 && view != 1 && view != 100)
        return;
    CWaitCursor wait;
    m_nViewStyle = view;
    if (view == 1) {
        ModifyStyle(LVS_TYPEMASK, LVS_REPORT);
        WidenColumn();
    } else {
        // The images are completed before their list is attached, so the view does not switch to
        // unfinished ones.
        ReadImageData(view == 0 ? 32 : 64);
        SetImageList(view == 0 ? &m_LargeList : &m_ThumbList, LVSIL_NORMAL);
        ModifyStyle(LVS_TYPEMASK, LVS_ICON);
        Arrange(LVA_DEFAULT);
        Scroll(CSize(0, 1));
        Scroll(CSize(0, -1));
        SetFocus();
    }
    Invalidate();
}

// ---- rows ----------------------------------------------------------------------------------

void CPIMList::SetSelectTips(CSelectTips* tips)
{
    DeleteAllItems();
    if (!tips || !m_pDB)
        return;
    m_pDB->FukuroOpen(m_lDB, kListed);
    for (int i = 0; i < tips->GetCount(); ++i)
        AddTipID(tips->GetAt(i));
    m_pDB->FukuroClose(m_lDB, kListed);
}

// Gives the identifiers of all rows, selected or not; GetSelectItems gives the selected ones.
int CPIMList::GetSelectTips(CSelectTips* tips)
{
    if (!tips)
        return 0;
    const int count = GetItemCount();
    for (int row = 0; row < count; ++row)
        tips->Add(static_cast<long>(GetItemData(row)));
    return count;
}

int CPIMList::GetSelectItems(CSelectTips* tips)
{
    int n = 0;
    POSITION pos = GetFirstSelectedItemPosition();
    while (pos) {
        const int row = GetNextSelectedItem(pos);
        // With null only the count is wanted.
        if (tips)
            tips->Add(static_cast<long>(GetItemData(row)));
        ++n;
    }
    return n;
}

// Index -1 addresses every row at once.
void CPIMList::AllSelectItem() { SetItemState(-1, LVIS_SELECTED, LVIS_SELECTED); }

// Takes out a row with its image in each list and renumbers the images of the rows above. With 5
// rows, removing row 1 removes image 3; row 0 used image 4 and now gets 5 - 2 - 0 = 3. Rows below
// used lower images and keep them.
void CPIMList::RemoveRow(int row)
{
    const int count = GetItemCount();
    // Read before DeleteItem, after which the row number means another item.
    const long id = static_cast<long>(GetItemData(row));
    const int image = count - 1 - row;
    m_SmallList.Remove(image);
    m_LargeList.Remove(image);
    m_ThumbList.Remove(image);
    DeleteItem(row);
    // The rows above it used the images after the removed one: one down each.
    for (int r = 0; r < row; ++r)
        SetItem(r, 0, LVIF_IMAGE, nullptr, count - 2 - r, 0, 0, 0);
    // The cached pictures may serve another row with the same identifier and go only with the last
    // one.
    bool shared = false;
    for (int r = 0; r < count - 1 && !shared; ++r)
        shared = static_cast<long>(GetItemData(r)) == id;
    if (!shared) {
        delete CachedPicture(id);
        m_Cache.RemoveKey(id);
    }
}

// Removes the topmost row with this identifier; further rows of the same item stay.
int CPIMList::DeleteTipID(long id)
{
    for (int row = 0; row < GetItemCount(); ++row) {
        if (static_cast<long>(GetItemData(row)) == id) {
            RemoveRow(row);
            return 1;
        }
    }
    return 0;
}

int CPIMList::DeleteSelectItems()
{
    int removed = 0;
    // From the bottom up, so a removal does not shift the rows still to be looked at.
    for (int row = GetItemCount() - 1; row >= 0; --row) {
        if (GetItemState(row, LVIS_SELECTED) & LVIS_SELECTED) {
            RemoveRow(row);
            removed = 1;
        }
    }
    return removed;
}

BOOL CPIMList::DeleteAllItems()
{
    FreeCache();
    // The image lists exist only once OnCreate has run; before that there is nothing to empty.
    if (m_SmallList.GetSafeHandle()) {
        m_SmallList.Remove(-1);
        m_LargeList.Remove(-1);
        m_ThumbList.Remove(-1);
    }
    return CListCtrl::DeleteAllItems();
}

// ---- copying -------------------------------------------------------------------------------

int CPIMList::DropDataCopy(int current, int max, CPIMDropCopy* out, CPIMDropData* in)
{
    if (!out || !in)
        return 0;
    // The drop's file list is let go here; the drop target then leaves it alone.
    auto takeFiles = [&](bool keep) {
        HDROP drop = static_cast<HDROP>(in->fileDrop);
        if (!drop)
            return 0;
        const UINT n = ::DragQueryFileA(drop, 0xFFFFFFFF, nullptr, 0);
        // With `keep` false the names are skipped, but the list is still released and the count
        // returned.
        for (UINT i = 0; keep && i < n; ++i) {
            char name[MAX_PATH] = {};
            if (::DragQueryFileA(drop, i, name, MAX_PATH))
                out->files.Add(name);
        }
        ::DragFinish(drop);
        // The cleared handle tells the target's FreeUntakenDrop that the block is gone.
        in->fileDrop = nullptr;
        return static_cast<int>(n);
    };
    out->format = in->format;
    if (in->format & PIMDROP_CLIPBORD) {
        // With current 8 and max 10, two items give 9 and fit, while three give 10 and are
        // refused. The wider type keeps a large count from overflowing the sum.
        if (current + static_cast<long long>(in->tipCount) - 1 >= max) {
            // Only file mode 0 brings a file list along, and a refusal must release it too.
            if (in->fileMode == 0)
                takeFiles(false);
            return 0;
        }
        out->sourceDb = in->sourceDb;
        for (DWORD i = 0; i < in->tipCount && in->tipIds; ++i)
            out->tips.Add(static_cast<long>(in->tipIds[i]));
        out->sourceKind = in->sourceKind;
        out->extraValue = in->extraValue;
        out->fileMode = in->fileMode;
        if (in->fileMode == 0)
            takeFiles(true);
        return 1;
    }
    if (in->format & PIMDROP_HDROP) {
        const int names = takeFiles(true);
        // The number of files is known only after the list has been read, so a refusal empties
        // what was collected.
        if (current + names - 1 >= max) {
            out->files.RemoveAll();
            return 0;
        }
        return 1;
    }
    return 0;
}

// Brings dropped items into a database and, on request, into the rows. Within one database nothing
// is copied: the same identifiers are just shown and newIds stays untouched. Between databases
// each item is copied by its kind, and the first error ends the loop. That error is returned even
// though earlier copies remain.
long CPIMList::PasteBordCopyTips(CWEXAObj* db, long dstDb, CSelectTips* newIds, CPIMDropCopy& drop, int show)
{
    if (!db || (drop.tips.GetCount() == 0 && drop.files.GetSize() == 0))
        return 0;
    CSelectTips made;
    long err = 0;
    if (drop.sourceDb == dstDb) {
        AddTips(&made, drop.tips);
    } else {
        for (int i = 0; i < drop.tips.GetCount() && err == 0; ++i) {
            const long id = drop.tips.GetAt(i);
            // Loads the item into the database object, from which GetTipFlag then reads.
            err = db->GetTip(drop.sourceDb, 0, id);
            if (err)
                break;
            unsigned short flag = 0;
            db->GetTipFlag(&flag);
            const int kind = flag & 0xF00;
            long newId = 0;
            if (kind == 0x100) {
                // Advise is 0 here because one notice for all copies follows after the loop.
                err = CopyPlan(db, dstDb, &newId, drop.sourceDb, id, 0);
                if (err == 0)
                    made.Add(newId);
            } else if (kind == 0xF00) {
                CDocTipTreat docs(db, dstDb, this);
                CSelectTips one, copied;
                one.Add(id);
                err = docs.DropCopyTips(drop.sourceDb, one, &copied, 0);
                // Added without looking at the error, so documents copied before a failure still
                // count.
                AddTips(&made, copied);
            } else {
                err = db->CopyTip(drop.sourceDb, id, dstDb, ContainerOfKind(kind), &newId);
                if (err == 0)
                    made.Add(newId);
            }
        }
        // Whatever was copied is told, also when a later item failed.
        if (made.GetCount() > 0)
            db->BeginAdviseData(dstDb);
        if (newIds)
            AddTips(newIds, made);
    }
    // Rows are added only if this list shows the database the copies went to.
    if (show == 1 && db == m_pDB && dstDb == m_lDB) {
        db->FukuroOpen(dstDb, kListed);
        for (int i = 0; i < made.GetCount(); ++i)
            AddTipID(made.GetAt(i));
        db->FukuroClose(dstDb, kListed);
    }
    return err;
}

// Copies a plan with its items: first the plan and a new container named by its memo, then a free
// display position, then the items, and last the membership of them all in the new container. An
// error in a plan step returns at once and leaves what was already made; an item that fails is
// only left out.
long CPIMList::CopyPlan(CWEXAObj* db, long dstDb, long* newId, long srcDb, long planId, int advise)
{
    if (!db || !newId)
        return 1;
    // Taken once, so that the plan and its items carry the same entry time.
    const CPIMTime now = CPIMTime::GetTickCount();
    long err = db->GetTip(srcDb, 0, planId);
    if (err)
        return err;
    long sourceContainer = 0;
    CString memo;
    // Read now, because the calls below load other items into the same database object.
    db->GetParentPlanFukuro(&sourceContainer);
    db->GetMemo(&memo);
    long container = 0;
    if (srcDb == dstDb) {
        err = db->FukuroCreate(dstDb, memo, &container);
        if (err == 0)
            err = db->DupTip(dstDb, planId, kPlans, newId);
    } else {
        err = db->CopyTip(srcDb, planId, dstDb, kPlans, newId);
        if (err == 0)
            err = db->FukuroCreate(dstDb, memo, &container);
    }
    if (err)
        return err;
    long position = GetMostPosition(db, dstDb, *newId);
    // -1 means that all ten positions are taken, and the copy then shares position 1. It must be
    // tested before the mask below, which -1 would match as well.
    if (position == -1) {
        position = 1;
    } else if ((static_cast<unsigned long>(position) & 0xFF000000u) == 0xFF000000u) {
        // The mark is stripped: 0xFF000003 becomes position 3.
        position &= 0xF;
    }
    // Anything but a position 1-10 is the plans' container failing: the copy stops there.
    if (position < 1 || position > 10)
        return position;
    // The position search has walked through other plans, so the copy is loaded again before its
    // fields are set.
    err = db->GetTip(dstDb, kPlans, *newId);
    if (err)
        return err;
    db->SetParentPlanFukuro(container);
    db->SetEntryDay(now);
    // Positions count from 1 here but are stored from 0.
    db->SetDisplayPosition(static_cast<int>(position - 1));
    err = db->FukuroLockOpen(dstDb, kPlans);
    if (err == 0)
        err = db->PutTipNoEntryDay(dstDb, kPlans, newId);
    db->FukuroClose(dstDb, kPlans);
    if (err)
        return err;
    CSelectTips items, copied;
    if (sourceContainer)
        db->GetTipList(srcDb, sourceContainer, &items);
    for (int i = 0; i < items.GetCount(); ++i) {
        const long item = items.GetAt(i);
        // The plan can be in its own container's list and has been copied already. Items that
        // cannot be read are skipped.
        if (item == planId || db->GetTip(srcDb, 0, item) != 0)
            continue;
        unsigned short flag = 0;
        db->GetTipFlag(&flag);
        const long target = flag == 258 ? kPlanItemsB : flag == 259 ? kPlanItemsA : 0;
        if (!target)
            continue;   // plan items are of these two flag words only
        long copy = 0;
        long rc = srcDb == dstDb ? db->DupTip(dstDb, item, target, &copy) : db->CopyTip(srcDb, item, dstDb, target, &copy);
        if (rc == 0 && copy != 0) {
            db->SetParentPlanFukuro(container);
            db->SetEntryDay(now);
            rc = db->FukuroLockOpen(dstDb, target);
            if (rc == 0)
                rc = db->PutTipNoEntryDay(dstDb, target, &copy);
            db->FukuroClose(dstDb, target);
            // Only items that were copied and stored get into the new container.
            if (rc == 0)
                copied.Add(copy);
        }
    }
    copied.Add(*newId);
    err = db->FukuroLockOpen(dstDb, container);
    if (err == 0)
        err = db->PutTipToFukuro(dstDb, container, copied);
    db->FukuroClose(dstDb, container);
    if (err)
        return err;
    if (advise == 1)
        db->BeginAdviseData(dstDb);
    return 0;
}

// Reads the plan's times and stored position for the search below. An error comes back lowered by
// 0x10000000: error 5 becomes 0xF0000005, which is negative and so never looks like a position.
long CPIMList::GetMostPosition(CWEXAObj* db, long dbId, long planId)
{
    if (!db)
        return 1 - 0x10000000L;
    long err = db->GetTip(dbId, 0, planId);
    if (err)
        return err - 0x10000000L;
    CPIMTime start, end;
    db->GetStartTime(&start);
    db->GetEndTime(&end);
    int own = -1;
    db->GetDisplayPosition(&own);
    // Turns the stored position, counted from 0, into one counted from 1; the initial -1 becomes
    // 0, meaning none.
    return GetMostPosition(db, dbId, planId, own + 1, start, end, 1);
}

// Finds the lowest display position, 1 to 10, not used by a plan that overlaps in time. If the
// plan's own position is free too, the result carries 0xFF000000 as a mark: with 1 and 2 taken and
// own position 4 free it is 0xFF000003. -1 means that none is free. With openContainer 0 the
// caller must have the container open already.
long CPIMList::GetMostPosition(CWEXAObj* db, long dbId, long planId, int ownPosition, CPIMTime start, CPIMTime end,
                               int openContainer)
{
    if (!db)
        return static_cast<long>(1 + 0xF0000000UL);
    if (openContainer) {
        long err = db->FukuroOpen(dbId, kPlans);
        if (err) {
            db->FukuroClose(dbId, kPlans);
            return static_cast<long>(static_cast<unsigned long>(err) + 0xF0000000UL);
        }
    }
    bool taken[10] = {};
    int takenCount = 0;
    long position = 0;
    db->FukuroSeek(dbId, kPlans, 0, 0, &position);
    // Ten taken positions settle the answer, so the walk can stop early; an identifier of 0 marks
    // its end.
    while (takenCount < 10) {
        const long id = PartsNextTip(db, dbId, kPlans);
        if (id == 0)
            break;
        // The plan must not block its own position.
        if (id == planId)
            continue;
        CPIMTime s, e;
        int p = -1;
        db->GetStartTime(&s);
        db->GetEndTime(&e);
        db->GetDisplayPosition(&p);
        // Positions outside 0 to 9 would fall outside the array, and a plan counts only if its
        // time overlaps.
        if (p >= 0 && p <= 9 && !taken[p] && CheckOverlapDate(start, end, s, e)) {
            taken[p] = true;
            ++takenCount;
        }
    }
    if (openContainer)
        db->FukuroClose(dbId, kPlans);
    int first = -1;
    for (int i = 0; i < 10 && first < 0; ++i)
        if (!taken[i])
            first = i;
    if (first < 0)
        return -1;
    long result = first + 1;
    const int own = ownPosition - 1;
    if (own >= 0 && own <= 9 && !taken[own])
        result = static_cast<long>(0xFF000000UL + static_cast<unsigned long>(result));
    return result;
}

// Both ends belong to a span, so 9-10 and 10-11 overlap. Testing the ends both ways also catches
// one span inside the other: for 9-12 and 10-11 only the second span's ends lie within the first.
int CPIMList::CheckOverlapDate(CPIMTime s1, CPIMTime e1, CPIMTime s2, CPIMTime e2)
{
    auto within = [](const CPIMTime& t, const CPIMTime& from, const CPIMTime& to) { return from <= t && t <= to; };
    return within(s1, s2, e2) || within(e1, s2, e2) || within(s2, s1, e1) || within(e2, s1, e1) ? 1 : 0;
}

// ---- drag and drop, keys, mouse -----------------------------------------------------------

DWORD CPIMList::OnDragOver(CPIMDropData* data, DWORD, CPoint, DWORD)
{
    // Items of source kind 1 from another database show the copy effect; the rest is left to the
    // drop target's rules by the value it knows as kDefault.
    if (data && (data->format & PIMDROP_CLIPBORD) && data->sourceDb != m_lDB && data->sourceKind == 1)
        return DROPEFFECT_COPY;
    return 0xFFFFFFFF;
}

void CPIMList::OnDropOperation(CPIMDropData& data)
{
    // The record lives only during this call, so the parent must take what it needs before
    // returning.
    Notify(kDropped, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&data));
}

void CPIMList::OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_DELETE && GetSelectedCount() > 0)
        Notify(kDelete, reinterpret_cast<WPARAM>(this), 0);
    CListCtrl::OnKeyDown(nChar, nRepCnt, nFlags);
}

void CPIMList::OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags)
{
    if (nChar == VK_RETURN && GetSelectedCount() > 0)
        Notify(kOpen, reinterpret_cast<WPARAM>(this), 0);
    CListCtrl::OnKeyUp(nChar, nRepCnt, nFlags);
}

void CPIMList::OnContextMenu(CWnd* pWnd, CPoint pos)
{
    if (GetItemCount() > 0) {
        // A local copy whose address is passed; what the parent does to it does not reach the base
        // class call.
        CPoint cursor = pos;
        Notify(kMenu, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&cursor));
    }
    CListCtrl::OnContextMenu(pWnd, pos);
}

void CPIMList::OnKillFocus(CWnd* pNewWnd)
{
    SetItemState(-1, 0, LVIS_SELECTED | LVIS_FOCUSED);
    CListCtrl::OnKillFocus(pNewWnd);
}

BOOL CPIMList::OnMouseWheel(UINT nFlags, short zDelta, CPoint pt)
{
    const int rowHeight = RowHeight();
    // A wheel step of 120 gives -120 / 40 = -3, so three rows up; movements below 40 are rounded
    // to nothing. While the mouse is captured the list does not scroll.
    if (!::GetCapture() && rowHeight > 0)
        Scroll(CSize(0, (-zDelta / 40) * rowHeight));
    return CListCtrl::OnMouseWheel(nFlags, zDelta, pt);
}

void CPIMList::OnDblClk(NMHDR*, LRESULT* pResult)
{
    if (GetSelectedCount() > 0)
        Notify(kOpen, reinterpret_cast<WPARAM>(this), 0);
    *pResult = 0;
}

void CPIMList::OnBeginDrag(NMHDR*, LRESULT* pResult)
{
    if (GetSelectedCount() > 0)
        Notify(kBeginDrag, reinterpret_cast<WPARAM>(this), 0);
    *pResult = 0;
}

void CPIMList::OnItemChanged(NMHDR* pNMHDR, LRESULT* pResult)
{
    const NMLISTVIEW* change = reinterpret_cast<NMLISTVIEW*>(pNMHDR);
    // Looks at the old and the new state, so the parent hears of rows losing the selection as well
    // as gaining it, but not of mere focus changes.
    if ((change->uNewState | change->uOldState) & LVIS_SELECTED)
        Notify(kSelection, reinterpret_cast<WPARAM>(this), 0);
    *pResult = 0;
}
