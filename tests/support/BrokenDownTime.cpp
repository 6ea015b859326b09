/*
 * Converts ordinary calendar numbers to C's offsets: year 2024, month 3 become 124 and 2.
 */
#include "support/BrokenDownTime.h"

tm BrokenDownTime(int year, int month, int day, int hour, int minute, int second)
{
    tm time{};
    time.tm_year = year - 1900;
    time.tm_mon = month - 1;
    time.tm_mday = day;
    time.tm_hour = hour;
    time.tm_min = minute;
    time.tm_sec = second;
    time.tm_isdst = -1;
    return time;
}
