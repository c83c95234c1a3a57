// The viewer control's stand-in as COM sees it: registered per user, made by its class
// identifier from the registry, its members by dispatch identifier, its events through its
// connection point, and the test hooks.
#include <windows.h>
#include <ole2.h>
#include <olectl.h>

#include <gtest/gtest.h>

#pragma GCC diagnostic ignored "-Wcast-function-type"

#include <string>

#include "RuxControl.h"

namespace {

// Checks an in-process COM control by using it as a host would and reading back its own trace. The
// fixture starts OLE, loads the DLL, resolves its test hooks and registers the class, and only
// then can a test create objects by class identifier. Calls go in through IDispatch, and the hooks
// in the shared table report what arrived: a text log, a count of live objects, and a way to fire
// events. The log and the pending path live in the DLL rather than in the fixture, so a test that
// compares the log clears it first.
typedef HRESULT(__stdcall* RegisterFn)();

// Filled once by SetUpTestSuite. The types come from the header's declarations through decltype,
// so a changed hook signature changes the pointer type here too.
struct Hooks {
    HMODULE dll = nullptr;
    decltype(&RuxSetNextPath) setNextPath = nullptr;
    decltype(&RuxFireEvent) fire = nullptr;
    decltype(&RuxGetCallLog) log = nullptr;
    decltype(&RuxClearCallLog) clear = nullptr;
    decltype(&RuxInstanceCount) count = nullptr;
};

Hooks& H()
{
    static Hooks h;
    return h;
}

std::string Log()
{
    // The hook gets the buffer size along with the buffer. It is called through a pointer that is
    // null until SetUpTestSuite has run.
    char buf[4096];
    H().log(buf, sizeof buf);
    return buf;
}

// A sink that counts the events it is handed and answers TRUE.
class Sink : public IDispatch {
public:
    // One item per event in order of arrival: the identifier, the flag in brackets if there was
    // one argument, then a space.
    std::string seen;
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override
    {
        // The events interface is a dispinterface, so the same IDispatch pointer serves for it. No
        // reference is added here because the counts below are constants.
        if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, DIID_RuxControlEvents)) {
            *out = this;
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    // Fixed counts: the sink is a local variable of the test, so no Release may delete it. It has
    // to be unadvised before it goes out of scope.
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { *n = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* p, VARIANT* r, EXCEPINFO*, UINT*) override
    {
        seen += std::to_string(id);
        // One argument is read as a boolean, so event 14 with FALSE adds "14(0) " and event 7
        // without arguments adds "7 ".
        if (p->cArgs == 1)
            seen += p->rgvarg[0].boolVal ? "(1)" : "(0)";
        seen += " ";
        // The result pointer may be null when the caller wants no answer.
        if (r) {
            r->vt = VT_BOOL;
            r->boolVal = VARIANT_TRUE;
        }
        return S_OK;
    }
};

// Setup is done once for the whole suite, and each test makes and releases its own objects.
class RuxControlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        ASSERT_TRUE(SUCCEEDED(OleInitialize(nullptr)));
        Hooks& h = H();
        h.dll = LoadLibraryA("ruxctl.dll");
        ASSERT_NE(nullptr, h.dll);
        h.setNextPath = reinterpret_cast<decltype(h.setNextPath)>(GetProcAddress(h.dll, "RuxSetNextPath"));
        h.fire = reinterpret_cast<decltype(h.fire)>(GetProcAddress(h.dll, "RuxFireEvent"));
        h.log = reinterpret_cast<decltype(h.log)>(GetProcAddress(h.dll, "RuxGetCallLog"));
        h.clear = reinterpret_cast<decltype(h.clear)>(GetProcAddress(h.dll, "RuxClearCallLog"));
        h.count = reinterpret_cast<decltype(h.count)>(GetProcAddress(h.dll, "RuxInstanceCount"));
        // Checked together before any hook is used, since GetProcAddress answers null for a name
        // that is not exported.
        ASSERT_TRUE(h.setNextPath && h.fire && h.log && h.clear && h.count);
        auto reg = reinterpret_cast<RegisterFn>(GetProcAddress(h.dll, "DllRegisterServer"));
        ASSERT_NE(nullptr, reg);
        // Registration must come before the first Make, because CoCreateInstance finds the DLL
        // through the registry.
        ASSERT_EQ(S_OK, reg());
    }

    // The caller owns the one reference returned. EXPECT is used because gtest's ASSERT macros
    // need a void function, so a failure comes back as null and the tests check for it.
    IDispatch* Make()
    {
        IDispatch* d = nullptr;
        EXPECT_EQ(S_OK, CoCreateInstance(CLSID_RuxControl, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch,
                                         reinterpret_cast<void**>(&d)));
        return d;
    }
    static HRESULT Put(IDispatch* d, DISPID id, long value)
    {
        VARIANT v;
        VariantInit(&v);
        v.vt = VT_I4;
        v.lVal = value;
        // A property put has to pass its value as a named argument with this identifier, hence one
        // argument and one named argument below.
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS dp = {&v, &named, 1, 1};
        return d->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, nullptr);
    }
    // A null arg sends no arguments, otherwise one VT_I4. The caller owns the returned VARIANT and
    // must clear it when it holds a string.
    static VARIANT Call(IDispatch* d, DISPID id, WORD flags, const long* arg)
    {
        VARIANT v, r;
        VariantInit(&v);
        VariantInit(&r);
        v.vt = VT_I4;
        v.lVal = arg ? *arg : 0;
        DISPPARAMS dp = {arg ? &v : nullptr, nullptr, static_cast<UINT>(arg ? 1 : 0), 0};
        EXPECT_EQ(S_OK, d->Invoke(id, IID_NULL, 0, flags, &dp, &r, nullptr, nullptr)) << id;
        return r;
    }
};

