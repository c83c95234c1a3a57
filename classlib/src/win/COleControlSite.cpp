/*
 * Hosts a COM control behind a CWnd and carries calls in both directions. CreateControl makes the
 * object and a plain child window, then ties them together in a ClassLibControlSite, which holds
 * the control's interfaces, its client site and its event sink. Outgoing calls go through InvokeV,
 * which packs C arguments into VARIANTs and unpacks the result. Incoming events reach the sink,
 * and FireEvent looks them up in the parent window's event sink map. AfxEnableControlContainer has
 * to run before CreateControl, and ClassLibDestroyControl takes everything down again.
 */
#include "COleControlSite.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include <olectl.h>

#include "CString.h"
#include "CWnd.h"
#include "ComObject.h"
#include "ModuleState.h"
#include "ThreadState.h"

// The flag belongs to the current module state, so CreateControl sees it only when it runs under
// that same state.
void AfxEnableControlContainer() { AfxGetModuleState()->m_bControlContainer = TRUE; }

namespace {

// A text of the system's code page as a BSTR (the caller frees it).
BSTR ToBstr(const char* text)
{
    // A null text becomes an empty BSTR, not a null one.
    if (!text)
        return ::SysAllocString(L"");
    // With length -1 the count includes the closing zero: "abc" gives n = 4. The BSTR is allocated
    // for 3 characters, and SysAllocStringLen adds room for the zero itself, so writing 4 fits. A
    // failed conversion gives n = 0 and an empty BSTR.
    int n = ::MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    BSTR b = ::SysAllocStringLen(nullptr, n > 0 ? static_cast<UINT>(n - 1) : 0);
    if (b && n > 0)
        ::MultiByteToWideChar(CP_ACP, 0, text, -1, b, n);
    return b;
}

CString FromBstr(BSTR b)
{
    CString out;
    if (!b)
        return out;
    // The length comes from the BSTR's own prefix and leaves out the closing zero. The converter
    // therefore writes no terminator, and ReleaseBuffer must be told n.
    int len = static_cast<int>(::SysStringLen(b));
    int n = ::WideCharToMultiByte(CP_ACP, 0, b, len, nullptr, 0, nullptr, nullptr);
    if (n > 0) {
        char* buf = out.GetBuffer(n);
        ::WideCharToMultiByte(CP_ACP, 0, b, len, buf, n, nullptr, nullptr);
        out.ReleaseBuffer(n);
    }
    return out;
}

// Reads one argument of the given type from the list into a VARIANT.
bool ArgToVariant(VARTYPE vt, va_list& args, VARIANT& v)
{
    ::VariantInit(&v);
    // Small types are promoted when passed through "...": short and BYTE arrive as int, float as
    // double, so they are read that way and narrowed. Each read moves the list on, so the type
    // must match what the caller really passed. After a false return the position of the next
    // argument is unknown and reading has to stop.
    switch (vt) {
    case VT_I2: v.vt = VT_I2; v.iVal = static_cast<SHORT>(va_arg(args, int)); return true;
    case VT_I4: v.vt = VT_I4; v.lVal = va_arg(args, long); return true;
    case VT_R4: v.vt = VT_R4; v.fltVal = static_cast<float>(va_arg(args, double)); return true;
    case VT_R8: v.vt = VT_R8; v.dblVal = va_arg(args, double); return true;
    case VT_BSTR: v.vt = VT_BSTR; v.bstrVal = ToBstr(va_arg(args, const char*)); return true;
    // Automation's true is -1, so a BOOL of 1 or 5 both become VARIANT_TRUE.
    case VT_BOOL: v.vt = VT_BOOL; v.boolVal = va_arg(args, BOOL) ? VARIANT_TRUE : VARIANT_FALSE; return true;
    case VT_UI1: v.vt = VT_UI1; v.bVal = static_cast<BYTE>(va_arg(args, int)); return true;
    case VT_VARIANT: {
        const VARIANT* p = va_arg(args, const VARIANT*);
        // A null pointer counts as a failure here, which InvokeV reports as a type mismatch.
        return p && SUCCEEDED(::VariantCopy(&v, const_cast<VARIANT*>(p)));
    }
    case VT_DISPATCH: case VT_UNKNOWN: {
        IUnknown* p = va_arg(args, IUnknown*);
        v.vt = vt;
        v.punkVal = p;
        // The VARIANT holds its own reference, which VariantClear gives back after the call; the
        // caller's reference is left alone.
        if (p)
            p->AddRef();
        return true;
    }
    default:
        return false;
    }
}

// Stores a result as the caller asked for it; zero or empty when it cannot be had.
void StoreResult(VARTYPE vtRet, void* pvRet, VARIANT* result, bool ok)
{
    // pvRet must point to the C type that belongs to vtRet: a BOOL for VT_BOOL, a constructed
    // CString for VT_BSTR, an interface pointer for VT_DISPATCH.
    if (!pvRet || vtRet == VT_EMPTY)
        return;
    VARIANT v;
    ::VariantInit(&v);
    // The result is converted to the wanted type first: a text "12" asked for as VT_I4 stores 12,
    // while "abc" fails to convert and stores 0. VT_VARIANT skips this and is copied as it came.
    bool have = ok && result && (vtRet == VT_VARIANT || SUCCEEDED(::VariantChangeType(&v, result, 0, vtRet)));
    switch (vtRet) {
    case VT_I2: *static_cast<short*>(pvRet) = have ? v.iVal : 0; break;
    case VT_I4: *static_cast<long*>(pvRet) = have ? v.lVal : 0; break;
    case VT_R4: *static_cast<float*>(pvRet) = have ? v.fltVal : 0.0f; break;
    case VT_R8: *static_cast<double*>(pvRet) = have ? v.dblVal : 0.0; break;
    case VT_BOOL: *static_cast<BOOL*>(pvRet) = have ? (v.boolVal != VARIANT_FALSE) : FALSE; break;
    case VT_UI1: *static_cast<BYTE*>(pvRet) = have ? v.bVal : 0; break;
    case VT_BSTR: *static_cast<CString*>(pvRet) = have ? FromBstr(v.bstrVal) : CString(); break;
    case VT_VARIANT: {
        // The target is initialised without being cleared, so whatever it held before is not freed
        // here.
        VARIANT* out = static_cast<VARIANT*>(pvRet);
        ::VariantInit(out);
        if (ok && result)
            ::VariantCopy(out, result);
        break;
    }
    case VT_DISPATCH: case VT_UNKNOWN: {
        // Clearing v at the end drops one reference, so the caller gets one of its own and must
        // release it.
        IUnknown* p = have ? v.punkVal : nullptr;
        if (p)
            p->AddRef();
        *static_cast<IUnknown**>(pvRet) = p;
        break;
    }
    default: break;
    }
    ::VariantClear(&v);
}

}  // namespace

