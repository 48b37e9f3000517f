/*
 * Tests and converts short texts of digits: digit checks, a number with a fallback, a
 * two-character hex byte, and date and time checks. validDate and validTime take fields at fixed
 * positions through part, which needs the slice to be present and all digits, and then check the
 * ranges. The separator characters are never looked at.
 */
#include "common/TextChecks.h"

namespace gv::text {

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Characters at 1-based positions [from, from + len), or empty when the text is too short.
bool part(const QString& text, int from, int len, int& value)
{
    // from is 1-based: part(text, 7, 4, y) needs at least 10 characters and reads indexes 6 to 9.
    if (text.size() < from - 1 + len)
        return false;
    const QString p = text.mid(from - 1, len);
    if (!allDigits(p))
        return false;
    value = p.toInt();
    return true;
}

int hexDigit(QChar c)
{
    if (isDigit(c))
        return c.unicode() - u'0';
    if (c >= u'A' && c <= u'F')
        return c.unicode() - u'A' + 10;
    // Lower-case a to f count as 0, so hexByte("1f") is 16.
    return 0;
}

bool leapYear(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

}  // namespace

bool leadingDigits(const QString& text, int n)
{
    // Even with n = 0, this rejects empty or all-blank text.
    if (text.size() < n || text.trimmed().isEmpty())
        return false;
    for (int i = 0; i < n; ++i)
        if (!isDigit(text[i]))
            return false;
    return true;
}

bool allDigits(const QString& text)
{
    for (QChar c : text)
        if (!isDigit(c))
            return false;
    return true;
}

long long numberOrDefault(const QString& text, long long def)
{
    // Only digits pass, so "-5" or " 5" give def. A number too large for long long fails
    // toLongLong and also gives def.
    if (text.isEmpty() || !allDigits(text))
        return def;
    bool ok = false;
    const long long v = text.toLongLong(&ok);
    return ok ? v : def;
}

int hexByte(const QString& text)
{
    const int hi = text.size() > 0 ? hexDigit(text[0]) : 0;
    const int lo = text.size() > 1 ? hexDigit(text[1]) : 0;
    return hi * 16 + lo;
}

QString replaceChar(const QString& text, QChar from, QChar to)
{
    QString out = text;
    out.replace(from, to);
    return out;
}

bool validDate(const QString& format, const QString& text)
{
    if (text.size() < 2)
        return false;
    int day = 0, month = 0, year = 0;
    bool ok;
    if (format.compare(QLatin1String("DD/MM/YYYY"), Qt::CaseInsensitive) == 0)
        ok = part(text, 1, 2, day) && part(text, 4, 2, month) && part(text, 7, 4, year);
    else if (format.compare(QLatin1String("MM/DD/YYYY"), Qt::CaseInsensitive) == 0)
        ok = part(text, 1, 2, month) && part(text, 4, 2, day) && part(text, 7, 4, year);
    else if (format.compare(QLatin1String("YYYY/MM/DD"), Qt::CaseInsensitive) == 0)
        ok = part(text, 1, 4, year) && part(text, 6, 2, month) && part(text, 9, 2, day);
    else
        return false;
    if (!ok || year < 1 || year > 9999 || month < 1 || month > 12 || day < 1)
        return false;
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // 2000 is a leap year (divisible by 400) and gets 29 February days; 1900 is not and gets 28.
    const int last = month == 2 && leapYear(year) ? 29 : days[month - 1];
    return day <= last;
}

bool validTime(const QString& text)
{
    if (text.size() < 2)
        return false;
    int hours = 0, minutes = 0, seconds = 0;
    if (!part(text, 1, 2, hours) || !part(text, 4, 2, minutes))
        return false;
    // Seconds are read only from 8 characters on, so "12:30" passes with seconds 0, and "12:30:x"
    // ignores its tail.
    if (text.size() >= 8 && !part(text, 7, 2, seconds))
        return false;
    // part reads only digits, so no value can be negative and only the upper bounds need checking.
    return hours < 24 && minutes < 60 && seconds < 60;
}

}  // namespace gv::text
