/*
 * Connects OLE drag and drop to overridable C++ handlers. Register hands OLE a COM object, which
 * turns the drag calls it receives into calls of the owning COleDropTarget, with client
 * coordinates and under the module state of the window. The default handlers pass the call on to
 * the window's CView and refuse for any other window. A map from window to target, guarded by the
 * process lock, lets ClassLibRevokeDropTarget find a target from the handle alone. After Revoke a
 * late drag call finds no window and answers with no effect.
 */
#include "COleDropTarget.h"

#include <unordered_map>

#include "CFrameWnd.h"
#include "CWnd.h"
#include "ComObject.h"
#include "ModuleState.h"
#include "ThreadState.h"

struct ClassLibDropTarget final : public ClassLibComObject<IDropTarget> {
    // Cleared by the COleDropTarget destructor, because OLE may still hold a reference to this
    // object after its owner has gone.
    COleDropTarget* owner;
    COleDataObject data;           // what is being dragged over the window now
    DWORD lastEffect = DROPEFFECT_NONE;

    explicit ClassLibDropTarget(COleDropTarget* p) : ClassLibComObject(IID_IDropTarget), owner(p) {}


    // The registered window's object and the point in its client coordinates; NULL when the
    // target has let go of its window.
    CWnd* Window(POINTL pt, CPoint& client) const
    {
        if (!owner || !owner->m_hWnd || !::IsWindow(owner->m_hWnd))
            return nullptr;
        POINT p = {pt.x, pt.y};
        ::ScreenToClient(owner->m_hWnd, &p);
        client = CPoint(p.x, p.y);
        return CWnd::FromHandle(owner->m_hWnd);
    }

    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* obj, DWORD keys, POINTL pt, DWORD* effect) override
    {
        if (!effect)
            return E_INVALIDARG;
        // On entry *effect holds what the drag source permits. It is read first and then set to
        // none, so that the early return below refuses the drop.
        DWORD allowed = *effect;
        *effect = DROPEFFECT_NONE;
        data.Release();
        CPoint p;
        CWnd* w = Window(pt, p);
        if (!w || !obj)
            return S_OK;
        // This reference goes with the TRUE given to Attach: data keeps the object between the
        // calls of one drag and gives it up in Release.
        obj->AddRef();
        data.Attach(obj, TRUE);
        AFX_MAINTAIN_STATE state(StateOf());
        // The mask keeps the answer within what the source permits: if it permits copy (1) and the
        // handler answers move (2), 2 & 1 is 0 and the drag is refused.
        lastEffect = owner->OnDragEnter(w, &data, keys, p) & allowed;
        *effect = lastEffect;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL pt, DWORD* effect) override
    {
        if (!effect)
            return E_INVALIDARG;
        DWORD allowed = *effect;
        *effect = DROPEFFECT_NONE;
        CPoint p;
        CWnd* w = Window(pt, p);
        if (!w || !data.m_lpDataObject)
            return S_OK;
        AFX_MAINTAIN_STATE state(StateOf());
        lastEffect = owner->OnDragOver(w, &data, keys, p) & allowed;
        *effect = lastEffect;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE DragLeave() override
    {
        // The handler hears of a leave only if a DragEnter left data here, but data is released in
        // either case.
        if (owner && owner->m_hWnd && ::IsWindow(owner->m_hWnd) && data.m_lpDataObject) {
            AFX_MAINTAIN_STATE state(StateOf());
            owner->OnDragLeave(CWnd::FromHandle(owner->m_hWnd));
        }
        data.Release();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* obj, DWORD keys, POINTL pt, DWORD* effect) override
    {
        if (!effect)
            return E_INVALIDARG;
        DWORD allowed = *effect;
        *effect = DROPEFFECT_NONE;
        CPoint p;
        CWnd* w = Window(pt, p);
        if (!w || !obj) {
            data.Release();
            return S_OK;
        }
        // A drop normally brings the object DragEnter attached; a different one takes its place
        // before the handlers see it.
        if (obj != data.m_lpDataObject) {
            obj->AddRef();
            data.Attach(obj, TRUE);
        }
        AFX_MAINTAIN_STATE state(StateOf());
        // Asked once more with the final point and keys, so that the drop acts on a current answer
        // and not on that of the last move.
        DROPEFFECT chosen = owner->OnDragOver(w, &data, keys, p) & allowed;
        if (chosen != DROPEFFECT_NONE) {
            DROPEFFECT ex = owner->OnDropEx(w, &data, chosen, allowed, p);
            // -1 means that OnDropEx did not handle the drop, and OnDrop is asked instead. The
            // test has to come before the mask, since -1 & allowed equals allowed and would pass
            // for an accepted drop.
            if (ex != static_cast<DROPEFFECT>(-1))
                chosen = ex & allowed;
            else if (!owner->OnDrop(w, &data, chosen, p))
                chosen = DROPEFFECT_NONE;
        }
        *effect = chosen;
        data.Release();
        return S_OK;
    }

    AFX_MODULE_STATE* StateOf() const
    {
        AFX_MODULE_STATE* s = owner ? ClassLibWindowModuleState(owner->m_hWnd) : nullptr;
        return s ? s : AfxGetModuleState();
    }
};

