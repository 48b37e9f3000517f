/*
 * Cuts the fixed-column card-user and leave lines into records, converting each field from the
 * installation's code page and refusing lines that are too short or carry impossible dates.
 */
#include "client/import/ImportLines.h"

#include "common/model/CodePageText.h"

namespace gv::client::import {

namespace {

// Columns 1-based and inclusive, as the file layouts count them.
QString field(const QByteArray& line, int from, int width)
{
    // Only trailing whitespace is removed; leading blanks stay part of the value. The slice needs
    // the line to reach column from + width - 1, which both parsers check against Length before
    // cutting.
    QString s = model::fromCodePage(QByteArrayView(line).sliced(from - 1, width));
    qsizetype end = s.size();
    while (end > 0 && s.at(end - 1).isSpace())
        --end;
    s.truncate(end);
    return s;
}

LineRefusal tooShort(qsizetype have, int need)
{
    return {QStringLiteral("line too short (%1 of %2 characters)").arg(have).arg(need)};
}

bool isBlank(const QString& s)
{
    return s.trimmed().isEmpty();
}

}  // namespace

QDate parseDayMonthYear(const QString& text)
{
    // Only the digit positions 0-1, 3-4 and 6-9 are checked; the characters at 2 and 5 may be
    // anything.
    if (text.size() != 10)
        return {};
    const auto digits = [&](int from, int count, int* out) {
        int v = 0;
        for (int i = from; i < from + count; ++i) {
            const QChar c = text.at(i);
            if (c < u'0' || c > u'9')
                return false;
            v = v * 10 + (c.unicode() - u'0');
        }
        *out = v;
        return true;
    };
    int d = 0, m = 0, y = 0;
    if (!digits(0, 2, &d) || !digits(3, 2, &m) || !digits(6, 4, &y))
        return {};
    return QDate(y, m, d);  // invalid for 31/02 and the like
}

Parsed<CardUserLine> parseCardUserLine(const QByteArray& line)
{
    // A card-user line must reach column 105, its status column.
    if (line.size() < CardUserLine::Length)
        return tooShort(line.size(), CardUserLine::Length);
    CardUserLine u;
    u.staffCode = field(line, 1, 11);
    if (isBlank(u.staffCode))
        return LineRefusal{QStringLiteral("no staff code in columns 1-11")};
    u.staffName = field(line, 12, 50);
    u.department = field(line, 62, 10);
    u.title = field(line, 72, 8);
    u.icNo = field(line, 80, 14);
    const QString birth = field(line, 94, 10);
    // A blank birth column is allowed and leaves birth empty. A filled one must be a real date and
    // is stored reordered with the year first.
    if (!isBlank(birth)) {
        const QDate d = parseDayMonthYear(birth);
        if (!d.isValid())
            return LineRefusal{QStringLiteral("impossible date of birth \"%1\"").arg(birth)};
        u.birth = d.toString(QStringLiteral("yyyy/MM/dd"));
    }
    u.sex = field(line, 104, 1);
    const QString status = field(line, 105, 1);
    // Any other status, blank included, makes the person inactive.
    u.active = status == u"A" || status == u"S" || status == u"L";
    return u;
}

Parsed<LeaveLine> parseLeaveLine(const QByteArray& line)
{
    if (line.size() < LeaveLine::Length)
        return tooShort(line.size(), LeaveLine::Length);
    LeaveLine l;
    l.staffCode = field(line, 1, 11);
    l.name = field(line, 12, 50);
    l.department = field(line, 62, 10);
    l.title = field(line, 72, 8);
    const QString first = field(line, 80, 10);
    const QString last = field(line, 90, 10);
    // Unlike birth, both leave dates are required: a blank column gives an invalid date and the
    // line is refused.
    l.first = parseDayMonthYear(first);
    if (!l.first.isValid())
        return LineRefusal{QStringLiteral("impossible first day \"%1\"").arg(first)};
    l.last = parseDayMonthYear(last);
    if (!l.last.isValid())
        return LineRefusal{QStringLiteral("impossible last day \"%1\"").arg(last)};
    l.type = field(line, 100, 4);
    // Each flag column is tested against one letter only. Anything else, blank included, gives the
    // other value.
    l.paid = field(line, 104, 1) == u"P" ? QStringLiteral("Paid") : QStringLiteral("UnPaid");
    l.full = field(line, 105, 1) == u"F" ? QStringLiteral("Full Day") : QStringLiteral("Half Day");
    l.post = field(line, 106, 1) == u"P";
    return l;
}

QString lineRefusalText(int lineNo, const LineRefusal& refusal)
{
    return QStringLiteral("Line %1 rejected: %2").arg(lineNo).arg(refusal.reason);
}

}  // namespace gv::client::import
