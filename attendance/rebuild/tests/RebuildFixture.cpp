/*
 * Gives rebuild tests a database whose tables are created and seeded, a Log folder under the test
 * folder, and helpers. The helpers insert card holders, holidays, leave marks and day rows, write
 * daily transaction files, and read the day and month tables back in a fixed order. `SetUp` must
 * run before any helper, since each helper assumes the tables and the folder exist.
 */
#include "RebuildFixture.h"

#include "attendance/rebuild/AttendanceTables.h"
#include "common/Dbf.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"
#include "common/model/DailyFile.h"

#include <QDir>

namespace gv::attendance::rebuild::test {

void RebuildTest::SetUp()
{
    db::test::EngineTest::SetUp();
    // A skipped engine has no database, so table creation and the folder are left out.
    if (IsSkipped())
        return;
    db::createMissingTables(db());
    db::seedEmptyTables(db());
    QDir().mkpath(logFolder());
}

QString RebuildTest::logFolder() const
{
    return folder() + QStringLiteral("/Log");
}

void RebuildTest::addCardHolder(const QString& card, const QString& name, const QString& dept, const QString& shift)
{
    db::Query q(db(), QStringLiteral("INSERT INTO CUSERCS (T_CARDNO, T_STAFFN, T_STAFFC, T_DEPART, T_TITLE, T_SHIFT) "
                                     "VALUES (?, ?, ?, ?, ?, ?)"));
    // The staff code is "S" followed by the card, so card 100001 gets S100001. The title is always
    // Clerk.
    const QString values[] = {card, name, QStringLiteral("S") + card, dept, QStringLiteral("Clerk"), shift};
    for (int i = 0; i < 6; ++i)
        q.bind(i, values[i]);
    q.execute();
}

void RebuildTest::addHoliday1(const QString& monthDay)
{
    db::Query q(db(), QStringLiteral("INSERT INTO CHOL1 (T_DATE, T_DESC) VALUES (?, ?)"));
    q.bind(0, monthDay);
    q.bind(1, QStringLiteral("Holiday"));
    q.execute();
}

void RebuildTest::addLeave(const QString& date, const QString& card)
{
    db::Query q(db(), QStringLiteral("INSERT INTO CLEAVECS (T_INDEX, T_INDEX2, T_CARDNO, T_DATE, T_TYPE) "
                                     "VALUES (?, ?, ?, ?, ?)"));
    // `arg(card, -6)` left-aligns the card in six characters. For example, card E1 on 2004/03/08
    // gives "E1    2004/03/08" for T_INDEX, and T_INDEX2 puts the date first.
    q.bind(0, QStringLiteral("%1").arg(card, -6) + date);
    q.bind(1, date + QStringLiteral("%1").arg(card, -6));
    q.bind(2, card);
    q.bind(3, date);
    q.bind(4, QStringLiteral("Annual"));
    q.execute();
}

void RebuildTest::addDayRow(const DayRow& row)
{
    insertRows(db(), QStringLiteral("CCTIMECS"), dayRowColumns(), std::vector<DayRow>{row});
}

void RebuildTest::writeDailyFile(QDate day, const std::vector<FileSwipe>& swipes)
{
    // Creates the file at the path the jobs look up for that day. Each record keeps the given
    // order, and every field not taken from the swipe is fixed.
    dbf::Table file = dbf::Table::create(store::dailyFilePath(logFolder(), day), store::dailyFileFields());
    for (const FileSwipe& s : swipes) {
        // TDATE TTIME TRANS_CODE TRANS_DESC BUSNO UNITNO READERNO CONTNAME DRNAME CARDNO NAME DEPT JOB WRKSTAT IPADDR SHIFT
        file.append({s.date, s.time, s.code, "Valid Entry Access", "00", "01", "00", "Ctrl", "Front Door", s.card,
                     "Someone", "", "", "", "", s.shift});
    }
    file.close();
}

std::vector<DayRow> RebuildTest::dayRows()
{
    // `GV_ROWID` as the last sort key keeps rows with the same date and card in insertion order.
    db::Query q(db(), QStringLiteral("SELECT * FROM CCTIMECS ORDER BY T_DATE, CARDNO, GV_ROWID"));
    std::vector<DayRow> rows;
    for (q.open(); !q.eof(); q.next())
        rows.push_back(readDayRow(q));
    return rows;
}

std::vector<MonthRow> RebuildTest::monthRows()
{
    db::Query q(db(), QStringLiteral("SELECT * FROM CMTIME ORDER BY CARDNO, GV_ROWID"));
    std::vector<MonthRow> rows;
    for (q.open(); !q.eof(); q.next())
        rows.push_back(readMonthRow(q));
    return rows;
}

QString flags(const DayRow& row)
{
    // For example, an absent day reads "00000100", where only ABSENT is set.
    return row.EARLYIN + row.EARLYOUT + row.LATEIN + row.LATEOUT + row.ICOMP + row.ABSENT + row.NONWORK + row.OT;
}

}  // namespace gv::attendance::rebuild::test
