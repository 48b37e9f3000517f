#include "attendance/MonthlyTotals.h"

#include "attendance/AttendanceFormats.h"

namespace gv::attendance {

namespace {

std::array<QString*, 8> countColumns(MonthRow& row)
{
    return {&row.EICOUNT, &row.EOCOUNT, &row.LICOUNT, &row.LOCOUNT,
            &row.ICCOUNT, &row.ABCOUNT, &row.NWCOUNT, &row.OTCOUNT};
}

int countValue(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok && value > 0 ? value : 0;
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
    row.IFIELD = (row.DEPT + row.CARDNO).left(width::Key);
    row.ICFIELD = (row.CARDNO + row.DEPT).left(width::Key);
    row.IDFIELD = (row.T_MONTH + row.CARDNO).left(width::Key);
    return row;
}

void addDays(MonthTotals& totals, const QString& month, std::span<const DayRow> days)
{
    for (const DayRow& day : days) {
        if (month.size() != 7 || !day.T_DATE.startsWith(month))
            continue;
        ++totals.daysRead;
        for (int i = 0; i < 8 && i < day.STATUS.size(); ++i)
            if (day.STATUS[i] == u'1')
                ++totals.counts[i];
        totals.workedMinutes += parseDuration(day.WORKEDH).value_or(0);
        totals.overtimeMinutes += parseDuration(day.OTH).value_or(0);
    }
}

int applyTotals(MonthRow& row, const MonthTotals& totals)
{
    const std::array<QString*, 8> columns = countColumns(row);
    for (int i = 0; i < 8; ++i)
        *columns[i] = formatCount(countValue(*columns[i]) + totals.counts[i]);
    row.TOTALWH = formatTotal(parseTotal(row.TOTALWH).value_or(0) + totals.workedMinutes);
    row.TOTALOT = formatTotal(parseTotal(row.TOTALOT).value_or(0) + totals.overtimeMinutes);
    return totals.daysRead;
}

int addDaysToMonth(MonthRow& row, std::span<const DayRow> days)
{
    MonthTotals totals;
    addDays(totals, row.T_MONTH, days);
    return applyTotals(row, totals);
}

}  // namespace gv::attendance
