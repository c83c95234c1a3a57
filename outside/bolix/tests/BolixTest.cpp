/*
 * Checks that the image-sending library records paths in order across dialog objects, opens no
 * window on the calling thread, and cuts its text to a small buffer.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "ClassLib.h"
#include "SendImageDlg.h"

namespace {

std::string Sent()
{
    char buf[1024];
    BolixGetSentPaths(buf, sizeof buf);
    return buf;
}

BOOL CALLBACK CountWindows(HWND, LPARAM count)
{
    ++*reinterpret_cast<int*>(count);
    return TRUE;
}

int ThreadWindows()
{
    int n = 0;
    EnumThreadWindows(GetCurrentThreadId(), CountWindows, reinterpret_cast<LPARAM>(&n));
    return n;
}

TEST(SendImageDlgTest, RecordsEveryPathInOrderAndShowsNoWindow)
{
    // The record belongs to the process, so clear out what earlier calls left.
    BolixClearSentPaths();
    // Counted beforehand, so windows the thread already has do not matter.
    int windows = ThreadWindows();
    CStringList paths;
    paths.AddTail("C:\\写真\\a.jpg");
    paths.AddTail("D:\\b.upf");
    {
        CSendImageDlg dlg(nullptr);
        EXPECT_EQ(2, dlg.SendImage(&paths));
        EXPECT_EQ(windows, ThreadWindows());
    }
    CSendImageDlg again;
    CStringList one;
    one.AddTail("E:\\c.bmp");
    EXPECT_EQ(1, again.SendImage(&one));
    EXPECT_EQ(0, again.SendImage(nullptr));
    EXPECT_EQ("C:\\写真\\a.jpg\nD:\\b.upf\nE:\\c.bmp\n", Sent());
    char small[8];
    // The full length comes back although only 7 characters and the NUL fit.
    EXPECT_EQ(static_cast<int>(Sent().size()), BolixGetSentPaths(small, sizeof small));
    EXPECT_EQ(7u, strlen(small));
    BolixClearSentPaths();
    EXPECT_EQ("", Sent());
}

}  // namespace
