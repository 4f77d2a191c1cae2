/*
 * Shifts a calendar date by converting it to a day count, adding the days and converting back.
 */
#include "station/sysenv/CalendarDate.h"

namespace nimla::standin {

namespace {

bool IsLeap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table.
int DaysInMonth(std::int64_t y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
std::int64_t DaysFromCivil(std::int64_t y, int m, int d)
{
    // Years are counted from March, which puts the leap day last; January and February belong to
    // the year before.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const std::int64_t yoe = y - era * 400;
    const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // For 1970-01-01 era is 4 and doe 135080: 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const std::int64_t doe = z - era * 146097;
    const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const std::int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

}  // namespace

bool ShiftDate(const sysenv::DateRecord& from, std::int64_t days, sysenv::DateRecord& to)
{
    // The order matters: the month is checked before DaysInMonth() uses it.
    if (from.year < 1 || from.year > 9999 || from.month < 1 || from.month > 12 || from.day < 1 ||
        from.day > DaysInMonth(from.year, from.month))
        return false;
    // 9999 years are fewer than 3.7 million days: any span beyond that leaves the range.
    constexpr std::int64_t kMaxSpan = 4000000;
    // Checked before the addition, so the sum cannot overflow.
    if (days > kMaxSpan || days < -kMaxSpan)
        return false;
    std::int64_t y = 0;
    int m = 0, d = 0;
    CivilFromDays(DaysFromCivil(from.year, from.month, from.day) + days, y, m, d);
    if (y < 1 || y > 9999)
        return false;
    // Written only after every check, and from is no longer needed, so both may be the same
    // record.
    to.year = static_cast<std::int32_t>(y);
    to.month = static_cast<std::uint8_t>(m);
    to.day = static_cast<std::uint8_t>(d);
    return true;
}

}  // namespace nimla::standin
