// CCmdTarget and message maps.
//
// A message map is a table of entries, each naming a message (or a command or notification
// with its control identifiers), a handler signature and the handler. Maps chain to the base
// class's map; lookup goes from the most derived class to CCmdTarget. A registered-message
// entry holds the address of the UINT variable that receives the registered number and reads
// it at dispatch time, so the table may be built before the number is known.
#pragma once

#include <windows.h>
#ifdef GetCurrentTime
#  undef GetCurrentTime
#endif

#include "ClassLibApi.h"
#include "CObject.h"

#ifndef afx_msg
#  define afx_msg
#endif

class CCmdTarget;
class CCmdUI;
class CWnd;
typedef void (CCmdTarget::*AFX_PMSG)();

// Handler signatures (how the message's parameters are handed to the handler).
enum AfxSig : UINT {
    AfxSig_end = 0,
    AfxSig_vv,        // void ()
    AfxSig_lwl,       // LRESULT (WPARAM, LPARAM)
    AfxSig_is,        // int (LPCREATESTRUCT)
    AfxSig_vwii,      // void (UINT, int, int)
    AfxSig_vii,       // void (int, int)
    AfxSig_bD,        // BOOL (CDC*)
    AfxSig_vwp,       // void (UINT, CPoint)
    AfxSig_bwsp,      // BOOL (UINT, short, CPoint)
    AfxSig_vwww,      // void (UINT, UINT, UINT)
    AfxSig_vWp,       // void (CWnd*, CPoint)
    AfxSig_vW,        // void (CWnd*)
    AfxSig_vPOS,      // void (WINDOWPOS*)
    AfxSig_wp,        // UINT (CPoint)
    AfxSig_bWww,      // BOOL (CWnd*, UINT, UINT)
    AfxSig_vw,        // void (UINT)
    AfxSig_vbw,       // void (BOOL, UINT)
    AfxSig_vwwW,      // void (UINT, UINT, CScrollBar*)
    AfxSig_vOWNER,    // void (int, LPDRAWITEMSTRUCT / LPMEASUREITEMSTRUCT ...)
    AfxSig_hDWw,      // HBRUSH (CDC*, CWnd*, UINT)
    AfxSig_wv,        // UINT ()
    AfxSig_vwWb,      // void (UINT, CWnd*, BOOL)
    AfxSig_vwl,       // void (UINT, LPARAM)
    AfxSig_vb,        // void (BOOL)
    AfxSig_bv,        // BOOL ()
    AfxSig_vMMI,      // void (MINMAXINFO*)
    AfxSig_vHDROP,    // void (HDROP)
    AfxSig_vbh,       // void (BOOL, HTASK/DWORD)
    AfxSig_cmd,       // void () for WM_COMMAND entries
    AfxSig_cmd_range, // void (UINT) for command ranges
    AfxSig_cmdui,     // void (CCmdUI*)
    AfxSig_notify,    // void (NMHDR*, LRESULT*)
    AfxSig_notify_range,  // void (UINT, NMHDR*, LRESULT*)
    AfxSig_bNCCALC,   // void (BOOL, NCCALCSIZE_PARAMS*)
    AfxSig_vws,       // void (UINT, LPCSTR)
    AfxSig_vPtr,      // void (T*) of DrawItem / MeasureItem reflection
    AfxSig_hDw,       // HBRUSH (CDC*, UINT) of reflected colour messages
    AfxSig_vMwb,      // void (CMenu*, UINT, BOOL)
};

// Reflected messages come back to the control that caused them at this offset.
#define WM_REFLECT_BASE 0xBC00
// Pseudo message of ON_UPDATE_COMMAND_UI entries.
#define CLASSLIB_WM_UPDATE_COMMAND_UI 0x0363

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;       // message, or WM_COMMAND / WM_NOTIFY (+ WM_REFLECT_BASE); 0 ends
    UINT nCode;          // notification code of command and notify entries
    UINT nID;            // first control or command identifier
    UINT nLastID;        // last identifier of a range (nID otherwise)
    UINT nSig;           // AfxSig
    const UINT* pnRegisteredMessage;   // registered-message entries: read at dispatch
    AFX_PMSG pfn;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Stores a handler of the given member-function type in an entry; the dispatcher casts it
