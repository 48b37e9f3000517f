/*
 * Gregorian day arithmetic and the parsers of the daily and monthly rebuild payloads. Each parser
 * gives a DayRange, which days() walks with nextDay(). A failed parse gives nullopt, plus a
 * message when error is non-null.
 */
#include "attendance/Calendar.h"

#include "attendance/AttendanceFormats.h"

namespace gv::attendance {

namespace {

void setError(QString* error, const QString& message)
{
    if (error)
        *error = message;
}

}  // namespace

bool isLeapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int daysInMonth(int year, int month)
{
    static constexpr int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12)
        return 0;
    // February gains its 29th day only in a leap year; month - 1 maps months 1..12 to table
    // indexes 0..11.
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

QDate nextDay(QDate date)
{
    int year = date.year();
    int month = date.month();
    int day = date.day() + 1;
    // Past the month's last day the date moves to day 1 of the next month, and past December it
    // also moves to the next year.
    if (day > daysInMonth(year, month)) {
        day = 1;
        if (++month > 12) {
            month = 1;
            ++year;
        }
    }
    return QDate(year, month, day);
}

std::vector<QDate> DayRange::days() const
{
    std::vector<QDate> result;
    // An empty range fails contains() at once and gives an empty vector.
    for (QDate d = from; contains(d); d = nextDay(d))
        result.push_back(d);
    return result;
}

std::optional<DailyRequest> parseDailyRequest(QStringView payload, QString* error)
{
    if (payload.size() != 17) {
        setError(error, QStringLiteral("Daily rebuild request must be 17 characters"));
        return std::nullopt;
    }
    const std::optional<QDate> from = parseCompactDate(payload.mid(0, 8));
    const std::optional<QDate> to = parseCompactDate(payload.mid(8, 8));
    if (!from || !to) {
        setError(error, QStringLiteral("Invalid date in daily rebuild request: %1").arg(payload.toString()));
        return std::nullopt;
    }
    const QChar mode = payload[16];
    if (mode != u'0' && mode != u'1') {
        setError(error, QStringLiteral("Invalid capture mode in daily rebuild request: %1").arg(mode));
        return std::nullopt;
    }
    // A from day after the to day is not refused here; the resulting range is simply empty.
    return DailyRequest{{*from, *to}, mode == u'0' ? CaptureMode::InReaderOnly : CaptureMode::InAndOutReader};
}

std::optional<DayRange> parseMonthRequest(QStringView payload, QString* error)
{
    const std::optional<QDate> first =
        payload.size() == 7 ? parseDate(payload.toString() + QStringLiteral("/01")) : std::nullopt;
    if (!first) {
        setError(error, QStringLiteral("Invalid month in monthly rebuild request: %1").arg(payload.toString()));
        return std::nullopt;
    }
    // The first day is the month plus "/01" and the last comes from daysInMonth, e.g. the 29th in
    // a leap February.
    return DayRange{*first, QDate(first->year(), first->month(), daysInMonth(first->year(), first->month()))};
}

}  // namespace gv::attendance