namespace {

std::unordered_map<HWND, COleDropTarget*>& Registered()
{
    // Made on first use and never deleted, so a target destroyed late in process shutdown still
    // finds the map.
    static auto* map = new std::unordered_map<HWND, COleDropTarget*>;
    return *map;
}

}  // namespace

void ClassLibRevokeDropTarget(HWND hWnd)
{
    COleDropTarget* target = nullptr;
    {
        // The lock covers the lookup alone; Revoke takes it again itself and calls into OLE, which
        // should not happen with the lock held.
        ClassLibLock lock(ClassLibProcessLock());
        auto it = Registered().find(hWnd);
        if (it == Registered().end())
            return;
        target = it->second;
    }
    target->Revoke();
}

COleDropTarget::COleDropTarget() : m_hWnd(nullptr), m_pImpl(new ClassLibDropTarget(this)) {}

COleDropTarget::~COleDropTarget()
{
    COleDropTarget::Revoke();
    // The owner link is cut before the reference is given up, since the object lives on for as
    // long as OLE holds another one.
    m_pImpl->owner = nullptr;
    m_pImpl->data.Release();
    m_pImpl->Release();
}

BOOL COleDropTarget::Register(CWnd* pWnd)
{
    HWND h = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    // A target serves one window at a time: a second Register fails until Revoke has cleared
    // m_hWnd.
    if (!h || !::IsWindow(h) || m_hWnd)
        return FALSE;
    if (FAILED(::RegisterDragDrop(h, m_pImpl)))
        return FALSE;
    m_hWnd = h;
    ClassLibLock lock(ClassLibProcessLock());
    Registered()[h] = this;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (!m_hWnd)
        return;
    HWND h = m_hWnd;
    // Cleared first, so that a nested call returns at once and drag calls arriving meanwhile find
    // no window.
    m_hWnd = nullptr;
    {
        ClassLibLock lock(ClassLibProcessLock());
        auto it = Registered().find(h);
        // The entry goes only if it is this target's own; another target may have been entered for
        // the same handle value.
        if (it != Registered().end() && it->second == this)
            Registered().erase(it);
    }
    ::RevokeDragDrop(h);
    m_pImpl->data.Release();
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    CView* view = DYNAMIC_DOWNCAST(CView, pWnd);
    return view ? view->OnDragEnter(pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd* pWnd, COleDataObject* pDataObject, DWORD dwKeyState, CPoint point)
{
    CView* view = DYNAMIC_DOWNCAST(CView, pWnd);
    return view ? view->OnDragOver(pDataObject, dwKeyState, point) : DROPEFFECT_NONE;
}

void COleDropTarget::OnDragLeave(CWnd* pWnd)
{
    if (CView* view = DYNAMIC_DOWNCAST(CView, pWnd))
        view->OnDragLeave();
}

BOOL COleDropTarget::OnDrop(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropEffect, CPoint point)
{
    CView* view = DYNAMIC_DOWNCAST(CView, pWnd);
    return view ? view->OnDrop(pDataObject, dropEffect, point) : FALSE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd* pWnd, COleDataObject* pDataObject, DROPEFFECT dropDefault,
                                    DROPEFFECT dropList, CPoint point)
{
    CView* view = DYNAMIC_DOWNCAST(CView, pWnd);
    // -1 sends Drop on to OnDrop, which refuses in its turn when the window is not a view.
    return view ? view->OnDropEx(pDataObject, dropDefault, dropList, point) : static_cast<DROPEFFECT>(-1);
}

IDropTarget* COleDropTarget::GetDropTarget() { return m_pImpl; }