// back to the very same type.
template <class PMF>
inline AFX_PMSG ClassLibPmsg(PMF pmf)
{
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"
#endif
    return reinterpret_cast<AFX_PMSG>(pmf);
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
}

#define DECLARE_MESSAGE_MAP()                            \
protected:                                               \
    static const AFX_MSGMAP* GetThisMessageMap();        \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                  \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                             \
    {                                                                           \
        typedef theClass ThisClass;                                             \
        typedef baseClass TheBaseClass;                                         \
        (void)sizeof(ThisClass);                                                \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                       \
            {0, 0, 0, 0, AfxSig_end, nullptr, nullptr}};                        \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap;                                                     \
    }

// Entries that any command target can hold.
#define ON_COMMAND(id, memberFxn)                                               \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(id), AfxSig_cmd, nullptr,                \
     ClassLibPmsg(static_cast<void (CCmdTarget::*)()>(&ThisClass::memberFxn))},
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                 \
    {WM_COMMAND, 0, (UINT)(id), (UINT)(idLast), AfxSig_cmd_range, nullptr,      \
     ClassLibPmsg(static_cast<void (CCmdTarget::*)(UINT)>(&ThisClass::memberFxn))},
#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                     \
    {CLASSLIB_WM_UPDATE_COMMAND_UI, 0, (UINT)(id), (UINT)(id), AfxSig_cmdui, nullptr, \
     ClassLibPmsg(static_cast<void (CCmdTarget::*)(CCmdUI*)>(&ThisClass::memberFxn))},

// Information a command target may be asked for instead of running a handler.
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    AFX_PMSG pmf;
};

class CLASSLIB_API CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Runs the handler of a command (nCode 0 or a control notification code), of a
    // WM_NOTIFY notification (nCode = its code, pExtra = AFX_NOTIFY*) or of a command-UI
    // update (nCode CN_UPDATE_COMMAND_UI, pExtra = CCmdUI*). TRUE when a handler ran.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);

    // Shows and hides the wait cursor (nCode 1 begin, -1 end, 0 restore).
    void BeginWaitCursor();
    void EndWaitCursor();
    void RestoreWaitCursor();

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;

    // The entry for a message (and code and identifier) in this class's chain of maps.
    static const AFX_MSGMAP_ENTRY* FindMessageEntry(const AFX_MSGMAP* pMap, UINT nMsg, UINT nCode, UINT nID);
    friend class CWnd;
};

#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((int)(-1))
#define CN_NOTIFY ((int)(-2))   // pExtra is AFX_NOTIFY*

struct AFX_NOTIFY {
    LRESULT* pResult;
    NMHDR* pNMHDR;
};

// The state of a user-interface element (menu item, tool button) asked for by
// ON_UPDATE_COMMAND_UI handlers. For a menu item (m_hMenu and the item's position in
// m_nIndex) and a tool-bar button (m_pOther, the bar) the calls change the element itself.
class CLASSLIB_API CCmdUI {
public:
    CCmdUI();
    virtual ~CCmdUI();
    virtual void Enable(BOOL bOn = TRUE);
    virtual void SetCheck(int nCheck = 1);
    virtual void SetText(LPCSTR lpszText);
    // Asks pTarget's chain of maps; an element nobody updates is disabled when
    // bDisableIfNoHandler is set and no command handler exists either.
    BOOL DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHandler = FALSE);

    UINT m_nID;
    UINT m_nIndex;
    HMENU m_hMenu;
    CWnd* m_pOther;
    BOOL m_bEnabled;
    int m_nCheck;
    BOOL m_bEnableChanged;
};

// Shows the wait cursor for the lifetime of the object.
class CLASSLIB_API CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    void Restore();

private:
    HCURSOR m_hPrev;
};
