/*
 * Runs the reports fixture's setup, then fills the tables with db::seedEmptyTables. Adds helpers
 * that insert a CCTIMECS day row, a CMTIME month row or a CUSERCS card-holder row, filling in the
 * derived columns.
 */
#pragma once

#include "client/reports/tests/ReportsFixture.h"
#include "common/db/Seeds.h"

namespace gv::client::attendance::test {

// The shared tables with their seed rows, and day, month and card-holder rows.
class AttendanceTest : public reports::test::ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        // Seeding runs only when the base setup did not skip the test.
        if (IsSkipped())
            return;
        db::seedEmptyTables(db());
    }

    void dayRow(const QString& date, const QString& card, const QString& name, const QString& dept,
                const QString& statstr, std::map<QString, QString> more = {})
    {
        // Time columns the caller left out become "00:00"; try_emplace keeps any value given in
        // more, such as a TIMEIN of "09:10".
        for (const char* c : {"TIMEIN", "TIMEOUT", "ATIMEIN", "ATIMEOUT", "WORKEDH", "OTH"})
            more.try_emplace(QLatin1String(c), QStringLiteral("00:00"));
        more["T_DATE"] = date;
        more["CARDNO"] = card;
        more["NAME"] = name;
        more["DEPT"] = dept;
        more["STAFF"] = QStringLiteral("S") + card;
        more["JOB"] = QStringLiteral("Clerk");
        more["STATSTR"] = statstr;
        // The identity columns are written last, over any value in more. IAFIELD joins the
        // year/month part of the date with the card, so "2004/03/08" and "000101" give
        // "2004/03000101".
        more["IAFIELD"] = date.left(7) + card;
        insert(QStringLiteral("CCTIMECS"), more);
    }

    void monthRow(const QString& month, const QString& card, const QString& name, const QString& dept,
                  std::map<QString, QString> more = {})
    {
        more["T_MONTH"] = month;
        more["CARDNO"] = card;
        more["NAME"] = name;
        more["DEPT"] = dept;
        more["STAFF"] = QStringLiteral("S") + card;
        more["JOB"] = QStringLiteral("Clerk");
        // IDFIELD joins month and card, so "2004/03" and "000101" give "2004/03000101".
        more["IDFIELD"] = month + card;
        insert(QStringLiteral("CMTIME"), more);
    }

    void holder(const QString& card, const QString& dept)
    {
        insert(QStringLiteral("CUSERCS"), {{"T_CARDNO", card}, {"T_STAFFN", QStringLiteral("N") + card},
                                           {"T_DEPART", dept}});
    }
};

}  // namespace gv::client::attendance::test
