/*
 * Turns a day's in and out minutes and its ShiftDay into the 10-flag STATUS string, the STATSTR
 * text and formatted worked and overtime. evaluateDay clears the carried overtime flag, classifies
 * with evaluateStatus and sets the leave mark. computeWorkedTime then reads the finished STATSTR,
 * so overtime depends on the exact text evaluateStatus built.
 */
#include "attendance/DayEvaluation.h"

#include "attendance/AttendanceFormats.h"

namespace gv::attendance {

namespace {

void append(QString& text, const QString& word)
{
    // Joins parts with "+", e.g. "I/Complete" then "Late In" gives "I/Complete+Late In".
    if (!text.isEmpty())
        text += u'+';
    text += word;
}

QString padded(const QString& status)
{
    // Shorter strings are filled with "0" up to 10 characters; longer ones are left as they are.
    return status.size() < StatusLength ? status.leftJustified(StatusLength, u'0') : status;
}

}  // namespace

bool statusFlag(const QString& status, StatusFlag flag)
{
    return flag <= status.size() && status[flag - 1] == u'1';
}

void setStatusFlag(QString& status, StatusFlag flag, bool on)
{
    status = padded(status);
    status[flag - 1] = on ? u'1' : u'0';
}

StatusResult evaluateStatus(int in, int out, const ShiftDay& shift, const QString& previousStatus)
{
    StatusResult r;
    // Positions 1..7 restart at "0"; the padded previous status supplies position 8 onward.
    r.STATUS = padded(QStringLiteral("0000000") + padded(previousStatus).mid(7));

    if (shift.isNonWorking()) {
        setStatusFlag(r.STATUS, NonWorking, true);
        r.STATSTR = statstr::NonWorkingDay;
        return r;
    }
    const bool hasIn = in != NoTime;
    const bool hasOut = out != NoTime;
    if (!hasIn && !hasOut) {
        setStatusFlag(r.STATUS, Absent, true);
        r.STATSTR = statstr::Absent;
        return r;
    }
    if (hasIn != hasOut) {
        setStatusFlag(r.STATUS, Incomplete, true);
        r.STATSTR = statstr::Incomplete;
    }
    if (hasIn) {
        const bool late = in > shift.start;
        setStatusFlag(r.STATUS, late ? LateIn : EarlyIn, true);
        append(r.STATSTR, late ? statstr::LateIn : statstr::EarlyIn);
    }
    if (hasOut) {
        const bool early = out < shift.end;
        setStatusFlag(r.STATUS, early ? EarlyOut : LateOut, true);
        append(r.STATSTR, early ? statstr::EarlyOut : statstr::LateOut);
    }
    // Both times fall on the good side of the shift, but a set minimum can still fail the day.
    // E.g. with a 480..960 shift and a 540-minute minimum, in 470 and out 1000 is a late out yet
    // only 530 minutes, so it becomes Early Out.
    if (r.STATSTR == statstr::EarlyIn + u'+' + statstr::LateOut) {
        if (shift.minWork != NoTime && out - in < shift.minWork) {
            r.STATSTR = statstr::EarlyIn + u'+' + statstr::EarlyOut;
            setStatusFlag(r.STATUS, EarlyOut, true);
        } else {
            r.STATSTR += statstr::Good;
        }
    }
    return r;
}

WorkedTime computeWorkedTime(int in, int out, const ShiftDay& shift, const QString& statStr, bool overtimeAllowed)
{
    WorkedTime w;
    // Both times are needed: a lone out time is no span of work.
    if (in == NoTime || out == NoTime || out <= in)
        return w;
    const int worked = out - in;
    // Overtime counts past the minimum when one is set, otherwise past the shift end, less grace
    // each time. E.g. 580 worked, minimum 540, grace 10 gives 30.
    if (statStr == statstr::EarlyIn + u'+' + statstr::LateOut + statstr::Good) {
        int overtime = 0;
        if (shift.minWork != NoTime) {
            if (worked >= shift.minWork) {
                w.worked = worked;
                overtime = worked - shift.minWork - shift.grace;
            }
        } else {
            w.worked = worked;
            overtime = out - shift.end - shift.grace;
        }
        if (overtime > 0 && overtimeAllowed)
            w.overtime = overtime;
        return w;
    }
    // Every other day counts its whole span as worked, with no overtime.
    w.worked = worked;
    return w;
}

DayOutcome evaluateDay(const DayInput& input)
{
    QString previous = padded(input.previousStatus);
    // Cleared before classification, so only this evaluation can set overtime.
    setStatusFlag(previous, Overtime, false);
    StatusResult status = evaluateStatus(input.in, input.out, input.shift, previous);
    setStatusFlag(status.STATUS, OnLeave, input.onLeave);
    setStatusFlag(status.STATUS, Reserved, false);

    const WorkedTime w = computeWorkedTime(input.in, input.out, input.shift, status.STATSTR, input.overtimeAllowed);
    if (w.overtime > 0) {
        status.STATSTR += statstr::Overtime;
        setStatusFlag(status.STATUS, Overtime, true);
    }
    return {status.STATUS, status.STATSTR, formatDuration(w.worked), formatDuration(w.overtime)};
}

}  // namespace gv::attendance
