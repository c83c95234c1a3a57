// The viewer control: state per control object, the COM class, its registration and the
// test hooks.
#include "RuxControl.h"

#include <olectl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

namespace {

// Set when the DLL is loaded; registration and its removal need it to find the DLL's own path.
HMODULE g_module = nullptr;
// Counts LockServer calls, changed by interlocked operations and not under Lock(). DllCanUnloadNow
// refuses while it isn't 0.
LONG g_locks = 0;

// The process's control objects and what they were asked; guarded by one lock.
std::mutex& Lock()
{
    // Made on first use and never deleted, like the log, the path and the list below, so a control
    // or hook still running while the process ends does not meet a destroyed object.
    static std::mutex* m = new std::mutex;
    return *m;
}
std::string& CallLog()
{
    static std::string* log = new std::string;
    return *log;
}
std::string& NextPath()
{
    static std::string* path = new std::string;
    return *path;
}

// Takes the lock itself, and the mutex is not recursive, so it must not be called with Lock()
// held. The line is formatted before that to keep the locked part short.
void Log(const char* name, long value, bool withValue = true)
{
    char line[96];
    if (withValue)
        std::snprintf(line, sizeof line, "%s %ld\n", name, value);
    else
        std::snprintf(line, sizeof line, "%s\n", name);
    std::lock_guard<std::mutex> hold(Lock());
    CallLog() += line;
}

// The first conversion only measures. SysAllocStringLen adds the terminator itself, so n leaves it
// out, and an empty text still gives a valid BSTR of length 0. The caller has to free the result.
BSTR ToBstr(const std::string& text)
{
    int n = MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0);
    BSTR b = SysAllocStringLen(nullptr, static_cast<UINT>(n > 0 ? n : 0));
    if (b && n > 0)
        MultiByteToWideChar(CP_ACP, 0, text.c_str(), static_cast<int>(text.size()), b, n);
    return b;
}

class RuxControl;
// Plain pointers in order of creation, newest last, owning nothing: each control enters itself
// when constructed and leaves when destroyed. Read or change it only under Lock().
std::vector<RuxControl*>& Controls()
{
    static auto* all = new std::vector<RuxControl*>;
    return *all;
}

