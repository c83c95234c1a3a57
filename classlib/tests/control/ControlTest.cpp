// Hosting an ActiveX control: creation by class identifier, properties and methods by
// dispatch identifier, events through the parent's event sink map, teardown with the window.
// The control is a small one of the test's own, registered with COM for this process.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "AfxOle.h"
#include "ClassLib.h"

namespace {

// {6A1F0C22-51B7-4C57-9C21-0B5E0D3A7E11}
const CLSID CLSID_TestControl = {0x6a1f0c22, 0x51b7, 0x4c57, {0x9c, 0x21, 0x0b, 0x5e, 0x0d, 0x3a, 0x7e, 0x11}};
// {6A1F0C23-51B7-4C57-9C21-0B5E0D3A7E11}
const IID DIID_TestEvents = {0x6a1f0c23, 0x51b7, 0x4c57, {0x9c, 0x21, 0x0b, 0x5e, 0x0d, 0x3a, 0x7e, 0x11}};
// {6A1F0C24-51B7-4C57-9C21-0B5E0D3A7E11}: the same control offering only its dispatch members
// and its connection points (no OLE object, no persistence, no class information).
const CLSID CLSID_BareControl = {0x6a1f0c24, 0x51b7, 0x4c57, {0x9c, 0x21, 0x0b, 0x5e, 0x0d, 0x3a, 0x7e, 0x11}};

std::vector<std::string> g_calls;   // what the control was asked, in order
// Controls constructed and not yet destroyed. A test that expects 0 here fails if the hosting code
// keeps a reference too many.
int g_alive = 0;

class TestControl;
// The control constructed last, held without a reference. CreateControl hands a test just the
// window, so this is how a test gets at the COM object behind it.
TestControl* g_last = nullptr;

// One object plays every COM role a host asks for and logs the calls that matter to g_calls.
// Sharing one reference count, its interfaces all keep the same object alive. In bare form it
// refuses the OLE object, persistence and class information interfaces, which forces the host onto
// its other paths.
class TestControl : public IOleObject, public IPersistStreamInit, public IDispatch, public IConnectionPointContainer,
                    public IConnectionPoint, public IProvideClassInfo2 {
public:
    explicit TestControl(bool bareOnly = false) : bare(bareOnly) { ++g_alive; g_last = this; }
    virtual ~TestControl()
    {
        --g_alive;
        // A newer control may have taken the place already, so it is cleared only if it still
        // points here.
        if (g_last == this)
            g_last = nullptr;
    }

    // IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        // Several bases bring their own IUnknown, and COM requires the same pointer for each
        // IUnknown query. The IOleObject base is the one chosen, for the bare form as well, though
        // that form refuses IOleObject itself.
        if (IsEqualIID(riid, IID_IUnknown) || (!bare && IsEqualIID(riid, IID_IOleObject)))
            *out = static_cast<IOleObject*>(this);
        else if (!bare && IsEqualIID(riid, IID_IPersistStreamInit))
            *out = static_cast<IPersistStreamInit*>(this);
        else if (IsEqualIID(riid, IID_IDispatch))
            *out = static_cast<IDispatch*>(this);
        else if (IsEqualIID(riid, IID_IConnectionPointContainer))
            *out = static_cast<IConnectionPointContainer*>(this);
        else if (!bare && (IsEqualIID(riid, IID_IProvideClassInfo2) || IsEqualIID(riid, IID_IProvideClassInfo)))
            *out = static_cast<IProvideClassInfo2*>(this);
        else {
            *out = nullptr;
            // IConnectionPoint also ends here. A host gets it from FindConnectionPoint or from the
            // enumerator.
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The count is copied because the member is gone once the object has deleted itself.
        ULONG n = --refs;
        if (!n)
            delete this;
        return n;
    }

    // IOleObject: what a container uses.
    HRESULT STDMETHODCALLTYPE SetClientSite(IOleClientSite* site) override
    {
        g_calls.push_back(site ? "SetClientSite" : "SetClientSite(NULL)");
        // The new site gets its reference before the old one loses its own, so setting the same
        // site again cannot drop the last reference in between.
        if (site)
            site->AddRef();
        if (clientSite)
            clientSite->Release();
        clientSite = site;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetClientSite(IOleClientSite** out) override
    {
        *out = clientSite;
        if (clientSite)
            clientSite->AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Close(DWORD how) override
    {
        // Closing is just logged. The site and the event sink are given up through their own
        // calls, SetClientSite(NULL) and Unadvise.
        g_calls.push_back(how == OLECLOSE_NOSAVE ? "Close(NOSAVE)" : "Close");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetMoniker(DWORD, DWORD, IMoniker**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetClipboardData(DWORD, IDataObject**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE DoVerb(LONG, LPMSG, IOleClientSite*, LONG, HWND, LPCRECT) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE EnumVerbs(IEnumOLEVERB**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Update() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE IsUpToDate() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserClassID(CLSID* id) override { *id = CLSID_TestControl; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetUserType(DWORD, LPOLESTR*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE SetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetExtent(DWORD, SIZEL*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Advise(IAdviseSink*, DWORD*) override { return E_NOTIMPL; }
    // Unadvise(DWORD) of IOleObject is the connection point's below.
    HRESULT STDMETHODCALLTYPE EnumAdvise(IEnumSTATDATA**) override { return E_NOTIMPL; }
    // Tells the host that the control shows nothing at run time; the creation test expects its
    // window to be hidden.
    HRESULT STDMETHODCALLTYPE GetMiscStatus(DWORD, DWORD* s) override { *s = OLEMISC_INVISIBLEATRUNTIME; return S_OK; }
    HRESULT STDMETHODCALLTYPE SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

    // IPersistStreamInit
    HRESULT STDMETHODCALLTYPE GetClassID(CLSID* id) override { *id = CLSID_TestControl; return S_OK; }
    // S_FALSE means there is nothing to save.
    HRESULT STDMETHODCALLTYPE IsDirty() override { return S_FALSE; }
    HRESULT STDMETHODCALLTYPE Load(LPSTREAM) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Save(LPSTREAM, BOOL) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetSizeMax(ULARGE_INTEGER*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE InitNew() override { g_calls.push_back("InitNew"); return S_OK; }

    // IDispatch: 1 Value (long), 2 Name (text), 3 Add(long, long) -> long.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    // Names cannot be resolved and no type information is given, so callers have to know the
    // dispatch identifiers.
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* p, VARIANT* result, EXCEPINFO*,
                                     UINT*) override
    {
        bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
        // A property put has to bring exactly one argument, and that argument must be named
        // DISPID_PROPERTYPUT. A host that leaves the name out gets an error here instead of a
        // silent success.
        if (put && (p->cNamedArgs != 1 || p->rgdispidNamedArgs[0] != DISPID_PROPERTYPUT || p->cArgs != 1))
            return DISP_E_PARAMNOTOPTIONAL;
        switch (id) {
        case 1:
            if (put) {
                // Read as a long, so the put has to send VT_I4, as the tests do.
                value = p->rgvarg[0].lVal;
            } else if (result) {
                result->vt = VT_I4;
                result->lVal = value;
            }
            return S_OK;
        case 2:
            if (put) {
                // The text is copied into the member, so the BSTR stays with the caller.
                name = p->rgvarg[0].bstrVal;
            } else if (result) {
                result->vt = VT_BSTR;
                // A fresh BSTR, which the caller has to free.
                result->bstrVal = SysAllocString(name.c_str());
            }
            return S_OK;
        case 3:
            if (p->cArgs != 2)
                return DISP_E_BADPARAMCOUNT;
            if (result) {
                result->vt = VT_I4;
                // Arguments arrive in reverse. Add(4, 2) comes as rgvarg[1] = 4 and rgvarg[0] = 2
                // and gives 4 * 10 + 2 = 42; a host that passed them in the wrong order would get
                // 24.
                result->lVal = p->rgvarg[1].lVal * 10 + p->rgvarg[0].lVal;   // first argument, then second
            }
            return S_OK;
        default:
            return DISP_E_MEMBERNOTFOUND;
        }
    }

    // IConnectionPointContainer, with this object as its one connection point.
    HRESULT STDMETHODCALLTYPE EnumConnectionPoints(IEnumConnectionPoints** out) override;
    HRESULT STDMETHODCALLTYPE FindConnectionPoint(REFIID riid, IConnectionPoint** out) override
    {
        // The events interface is the one source on offer, so a request for another identifier
        // gets no connection.
        if (!IsEqualIID(riid, DIID_TestEvents))
            return CONNECT_E_NOCONNECTION;
        *out = static_cast<IConnectionPoint*>(this);
        AddRef();
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetConnectionInterface(IID* iid) override { *iid = DIID_TestEvents; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetConnectionPointContainer(IConnectionPointContainer** out) override
    {
        *out = static_cast<IConnectionPointContainer*>(this);
        AddRef();
        return S_OK;
    }
    // Connects the event sink. The sink has to answer for the events interface itself, not just
    // for IDispatch. There is one slot for a sink, so the cookie is the constant 1 that Unadvise
    // checks.
    HRESULT STDMETHODCALLTYPE Advise(IUnknown* sink, DWORD* cookie) override
    {
        IDispatch* d = nullptr;
        if (FAILED(sink->QueryInterface(DIID_TestEvents, reinterpret_cast<void**>(&d))))
            return CONNECT_E_CANNOTCONNECT;
        // QueryInterface has already added the reference that this pointer holds until Unadvise.
        events = d;
        *cookie = 1;
        g_calls.push_back("Advise");
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Unadvise(DWORD cookie) override
    {
        // Logged before the check, so a call with a wrong cookie shows up in the list too.
        g_calls.push_back("Unadvise");
        if (cookie != 1 || !events)
            return CONNECT_E_NOCONNECTION;
        events->Release();
        events = nullptr;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE EnumConnections(IEnumConnections**) override { return E_NOTIMPL; }

    // IProvideClassInfo2
    HRESULT STDMETHODCALLTYPE GetClassInfo(ITypeInfo**) override { return E_NOTIMPL; }
    // Names the default event interface, so a host can learn it without walking the connection
    // points. The bare form does not offer this interface.
    HRESULT STDMETHODCALLTYPE GetGUID(DWORD kind, GUID* out) override
    {
        if (kind != GUIDKIND_DEFAULT_SOURCE_DISP_IID)
            return E_INVALIDARG;
        *out = DIID_TestEvents;
        return S_OK;
    }

    // Fires an event with its arguments in order; the sink's answer in *handled.
    HRESULT Fire(DISPID id, std::vector<VARIANT> args, BOOL* handled)
    {
        if (!events)
            return E_FAIL;
        // DISPPARAMS wants the last argument first. For {text, 3} the sink receives rgvarg[0] = 3
        // and rgvarg[1] = text. The copies share any BSTR with the caller's variants, and the
        // caller still has to free it.
        std::vector<VARIANT> reversed(args.rbegin(), args.rend());
        DISPPARAMS dp = {reversed.empty() ? nullptr : reversed.data(), nullptr, static_cast<UINT>(reversed.size()), 0};
        VARIANT r;
        // Starts as VT_EMPTY, so an event that gets no answer counts as not handled.
        VariantInit(&r);
        HRESULT hr = events->Invoke(id, IID_NULL, 0, DISPATCH_METHOD, &dp, &r, nullptr, nullptr);
        *handled = r.vt == VT_BOOL && r.boolVal != VARIANT_FALSE;
        return hr;
    }

    // Set once by the factory; QueryInterface uses it to hide interfaces.
    bool bare;
    // The first reference belongs to whoever constructs the object; Factory::CreateInstance gives
    // it up again.
    ULONG refs = 1;
    // Holds a reference until the host sets a null site.
    IOleClientSite* clientSite = nullptr;
    IDispatch* events = nullptr;
    long value = 0;
    std::wstring name;
};

// The one connection point of a control, listed once.
class OnePoint : public IEnumConnectionPoints {
public:
    // The reference keeps the control alive for as long as the enumerator exists.
    explicit OnePoint(IConnectionPoint* p) : point(p) { point->AddRef(); }
    virtual ~OnePoint() { point->Release(); }
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IEnumConnectionPoints)) {
            *out = this;
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
    ULONG STDMETHODCALLTYPE Release() override
    {
        ULONG n = --refs;
        if (!n)
            delete this;
        return n;
    }
    HRESULT STDMETHODCALLTYPE Next(ULONG n, IConnectionPoint** out, ULONG* got) override
    {
        // The point is handed out once until Reset. Next(1) gives one entry and S_OK, then none
        // and S_FALSE; a first Next(2) gives one entry and S_FALSE, because fewer came than were
        // asked for.
        ULONG given = 0;
        if (n > 0 && !done) {
            out[0] = point;
            // Each pointer handed out carries a reference that the caller releases.
            point->AddRef();
            done = true;
            given = 1;
        }
        if (got)
            *got = given;
        return given == n ? S_OK : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE Skip(ULONG) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Reset() override { done = false; return S_OK; }
    HRESULT STDMETHODCALLTYPE Clone(IEnumConnectionPoints**) override { return E_NOTIMPL; }

private:
    IConnectionPoint* point;
    bool done = false;
    ULONG refs = 1;
};

// Defined down here because it needs the complete OnePoint class. The enumerator starts with one
// reference, which passes to the caller.
HRESULT TestControl::EnumConnectionPoints(IEnumConnectionPoints** out)
{
    *out = new OnePoint(static_cast<IConnectionPoint*>(this));
    return S_OK;
}

// Makes controls for COM, full or bare according to the flag. The two instances are static objects
// in SetUpTestSuite, so their lifetime does not depend on reference counts.
class Factory : public IClassFactory {
public:
    explicit Factory(bool bareControls = false) : bare(bareControls) {}
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IClassFactory)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed answers instead of a count: Release must not delete a static object. For the same
    // reason QueryInterface hands out a pointer without calling AddRef.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override
    {
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* c = new TestControl(bare);
        // The new control starts with one reference and a successful query adds a second. The
        // Release below leaves the caller's one, or destroys the control if the interface was
        // refused.
        HRESULT hr = c->QueryInterface(riid, out);
        c->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

private:
    bool bare;
};

class CTestApp : public CWinApp {
public:
    CTestApp() : CWinApp("ControlTest") {}
};
// The application object of the test program; OnPlain records whether AfxGetApp finds it during an
// event.
CTestApp theApp;

// A parent that handles three events of control 7.
class CParentWnd : public CWnd {
public:
    std::vector<std::string> seen;
    CWinApp* appSeen = nullptr;

protected:
    // The handler's BOOL travels back as the event's result and ends up in the handled flag of
    // Fire. OnPlain and OnText answer TRUE and OnEnable answers FALSE, so both outcomes are
    // covered.
    BOOL OnPlain()
    {
        seen.push_back("plain");
        appSeen = AfxGetApp();
        return TRUE;
    }
    BOOL OnEnable(BOOL on)
    {
        seen.push_back(on ? "enable:1" : "enable:0");
        return FALSE;
    }
    BOOL OnText(LPCSTR text, long n)
    {
        seen.push_back(std::string("text:") + text + ":" + std::to_string(n));
        return TRUE;
    }
    DECLARE_EVENTSINK_MAP()
};
// Each entry ties a control number and an event identifier to a handler. The VTS list has to match
// the handler's parameters, because the arguments are converted and passed by that list: VTS_BSTR
// arrives as LPCSTR and VTS_I4 as long.
BEGIN_EVENTSINK_MAP(CParentWnd, CWnd)
    ON_EVENT(CParentWnd, 7, 2, OnPlain, VTS_NONE)
    ON_EVENT(CParentWnd, 7, 14, OnEnable, VTS_BOOL)
    ON_EVENT(CParentWnd, 7, 20, OnText, VTS_BSTR VTS_I4)
END_EVENTSINK_MAP()

VARIANT Long(long v)
{
    VARIANT x;
    VariantInit(&x);
    x.vt = VT_I4;
    x.lVal = v;
    return x;
}

class ControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // COM has to be initialised before class objects can be registered.
        ASSERT_TRUE(AfxOleInit());
        // Static, because COM keeps using the factory after this function has returned.
        static Factory factory;
        ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_TestControl, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                              &cookie));
        static Factory bareFactory(true);
        DWORD bareCookie = 0;
        ASSERT_EQ(S_OK, CoRegisterClassObject(CLSID_BareControl, &bareFactory, CLSCTX_INPROC_SERVER,
                                              REGCLS_MULTIPLEUSE, &bareCookie));
    }
    void SetUp() override
    {
        // The log is global, so calls left by an earlier test must go before this one compares it.
        g_calls.clear();
        ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200), nullptr, 0));
    }
    void TearDown() override
    {
        // A test may have destroyed the window already.
        if (parent.m_hWnd)
            parent.DestroyWindow();
    }
    static DWORD cookie;
    CParentWnd parent;
};
DWORD ControlTest::cookie = 0;

TEST_F(ControlTest, CreatedByClassIdOnlyOnceTheModuleHostsControls)
{
    // Module state outlives a single test, and the other tests turn hosting on. Resetting the flag
    // makes the refusal below independent of the order in which they run.
    AfxGetModuleState()->m_bControlContainer = FALSE;
    CWnd early;
    EXPECT_FALSE(early.CreateControl(CLSID_TestControl, "ctl", 0, CRect(50, 50, 100, 100), &parent, 7));
    EXPECT_EQ(nullptr, early.m_hWnd);
    // The refusal comes without a control being left behind.
    EXPECT_EQ(0, g_alive);

    AfxEnableControlContainer();
    CWnd ctl;
    ASSERT_TRUE(ctl.CreateControl(CLSID_TestControl, "ctl", 0, CRect(50, 50, 100, 100), &parent, 7));
    EXPECT_EQ(1, g_alive);
    EXPECT_EQ(parent.m_hWnd, GetParent(ctl.m_hWnd));
    EXPECT_EQ(7, ctl.GetDlgCtrlID());
    EXPECT_FALSE(ctl.IsWindowVisible());
    CRect r;
    ctl.GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates; converted to the parent's client area, the
    // rectangle can be compared with the one requested.
    parent.ScreenToClient(&r);
    EXPECT_EQ(CRect(50, 50, 100, 100), r);
    ASSERT_NE(nullptr, ctl.GetControlSite());
    EXPECT_TRUE(IsEqualIID(DIID_TestEvents, ctl.GetControlSite()->GetEventIID()));
    // The site is set before InitNew, so the control can already reach its host while it
    // initialises. The event sink is connected last.
    EXPECT_EQ((std::vector<std::string>{"SetClientSite", "InitNew", "Advise"}), g_calls);
    CWnd none;
    // No class is registered under the null identifier, so creation fails and must leave no
    // window.
    EXPECT_FALSE(none.CreateControl(CLSID_NULL, "none", 0, CRect(0, 0, 1, 1), &parent, 8));
    EXPECT_EQ(nullptr, none.m_hWnd);
}

TEST_F(ControlTest, PropertiesAndMethodsByDispatchId)
{
    AfxEnableControlContainer();
    CWnd ctl;
    ASSERT_TRUE(ctl.CreateControl(CLSID_TestControl, nullptr, 0, CRect(0, 0, 10, 10), &parent, 7));
    // Written as a long to match VT_I4, since the argument's type is described by the tag beside
    // it.
    EXPECT_EQ(S_OK, ctl.SetProperty(1, VT_I4, 25L));
    long v = 0;
    EXPECT_EQ(S_OK, ctl.GetProperty(1, VT_I4, &v));
    EXPECT_EQ(25, v);
    // The control stores wide text, so the Japanese path comes back intact only if the conversions
    // in both directions agree.
    EXPECT_EQ(S_OK, ctl.SetProperty(2, VT_BSTR, "C:\\画像\\写真.jpg"));
    CString name;
    EXPECT_EQ(S_OK, ctl.GetProperty(2, VT_BSTR, &name));
    EXPECT_STREQ("C:\\画像\\写真.jpg", name);
    long sum = 0;
    // The type string lists two longs, so the values are written 4L and 2L.
    EXPECT_EQ(S_OK, ctl.InvokeHelper(3, DISPATCH_METHOD, VT_I4, &sum, reinterpret_cast<const BYTE*>(VTS_I4 VTS_I4), 4L, 2L));
    EXPECT_EQ(42, sum);
    BOOL b = TRUE;
    // The control answers with VT_I4, but VT_BOOL is asked for, so the host has to convert the
    // value.
    EXPECT_EQ(S_OK, ctl.InvokeHelper(1, DISPATCH_PROPERTYGET, VT_BOOL, &b, nullptr));
    EXPECT_TRUE(b);   // 25 read as a truth value
    // A value other than 0 beforehand shows that a failed call clears the caller's result.
    sum = 99;
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, ctl.InvokeHelper(9, DISPATCH_METHOD, VT_I4, &sum, nullptr));
    EXPECT_EQ(0, sum);
    CWnd plain;   // no control: nothing to call
    // Filled first for the same reason: the failed read has to empty the string.
    name = "x";
    EXPECT_FALSE(SUCCEEDED(plain.GetProperty(2, VT_BSTR, &name)));
    EXPECT_STREQ("", name);
}

TEST_F(ControlTest, EventsReachTheParentsSinkMapWithTheirArguments)
{
    AfxEnableControlContainer();
    CWnd ctl, other;
    ASSERT_TRUE(ctl.CreateControl(CLSID_TestControl, nullptr, 0, CRect(0, 0, 10, 10), &parent, 7));
    // Has to be fetched before the next control is created, because that one replaces g_last.
    TestControl* control = g_last;
    ASSERT_TRUE(other.CreateControl(CLSID_TestControl, nullptr, 0, CRect(0, 0, 10, 10), &parent, 8));
    TestControl* otherControl = g_last;
    BOOL handled = FALSE;
    EXPECT_EQ(S_OK, control->Fire(2, {}, &handled));
    EXPECT_TRUE(handled);
    // The handler ran with this program's application object current.
    EXPECT_EQ(&theApp, parent.appSeen);
    VARIANT off;
    VariantInit(&off);
    off.vt = VT_BOOL;
    off.boolVal = VARIANT_FALSE;
    EXPECT_EQ(S_OK, control->Fire(14, {off}, &handled));
    // OnEnable did run, as the list at the end shows, but answered FALSE.
    EXPECT_FALSE(handled);
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"\u9589\u3058\u308b");   // 閉じる
    EXPECT_EQ(S_OK, control->Fire(20, {text, Long(3)}, &handled));
    // Fire leaves the BSTR with its caller, so it is freed here after the event has returned.
    VariantClear(&text);
    EXPECT_EQ(S_OK, control->Fire(99, {}, &handled));               // nobody handles it
    // The entry for event 14 expects one argument. With none, the call is refused before the
    // handler runs, so the list below holds a single enable entry.
    EXPECT_EQ(DISP_E_BADPARAMCOUNT, control->Fire(14, {}, &handled));
    // The same event number as OnPlain's, so this shows that the control number is part of the
    // match.
    EXPECT_EQ(S_OK, otherControl->Fire(2, {}, &handled));           // control 8: no entry
    EXPECT_EQ((std::vector<std::string>{"plain", "enable:0", "text:閉じる:3"}), parent.seen);
}

TEST_F(ControlTest, ControlIsClosedAndReleasedWithItsWindow)
{
    AfxEnableControlContainer();
    {
        CWnd ctl;
        ASSERT_TRUE(ctl.CreateControl(CLSID_TestControl, nullptr, 0, CRect(0, 0, 10, 10), &parent, 7));
        // Drops the calls made during creation, so that the list below holds the teardown alone.
        g_calls.clear();
        ctl.DestroyWindow();
        EXPECT_EQ(nullptr, ctl.GetControlSite());
        // Events are disconnected first, so closing cannot call back into the parent. The site is
        // taken away last.
        EXPECT_EQ((std::vector<std::string>{"Unadvise", "Close(NOSAVE)", "SetClientSite(NULL)"}), g_calls);
        // Checked while the CWnd still exists: the control goes with the window, not with the C++
        // object.
        EXPECT_EQ(0, g_alive);
    }
    // An object that goes while its window is still there takes its control along.
    auto* ctl = new CWnd;
    ASSERT_TRUE(ctl->CreateControl(CLSID_TestControl, nullptr, 0, CRect(0, 0, 10, 10), &parent, 7));
    // Kept aside because the object cannot be asked for its window after the delete.
    HWND h = ctl->m_hWnd;
    delete ctl;
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(0, g_alive);
}

TEST_F(ControlTest, ControlOfferingOnlyDispatchAndEventsIsHostedAsWell)
{
    AfxEnableControlContainer();
    auto* ctl = new CWnd;
    ASSERT_TRUE(ctl->CreateControl(CLSID_BareControl, nullptr, 0, CRect(50, 50, 100, 100), &parent, 7));
    TestControl* control = g_last;
    ASSERT_NE(nullptr, control);
    // No SetClientSite and no InitNew: both belong to interfaces that the bare form refuses.
    EXPECT_EQ((std::vector<std::string>{"Advise"}), g_calls);   // found by its connection points
    // Without class information, the identifier has to come from the connection point itself.
    EXPECT_TRUE(IsEqualIID(DIID_TestEvents, ctl->GetControlSite()->GetEventIID()));
    EXPECT_EQ(S_OK, ctl->SetProperty(1, VT_I4, 25L));
    long v = 0;
    EXPECT_EQ(S_OK, ctl->GetProperty(1, VT_I4, &v));
    EXPECT_EQ(25, v);
    BOOL handled = FALSE;
    EXPECT_EQ(S_OK, control->Fire(2, {}, &handled));
    EXPECT_TRUE(handled);
    EXPECT_EQ((std::vector<std::string>{"plain"}), parent.seen);
    g_calls.clear();
    delete ctl;
    // Without IOleObject there is nothing to close and no site to clear; disconnecting the sink
    // and releasing the control is all that remains.
    EXPECT_EQ((std::vector<std::string>{"Unadvise"}), g_calls);
    EXPECT_EQ(0, g_alive);
}

}  // namespace
