/*
 * Checks reevaluateStoredDay against a stored day table on both database engines. It rewrites one
 * card's row for one date from authorised in and out times. Recorded times, shift and reasons stay
 * as they are, and the leave flag follows the leave table. absentMonday builds the stored absent
 * row. Each case stores a second card's row beside the target to show that only the target
 * changes.
 */
#include "RebuildFixture.h"

#include "attendance/rebuild/StoredDayReevaluation.h"
#include "common/db/Database.h"
#include "common/db/Query.h"

#include <gtest/gtest.h>

namespace gv::attendance::rebuild::test {

using StoredDayTest = RebuildTest;

namespace {

DayRow absentMonday(const char* card)
{
    DayRow row;
    row.T_DATE = "2004/03/08";  // a Monday
    row.CARDNO = card;
    row.NAME = "Ann";
    row.T_SHIFT = "Default";
    row.TIMEIN = "08:40";
    row.TIMEOUT = "12:00";
    row.REASONTIMEIN = "bus";
    row.STATUS = "0000010000";
    row.STATSTR = "Absent";
    row.fillKeys();
    row.copyFlags();
    return row;
}

}  // namespace

// The stored row is evaluated from the authorised times; recorded times,
// shift and reasons stay; the leave mark follows the leave table.
TEST_P(StoredDayTest, AuthorisedTimesReevaluateTheStoredRow)
{
    struct Case {
        const char* name; const char* in; const char* out; bool leave; const char* text; const char* worked;
        const char* overtime; const char* status;
    };
    const Case cases[] = {
        {"absent day made good", "08:00", "17:30", false, "Early In+Late Out(Good)+OT", "09:30", "00:45", "1001000100"},
        {"authorised in only", "09:00", "00:00", false, "I/Complete+Late In", "00:00", "00:00", "0010100000"},
        {"leave record kept", "08:00", "17:30", true, "On-Leave", "09:30", "00:45", "1001000110"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own card (000100, 000101, 000102). Leave rows are not cleared between
        // cases, so a shared card would carry the leave mark into later cases.
        const QString card = QStringLiteral("00010%1").arg(n++);
        addDayRow(absentMonday(qPrintable(card)));
        // A row for the same date under another card must remain "Absent".
        addDayRow(absentMonday("000999"));
        if (c.leave)
            addLeave("2004/03/08", card);
        QString error;
        ASSERT_TRUE(reevaluateStoredDay(db(), "2004/03/08", card, c.in, c.out, &error)) << error.toStdString();
        for (const DayRow& row : dayRows()) {
            if (row.CARDNO.trimmed() == "000999") {
                EXPECT_EQ(row.STATSTR.trimmed(), "Absent") << "another card's row changed";
                continue;
            }
            if (row.CARDNO.trimmed() != card)
                continue;
            EXPECT_EQ(row.ATIMEIN.trimmed(), c.in);
            EXPECT_EQ(row.ATIMEOUT.trimmed(), c.out);
            EXPECT_EQ(row.STATSTR.trimmed(), c.text);
            EXPECT_EQ(row.WORKEDH.trimmed(), c.worked);
            EXPECT_EQ(row.OTH.trimmed(), c.overtime);
            EXPECT_EQ(row.STATUS.trimmed(), c.status);
            // The OT column must equal index 7 of STATUS, the overtime flag.
            EXPECT_EQ(row.OT.trimmed(), QString(QChar(c.status[7])));
            EXPECT_EQ(row.TIMEIN.trimmed(), "08:40");
            EXPECT_EQ(row.TIMEOUT.trimmed(), "12:00");
            EXPECT_EQ(row.REASONTIMEIN.trimmed(), "bus");
            EXPECT_EQ(row.T_SHIFT.trimmed(), "Default");
        }
        // Clears only the day table, so the next case starts from fresh stored rows.
        db::Query(db(), QStringLiteral("DELETE FROM %1").arg(db().tableName("CCTIMECS"))).execute();
    }
}

// A date with no stored row and an hour of 25 each make the call fail with a message. The single
// stored row keeps "Absent" and ATIMEIN "00:00".
TEST_P(StoredDayTest, MissingRowOrBadTimeChangesNothing)
{
    addDayRow(absentMonday("000100"));
    QString error;
    EXPECT_FALSE(reevaluateStoredDay(db(), "2004/03/09", "000100", "08:00", "17:30", &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(reevaluateStoredDay(db(), "2004/03/08", "000100", "25:00", "17:30", &error));
    EXPECT_FALSE(error.isEmpty());
    const auto rows = dayRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].STATSTR.trimmed(), "Absent");
    EXPECT_EQ(rows[0].ATIMEIN.trimmed(), "00:00");
}

// Runs the parameterised fixture once for each of the two database engines.
GV_ON_BOTH_ENGINES(StoredDayTest);

}  // namespace gv::attendance::rebuild::test
