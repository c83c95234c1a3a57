// What the parts' benchmarks share: a clock, medians, a memory canvas to paint into and a
// timed batch.
#pragma once

#include <windows.h>

#include <algorithm>
#include <vector>

#include "CDC.h"

inline double BenchNow()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    return static_cast<double>(t.QuadPart) / static_cast<double>(frequency.QuadPart);
}

inline double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// A 32-bit top-down DIB section selected into a memory context.
struct BenchCanvas {
    BenchCanvas(int width, int height)
    {
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof bi.bmiHeader;
        bi.bmiHeader.biWidth = width;
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        void* bits = nullptr;
        bitmap = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
        dc.CreateCompatibleDC(nullptr);
        old = SelectObject(dc.m_hDC, bitmap);
    }
    ~BenchCanvas()
    {
        SelectObject(dc.m_hDC, old);
        DeleteObject(bitmap);
    }
    CDC dc;
    HBITMAP bitmap;
    HGDIOBJ old;
};

// Seconds that one run of work takes, over a batch of count runs.
template <class Work>
double Batch(int count, Work work)
{
    const double start = BenchNow();
    for (int i = 0; i < count; ++i)
        work();
    GdiFlush();
    return (BenchNow() - start) / count;
}