// ---- the site ---------------------------------------------------------------------------------

struct ClassLibControlSite {
    // The control's client site: the control asks it for little.
    struct ClientSite final : public ClassLibComObject<IOleClientSite> {
        ClientSite() : ClassLibComObject(IID_IOleClientSite) {}
        HRESULT STDMETHODCALLTYPE SaveObject() override { return S_OK; }
        HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker** out) override
        {
            // COM callers expect a null out pointer when a method fails.
            if (out)
                *out = nullptr;
            return E_NOTIMPL;
        }
        HRESULT STDMETHODCALLTYPE GetContainer(IOleContainer** out) override
        {
            if (out)
                *out = nullptr;
            return E_NOINTERFACE;
        }
        HRESULT STDMETHODCALLTYPE ShowObject() override { return S_OK; }
        HRESULT STDMETHODCALLTYPE OnShowWindow(BOOL) override { return S_OK; }
        HRESULT STDMETHODCALLTYPE RequestNewObjectLayout() override { return E_NOTIMPL; }
    };

    // The control's events: IDispatch of its source interface.
    struct EventSink final : public ClassLibComObject<IDispatch> {
        // Not owned. Close sets it to null, because the control may hold the sink longer than the
        // site lives.
        ClassLibControlSite* site;
        // The source interface the sink poses as; IID_NULL until ConnectEvents has found one.
        IID iid;
        explicit EventSink(ClassLibControlSite* s) : ClassLibComObject(IID_IDispatch), site(s), iid(IID_NULL) {}
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
        {
            // A connection point usually asks the sink for the source interface itself, not for
            // IDispatch. The events arrive through Invoke either way, so the same pointer serves
            // both. The IID_NULL test keeps an unconnected sink from matching.
            if (out && !IsEqualIID(iid, IID_NULL) && IsEqualIID(riid, iid)) {
                *out = static_cast<IDispatch*>(this);
                AddRef();
                return S_OK;
            }
            return ClassLibComObject::QueryInterface(riid, out);
        }
        HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override
        {
            if (n)
                *n = 0;
            return S_OK;
        }
        HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** out) override
        {
            if (out)
                *out = nullptr;
            return E_NOTIMPL;
        }
        HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
        HRESULT STDMETHODCALLTYPE Invoke(DISPID dispid, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result,
                                         EXCEPINFO*, UINT*) override
        {
            // An event that comes after Close is swallowed as a success.
            return site ? site->FireEvent(dispid, params, result) : S_OK;
        }
    };

    CWnd* wnd = nullptr;
    // The public face lives inside this struct, and CWnd::m_pCtrlSite points at it; deleting the
    // struct ends both.
    COleControlSite face{this};
    // The reference from CoCreateInstance, held until Close.
    IUnknown* unknown = nullptr;
    IOleObject* object = nullptr;   // NULL for a control that is no OLE object
    IDispatch* dispatch = nullptr;
    ClientSite* clientSite = nullptr;
    EventSink* sink = nullptr;
    IConnectionPoint* point = nullptr;
    DWORD cookie = 0;
    // Compared with nCtrlID in the parent's event sink map.
    UINT id = 0;

    HRESULT FireEvent(DISPID dispid, DISPPARAMS* params, VARIANT* result);
    void ConnectEvents();
    void Close();
};

