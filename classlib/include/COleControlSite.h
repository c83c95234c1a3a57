// Hosting ActiveX controls in windows: AfxEnableControlContainer, the control site, the
// event sink map and the parameter types of dispatch calls.
//
// A module that hosts controls calls AfxEnableControlContainer once (a DLL with its own
// state in its InitInstance); CWnd::CreateControl then creates a control by its class
// identifier: the container makes a window of its own for it (the given name, style,
// rectangle, parent and identifier, attached to the CWnd), gives the control a client site
// and initialises it without persistence data (each where the control has the interface
// for it: one that offers only dispatch members and events is hosted as well). Controls
// without a face of their own are what it is for: it offers no in-place activation. The
// control's properties and methods are reached by dispatch identifier
// (CWnd::InvokeHelper, SetProperty, GetProperty), and its events go to the event sink map
// of the control window's parent, in the parent's module state. The control goes with its
// window.
//
// OLE must be initialised on the thread (AfxOleInit).
#pragma once

#include <windows.h>
#include <ole2.h>

#include "ClassLibApi.h"
#include "CCmdTarget.h"

class CWnd;
struct ClassLibControlSite;

// The current module state may host controls from now on.
CLASSLIB_API void AfxEnableControlContainer();

// Parameter lists of InvokeHelper and of event handlers: one VARTYPE byte a parameter.
// Arguments are passed as: VTS_I2 short (int), VTS_I4 long, VTS_R4 float (double),
// VTS_R8 double, VTS_BSTR a const char* text (code page of the system), VTS_BOOL BOOL,
// VTS_UI1 BYTE (int), VTS_VARIANT const VARIANT*, VTS_DISPATCH LPDISPATCH, VTS_UNKNOWN
// LPUNKNOWN. Event handlers take only VTS_I2, VTS_I4, VTS_BOOL, VTS_UI1 and VTS_BSTR, at
// most four of them.
#define VTS_NONE ""
#define VTS_I2 "\x02"
#define VTS_I4 "\x03"
#define VTS_R4 "\x04"
#define VTS_R8 "\x05"
#define VTS_BSTR "\x08"
#define VTS_DISPATCH "\x09"
#define VTS_BOOL "\x0B"
#define VTS_VARIANT "\x0C"
#define VTS_UNKNOWN "\x0D"
#define VTS_UI1 "\x11"

// The control of a window made by CreateControl.
class CLASSLIB_API COleControlSite {
public:
    // The control's IUnknown and IDispatch (not AddRef'd for the caller; IDispatch NULL
    // when the control has none).
    LPUNKNOWN GetControlUnknown() const;
    LPDISPATCH GetDispatch() const;
    UINT GetID() const;
    // The interface of the control's events the site listens to (IID_NULL: none found).
    const IID& GetEventIID() const;

private:
    friend class CWnd;
    friend struct ClassLibControlSite;
    friend void ClassLibDestroyControl(CWnd* pWnd);
    explicit COleControlSite(ClassLibControlSite* pImpl) : m_pImpl(pImpl) {}
    ~COleControlSite() = default;
    ClassLibControlSite* m_pImpl;
};

// Event sink map: events of child controls (by control identifier and dispatch
// identifier) to handlers of the form BOOL OnEvent(params...). A handler that answers TRUE
// has handled the event.
struct AFX_EVENTSINKMAP_ENTRY {
    UINT nCtrlID;
    DISPID dispid;
    const BYTE* pbParams;   // VTS_ string
    AFX_PMSG pfn;
};

struct AFX_EVENTSINKMAP {
    const AFX_EVENTSINKMAP* (*pfnGetBaseMap)();
    const AFX_EVENTSINKMAP_ENTRY* lpEntries;
};

#define DECLARE_EVENTSINK_MAP()                           \
protected:                                                \
    static const AFX_EVENTSINKMAP* GetThisEventSinkMap(); \
    const AFX_EVENTSINKMAP* GetEventSinkMap() const override;

#define BEGIN_EVENTSINK_MAP(theClass, baseClass)                                          \
    const AFX_EVENTSINKMAP* theClass::GetEventSinkMap() const { return GetThisEventSinkMap(); } \
    const AFX_EVENTSINKMAP* theClass::GetThisEventSinkMap()                              \
    {                                                                                    \
        typedef baseClass TheBaseClass;                                                  \
        static const AFX_EVENTSINKMAP_ENTRY _eventEntries[] = {

#define ON_EVENT(theClass, id, dispid, pfnHandler, vtsParams) \
    {(UINT)(id), (DISPID)(dispid), reinterpret_cast<const BYTE*>(vtsParams), ClassLibPmsg(&theClass::pfnHandler)},

#define END_EVENTSINK_MAP()                                                               \
            {0, 0, nullptr, nullptr}};                                                   \
        static const AFX_EVENTSINKMAP eventMap = {&TheBaseClass::GetThisEventSinkMap, &_eventEntries[0]}; \
        return &eventMap;                                                                \
    }
