/*
 * Builds and updates day rows. newDayRow seeds a card holder's day, applyCapture evaluates it from
 * captured swipes, finalizeDayRow closes it, and reevaluateDayRow redoes it from authorised times.
 * Every evaluation goes through evaluateDay, and writeOutcome cuts the result to the column
 * widths.
 */
#include "attendance/DayRowUpdates.h"

#include "attendance/AttendanceFormats.h"

namespace gv::attendance {

namespace {

void writeOutcome(DayRow& row, const DayOutcome& outcome)
{
    row.STATUS = outcome.STATUS.left(width::Status);
    row.STATSTR = outcome.STATSTR.left(width::StatStr);
    row.WORKEDH = outcome.WORKEDH;
    row.OTH = outcome.OTH;
    // copyFlags runs after STATUS is cut, so the flag columns match what is stored.
    row.copyFlags();
}

}  // namespace

DayRow newDayRow(QDate day, const CardHolder& holder, const ShiftTable& shifts, const HolidayLists& holidays,
                 bool onLeave)
{
    DayRow row;
    row.T_DATE = formatDate(day);
    row.CARDNO = fitColumn(holder.T_CARDNO, width::CardNo);
    row.NAME = fitColumn(holder.T_STAFFN, width::Name);
    row.STAFF = fitColumn(holder.T_STAFFC, width::Staff);
    row.DEPT = fitColumn(holder.T_DEPART, width::Dept);
    row.JOB = fitColumn(holder.T_TITLE, width::Job);
    row.T_SHIFT = fitColumn(holder.T_SHIFT, width::Shift);
    row.fillKeys();

    // A listed holiday is non-working even when the shift has hours that day.
    if (holidays.isHoliday(day) || shifts.dayFor(holder.T_SHIFT, day, holidays).isNonWorking()) {
        row.STATSTR = statstr::NonWorkingDay;
        row.STATUS = NonWorkingStatus;
    } else {
        row.STATSTR = statstr::Absent;
        row.STATUS = AbsentStatus;
        // The leave mark is set only on a working day; a non-working seed never carries it.
        if (onLeave)
            setStatusFlag(row.STATUS, OnLeave, true);
    }
    row.copyFlags();
    return row;
}

void applyCapture(DayRow& row, const DayCapture& capture, const ShiftTable& shifts, const HolidayLists& holidays,
                  bool onLeave, bool overtimeAllowed)
{
    const std::optional<QDate> day = parseDate(row.T_DATE);
    // An unreadable T_DATE leaves the row as it is, just like an unchanged capture.
    if (!capture.changed || !day)
        return;
    row.TIMEIN = formatTime(capture.times.in);
    row.TIMEOUT = formatTime(capture.times.out);
    const QString shiftName = capture.shift.trimmed();
    // A blank shift on the swipe is stored as DefaultShiftName; the look-up below trims the name
    // itself.
    row.T_SHIFT = shiftName.isEmpty() ? DefaultShiftName : shiftName.left(width::Shift);

    DayInput input;
    input.in = capture.times.in;
    input.out = capture.times.out;
    input.shift = shifts.dayFor(capture.shift, *day, holidays);
    // evaluateDay resets the overtime, leave and reserved flags, so only characters past position
    // 10 of this STATUS survive unchanged.
    input.previousStatus = row.STATUS;
    input.onLeave = onLeave;
    input.overtimeAllowed = overtimeAllowed;
    writeOutcome(row, evaluateDay(input));
}

void finalizeDayRow(DayRow& row)
{
    if (statusFlag(row.STATUS, OnLeave))
        row.STATSTR = statstr::OnLeave;
    row.copyFlags();
}

bool reevaluateDayRow(DayRow& row, const QString& authorisedIn, const QString& authorisedOut,
                      const ShiftTable& shifts, const HolidayLists& holidays, bool onLeave, QString* error)
{
    const std::optional<QDate> day = parseDate(row.T_DATE);
    const std::optional<int> in = parseTime(authorisedIn);
    const std::optional<int> out = parseTime(authorisedOut);
    if (!day || !in || !out) {
        if (error)
            *error = !day ? QStringLiteral("Invalid attendance date: %1").arg(row.T_DATE)
                          : QStringLiteral("Invalid authorised time: %1 %2").arg(authorisedIn, authorisedOut);
        return false;
    }
    row.ATIMEIN = formatTime(*in);
    row.ATIMEOUT = formatTime(*out);

    DayInput input;
    input.in = *in;
    input.out = *out;
    input.shift = shifts.dayFor(row.T_SHIFT, *day, holidays);
    // An all-zero status carries nothing over, so the result depends only on the authorised times,
    // shift and onLeave; overtimeAllowed keeps its default true.
    input.previousStatus = QString(StatusLength, u'0');
    input.onLeave = onLeave;
    writeOutcome(row, evaluateDay(input));
    finalizeDayRow(row);
    return true;
}

}  // namespace gv::attendance
