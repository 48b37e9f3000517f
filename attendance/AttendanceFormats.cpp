/*
 * Reads and writes the fixed-width text of attendance columns: times, durations, totals, day
 * counts, grace minutes and dates. The parsers share digitsAt and hoursMinutes. These return -1
 * for any missing or non-digit character, and each caller turns -1 into nullopt or a default.
 * Dates are also checked against daysInMonth, so impossible days such as the 31st of a 30-day
 * month are rejected.
 */
#include "attendance/AttendanceFormats.h"

#include "attendance/Calendar.h"

#include <algorithm>

namespace gv::attendance {

namespace {

// ASCII digits only; other Unicode digits are rejected.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Value of text[pos, pos+n) when all are digits, else -1.
template <class View>
int digitsAt(View text, qsizetype pos, qsizetype n)
{
    // A field that runs past the end is malformed, not cut short.
    if (pos + n > text.size())
        return -1;
    int value = 0;
    for (qsizetype i = pos; i < pos + n; ++i) {
        const QChar c(text[i]);
        if (!isDigit(c))
            return -1;
        // Example: "0730" read from position 0 with 4 digits gives 0, 7, 73, 730.
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// "<h digits>:MM" read from the start of text; -1 when malformed.
template <class View>
int hoursMinutes(View text, qsizetype hourDigits)
{
    const int hours = digitsAt(text, 0, hourDigits);
    const int minutes = digitsAt(text, hourDigits + 1, 2);
    // The colon is indexed only after minutes has been read, and the || stops at minutes < 0. So
    // text[hourDigits] is always in range when it is read. Example: "12:34" with 2 hour digits
    // gives 754. Hours are not bounded here.
    if (hours < 0 || minutes < 0 || QChar(text[hourDigits]) != u':' || minutes > 59)
        return -1;
    return hours * 60 + minutes;
}

std::optional<QDate> dateFrom(int year, int month, int day)
{
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return std::nullopt;
    return QDate(year, month, day);
}

}  // namespace

std::optional<int> parseTime(QStringView text)
{
    // No length check, so a transaction time such as "08:15:30" gives 495. Hour values of 24 and
    // above are rejected by the 24*60 bound.
    const int minutes = hoursMinutes(text, 2);
    if (minutes < 0 || minutes >= 24 * 60)
        return std::nullopt;
    return minutes;
}

int timeMinutes(QStringView text)
{
    return parseTime(text).value_or(NoTime);
}

QString formatTime(int minutes)
{
    // Example: 495 becomes "08:15".
    return QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
}

std::optional<int> parseDuration(QStringView text)
{
    // Exactly five characters are required. Hours are not capped at 23, so "99:59" gives 5999.
    const int minutes = text.size() == 5 ? hoursMinutes(text, 2) : -1;
    return minutes < 0 ? std::nullopt : std::optional<int>(minutes);
}

std::optional<int> parseDuration(QLatin1StringView text)
{
    const int minutes = text.size() == 5 ? hoursMinutes(text, 2) : -1;
    return minutes < 0 ? std::nullopt : std::optional<int>(minutes);
}

QString formatDuration(int minutes)
{
    // Negative durations are shown as "00:00".
    return formatTime(std::max(minutes, 0));
}

std::optional<int> parseTotal(QStringView text)
{
    // Example: "123:45" gives 7425.
    const int minutes = text.size() == 6 ? hoursMinutes(text, 3) : -1;
    return minutes < 0 ? std::nullopt : std::optional<int>(minutes);
}

QString formatTotal(int minutes)
{
    // Example: 70000 minutes is held at 59999, shown as "999:59"; a negative value shows "000:00".
    const int m = std::clamp(minutes, 0, MaxTotalMinutes);
    return QString::asprintf("%03d:%02d", m / 60, m % 60);
}

QString formatCount(int count)
{
    return QString::asprintf("%02d", count);
}

int graceMinutes(QStringView text)
{
    // Up to four digits, with surrounding blanks ignored: " 20 " gives 20. Blank text, "abc" and
    // "12345" all give the default.
    const QStringView t = text.trimmed();
    if (t.isEmpty() || t.size() > 4)
        return DefaultGraceMinutes;
    const int value = digitsAt(t, 0, t.size());
    return value < 0 ? DefaultGraceMinutes : value;
}

QString formatDate(QDate date) { return date.toString(u"yyyy/MM/dd"); }
QString formatCompactDate(QDate date) { return date.toString(u"yyyyMMdd"); }
QString formatMonth(QDate date) { return date.toString(u"yyyy/MM"); }
QString formatMonthDay(QDate date) { return date.toString(u"MMdd"); }

std::optional<QDate> parseDate(QStringView text)
{
    // The separators are checked first; any non-digit field gives -1, which dateFrom rejects
    // because -1 is below each field's lower bound.
    if (text.size() != 10 || text[4] != u'/' || text[7] != u'/')
        return std::nullopt;
    return dateFrom(digitsAt(text, 0, 4), digitsAt(text, 5, 2), digitsAt(text, 8, 2));
}

std::optional<QDate> parseCompactDate(QStringView text)
{
    if (text.size() != 8)
        return std::nullopt;
    return dateFrom(digitsAt(text, 0, 4), digitsAt(text, 4, 2), digitsAt(text, 6, 2));
}

QString fitColumn(const QString& text, int width)
{
    // Trimmed before it is cut: "  ABCDEF " at width 3 gives "ABC".
    return text.trimmed().left(width);
}

}  // namespace gv::attendance