// Finds the control's source interface and advises the sink on it. Any failure leaves point null,
// and the control then works without events.
void ClassLibControlSite::ConnectEvents()
{
    IID iid = IID_NULL;
    IProvideClassInfo2* info = nullptr;
    if (SUCCEEDED(unknown->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info))) && info) {
        if (FAILED(info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &iid)))
            iid = IID_NULL;
        info->Release();
    }
    IConnectionPointContainer* points = nullptr;
    if (FAILED(unknown->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points))) || !points)
        return;
    // The first connection point is a fallback only when no IID is known. When the control names
    // an interface but has no connection point for it, no events are connected.
    if (!IsEqualIID(iid, IID_NULL)) {
        if (FAILED(points->FindConnectionPoint(iid, &point)))
            point = nullptr;
    } else {
        // No class information: the control's first connection point.
        IEnumConnectionPoints* all = nullptr;
        if (SUCCEEDED(points->EnumConnectionPoints(&all)) && all) {
            ULONG got = 0;
            if (all->Next(1, &point, &got) != S_OK || got != 1)
                point = nullptr;
            all->Release();
        }
        if (point && FAILED(point->GetConnectionInterface(&iid)))
            iid = IID_NULL;
    }
    points->Release();
    if (!point)
        return;
    // Must be set before Advise, which queries the sink for this interface while it runs.
    sink->iid = iid;
    // With point back at null, Close will not unadvise a connection that was never made.
    if (FAILED(point->Advise(sink, &cookie))) {
        point->Release();
        point = nullptr;
        cookie = 0;
    }
}

// Events are cut off first, so the control cannot call into a half-closed site. The OLE object is
// then closed while it still has its client site, and the site is released last. Each pointer is
// set to null once released, so a second call does nothing.
void ClassLibControlSite::Close()
{
    if (point) {
        point->Unadvise(cookie);
        point->Release();
        point = nullptr;
    }
    if (sink) {
        sink->site = nullptr;
        sink->Release();
        sink = nullptr;
    }
    if (dispatch) {
        dispatch->Release();
        dispatch = nullptr;
    }
    if (object) {
        object->Close(OLECLOSE_NOSAVE);
        object->SetClientSite(nullptr);
        object->Release();
        object = nullptr;
    }
    if (unknown) {
        unknown->Release();
        unknown = nullptr;
    }
    if (clientSite) {
        clientSite->Release();
        clientSite = nullptr;
    }
}