// One object serves all the interfaces with one reference count. Methods with the same signature
// in several bases, such as AddRef or Unadvise, share a single body. It starts with one reference,
// deletes itself at zero, and is therefore only made with new.
class RuxControl final : public IOleObject,
                         public IPersistStreamInit,
                         public IDispatch,
                         public IConnectionPointContainer,
                         public IConnectionPoint,
                         public IProvideClassInfo2 {
public:
    // Takes the waiting path and clears it under the same lock, so a path goes to one control
    // only. A second control made without another RuxSetNextPath gets an empty path.
    RuxControl()
    {
        std::lock_guard<std::mutex> hold(Lock());
        m_path = NextPath();
        NextPath().clear();
        Controls().push_back(this);
    }
    // The site and sink are released before the lock is taken, because Release runs the host's
    // code, which may call a hook that needs the same lock.
    ~RuxControl()
    {
        if (m_site)
            m_site->Release();
        if (m_sink)
            m_sink->Release();
        std::lock_guard<std::mutex> hold(Lock());
        auto& all = Controls();
        all.erase(std::remove(all.begin(), all.end(), this), all.end());
    }

    // The property arrives as a 32-bit long. Window handles have only 32 significant bits, so
    // widening by sign through LONG_PTR gives the full handle on 64-bit Windows too.
    HWND Frame() const { return reinterpret_cast<HWND>(static_cast<LONG_PTR>(m_frame)); }

    // The sink's answer to an event; -1 without a sink, -2 when it fails.
    int Fire(DISPID id, long argCount, BOOL arg)
    {
        IDispatch* sink = m_sink;
        if (!sink)
            return -1;
        // The extra reference keeps the sink alive during the call: its handler may call Unadvise,
        // which drops the control's own reference.
        sink->AddRef();
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_BOOL;
        // Automation's true is -1, not 1, so any non-zero BOOL is mapped to VARIANT_TRUE.
        v.boolVal = arg ? VARIANT_TRUE : VARIANT_FALSE;
        // Without an argument the variant is left out altogether, since a sink may check the count
        // against the event.
        DISPPARAMS dp = {argCount ? &v : nullptr, nullptr, static_cast<UINT>(argCount ? 1 : 0), 0};
        VARIANT result;
        VariantInit(&result);
        HRESULT hr = sink->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &dp, &result, nullptr, nullptr);
        sink->Release();
        if (FAILED(hr))
            return -2;
        // Only a true BOOL counts as 1. A sink that leaves the result empty or answers with
        // another type gives 0, the same as a false.
        return result.vt == VT_BOOL && result.boolVal != VARIANT_FALSE ? 1 : 0;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        // IUnknown is always given as the IOleObject pointer, because COM compares IUnknown
        // pointers to tell objects apart. The casts are needed as each base has its own IUnknown
        // and its own address.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IOleObject))
            *out = static_cast<IOleObject*>(this);
        else if (IsEqualIID(riid, IID_IPersistStreamInit) || IsEqualIID(riid, IID_IPersist))
            *out = static_cast<IPersistStreamInit*>(this);
        else if (IsEqualIID(riid, IID_IDispatch))
            *out = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer))
            *out = static_cast<IConnectionPointContainer*>(this);
        else if (IsEqualIID(riid, IID_IProvideClassInfo) || IsEqualIID(riid, IID_IProvideClassInfo2))
            *out = static_cast<IProvideClassInfo2*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        // Reached only when an interface was found; the caller owns this reference.
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is kept in a local because m_refs is gone once the object has deleted itself.
        LONG n = InterlockedDecrement(&m_refs);
        if (n == 0)
            delete this;
        return static_cast<ULONG>(n);
    }

    // IOleObject: a control without a face of its own needs little of it.
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override
    {
        // The new site gets its reference before the old one is released, so setting the same site
        // again can't destroy it in between. NULL detaches the site.
        if (site)
            site->AddRef();
        if (m_site)
            m_site->Release();
        m_site = site;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** out) override
    {
        if (!out)
            return E_POINTER;
        *out = m_site;
        if (m_site)
            m_site->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    // Only notes the call. The site and sink stay until the host takes them away or the object is
    // destroyed.
    HRESULT STDMETHODCALLTYPE Close(DWORD) override
    {
        Log("Close", 0, false);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return OLEOBJ_E_NOVERBS; }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* id) override { return GetClassID(id); }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return OLE_S_USEREG; }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL* size) override
    {
        if (size)
            size->cx = size->cy = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* status) override
    {
        // Tells the host to show nothing at run time and to hand over its site before it loads or
        // initialises the control.
        if (status)
            *status = OLEMISC_INVISIBLEATRUNTIME | OLEMISC_SETCLIENTSITEFIRST;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IPersistStreamInit: nothing to keep.
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override
    {
        if (!id)
            return E_POINTER;
        *id = CLSID_RuxControl;
        return S_OK;
    }
    // S_FALSE means unchanged, so a host has no cause to save; Load and Save succeed without
    // touching the stream.
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(LPSTREAM) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Save(LPSTREAM, BOOL) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER* size) override
    {
        if (size)
            size->QuadPart = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE InitNew() override { return S_OK; }

    // IDispatch by identifier only.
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
        return DISP_E_BADINDEX;
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
    // Turns the first argument, if there is one, into a long, works out from the flags and the
    // argument count whether this is a get, a put or a call, and then switches on the member. A
    // case that doesn't support the kind of access breaks out to the common error at the end.
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT* argErr) override
    {
        UINT count = params ? params->cArgs : 0;
        long arg = 0;
        // Arguments are stored in reverse order, so the first one is the last element of rgvarg.
        if (count >= 1) {
            VARIANT v;
            VariantInit(&v);
            // The conversion lets callers pass a BOOL, a short or a number as text. The copy ends
            // up as a plain long, which owns no memory and needs no VariantClear.
            if (FAILED(VariantChangeType(&v, &params->rgvarg[count - 1], 0, VT_I4))) {
                if (argErr)
                    *argErr = 0;
                return DISP_E_TYPEMISMATCH;
            }
            arg = v.lVal;
        }
        // The flags alone don't decide: script hosts often pass METHOD and PROPERTYGET together,
        // and the argument count then tells a read from a call.
        bool get = (flags & DISPATCH_PROPERTYGET) && count == 0;
        bool put = (flags & DISPATCH_PROPERTYPUT) && count == 1;
        bool call = (flags & DISPATCH_METHOD) && count == 1;
        // Callers that don't want an answer pass no result, so the value is stored only if there
        // is room for it. The call succeeds either way.
        auto answer = [&](long value, VARTYPE vt) {
            if (result) {
                VariantInit(result);
                result->vt = vt;
                if (vt == VT_BOOL)
                    result->boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
                else
                    result->lVal = value;
            }
            return S_OK;
        };
        switch (id) {
        case RUX_DISPID_MODULETYPE:
        case RUX_DISPID_OPTION14:
        case RUX_DISPID_FRAMEWND: {
            // The three plain properties share one path: `slot` refers to the member itself, so
            // writing it below changes the control's state.
            long& slot = id == RUX_DISPID_MODULETYPE ? m_moduleType : id == RUX_DISPID_OPTION14 ? m_option14 : m_frame;
            const char* name = id == RUX_DISPID_MODULETYPE ? "SetModuleType" : id == RUX_DISPID_OPTION14 ? "SetOption14"
                                                                                                         : "SetFrameWnd";
            if (put) {
                slot = arg;
                // The frame handle differs from run to run, so it is logged by name only and the
                // log stays comparable.
                Log(name, id == RUX_DISPID_FRAMEWND ? 0 : arg, id != RUX_DISPID_FRAMEWND);
                return S_OK;
            }
            if (get)
                return answer(slot, VT_I4);
            break;
        }
        case RUX_DISPID_FILEPATH:
            if (get) {
                // Logged even if the caller takes no result, since the log records the request and
                // not the answer.
                Log("GetFilePath", 0, false);
                if (result) {
                    VariantInit(result);
                    result->vt = VT_BSTR;
                    // The new BSTR passes to the caller, who frees it by clearing the variant.
                    result->bstrVal = ToBstr(m_path);
                }
                return S_OK;
            }
            break;
        case RUX_DISPID_NOTIFYCLOSE:
            if (call) {
                Log("NotifyClose", arg);
                return answer(TRUE, VT_BOOL);
            }
            break;
        case RUX_DISPID_INITCONTROL:
            if (call) {
                Log("InitControl", arg);
                return answer(TRUE, VT_BOOL);
            }
            break;
        case RUX_DISPID_SETMODALSTATE:
            if (call) {
                Log("SetModalState", arg);
                // The answer is the state before the call. It starts at 1, so a first call with 0
                // answers 1, and the matching call with 1 answers 0.
                long previous = m_modal;
                m_modal = arg;
                return answer(previous, VT_I4);
            }
            break;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
        // Here the member exists but was used wrongly: more than one argument is a bad count,
        // while anything else, such as a put to the file path or a method without its argument, is
        // reported as not found.
        return count > 1 ? DISP_E_BADPARAMCOUNT : DISP_E_MEMBERNOTFOUND;
    }

    // IConnectionPointContainer, with this object as its one connection point.
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints**) override { return E_NOTIMPL; }
    // Only the events' interface has a connection point. The object hands out itself with a new
    // reference, so a host holding the connection point keeps the whole control alive.
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(riid, DIID_RuxControlEvents))
            return CONNECT_E_NOCONNECTION;
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    // IConnectionPoint: one sink.
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override
    {
        if (!iid)
            return E_POINTER;
        *iid = DIID_RuxControlEvents;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override
    {
        if (!out)
            return E_POINTER;
        *out = static_cast<IConnectionPointContainer*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override
    {
        if (!sink || !cookie)
            return E_POINTER;
        // One sink at a time: a second Advise fails until the first sink is removed with Unadvise.
        if (m_sink)
            return CONNECT_E_ADVISELIMIT;
        IDispatch* d = nullptr;
        // The sink must answer for the events' own interface; offering only IDispatch is not
        // enough.
        if (FAILED(sink->QueryInterface(DIID_RuxControlEvents, reinterpret_cast<void**>(&d))) || !d)
            return CONNECT_E_CANNOTCONNECT;
        // QueryInterface has already added the reference, so it is taken over here and released in
        // Unadvise or the destructor.
        m_sink = d;
        *cookie = 1;
        return S_OK;
    }
    // Also IOleObject::Unadvise: this object keeps no advise sinks of that kind.
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override
    {
        // 1 is the only cookie that Advise hands out, so any other value, or a call without a
        // sink, has no connection to end.
        if (cookie != 1 || !m_sink)
            return CONNECT_E_NOCONNECTION;
        m_sink->Release();
        m_sink = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // IProvideClassInfo2
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo** out) override
    {
        if (out)
            *out = nullptr;
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* out) override
    {
        if (!out)
            return E_POINTER;
        // The only kind of identifier defined for this call is the default source interface, from
        // which a host learns what events to listen for.
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
            return E_INVALIDARG;
        *out = DIID_RuxControlEvents;
        return S_OK;
    }

private:
    // Starts at 1 for the creator, so the object can't vanish during its first QueryInterface.
    LONG m_refs = 1;
    IOleClientSite* m_site = nullptr;
    IDispatch* m_sink = nullptr;
    // Fixed at construction; a later RuxSetNextPath affects only controls made after it.
    std::string m_path;
    long m_moduleType = 0;
    long m_option14 = 0;
    // Also the key by which RuxFireEvent finds the control; 0 until the host puts the property.
    long m_frame = 0;
    long m_modal = 1;
};

// Hands out controls from a single static object, so its reference counts are constants and
// nothing ever deletes it. What keeps the DLL loaded is the number of controls and LockServer, not
// references to this factory.
class Factory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = static_cast<IClassFactory*>(this);
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }   // static: lives with the DLL
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        // The control starts with one reference and QueryInterface adds the caller's. The Release
        // below drops the first, leaving 1 on success; if the interface is unknown it goes to 0
        // and the control deletes itself.
        auto* control = new RuxControl;
        HRESULT hr = control->QueryInterface(riid, out);
        control->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override
    {
        if (lock)
            InterlockedIncrement(&g_locks);
        else
            InterlockedDecrement(&g_locks);
        return S_OK;
    }
};

