/*
 * Wraps an ActiveX control as a window: Create makes the control from a fixed class id, and the
 * other methods pass plain values on as property and method calls by dispatch number. The wrapper
 * adds no state of its own, and the control must be created before the rest is used.
 */
#include "Rux.h"

IMPLEMENT_DYNCREATE(CRux, CWnd)

const CLSID& CRux::GetClsid()
{
    // {29D8BE64-D8F2-11D0-A824-0080C83EED29}
    static const CLSID clsid = {0x29d8be64, 0xd8f2, 0x11d0, {0xa8, 0x24, 0x00, 0x80, 0xc8, 0x3e, 0xed, 0x29}};
    return clsid;
}

BOOL CRux::Create(LPCSTR, LPCSTR lpszWindowName, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID,
                  CCreateContext*)
{
    return CreateControl(GetClsid(), lpszWindowName, dwStyle, rect, pParentWnd, nID);
}

void CRux::SetModuleType(long nType) { SetProperty(1, VT_I4, nType); }

CString CRux::GetFilePath()
{
    CString path;
    GetProperty(13, VT_BSTR, &path);
    return path;
}

void CRux::SetOption14(long nValue) { SetProperty(14, VT_I4, nValue); }

void CRux::SetFrameWnd(long hFrame) { SetProperty(15, VT_I4, hFrame); }

BOOL CRux::NotifyClose(long nReason)
{
    BOOL result = FALSE;
    // The VTS_ string describes the arguments after it and must match them in number and type:
    // here one long.
    InvokeHelper(25, DISPATCH_METHOD, VT_BOOL, &result, reinterpret_cast<const BYTE*>(VTS_I4), nReason);
    return result;
}

BOOL CRux::InitControl(long nOptions)
{
    BOOL result = FALSE;
    InvokeHelper(26, DISPATCH_METHOD, VT_BOOL, &result, reinterpret_cast<const BYTE*>(VTS_I4), nOptions);
    return result;
}

long CRux::SetModalState(long nState)
{
    long result = 0;
    InvokeHelper(46, DISPATCH_METHOD, VT_I4, &result, reinterpret_cast<const BYTE*>(VTS_I4), nState);
    return result;
}
