/*
 * Builds a card holder's month row and adds that month's day rows to it. Days are first gathered
 * into a MonthTotals, either from DayRow values or from raw UTF-8 column texts. applyTotals then
 * adds these to the counts and totals already in the row, so a row can take days over several
 * calls.
 */
#include "attendance/MonthlyTotals.h"

#include "attendance/AttendanceFormats.h"

namespace gv::attendance {

namespace {

std::array<QString*, 8> countColumns(MonthRow& row)
{
    // The order follows STATUS positions 1..8, so counts[i] lands in the matching column.
    return {&row.EICOUNT, &row.EOCOUNT, &row.LICOUNT, &row.LOCOUNT,
            &row.ICCOUNT, &row.ABCOUNT, &row.NWCOUNT, &row.OTCOUNT};
}

int countValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Unreadable or negative column text counts as 0.
    return ok && value > 0 ? value : 0;
}

// One day of the month: the set flags of `STATUS` positions 1..8, worked time
// and overtime.
template <class View>
void addDay(MonthTotals& totals, View status, View worked, View overtime)
{
    ++totals.daysRead;
    // A STATUS shorter than 8 characters adds only the flags it has.
    for (qsizetype i = 0; i < 8 && i < status.size(); ++i)
        if (QChar(status[i]) == u'1')
            ++totals.counts[std::size_t(i)];
    totals.workedMinutes += parseDuration(worked).value_or(0);
    totals.overtimeMinutes += parseDuration(overtime).value_or(0);
}

bool isAscii(QByteArrayView text)
{
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

}  // namespace

MonthRow newMonthRow(const QString& month, const CardHolder& holder)
{
    MonthRow row;
    row.T_MONTH = month.left(7);
    row.CARDNO = fitColumn(holder.T_CARDNO, width::CardNo);
    row.NAME = fitColumn(holder.T_STAFFN, width::Name);
    row.STAFF = fitColumn(holder.T_STAFFC, width::Staff);
    row.DEPT = fitColumn(holder.T_DEPART, width::Dept);
    row.JOB = fitColumn(holder.T_TITLE, width::Job);
    row.T_SHIFT = fitColumn(holder.T_SHIFT, width::Shift);
    for (QString* count : countColumns(row))
        *count = formatCount(0);
    // The keys are cut to 30 characters after their columns are fitted.
    row.IFIELD = (row.DEPT + row.CARDNO).left(width::Key);
    row.ICFIELD = (row.CARDNO + row.DEPT).left(width::Key);
    row.IDFIELD = (row.T_MONTH + row.CARDNO).left(width::Key);
    return row;
}

void addDays(MonthTotals& totals, const QString& month, std::span<const DayRow> days)
{
    for (const DayRow& day : days) {
        // A month that is not 7 characters long matches no day.
        if (month.size() != 7 || !day.T_DATE.startsWith(month))
            continue;
        addDay(totals, QStringView(day.STATUS), QStringView(day.WORKEDH), QStringView(day.OTH));
    }
}

void addDayTexts(MonthTotals& totals, const QString& month, QByteArrayView date, QByteArrayView status,
                 QByteArrayView worked, QByteArrayView overtime)
{
    // Bytes at 0x80 or above mean multi-byte UTF-8, which a Latin-1 view would misread, so such
    // rows are decoded and passed through addDays.
    if (!isAscii(date) || !isAscii(status) || !isAscii(worked) || !isAscii(overtime)) {
        DayRow day;
        day.T_DATE = QString::fromUtf8(date);
        day.STATUS = QString::fromUtf8(status);
        day.WORKEDH = QString::fromUtf8(worked);
        day.OTH = QString::fromUtf8(overtime);
        addDays(totals, month, std::span<const DayRow>(&day, 1));
        return;
    }
    if (month.size() != 7 || date.size() < 7)
        return;
    // The first 7 bytes must equal the "YYYY/MM" month, the same test as startsWith in addDays,
    // done without building a QString.
    for (qsizetype i = 0; i < 7; ++i)
        if (QChar(QLatin1Char(date[i])) != month[i])
            return;
    addDay(totals, QLatin1StringView(status), QLatin1StringView(worked), QLatin1StringView(overtime));
}

int applyTotals(MonthRow& row, const MonthTotals& totals)
{
    const std::array<QString*, 8> columns = countColumns(row);
    // Existing column values are read back and added to, not overwritten.
    for (int i = 0; i < 8; ++i)
        *columns[i] = formatCount(countValue(*columns[i]) + totals.counts[i]);
    row.TOTALWH = formatTotal(parseTotal(row.TOTALWH).value_or(0) + totals.workedMinutes);
    row.TOTALOT = formatTotal(parseTotal(row.TOTALOT).value_or(0) + totals.overtimeMinutes);
    // Zero means no day matched the month.
    return totals.daysRead;
}

int addDaysToMonth(MonthRow& row, std::span<const DayRow> days)
{
    MonthTotals totals;
    addDays(totals, row.T_MONTH, days);
    return applyTotals(row, totals);
}

}  // namespace gv::attendance