TEST_F(RuxControlTest, RegisteredPerUserForItsClassIdentifier)
{
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS,
              RegOpenKeyExA(HKEY_CURRENT_USER,
                            "Software\\Classes\\CLSID\\{29D8BE64-D8F2-11D0-A824-0080C83EED29}\\InprocServer32", 0,
                            KEY_READ, &h));
    char path[MAX_PATH] = {0}, model[32] = {0};
    DWORD size = sizeof path;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(h, nullptr, nullptr, nullptr, reinterpret_cast<BYTE*>(path), &size));
    // The first query overwrote size with the length of the path, so it is set again for the
    // smaller buffer.
    size = sizeof model;
    EXPECT_EQ(ERROR_SUCCESS, RegQueryValueExA(h, "ThreadingModel", nullptr, nullptr, reinterpret_cast<BYTE*>(model), &size));
    RegCloseKey(h);
    char own[MAX_PATH];
    GetModuleFileNameA(H().dll, own, MAX_PATH);
    // The registered path must be that of the loaded module. Letter case is ignored, as Windows
    // paths may differ in it.
    EXPECT_EQ(0, lstrcmpiA(own, path)) << path;
    EXPECT_STREQ("Apartment", model);
}

TEST_F(RuxControlTest, MembersByDispatchIdentifierAndTheirLog)
{
    H().clear();
    // Must come before Make: the path is taken by the next object created, and only by that one.
    H().setNextPath("C:\\画像\\旅行.jpg");
    IDispatch* d = Make();
    ASSERT_NE(nullptr, d);
    IDispatch* second = Make();   // the path went to the first object only
    EXPECT_EQ(2, H().count());
    // Properties keep what they are given.
    for (DISPID id : {RUX_DISPID_MODULETYPE, RUX_DISPID_OPTION14, RUX_DISPID_FRAMEWND}) {
        // The value differs for each identifier, so mixed-up properties would show: identifier 1
        // gets 26 and identifier 14 gets 39, as the log below confirms.
        EXPECT_EQ(S_OK, Put(d, id, 25 + id));
        VARIANT r = Call(d, id, DISPATCH_PROPERTYGET, nullptr);
        EXPECT_EQ(VT_I4, r.vt);
        EXPECT_EQ(25 + id, r.lVal);
    }
    VARIANT path = Call(d, RUX_DISPID_FILEPATH, DISPATCH_PROPERTYGET, nullptr);
    ASSERT_EQ(VT_BSTR, path.vt);
    char narrow[MAX_PATH] = {0};
    // The property is a wide string while the hook took narrow text, so it is converted to the
    // ANSI code page for comparison. Length -1 includes the terminator.
    WideCharToMultiByte(CP_ACP, 0, path.bstrVal, -1, narrow, sizeof narrow, nullptr, nullptr);
    EXPECT_STREQ("C:\\画像\\旅行.jpg", narrow);
    VariantClear(&path);
    VARIANT none = Call(second, RUX_DISPID_FILEPATH, DISPATCH_PROPERTYGET, nullptr);
    // SysStringLen answers 0 for a null BSTR as well, so both a null and an empty string pass.
    EXPECT_EQ(0u, SysStringLen(none.bstrVal));
    VariantClear(&none);
    long zero = 0, one = 1, options = 0x2104;
    EXPECT_EQ(VT_BOOL, Call(d, RUX_DISPID_INITCONTROL, DISPATCH_METHOD, &options).vt);
    VARIANT before = Call(d, RUX_DISPID_SETMODALSTATE, DISPATCH_METHOD, &zero);
    EXPECT_EQ(VT_I4, before.vt);
    Call(d, RUX_DISPID_SETMODALSTATE, DISPATCH_METHOD, &one);
    VARIANT closed = Call(d, RUX_DISPID_NOTIFYCLOSE, DISPATCH_METHOD, &zero);
    EXPECT_EQ(VARIANT_TRUE, closed.boolVal);
    // Both objects write to one log, hence two GetFilePath lines. Reading the three stored
    // properties adds nothing, the frame window is logged without its value, and 0x2104 appears in
    // decimal as 8452.
    EXPECT_EQ("SetModuleType 26\nSetOption14 39\nSetFrameWnd\nGetFilePath\nGetFilePath\nInitControl 8452\n"
              "SetModalState 0\nSetModalState 1\nNotifyClose 0\n",
              Log());
    VARIANT r;
    DISPPARAMS empty = {nullptr, nullptr, 0, 0};
    // Invoked directly because Call expects S_OK, and this identifier must be refused.
    EXPECT_EQ(DISP_E_MEMBERNOTFOUND, d->Invoke(99, IID_NULL, 0, DISPATCH_METHOD, &empty, &r, nullptr, nullptr));
    second->Release();
    d->Release();
    EXPECT_EQ(0, H().count());
}

