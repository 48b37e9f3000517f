#pragma once

#include "attendance/AttendanceRows.h"

#include <QByteArrayView>
#include <QDate>
#include <QString>

#include <array>
#include <span>

namespace gv::attendance {

// A card holder's month row before any day is added: counts "00", totals
// "000:00", keys from department, card number and month ("YYYY/MM").
MonthRow newMonthRow(const QString& month, const CardHolder& holder);

// The day counts and time totals of a month, in minutes.
struct MonthTotals {
    std::array<int, 8> counts{};  // days with `STATUS` position 1..8 set
    int workedMinutes = 0;
    int overtimeMinutes = 0;
    int daysRead = 0;
};

// Adds the days of the row's month (`T_DATE` starting with `T_MONTH`) to
// totals; rows of other months are passed over. A malformed `WORKEDH` or
// `OTH` adds nothing.
void addDays(MonthTotals& totals, const QString& month, std::span<const DayRow> days);
// The same for one day row given as the UTF-8 texts of its `T_DATE`,
// `STATUS`, `WORKEDH` and `OTH`, as a scan of the day rows hands them over.
void addDayTexts(MonthTotals& totals, const QString& month, QByteArrayView date, QByteArrayView status,
                 QByteArrayView worked, QByteArrayView overtime);

// Adds the totals to the row's counts and totals and writes them back in
// their column forms ("%02d", "%03d:%02d"). Returns totals.daysRead, so the
// caller posts the row only when a day was read.
int applyTotals(MonthRow& row, const MonthTotals& totals);

// Both steps for one card holder's day rows.
int addDaysToMonth(MonthRow& row, std::span<const DayRow> days);

}  // namespace gv::attendance