Factory g_factory;

// The braces must hold the same identifier as CLSID_RuxControl, because COM finds the DLL through
// this key. The part after "Software\Classes\" is also used on its own under HKEY_CLASSES_ROOT.
const char kClassKey[] = "Software\\Classes\\CLSID\\{29D8BE64-D8F2-11D0-A824-0080C83EED29}";

// Creates the key with any missing parents, or opens it if it is there, and sets one text value. A
// null name sets the key's default value.
bool SetText(HKEY root, const char* sub, const char* name, const char* value)
{
    HKEY h = nullptr;
    if (RegCreateKeyExA(root, sub, 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr) != ERROR_SUCCESS)
        return false;
    // The registry wants the length of a REG_SZ in bytes with its NUL, hence the + 1.
    LONG rc = RegSetValueExA(h, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                             static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(h);
    return rc == ERROR_SUCCESS;
}

bool WriteClass(HKEY root, const char* classKey, const char* path)
{
    std::string server = std::string(classKey) + "\\InprocServer32";
    // The first failure stops the chain, and what was already written stays; writing again simply
    // replaces it.
    return SetText(root, classKey, nullptr, "Viewer control") && SetText(root, server.c_str(), nullptr, path) &&
           SetText(root, server.c_str(), "ThreadingModel", "Apartment");
}

void DeleteClass(HKEY root, const char* classKey)
{
    std::string server = std::string(classKey) + "\\InprocServer32";
    // RegDeleteKeyA does not delete a key that has subkeys, so the server key goes first. Results
    // are ignored, so a class that was never registered is no error.
    RegDeleteKeyA(root, server.c_str());
    RegDeleteKeyA(root, classKey);
}

}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE hInstance, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        g_module = hInstance;
        // DllMain has nothing to do for threads, so the loader is told not to call it for them.
        DisableThreadLibraryCalls(hInstance);
    }
    return TRUE;
}

