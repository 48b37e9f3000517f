#pragma once

#include "attendance/AttendanceRows.h"
#include "attendance/DayEvaluation.h"
#include "attendance/ShiftLookup.h"
#include "attendance/SwipeCapture.h"

#include <QDate>
#include <QString>

namespace gv::attendance {

// The day row a daily rebuild creates for a card holder before any swipe is
// read: "Non-Working day" on a holiday or a day whose shift hours are both
// "00:00", otherwise "Absent" (with the leave mark when onLeave).
DayRow newDayRow(QDate day, const CardHolder& holder, const ShiftTable& shifts, const HolidayLists& holidays,
                 bool onLeave);

// Writes a day's captured times into its row and evaluates it with the shift of
// the last swipe that changed them. Nothing changes when capture.changed is
// false. overtimeAllowed: the card holder still exists.
void applyCapture(DayRow& row, const DayCapture& capture, const ShiftTable& shifts, const HolidayLists& holidays,
                  bool onLeave, bool overtimeAllowed);

// The closing pass of a daily rebuild: a day with the leave mark reads
// "On-Leave"; the flag columns follow `STATUS`.
void finalizeDayRow(DayRow& row);

// Re-evaluates one day from authorised in and out times ("HH:MM", "00:00" =
// none) with the row's own date and shift; `TIMEIN`, `TIMEOUT` and `T_SHIFT`
// stay. onLeave says whether a leave record exists for the day now. False,
// with the row untouched and a message in *error, for an unreadable `T_DATE`
// or time.
bool reevaluateDayRow(DayRow& row, const QString& authorisedIn, const QString& authorisedOut,
                      const ShiftTable& shifts, const HolidayLists& holidays, bool onLeave,
                      QString* error = nullptr);

}  // namespace gv::attendance
