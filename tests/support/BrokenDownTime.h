#pragma once

#include <ctime>

// The C library's broken-down time of a calendar day and time of day, with
// daylight saving time left for mktime to find out.
tm BrokenDownTime(int year, int month, int day, int hour, int minute, int second);