// Turns one event into a call of the parent's handler. No parent object or no matching entry is a
// success, since the control need not know whether anyone listens. Arguments that do not fit the
// entry give an error and the handler is not called.
HRESULT ClassLibControlSite::FireEvent(DISPID dispid, DISPPARAMS* params, VARIANT* result)
{
    HWND self = wnd ? wnd->GetSafeHwnd() : nullptr;
    HWND parentHandle = self ? ::GetParent(self) : nullptr;
    CWnd* parent = CWnd::FromHandlePermanent(parentHandle);
    if (!parent)
        return S_OK;
    // The handler's module: the parent window's own state.
    AFX_MODULE_STATE* state = ClassLibWindowModuleState(parentHandle);
    // Stays in force until the function returns, so the handler runs under its own module's state.
    AFX_MAINTAIN_STATE keep(state ? state : AfxGetModuleState());
    const AFX_EVENTSINKMAP_ENTRY* entry = nullptr;
    // The search starts with the most derived map and goes on to the base maps, and the first
    // match wins. A derived class can thus replace a base class's handler for the same control and
    // event. An entry with a null pfn ends a table.
    for (const AFX_EVENTSINKMAP* map = parent->GetEventSinkMap(); map && !entry;
         map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_EVENTSINKMAP_ENTRY* e = map->lpEntries; e && e->pfn; ++e) {
            if (e->nCtrlID == id && e->dispid == dispid) {
                entry = e;
                break;
            }
        }
    }
    if (!entry)
        return S_OK;   // an event nobody handles
    // pbParams is a zero-terminated row of VARTYPE bytes, so its string length is the number of
    // parameters: {VT_I4, VT_BSTR, 0} gives 2.
    size_t count = std::strlen(reinterpret_cast<const char*>(entry->pbParams));
    UINT given = params ? params->cArgs : 0;
    // The counts must agree exactly; omitted arguments are not filled in.
    if (count > 4 || given != count)
        return DISP_E_BADPARAMCOUNT;
    UINT_PTR words[4] = {0, 0, 0, 0};
    std::vector<CString> texts;
    // Reserved up front so that a later push_back does not move the strings whose addresses are
    // already in words.
    texts.reserve(count);
    // With three arguments, i = 0 reads rgvarg[2] and i = 2 reads rgvarg[0].
    for (size_t i = 0; i < count; ++i) {
        VARTYPE vt = entry->pbParams[i];
        VARIANT v;
        ::VariantInit(&v);
        // The arguments come last one first.
        if (FAILED(::VariantChangeType(&v, &params->rgvarg[given - 1 - i], 0, vt)))
            return DISP_E_TYPEMISMATCH;
        switch (vt) {
        // Going through int keeps the sign: -1 fills the whole word with ones, and the handler
        // reads -1 again.
        case VT_I2: words[i] = static_cast<UINT_PTR>(static_cast<int>(v.iVal)); break;
        case VT_I4: words[i] = static_cast<UINT_PTR>(v.lVal); break;
        case VT_BOOL: words[i] = v.boolVal != VARIANT_FALSE ? TRUE : FALSE; break;
        case VT_UI1: words[i] = v.bVal; break;
        // The handler gets a pointer into texts, valid only during the call; it must copy the text
        // to keep it.
        case VT_BSTR:
            texts.push_back(FromBstr(v.bstrVal));
            words[i] = reinterpret_cast<UINT_PTR>(texts.back().GetString());
            break;
        default:
            ::VariantClear(&v);
            return DISP_E_TYPEMISMATCH;
        }
        ::VariantClear(&v);
    }
    // Every argument of the supported types is one machine word.
    CCmdTarget* target = parent;
    BOOL handled;
    // The entry's pfn is cast to a signature with as many word parameters as pbParams lists, so
    // that list has to agree with the handler's real parameters.
    switch (count) {
    case 0: handled = (target->*reinterpret_cast<BOOL (CCmdTarget::*)()>(entry->pfn))(); break;
    case 1: handled = (target->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT_PTR)>(entry->pfn))(words[0]); break;
    case 2:
        handled = (target->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT_PTR, UINT_PTR)>(entry->pfn))(words[0], words[1]);
        break;
    case 3:
        handled = (target->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT_PTR, UINT_PTR, UINT_PTR)>(entry->pfn))(
            words[0], words[1], words[2]);
        break;
    // Only 4 can arrive here, as larger counts were refused above.
    default:
        handled = (target->*reinterpret_cast<BOOL (CCmdTarget::*)(UINT_PTR, UINT_PTR, UINT_PTR, UINT_PTR)>(
            entry->pfn))(words[0], words[1], words[2], words[3]);
        break;
    }
    // The handler's BOOL goes back as the event's result; the HRESULT is S_OK whichever it was.
    if (result) {
        ::VariantInit(result);
        result->vt = VT_BOOL;
        result->boolVal = handled ? VARIANT_TRUE : VARIANT_FALSE;
    }
    return S_OK;
}

