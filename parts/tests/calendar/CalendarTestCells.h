// The cells of a calendar found through its own hit test, for input posted onto them.
#pragma once

#include <gtest/gtest.h>

#include "PIMSingleCal.h"

// The centre of the day's cell of the month the calendar shows.
inline CPoint CentreOfDay(CPIMSingleCal& cal, int day)
{
    for (int y = cal.daysRect.top; y < cal.daysRect.bottom; ++y)
        for (int x = cal.daysRect.left; x < cal.daysRect.right; ++x) {
            CRect cell;
            CPIMTime d;
            if (cal.GetPosOfRect(CPoint(x, y), &cell, &d) && d.GetDay() == day)
                return cell.CenterPoint();
        }
    ADD_FAILURE() << "no cell for day " << day;
    return CPoint(-1, -1);
}