TEST_F(RuxControlTest, EventsGoToTheAdvisedSinkOfTheFramesControl)
{
    IDispatch* d = Make();
    ASSERT_NE(nullptr, d);
    IProvideClassInfo2* info = nullptr;
    ASSERT_EQ(S_OK, d->QueryInterface(IID_IProvideClassInfo2, reinterpret_cast<void**>(&info)));
    IID events = IID_NULL;
    EXPECT_EQ(S_OK, info->GetGUID(GUIDKIND_DEFAULT_SOURCE_DISP_IID, &events));
    EXPECT_TRUE(IsEqualIID(DIID_RuxControlEvents, events));
    info->Release();
    IConnectionPointContainer* points = nullptr;
    ASSERT_EQ(S_OK, d->QueryInterface(IID_IConnectionPointContainer, reinterpret_cast<void**>(&points)));
    IConnectionPoint* point = nullptr;
    ASSERT_EQ(S_OK, points->FindConnectionPoint(DIID_RuxControlEvents, &point));
    // Just a number used as a handle; no window is created. The property put below gives the
    // control the same number, which is what fire matches against.
    HWND frame = reinterpret_cast<HWND>(0x1234);
    Put(d, RUX_DISPID_FRAMEWND, 0x1234);
    EXPECT_EQ(-1, H().fire(frame, RUX_EVENT_CLOSE, 0, FALSE));   // no sink yet
    Sink sink;
    DWORD cookie = 0;
    ASSERT_EQ(S_OK, point->Advise(&sink, &cookie));
    // Here 1 is the sink's TRUE coming back through fire, while -1 means no sink was reached. The
    // last two arguments give the event one argument, FALSE, seen as "14(0)".
    EXPECT_EQ(1, H().fire(frame, RUX_EVENT_ENABLEFRAME, 1, FALSE));
    // A null frame still reaches the control, whereas the unknown handle on the next call reaches
    // none and leaves no trace in seen.
    EXPECT_EQ(1, H().fire(nullptr, RUX_EVENT_CLOSE, 0, FALSE));
    EXPECT_EQ(-1, H().fire(reinterpret_cast<HWND>(0x9999), RUX_EVENT_NOTICE, 0, FALSE));
    EXPECT_EQ("14(0) 7 ", sink.seen);
    EXPECT_EQ(S_OK, point->Unadvise(cookie));
    // The frame still matches, so -1 shows that Unadvise really cut the sink off.
    EXPECT_EQ(-1, H().fire(frame, RUX_EVENT_CLOSE, 0, FALSE));
    point->Release();
    points->Release();
    d->Release();
}

}  // namespace