// This pointer and the one from GetDispatch are lent without AddRef and last only until the
// control is destroyed.
LPUNKNOWN COleControlSite::GetControlUnknown() const { return m_pImpl->unknown; }
LPDISPATCH COleControlSite::GetDispatch() const { return m_pImpl->dispatch; }
UINT COleControlSite::GetID() const { return m_pImpl->id; }
const IID& COleControlSite::GetEventIID() const { return m_pImpl->sink ? m_pImpl->sink->iid : IID_NULL; }

void ClassLibDestroyControl(CWnd* pWnd)
{
    // Adds nothing to CWnd; it is there only to reach m_pCtrlSite.
    struct Access : CWnd {
        static COleControlSite*& Site(CWnd* w) { return static_cast<Access*>(w)->m_pCtrlSite; }
    };
    COleControlSite*& site = Access::Site(pWnd);
    if (!site)
        return;
    // Fetched before site is cleared, as it is the only way to the struct. The window's pointer is
    // cleared before Close, so a call that comes back during closing finds no control and
    // InvokeHelper answers E_NOINTERFACE.
    ClassLibControlSite* impl = site->m_pImpl;
    site = nullptr;
    impl->Close();
    delete impl;
}

// ---- CWnd's control members ----------------------------------------------------------------------

BOOL CWnd::CreateControl(REFCLSID clsid, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                         UINT nID, CFile* pPersist, BOOL, BSTR)
{
    // Refuses a module that has not enabled containers, a saved state to load from, and a CWnd
    // that already has a window or a control. The last two parameters are ignored.
    if (!AfxGetModuleState()->m_bControlContainer || pPersist || m_hWnd || m_pCtrlSite)
        return FALSE;
    // Only the control's dispatch members and events are needed: a control that is no OLE
    // object (or keeps nothing to initialise) is taken as it is.
    IUnknown* unknown = nullptr;
    // The object comes before the window, so an unknown class fails without leaving a window
    // behind.
    if (FAILED(::CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, IID_IUnknown,
                                  reinterpret_cast<void**>(&unknown))) ||
        !unknown)
        return FALSE;
    // The control's own window in the parent, as asked.
    if (!CreateEx(0, AfxRegisterWndClass(0), lpszWindowName, dwStyle | WS_CHILD, rect, pParentWnd, nID)) {
        unknown->Release();
        return FALSE;
    }
    auto* impl = new ClassLibControlSite;
    impl->wnd = this;
    impl->id = nID;
    // The reference moves into the struct; Close releases it.
    impl->unknown = unknown;
    impl->clientSite = new ClassLibControlSite::ClientSite;
    impl->sink = new ClassLibControlSite::EventSink(impl);
    m_pCtrlSite = &impl->face;
    if (FAILED(unknown->QueryInterface(IID_IOleObject, reinterpret_cast<void**>(&impl->object))))
        impl->object = nullptr;
    // The site is set before InitNew, so a control that asks its site for something while
    // initialising finds one.
    if (impl->object)
        impl->object->SetClientSite(impl->clientSite);
    IPersistStreamInit* init = nullptr;
    if (SUCCEEDED(unknown->QueryInterface(IID_IPersistStreamInit, reinterpret_cast<void**>(&init))) && init) {
        init->InitNew();
        init->Release();
    }
    // A control without IDispatch is kept, but InvokeHelper, SetProperty and GetProperty then
    // return E_NOINTERFACE.
    if (FAILED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&impl->dispatch))))
        impl->dispatch = nullptr;
    impl->ConnectEvents();
    return TRUE;
}

