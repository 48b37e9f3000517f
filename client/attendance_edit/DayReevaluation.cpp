#include "client/attendance_edit/DayReevaluation.h"

#include "attendance/AttendanceFormats.h"
#include "attendance/DayRowUpdates.h"
#include "attendance/rebuild/AttendanceTables.h"
#include "attendance/rebuild/RebuildSources.h"
#include "client/GardovaDB.h"
#include "common/db/Database.h"
#include "common/db/Query.h"

namespace gv::client::attendance_edit {

namespace {

bool hasTime(const QString& t)
{
    return !t.trimmed().isEmpty() && t.trimmed() != u"00:00";
}

// Evaluates from the authorised times when any was entered, else from the
// captured ones (keeping the authorised columns as they were).
bool evaluate(attendance::DayRow& row, bool authorised, const attendance::ShiftTable& shifts,
              const attendance::HolidayLists& holidays, bool onLeave, QString* error)
{
    const QString keptIn = row.ATIMEIN;
    const QString keptOut = row.ATIMEOUT;
    const auto orNone = [](const QString& t) { return t.trimmed().isEmpty() ? QStringLiteral("00:00") : t; };
    const QString in = orNone(authorised ? row.ATIMEIN : row.TIMEIN);
    const QString out = orNone(authorised ? row.ATIMEOUT : row.TIMEOUT);
    if (!attendance::reevaluateDayRow(row, in, out, shifts, holidays, onLeave, error))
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
    db::Database& db = m_module.database();
    const QString card = cardNo.trimmed();
    const auto& columns = rebuild::dayRowColumns();
    QStringList names;
    for (const auto& c : columns)
        names << c.first;

    const QString dayTable = db.tableName(QStringLiteral("CCTIMECS"));
    db::Query select(db, QStringLiteral("SELECT %1 FROM %2 WHERE T_DATE = ? AND CARDNO = ?")
                             .arg(names.join(QStringLiteral(", ")), dayTable));
    select.bind(0, date);
    select.bind(1, card);
    select.open();
    if (select.eof())
        return false;
    DayRow row = rebuild::readDayRow(select);
    select.close();

    db::Query leave(db, QStringLiteral("SELECT T_CARDNO FROM %1 WHERE T_DATE = ? AND T_CARDNO = ?")
                            .arg(db.tableName(QStringLiteral("CLEAVECS"))));
    leave.bind(0, date);
    leave.bind(1, card);
    leave.open();
    const bool onLeave = !leave.eof();
    leave.close();

    const ShiftTable shifts = rebuild::loadShifts(db);
    const HolidayLists holidays = rebuild::loadHolidays(db);
    const bool authorised = hasTime(row.ATIMEIN) || hasTime(row.ATIMEOUT);
    if (!authorised && !hasTime(row.TIMEIN) && !hasTime(row.TIMEOUT)) {
        // No time at all: the day as the rebuild makes a day without swipes
        // (a holiday stays a non-working day whatever the shift's holiday hours).
        const std::optional<QDate> day = parseDate(row.T_DATE);
        if (!day) {
            if (error)
                *error = QStringLiteral("Invalid attendance date: %1").arg(row.T_DATE);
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
    } else if (!evaluate(row, authorised, shifts, holidays, onLeave, error)) {
        return false;
    }


    const QStringList written = {QStringLiteral("STATUS"),  QStringLiteral("STATSTR"), QStringLiteral("EARLYIN"),
                                 QStringLiteral("EARLYOUT"), QStringLiteral("LATEIN"), QStringLiteral("LATEOUT"),
                                 QStringLiteral("ICOMP"),    QStringLiteral("ABSENT"), QStringLiteral("NONWORK"),
                                 QStringLiteral("OT"),       QStringLiteral("WORKEDH"), QStringLiteral("OTH")};
    QStringList sets;
    for (const QString& c : written)
        sets << c + QStringLiteral(" = ?");
    db::Query update(db, QStringLiteral("UPDATE %1 SET %2 WHERE T_DATE = ? AND CARDNO = ?")
                             .arg(dayTable, sets.join(QStringLiteral(", "))));
    int i = 0;
    for (const QString& c : written) {
        for (const auto& col : columns)
            if (col.first == c)
                update.bind(i, row.*(col.second));
        ++i;
    }
    update.bind(i++, date);
    update.bind(i, card);
    update.execute();
    m_module.announceChange(ClientTable::TimeAtt);
    return true;
}

}  // namespace gv::client::attendance_edit
