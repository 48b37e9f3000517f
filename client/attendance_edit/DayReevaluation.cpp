#include "client/attendance_edit/DayReevaluation.h"

#include "attendance/AttendanceFormats.h"
#include "attendance/DayRowUpdates.h"
#include "attendance/rebuild/StoredDayReevaluation.h"
#include "client/GardovaDB.h"

namespace gv::client::attendance_edit {

namespace {

bool hasTime(const QString& t)
{
    return !t.trimmed().isEmpty() && t.trimmed() != u"00:00";
}

// Evaluates from the authorised times when any was entered, else from the
// captured ones (keeping the authorised columns as they were).
bool evaluate(gv::attendance::DayRow& row, bool authorised, const gv::attendance::ShiftTable& shifts,
              const gv::attendance::HolidayLists& holidays, bool onLeave, QString* error)
{
    const QString keptIn = row.ATIMEIN;
    const QString keptOut = row.ATIMEOUT;
    const auto orNone = [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("00:00") : t; };
    const QString in = orNone(authorised ? row.ATIMEIN : row.TIMEIN);
    const QString out = orNone(authorised ? row.ATIMEOUT : row.TIMEOUT);
    if (!gv::attendance::reevaluateDayRow(row, in, out, shifts, holidays, onLeave, error))
        return false;
    if (!authorised) {
        row.ATIMEIN = keptIn;
        row.ATIMEOUT = keptOut;
    }
    return true;
}

}  // namespace

bool DayReevaluation::reevaluate(const QString& date, const QString& cardNo, QString* error)
{
    using namespace gv::attendance;
    const auto leaveChanged = [](DayRow& row, const ShiftTable& shifts, const HolidayLists& holidays, bool onLeave,
                                 QString* e) {
        const bool authorised = hasTime(row.ATIMEIN) || hasTime(row.ATIMEOUT);
        if (authorised || hasTime(row.TIMEIN) || hasTime(row.TIMEOUT))
            return evaluate(row, authorised, shifts, holidays, onLeave, e);
        // No time at all: the day as the rebuild makes a day without swipes
        // (a holiday stays a non-working day whatever the shift's holiday hours).
        const std::optional<QDate> day = parseDate(row.T_DATE);
        if (!day) {
            if (e)
                *e = QStringLiteral("Invalid attendance date: %1").arg(row.T_DATE);
            return false;
        }
        const CardHolder holder{row.CARDNO, row.NAME, row.STAFF, row.DEPT, row.JOB, row.T_SHIFT};
        DayRow fresh = newDayRow(*day, holder, shifts, holidays, onLeave);
        finalizeDayRow(fresh);
        row.STATUS = fresh.STATUS;
        row.STATSTR = fresh.STATSTR;
        row.WORKEDH = fresh.WORKEDH;
        row.OTH = fresh.OTH;
        row.copyFlags();
        return true;
    };
    bool missing = false;
    QString failure;
    if (!rebuild::updateStoredDay(m_module.database(), date, cardNo.trimmed(), leaveChanged, &failure, &missing)) {
        // A day without a row has nothing to re-evaluate.
        if (!missing && error)
            *error = failure;
        return false;
    }
    m_module.announceChange(ClientTable::TimeAtt);
    return true;
}

}  // namespace gv::client::attendance_edit
