// CPIMIme and CPIMImeEx: thin wrappers of the system's input-method context.
//
// Every call works on a window: the one given, else the default window, else the window
// with the keyboard focus; it fails (FALSE, or -2 for the composition strings) when there
// is no window or it has no input context, and releases the context afterwards.
//
// The input-method calls go through one table (PIMImeFunctions), the system's by default;
// PimSetImeFunctions replaces it, so that a test (or a host without an input method) can
// give readings the system cannot produce.
#pragma once

#include <windows.h>
#include <imm.h>

#include "CString.h"
#include "PartsApi.h"

class CWnd;

struct PIMImeFunctions {
    HIMC(WINAPI* GetContext)(HWND);
    BOOL(WINAPI* ReleaseContext)(HWND, HIMC);
    BOOL(WINAPI* GetOpenStatus)(HIMC);
    BOOL(WINAPI* SetOpenStatus)(HIMC, BOOL);
    BOOL(WINAPI* GetConversionStatus)(HIMC, LPDWORD, LPDWORD);
    BOOL(WINAPI* SetConversionStatus)(HIMC, DWORD, DWORD);
    BOOL(WINAPI* GetCompositionWindow)(HIMC, LPCOMPOSITIONFORM);
    BOOL(WINAPI* SetCompositionWindow)(HIMC, LPCOMPOSITIONFORM);
    LONG(WINAPI* GetCompositionString)(HIMC, DWORD, LPVOID, DWORD);
};

// Replaces the table (copied); NULL puts the system's back. The table in use before.
PARTS_API PIMImeFunctions PimSetImeFunctions(const PIMImeFunctions* functions);

class PARTS_API CPIMIme {
public:
    explicit CPIMIme(CWnd* defaultWnd = nullptr);
    virtual ~CPIMIme();

    BOOL GetOpenStatus(CWnd* pWnd = nullptr);
    BOOL SetOpenStatus(BOOL open, CWnd* pWnd = nullptr);
    BOOL Open(CWnd* pWnd = nullptr);    // SetOpenStatus(TRUE)
    BOOL Close(CWnd* pWnd = nullptr);   // SetOpenStatus(FALSE)
    BOOL GetConversionStatus(DWORD& conversion, DWORD& sentence, CWnd* pWnd = nullptr);
    // 0xFFFFFFFF for either part keeps its current value.
    BOOL SetConversionStatus(DWORD conversion, DWORD sentence, CWnd* pWnd = nullptr);
    BOOL GetCompositionWindow(COMPOSITIONFORM& form, CWnd* pWnd = nullptr);
    BOOL SetCompositionWindow(COMPOSITIONFORM& form, CWnd* pWnd = nullptr);
    // The system's answer (bytes, or a negative error); -2 without a window or context.
    LONG GetCompositionString(DWORD index, void* buffer, DWORD size, CWnd* pWnd = nullptr);
    // The string of that index, in full width: its byte count; -1 when it is empty, a
    // negative answer of the system as it is, -2 without a window or context. `release`:
    // the text's buffer is always released (its length is the string's).
    LONG GetCompositionString(DWORD index, CString& text, BOOL release, CWnd* pWnd = nullptr);
    // Every single-byte character of `in` in its double-byte form; voiced and semi-voiced
    // marks join the kana that have such forms (see KanaText.h), other marks stay.
    void HankakuToZenkaku(CString& out, const CString& in);

    // The default window; only its handle is kept.
    void SetDefaultWnd(CWnd* pWnd);
    CWnd* GetDefaultWnd();

private:
    HWND WindowFor(CWnd* pWnd) const;
    HWND m_hDefaultWnd;
};

class PARTS_API CPIMImeEx : public CPIMIme {
public:
    explicit CPIMImeEx(CWnd* defaultWnd = nullptr);
    ~CPIMImeEx() override;
    // Both open the input method.
    BOOL SetHankakuKana(CWnd* pWnd = nullptr);
    BOOL SetHiraganaKanji(CWnd* pWnd = nullptr);
};