namespace {

// The common end of InvokeHelper, SetProperty and GetProperty. Failures do not return early: they
// run on to the end, so pvRet gets its zero value and the arguments gathered so far are freed.
HRESULT InvokeV(IDispatch* disp, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                va_list args)
{
    // Owns the argument VARIANTs. The reversed copy below is shallow and must not be cleared as
    // well, or strings and references would be freed twice.
    std::vector<VARIANT> values;
    HRESULT hr = S_OK;
    if (pbParamInfo) {
        // One VARTYPE byte for each argument, ended by zero; a null pointer means no arguments.
        for (const BYTE* p = pbParamInfo; *p; ++p) {
            VARIANT v;
            if (!ArgToVariant(*p, args, v)) {
                hr = DISP_E_TYPEMISMATCH;
                break;
            }
            values.push_back(v);
        }
    }
    VARIANT result;
    ::VariantInit(&result);
    if (SUCCEEDED(hr) && !disp)
        hr = E_NOINTERFACE;
    if (SUCCEEDED(hr)) {
        // The last argument first.
        std::vector<VARIANT> reversed(values.rbegin(), values.rend());
        // In a property put the new value has to be a named argument, and named arguments stand
        // first in the array. Reversing puts the value there: index 2 and value 7 are passed as
        // {7, 2}.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS dp = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        if (wFlags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            dp.rgdispidNamedArgs = &named;
            dp.cNamedArgs = 1;
        }
        EXCEPINFO excep;
        // Zeroed so that freeing the three strings does nothing when the control left them unset.
        std::memset(&excep, 0, sizeof excep);
        UINT argErr = 0;
        hr = disp->Invoke(dwDispID, IID_NULL, LOCALE_USER_DEFAULT, wFlags, &dp,
                          vtRet == VT_EMPTY ? nullptr : &result, &excep, &argErr);
        ::SysFreeString(excep.bstrSource);
        ::SysFreeString(excep.bstrDescription);
        ::SysFreeString(excep.bstrHelpFile);
    }
    StoreResult(vtRet, pvRet, &result, SUCCEEDED(hr));
    ::VariantClear(&result);
    for (VARIANT& v : values)
        ::VariantClear(&v);
    return hr;
}

// Gives callers without a "..." of their own, such as GetProperty, the va_list that InvokeV needs.
HRESULT InvokeList(IDispatch* disp, DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo,
                   ...)
{
    va_list args;
    va_start(args, pbParamInfo);
    HRESULT hr = InvokeV(disp, dwDispID, wFlags, vtRet, pvRet, pbParamInfo, args);
    va_end(args);
    return hr;
}

}  // namespace

HRESULT CWnd::InvokeHelper(DISPID dwDispID, WORD wFlags, VARTYPE vtRet, void* pvRet, const BYTE* pbParamInfo, ...)
{
    va_list args;
    va_start(args, pbParamInfo);
    HRESULT hr = InvokeV(m_pCtrlSite ? m_pCtrlSite->GetDispatch() : nullptr, dwDispID, wFlags, vtRet, pvRet,
                         pbParamInfo, args);
    va_end(args);
    return hr;
}

HRESULT CWnd::SetProperty(DISPID dwDispID, VARTYPE vtProp, ...)
{
    // A parameter list of one type and its closing zero, as InvokeV reads it.
    BYTE info[2] = {static_cast<BYTE>(vtProp), 0};
    va_list args;
    va_start(args, vtProp);
    // Object pointers are set by reference, other types by value.
    WORD flags = (vtProp == VT_DISPATCH || vtProp == VT_UNKNOWN) ? DISPATCH_PROPERTYPUTREF : DISPATCH_PROPERTYPUT;
    HRESULT hr = InvokeV(m_pCtrlSite ? m_pCtrlSite->GetDispatch() : nullptr, dwDispID, flags, VT_EMPTY, nullptr, info,
                         args);
    va_end(args);
    return hr;
}

HRESULT CWnd::GetProperty(DISPID dwDispID, VARTYPE vtProp, void* pvProp) const
{
    // pvProp must suit vtProp as described in StoreResult: for VT_BSTR it is a CString, for
    // VT_DISPATCH the caller releases the pointer.
    return InvokeList(m_pCtrlSite ? m_pCtrlSite->GetDispatch() : nullptr, dwDispID, DISPATCH_PROPERTYGET, vtProp,
                      pvProp, nullptr);
}

LPUNKNOWN CWnd::GetControlUnknown() const { return m_pCtrlSite ? m_pCtrlSite->GetControlUnknown() : nullptr; }

// The end of the map chain: no base map, and a single entry whose null pfn stops FireEvent's
// search at once.
const AFX_EVENTSINKMAP* CWnd::GetThisEventSinkMap()
{
    static const AFX_EVENTSINKMAP_ENTRY entries[] = {{0, 0, nullptr, nullptr}};
    static const AFX_EVENTSINKMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_EVENTSINKMAP* CWnd::GetEventSinkMap() const { return GetThisEventSinkMap(); }
