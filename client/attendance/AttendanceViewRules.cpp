/*
 * Holds the small rules of the daily and monthly attendance views: which buttons each opening mode
 * shows, the rebuild commands, the find key, the authorised-time dialog's values and the reason
 * fields. TRebuildBusyCheck sends through a SendCommand function. With no function it sends
 * nothing and reports not pending.
 */
#include "client/attendance/AttendanceViewRules.h"

#include "common/db/Table.h"

namespace gv::client::attendance {

DailyViewButtons dailyViewButtons(DailyViewMode mode)
{
    DailyViewButtons b;
    switch (mode) {
    case DailyViewMode::Browse:
        // Browse hides all nine buttons.
        b = {false, false, false, false, false, false, false, false, false};
        break;
    case DailyViewMode::Report:
        // Report keeps only refresh and report, and Edit keeps all of them.
        b.monthly = b.workingHours = b.rebuild = b.exportDbf = b.find = b.reasonIn = b.reasonOut = false;
        break;
    case DailyViewMode::Edit:
        break;
    }
    return b;
}

MonthlyViewButtons monthlyViewButtons(MonthlyViewMode mode)
{
    MonthlyViewButtons b;
    switch (mode) {
    case MonthlyViewMode::Browse:
        // Browse hides all four. Report keeps report and refresh, and FromDailyNoReport only hides
        // report.
        b = {false, false, false, false};
        break;
    case MonthlyViewMode::Report:
        b.rebuild = b.exportDbf = false;
        break;
    case MonthlyViewMode::FromDaily:
        break;
    case MonthlyViewMode::FromDailyNoReport:
        b.report = false;
        break;
    }
    return b;
}

bool TRebuildBusyCheck::pending(const QString& code) const
{
    if (!m_send)
        return false;
    const link::CommandReply reply = m_send(code, QString(), true);
    // Pending needs both a received answer and a first character '1': "10" is pending, while "0"
    // or an empty answer is not.
    return reply.received && reply.text.startsWith(u'1');
}

void TRebuildBusyCheck::requestDaily(const QDate& from, const QDate& to, int mode) const
{
    if (m_send)
        m_send(QStringLiteral("SR1"), dailyRebuildPayload(from, to, mode), false);
}

void TRebuildBusyCheck::requestMonthly(int year, int month) const
{
    if (m_send)
        m_send(QStringLiteral("SR2"), monthlyRebuildPayload(year, month), false);
}

QString dailyRebuildPayload(const QDate& from, const QDate& to, int mode)
{
    // Two eight-digit days and the mode's digits with no separators, so a one-digit mode gives 17
    // characters.
    return from.toString(QStringLiteral("yyyyMMdd")) + to.toString(QStringLiteral("yyyyMMdd")) +
           QString::number(mode);
}

QString monthlyRebuildPayload(int year, int month)
{
    // Zero-padded: year 99, month 3 gives "0099/03".
    return QString::asprintf("%04d/%02d", year, month);
}

QStringList findKey(bool dateOrder, const QDate& date, const QString& card)
{
    // The card is cut to six characters and blank-padded on the right. Every blank, inner ones
    // too, then becomes "0", so "12" gives "120000".
    QString c = card.left(6).leftJustified(6, u' ');
    c.replace(u' ', u'0');
    const QString d = date.toString(QStringLiteral("yyyy/MM/dd"));
    return dateOrder ? QStringList{d, c} : QStringList{c, d};
}

AuthorisedTimes AuthorisedTimes::fromRow(const QString& atimeIn, const QString& atimeOut)
{
    const auto part = [](const QString& t, int at) {
        bool ok = false;
        // Hours are read at offset 0 and minutes at offset 3, as in "hh:mm". A part that does not
        // parse counts as 0.
        const int v = t.mid(at, 2).toInt(&ok);
        return ok ? v : 0;
    };
    AuthorisedTimes a;
    a.inHour = part(atimeIn, 0);
    a.inMinute = part(atimeIn, 3);
    a.outHour = part(atimeOut, 0);
    a.outMinute = part(atimeOut, 3);
    // Only an out time of exactly 0 hours and 0 minutes means none.
    a.noOut = a.outHour == 0 && a.outMinute == 0;
    return a;
}

QString AuthorisedTimes::in() const
{
    return QString::asprintf("%02d:%02d", inHour, inMinute);
}

QString AuthorisedTimes::out() const
{
    return noOut ? QStringLiteral("00:00") : QString::asprintf("%02d:%02d", outHour, outMinute);
}

void AuthorisedTimes::keepOrder()
{
    // Compared in minutes since midnight: in 09:30 (570) with out 08:00 (480) moves out to 09:30.
    if (!noOut && outHour * 60 + outMinute < inHour * 60 + inMinute) {
        outHour = inHour;
        outMinute = inMinute;
    }
}

bool setReason(db::Table& timeAtt, bool timeIn, const QString& text)
{
    // Nothing is edited when there is no current row.
    if (!timeAtt.hasRow())
        return false;
    timeAtt.edit();
    timeAtt.setFieldText(timeIn ? QStringLiteral("REASONTIMEIN") : QStringLiteral("REASONTIMEOUT"), text.left(50));
    timeAtt.post();
    return true;
}

}  // namespace gv::client::attendance
