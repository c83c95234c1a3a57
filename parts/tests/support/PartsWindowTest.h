// Tests that move the mouse, take the foreground or the focus share one cursor and one
// desktop with every other test program of the prefix: their CMakeLists give them
// RESOURCE_LOCK desktop_input, so that ctest runs them one at a time.
//
// Helpers for the tests of the parts' windows: a memory canvas whose pixels can be read at
// computed coordinates, a message pump, a parent window that records the messages its
// controls send, and a message-box stand-in that records each box and answers it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CDC.h"
#include "CWinApp.h"
#include "CWnd.h"

// A 32-bit top-down DIB section selected into a memory context.
class DibCanvas {
public:
    DibCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255)) : m_width(width), m_height(height)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        m_bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, reinterpret_cast<void**>(&m_bits), nullptr, 0);
        dc.CreateCompatibleDC(nullptr);
        m_old = SelectObject(dc.m_hDC, m_bitmap);
        dc.FillSolidRect(0, 0, width, height, fill);
    }
    ~DibCanvas()
    {
        SelectObject(dc.m_hDC, m_old);
        DeleteObject(m_bitmap);
    }
    COLORREF Pixel(int x, int y) const
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return CLR_INVALID;
        GdiFlush();
        DWORD v = m_bits[y * m_width + x];
        return RGB((v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    }
    // How many pixels of the rectangle have the colour.
    int Count(const RECT& r, COLORREF color) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += Pixel(x, y) == color;
        return n;
    }
    int Width() const { return m_width; }
    int Height() const { return m_height; }

    CDC dc;

private:
    int m_width, m_height;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_old = nullptr;
    DWORD* m_bits = nullptr;
};

// A system colour without its flag byte, as pixels read back show it.
inline COLORREF SysColor(int index) { return GetSysColor(index) & 0xFFFFFF; }

// The colour of a pixel of a bitmap that is selected into no context.
inline COLORREF BitmapPixel(HBITMAP bitmap, int x, int y)
{
    HDC mem = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(mem, bitmap);
    COLORREF c = GetPixel(mem, x, y);
    SelectObject(mem, old);
    DeleteDC(mem);
    return c;
}

// A whole-item drawing request of an owner-drawn control, into dc.
inline DRAWITEMSTRUCT DrawRequest(UINT type, HWND control, HDC dc, const RECT& rect, UINT action, UINT state)
{
    DRAWITEMSTRUCT d = {};
    d.CtlType = type;
    d.hwndItem = control;
    d.hDC = dc;
    d.rcItem = rect;
    d.itemAction = action;
    d.itemState = state;
    return d;
}

// Handles what is queued for the thread for about ms milliseconds.
inline void PumpMessages(DWORD ms = 0)
{
    DWORD until = GetTickCount() + ms;
    do {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
        if (ms)
            Sleep(5);
    } while (ms && static_cast<LONG>(GetTickCount() - until) < 0);
}

// One message a window received: its number, parameters and a name for tables.
struct RecordedMessage {
    std::string name;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const RecordedMessage& o) const
    {
        return name == o.name && wParam == o.wParam && lParam == o.lParam;
    }
};

inline std::ostream& operator<<(std::ostream& os, const RecordedMessage& m)
{
    return os << "{" << m.name << ", " << m.wParam << ", " << m.lParam << "}";
}

// A top-level window that records the messages named in Watch (the registered messages of
// the controls, for instance) and then handles them as any window of the library does
// (reflection to the control included); a non-zero answer given to Watch is its result.
class CRecordingWnd : public CWnd {
public:
    void Watch(UINT message, const std::string& name, LRESULT answer = 0)
    {
        m_watched.push_back({message, name, answer});
    }
    BOOL CreateTop(const char* title, int width = 400, int height = 300, DWORD style = WS_OVERLAPPEDWINDOW)
    {
        // Above the windows of the other test programs sharing the desktop, so that what
        // lies under a point is the test's own.
        return CreateEx(WS_EX_TOPMOST, nullptr, title, style, 0, 0, width, height, nullptr, nullptr);
    }
    std::vector<RecordedMessage> log;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        for (const Watched& w : m_watched) {
            if (w.message == message) {
                log.push_back({w.name, wParam, lParam});
                LRESULT r = CWnd::WindowProc(message, wParam, lParam);
                return w.answer ? w.answer : r;
            }
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

private:
    struct Watched {
        UINT message;
        std::string name;
        LRESULT answer;
    };
    std::vector<Watched> m_watched;
};

// Stands in for the system's message box while it lives: records every box (owner, text,
// caption, style, whether the host's main window was enabled and what the library reported
// meanwhile) and answers with the next scripted answer (IDOK when none is left).
class MessageBoxRecorder {
public:
    struct Box {
        HWND owner;
        std::string text;
        std::string caption;
        UINT style;
        bool mainEnabled;
        int reportedStatus;
        unsigned reportedStyle;
        HINSTANCE resourceHandle;
    };
    typedef int (*StatusFn)();
    typedef unsigned (*StyleFn)();

    MessageBoxRecorder(StatusFn status, StyleFn style) : m_status(status), m_style(style)
    {
        s_current = this;
        m_previous = AfxSetMessageBoxHook(&Hook);
    }
    ~MessageBoxRecorder()
    {
        AfxSetMessageBoxHook(m_previous);
        s_current = nullptr;
    }
    void Answer(int answer) { m_answers.push_back(answer); }
    std::vector<Box> boxes;

private:
    static int Hook(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
    {
        MessageBoxRecorder* me = s_current;
        CWnd* main = AfxGetMainWnd();
        Box b = {owner, text ? text : "", caption ? caption : "", type,
                 main && main->GetSafeHwnd() && IsWindowEnabled(main->GetSafeHwnd()),
                 me->m_status ? me->m_status() : 0, me->m_style ? me->m_style() : 0, AfxGetResourceHandle()};
        me->boxes.push_back(b);
        if (me->m_next < me->m_answers.size())
            return me->m_answers[me->m_next++];
        return IDOK;
    }
    static inline MessageBoxRecorder* s_current = nullptr;
    AFX_MESSAGEBOX_HOOK m_previous;
    StatusFn m_status;
    StyleFn m_style;
    std::vector<int> m_answers;
    size_t m_next = 0;
};
