// What the time bar's window tests share: a database with schedules, a parent window that
// copies every range message it gets, and a bar made in it.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "CPIMDayScheduleData.h"
#include "CPIMTime.h"
#include "CWEXAObj.h"
#include "PIMTimeBarWindow.h"
#include "PartsDll.h"
#include "PartsTestHost.h"
#include "PartsWindowTest.h"
#include "ScheduleTips.h"

inline CPIMTime At(int hour, int minute = 0, int day = 10) { return CPIMTime(2024, 5, day, hour, minute, 0); }

// A schedule database of the data-access stand-in.
class ScheduleDb {
public:
    ScheduleDb() { db = obj.CreateDB("timebar"); }
    // A timed schedule (flag 0x202, or 0x201 for a whole-day one); its tip id.
    long Put(CPIMTime start, CPIMTime end, int priority = 0, int secret = 0, unsigned short flag = 0x202)
    {
        return PutSchedule(obj, db, flag, start, end, priority, secret);
    }
    CWEXAObj obj;
    long db;
};

// The bar's parent: copies the pair of every range message while it is valid.
class CRangeParent : public CWnd {
public:
    struct Range {
        CPIMTime first, second;
        const CPIMTime* firstAt;
        const CPIMTime* secondAt;
    };
    std::vector<Range> ranges;

    BOOL CreateTop(int width, int height)
    {
        return CreateEx(WS_EX_TOPMOST, nullptr, "timebar host", WS_POPUP | WS_VISIBLE, 50, 50, width, height, nullptr,
                        nullptr);
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == static_cast<UINT>(MsgId[2])) {
            CPIMTime** pair = reinterpret_cast<CPIMTime**>(wParam);
            ranges.push_back({*pair[0], *pair[1], pair[0], pair[1]});
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class TimeBarFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(-1, FirstInitPartsDLL());
        ASSERT_TRUE(parent.CreateTop(200, 600));
    }
    void TearDown() override
    {
        ReleaseCapture();
        if (bar && bar->GetSafeHwnd())
            bar->DestroyWindow();
        bar.reset();
        parent.DestroyWindow();
        AfxDeleteTempMaps();
    }
    // A bar of the given client size for 10 May 2024, range first-last.
    void Make(int width, int height, int first = 8, int last = 20, int filterMode = 0)
    {
        bar.reset(new CPIMTimeBarWindow(data.db, &data.obj, filterMode, first, last));
        bar->SetCurrentDate(At(15));
        ASSERT_TRUE(bar->Create(nullptr, "bar", WS_CHILD | WS_VISIBLE, CRect(0, 0, width, height), &parent, 100));
        CRect client;
        bar->GetClientRect(&client);
        ASSERT_EQ(height, client.Height());
    }
    // The day's schedules read as the host would, then loaded.
    int Load()
    {
        CPIMDayScheduleData day;
        day.Create(&data.obj);
        day.DataInit(data.db, At(0));
        day.SearchCondition(data.db, At(0));
        return bar->LoadData(&day);
    }
    void Paint(DibCanvas& canvas) { bar->SendMessage(WM_PRINTCLIENT, reinterpret_cast<WPARAM>(canvas.dc.m_hDC), PRF_CLIENT); }
    int Y(int hour, int minute = 0) { return bar->CalculateTimeToPosition(hour, minute).y; }
    int X(int column) { return bar->BarOffset(column).x; }

    ScheduleDb data;
    CRangeParent parent;
    std::unique_ptr<CPIMTimeBarWindow> bar;
};

// Palette-relative colours as a true-colour canvas shows them.
inline COLORREF Shown(COLORREF c) { return c & 0xFFFFFF; }