extern "C" RUXCTL_API HRESULT __stdcall DllGetClassObject(REFCLSID clsid, REFIID riid, void** out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (!IsEqualCLSID(clsid, CLSID_RuxControl))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, out);
}

extern "C" RUXCTL_API HRESULT __stdcall DllCanUnloadNow()
{
    // Controls and locks both have to be gone, otherwise COM could unload code that a host still
    // calls.
    return RuxInstanceCount() == 0 && g_locks == 0 ? S_OK : S_FALSE;
}

extern "C" RUXCTL_API HRESULT __stdcall DllRegisterServer()
{
    char path[MAX_PATH + 1] = {0};
    DWORD n = GetModuleFileNameA(g_module, path, MAX_PATH);
    // A return of MAX_PATH means that the path was cut short, and a shortened path would register
    // a DLL that isn't there.
    if (n == 0 || n >= MAX_PATH)
        return SELFREG_E_CLASS;
    if (!WriteClass(HKEY_CURRENT_USER, kClassKey, path))
        return SELFREG_E_CLASS;
    // A system whose class root does not show the user's classes (COM looks only in the
    // machine's) gets the class there as well.
    HKEY seen = nullptr;
    // Skipping the 17 characters of "Software\Classes\" leaves "CLSID\{...}", the same class as
    // seen from the class root. If it can be opened there, the user's entry is enough.
    if (RegOpenKeyExA(HKEY_CLASSES_ROOT, kClassKey + std::strlen("Software\\Classes\\"), 0, KEY_READ, &seen) ==
        ERROR_SUCCESS) {
        RegCloseKey(seen);
        return S_OK;
    }
    return WriteClass(HKEY_CLASSES_ROOT, kClassKey + std::strlen("Software\\Classes\\"), path) ? S_OK
                                                                                              : SELFREG_E_CLASS;
}

