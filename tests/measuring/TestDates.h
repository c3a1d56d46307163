#pragma once
// Local dates for the tests, through the C library's own calendar.

#include <cstdint>
#include <ctime>

namespace testdates {

// Seconds since 1970 of a local time.
inline int64_t Local(int year, int month, int day, int hour = 0)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_isdst = -1;
    return static_cast<int64_t>(std::mktime(&t));
}

} // namespace testdates
