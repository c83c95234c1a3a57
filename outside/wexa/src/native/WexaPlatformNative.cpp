/*
 * Reads the local clock and tests for paths through POSIX calls.
 */
#include <sys/stat.h>

#include <ctime>

#include "WexaPlatform.h"

void WexaLocalNow(int* year, int* month, int* day, int* hour, int* minute, int* second)
{
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    // struct tm counts years from 1900 and months from 0, hence the offsets below.
    localtime_r(&now, &local);
    *year = local.tm_year + 1900;
    *month = local.tm_mon + 1;
    *day = local.tm_mday;
    *hour = local.tm_hour;
    *minute = local.tm_min;
    *second = local.tm_sec;
}

bool WexaPathExists(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0;
}