extern "C" RUXCTL_API HRESULT __stdcall DllUnregisterServer()
{
    // The machine's copy only where it is this module's (a class root that merges the
    // user's classes shows the user's copy there, gone now with the first delete).
    DeleteClass(HKEY_CURRENT_USER, kClassKey);
    const char* machineKey = kClassKey + std::strlen("Software\\Classes\\");
    char path[MAX_PATH + 1] = {0}, own[MAX_PATH + 1] = {0};
    LONG size = sizeof path;
    std::string server = std::string(machineKey) + "\\InprocServer32";
    // RegQueryValueA reads the key's default value, where WriteClass put the DLL's path. The
    // comparison ignores case, as Windows paths do.
    if (RegQueryValueA(HKEY_CLASSES_ROOT, server.c_str(), path, &size) == ERROR_SUCCESS &&
        GetModuleFileNameA(g_module, own, MAX_PATH) && lstrcmpiA(path, own) == 0)
        DeleteClass(HKEY_CLASSES_ROOT, machineKey);
    return S_OK;
}

void __stdcall RuxSetNextPath(const char* path)
{
    std::lock_guard<std::mutex> hold(Lock());
    // NULL becomes the empty text, as a std::string can't be assigned from a null pointer.
    NextPath() = path ? path : "";
}

int __stdcall RuxFireEvent(HWND hFrame, long dispid, long argCount, BOOL arg)
{
    RuxControl* target = nullptr;
    {
        // The search and the AddRef share one hold of the lock, and the block ends before the
        // event is fired. The sink may call straight back into the control, for example
        // SetModalState, whose logging takes the same lock and would otherwise wait for ever.
        std::lock_guard<std::mutex> hold(Lock());
        for (RuxControl* c : Controls()) {
            // The loop doesn't stop at a match, so of several controls with the same frame the
            // last one made wins.
            if (!hFrame || c->Frame() == hFrame)
                target = c;   // the newest one that fits
        }
        if (target)
            target->AddRef();
    }
    if (!target)
        return -1;
    int answer = target->Fire(dispid, argCount ? 1 : 0, arg);
    // This may be the last reference, and the destructor takes the lock, so it must not be held
    // here. The answer is already in a local.
    target->Release();
    return answer;
}

int __stdcall RuxGetCallLog(char* buffer, int size)
{
    std::lock_guard<std::mutex> hold(Lock());
    const std::string& log = CallLog();
    if (buffer && size > 0) {
        // At most size - 1 bytes are copied to leave room for the NUL: a log of 20 characters in a
        // buffer of 8 gives 7 characters and returns 20. A caller can pass NULL first and then a
        // buffer one larger than the result.
        size_t n = std::min(log.size(), static_cast<size_t>(size - 1));
        std::memcpy(buffer, log.data(), n);
        buffer[n] = 0;
    }
    return static_cast<int>(log.size());
}

void __stdcall RuxClearCallLog()
{
    std::lock_guard<std::mutex> hold(Lock());
    CallLog().clear();
}

int __stdcall RuxInstanceCount()
{
    std::lock_guard<std::mutex> hold(Lock());
    // Counts a control from its construction until its destructor has taken it off the list,
    // whoever still holds references to it.
    return static_cast<int>(Controls().size());
}
