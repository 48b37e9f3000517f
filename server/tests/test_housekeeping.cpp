/*
 * Tests housekeeping actions: toggling connection restriction, deleting daily transaction files by
 * date range, and database maintenance that must run while connections are restricted and no
 * client is connected. The database maintenance covers purging or erasing attendance rows,
 * starting the backup tool, removing duplicate cards, running SQL scripts and saving software
 * settings. Recording message boxes log every box shown and answer with queued replies; without a
 * queued reply the box answers no. The fake clock fixes today at 2004/03/09, which defines
 * "yesterday" for the range checks. The fake log keeps the codes written, so each test checks
 * which codes bracket an action.
 */
#include "ServerDbFixture.h"
#include "ServerFakes.h"

#include "common/db/Query.h"
#include "server/housekeeping/DuplicateCards.h"
#include "server/housekeeping/Housekeeping.h"
#include "server/housekeeping/ProcessStarter.h"
#include "server/settings/SoftwareSetting.h"
#include "server/housekeeping/SqlScript.h"
#include "testsupport/FakeClock.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/TempDir.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace gv::server {
namespace {

using gv::test::RecordingMessageBoxes;

// Today is 2004/03/09 on the fake clock.
struct HousekeepingParts {
    RecordingMessageBoxes boxes;
    test::FakeLog log;
    test::FakeClients clients;
    gv::test::FakeClock clock;
    // The lambda gives the operator name, which the log stores in its card field when restriction
    // changes.
    THousekeeping hk{boxes, log, clients, clock, [] { return QStringLiteral("Tavrin"); }};
};

TEST(Housekeeping, RestrictionTogglesAndTellsTheClientManager)
{
    HousekeepingParts p;
    EXPECT_FALSE(p.hk.restricted());
    p.hk.toggleRestriction();
    EXPECT_TRUE(p.hk.restricted());
    EXPECT_TRUE(p.clients.restricted);
    p.hk.toggleRestriction();
    EXPECT_FALSE(p.clients.restricted);
    // S8 is logged on restricting and S9 on releasing.
    EXPECT_EQ(p.log.codes(), (QStringList{"S8", "S9"}));
    EXPECT_EQ(p.log.added[0].card, "Tavrin");
}

// --- Purge daily transaction files ---------------------------------------

class PurgeFiles : public ::testing::Test {
protected:
    HousekeepingParts p;
    gv::test::TempDir log;

    void touch(const char* name) { log.write(QLatin1String(name), "x"); }
    bool exists(const char* name) { return QFile::exists(log.file(QLatin1String(name))); }
};

// The range end of the 10th is cut back to yesterday, the 8th, so the 28th, the 1st and the 8th
// are deleted (3). Files outside the range and today's file stay.
TEST_F(PurgeFiles, RangeEndingTodayStopsAtYesterday)
{
    for (const char* f : {"Tr20040227.DBF", "Tr20040228.DBF", "tr20040301.dbf", "Tr20040308.DBF", "Tr20040309.DBF",
                          "Tr20040310.DBF"})
        touch(f);
    QStringList lines;
    const int n = p.hk.eraseTransactionFiles(log.path(), {QDate(2004, 2, 28), QDate(2004, 3, 10)},
                                             [&](const QString& l) { lines << l; });
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(exists("Tr20040227.DBF"));  // before the range
    EXPECT_FALSE(exists("Tr20040228.DBF"));
    EXPECT_FALSE(exists("tr20040301.dbf"));  // any letter case
    EXPECT_FALSE(exists("Tr20040308.DBF"));
    EXPECT_TRUE(exists("Tr20040309.DBF"));  // today
    EXPECT_TRUE(exists("Tr20040310.DBF"));
    // February has days 28..31 here, then March 1..8.
    ASSERT_EQ(lines.size(), 4 + 8);
    // One progress line per searched day: "Erasing" for a file found, "Searching [...]" for a name
    // with no file. The 30th is still searched, because February is given days up to 31 here.
    EXPECT_EQ(lines[0], "Erasing " + log.file("Tr20040228.DBF"));
    EXPECT_EQ(lines[2], "Searching [" + log.file("Tr20040230.DBF") + "]");
    EXPECT_TRUE(lines.last().endsWith("Tr20040308.DBF"));
}

TEST_F(PurgeFiles, RangeAcrossTheYearAndInvalidDates)
{
    touch("Tr20031231.DBF");
    touch("Tr20040101.DBF");
    // Both files lie inside a range that crosses the year. An invalid start date or a start after
    // the end deletes nothing and returns 0.
    EXPECT_EQ(p.hk.eraseTransactionFiles(log.path(), {QDate(2003, 12, 30), QDate(2004, 1, 1)}), 2);
    EXPECT_EQ(p.hk.eraseTransactionFiles(log.path(), {QDate(), QDate(2004, 1, 1)}), 0);
    EXPECT_EQ(p.hk.eraseTransactionFiles(log.path(), {QDate(2004, 1, 5), QDate(2004, 1, 1)}), 0);
}

TEST_F(PurgeFiles, ConfirmedPurgeIsBracketedByScAndSk)
{
    touch("Tr20040307.DBF");
    touch("Tr20040308.DBF");
    // The default range is yesterday only.
    const DateRange range = p.hk.purgeDefaultRange();
    EXPECT_EQ(range.start, QDate(2004, 3, 8));
    EXPECT_EQ(range.end, QDate(2004, 3, 8));

    // No reply is queued, so the confirmation answers no: -1 is returned, no file is deleted and
    // nothing is logged.
    EXPECT_EQ(p.hk.purgeTransactionFiles(log.path(), range), -1);  // not confirmed
    EXPECT_EQ(p.boxes.last().text, "This will permanently clear the transactions in these dates!\r\nAre you sure?");
    EXPECT_TRUE(exists("Tr20040308.DBF"));
    EXPECT_TRUE(p.log.added.empty());

    p.boxes.answerNext(true);
    // The range 1..8 deletes the files of the 7th and 8th, with Sc logged before and Sk after.
    EXPECT_EQ(p.hk.purgeTransactionFiles(log.path(), {QDate(2004, 3, 1), QDate(2004, 3, 8)}), 2);
    EXPECT_EQ(p.boxes.last().text, "No of files deleted : 2");
    EXPECT_EQ(p.log.codes(), (QStringList{"Sc", "Sk"}));
}

// The count goes into the translated text, so that a language row can match it.
TEST_F(PurgeFiles, DeletedCountFollowsTheTranslatedText)
{
    const TextTranslator translate = [](const QString& t) {
        // Only this one phrase is translated; the count is appended after translation.
        return t == u"No of files deleted :" ? QStringLiteral("Dateien entfernt :") : t;
    };
    p.boxes.setTranslator(translate);
    p.hk.setTranslator(translate);
    touch("Tr20040307.DBF");
    p.boxes.answerNext(true);
    EXPECT_EQ(p.hk.purgeTransactionFiles(log.path(), {QDate(2004, 3, 1), QDate(2004, 3, 8)}), 1);
    EXPECT_EQ(p.boxes.last().text, "Dateien entfernt : 1");
}

TEST_F(PurgeFiles, DatesAfterYesterdayAreRefused)
{
    touch("Tr20040308.DBF");
    // A range that reaches today, or one whose end comes before its start, is refused with an
    // error box even with a yes queued.
    for (const DateRange& r : {DateRange{QDate(2004, 3, 8), QDate(2004, 3, 9)},
                               DateRange{QDate(2004, 3, 9), QDate(2004, 3, 9)},
                               DateRange{QDate(2004, 3, 8), QDate(2004, 3, 1)}}) {
        p.boxes.answerNext(true);
        EXPECT_EQ(p.hk.purgeTransactionFiles(log.path(), r), -1);
        EXPECT_EQ(p.boxes.last().kind, MessageKind::Error);
    }
    EXPECT_TRUE(exists("Tr20040308.DBF"));
    EXPECT_TRUE(p.log.added.empty());
}

// --- Actions against the database ------------------------------------------

class HousekeepingDb : public test::ServerDbTest {
protected:
    HousekeepingParts p;
    test::FakeRebuild rebuild;
    test::FakeStarter starter;

    void SetUp() override
    {
        // Returns early when the base fixture skipped the test, before any row is inserted.
        test::ServerDbTest::SetUp();
        if (IsSkipped())
            return;
        // Six attendance rows: three days times two cards.
        for (const char* day : {"2004/03/01", "2004/03/05", "2004/03/09"})
            for (const char* card : {"000001", "000002"})
                insertRow("CCTIMECS", {{"T_DATE", day}, {"CARDNO", card}});
    }
    void allowMaintenance()
    {
        // Restriction starts off, so one toggle turns it on. Clearing the log drops the S8 so that
        // tests see only their own codes.
        p.hk.toggleRestriction();
        p.log.added.clear();
    }
};

// Each destructive action, refused until connections are restricted and no client is connected.
TEST_P(HousekeepingDb, MaintenancePreconditions)
{
    // The purge and the erase return a count or -1, so each action is reduced to a success flag.
    const std::function<bool()> actions[] = {
        [&] { return p.hk.purgeDailyAttendance(db(), rebuild) >= 0; },
        [&] { return p.hk.eraseAttendance(db(), {QDate(2004, 3, 1), QDate(2004, 3, 9)}) >= 0; },
        [&] { return p.hk.startBackup(starter, "/opt/gardova/bin/gvbackup", folder()); },
    };
    struct State {
        bool restricted;
        int clients;
        const char* message;
    };
    // Without restriction the message is the same whatever the client count. With restriction and
    // one client connected, the other message is shown.
    const State states[] = {
        {false, 0, "You have to terminate all client\r\nAND restrict connection first!"},
        {false, 2, "You have to terminate all client\r\nAND restrict connection first!"},
        {true, 1, "You have to terminate all connections first\r\nbefore this operation!"},
    };
    for (const State& s : states) {
        // Toggling only on a change keeps the restriction state right for each case; the S8 or S9
        // it logs is then cleared.
        if (p.hk.restricted() != s.restricted)
            p.hk.toggleRestriction();
        p.log.added.clear();
        p.clients.connected = s.clients;
        for (const auto& action : actions) {
            p.boxes.clear();
            p.boxes.answerNext(true);
            EXPECT_FALSE(action());
            ASSERT_EQ(p.boxes.shown().size(), 1u);
            EXPECT_EQ(p.boxes.last().kind, MessageKind::Error);
            EXPECT_EQ(p.boxes.last().text, s.message);
        }
        EXPECT_TRUE(p.log.added.empty());
    }
    // No attendance row is deleted and no backup is started in any refused case.
    EXPECT_EQ(rowCount("CCTIMECS"), 6);
    EXPECT_TRUE(starter.started.isEmpty());
}

TEST_P(HousekeepingDb, PurgeDailyAttendance)
{
    allowMaintenance();
    // A running rebuild is refused before any confirmation is asked.
    rebuild.busy = true;
    EXPECT_EQ(p.hk.purgeDailyAttendance(db(), rebuild), -1);
    EXPECT_EQ(p.boxes.last().text, "Time Attendance Rebuild in progress!");
    rebuild.busy = false;

    EXPECT_EQ(p.hk.purgeDailyAttendance(db(), rebuild), -1);  // answered no
    EXPECT_EQ(p.boxes.last().text, "Confirm to purge daily attendance records?");
    EXPECT_EQ(rowCount("CCTIMECS"), 6);
    EXPECT_TRUE(p.log.added.empty());

    p.boxes.answerNext(true);  // purge
    p.boxes.answerNext(true);  // allow connections again
    QStringList progress;
    // All six rows are deleted, with one progress line reported.
    EXPECT_EQ(p.hk.purgeDailyAttendance(db(), rebuild, [&](const QString& s) { progress << s; }), 6);
    EXPECT_EQ(rowCount("CCTIMECS"), 0);
    EXPECT_EQ(progress, QStringList{"Deleting Time Attendance Data"});
    const auto& shown = p.boxes.shown();
    EXPECT_EQ(shown[shown.size() - 2].text, "Time Attendance Table Cleared!");
    EXPECT_EQ(shown.back().text, "Do you want to allow remote connection now?");
    // Sy marks the purge. The second yes releases the restriction, which logs S9 and turns
    // restriction off.
    EXPECT_EQ(p.log.codes(), (QStringList{"Sy", "S9"}));
    EXPECT_FALSE(p.hk.restricted());
}

TEST_P(HousekeepingDb, EraseAttendanceOfARangeUnderTheBuilderLock)
{
    allowMaintenance();
    const DateRange today = p.hk.eraseAttendanceDefaultRange();
    EXPECT_EQ(today.start, QDate(2004, 3, 9));
    EXPECT_EQ(today.end, QDate(2004, 3, 9));

    int rowsInsideLock = -1;
    // The log's lock hook runs inside the builder lock and samples the row count at that moment.
    p.log.stillLocked = [&] { rowsInsideLock = rowCount("CCTIMECS"); };
    p.boxes.answerNext(true);   // erase
    p.boxes.answerNext(false);  // keep connections restricted
    EXPECT_EQ(p.hk.eraseAttendance(db(), {QDate(2004, 3, 2), QDate(2004, 3, 9)}), 4);
    // The range 2..9 removes the rows of the 5th and the 9th (4 rows). Two rows already remaining
    // inside the lock shows the delete ran under it, while Sc and Sk are logged outside it.
    EXPECT_EQ(rowsInsideLock, 2);
    EXPECT_EQ(p.log.lockedRuns, 1);
    EXPECT_FALSE(p.log.addedWhileLocked);
    EXPECT_EQ(p.log.codes(), (QStringList{"Sc", "Sk"}));
    EXPECT_EQ(p.boxes.last().text, "Do you want to allow client connection now?");
    EXPECT_TRUE(p.hk.restricted());

    db::Query q(db(), "SELECT T_DATE FROM CCTIMECS");
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.value(0).toString(), "2004/03/01");

    // Not confirmed: nothing.
    EXPECT_EQ(p.hk.eraseAttendance(db(), {QDate(2004, 3, 1), QDate(2004, 3, 1)}), -1);
    // The refused erase leaves the two rows of the 1st.
    EXPECT_EQ(rowCount("CCTIMECS"), 2);
}

TEST_P(HousekeepingDb, BackupStartsTheToolOrSaysWhy)
{
    allowMaintenance();
    EXPECT_TRUE(p.hk.startBackup(starter, "/opt/gardova/bin/gvbackup", folder()));
    // The fake starter only records the program path it was given.
    EXPECT_EQ(starter.started, QStringList{"/opt/gardova/bin/gvbackup"});

    // The real starter, with no backup program in the folder.
    TProcessStarter real;
    // With no file at that path, startBackup fails and shows an error that names the program.
    EXPECT_FALSE(p.hk.startBackup(real, QDir(folder()).filePath("gvbackup"), folder()));
    EXPECT_EQ(p.boxes.last().kind, MessageKind::Error);
    EXPECT_TRUE(p.boxes.last().text.contains("\"gvbackup\" was not found")) << p.boxes.last().text.toStdString();
}

// A gvbackup planted in the program folder (writable by the service
// account) is never the one started.
TEST_P(HousekeepingDb, BackupStartsFromTheInstallFolderOrTheConfiguredPathNeverTheProgramFolder)
{
    allowMaintenance();
    gv::test::TempDir install;
    gv::test::TempDir configured;
    const QString ran = QDir(folder()).filePath("ran.txt");
    // Each planted script writes its label into ran.txt, so the label read back shows which copy
    // was started.
    const auto plant = [&ran](const QString& dir, const char* who) {
        const QString path = QDir(dir).filePath("gvbackup");
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("#!/bin/sh\necho %1 > \"%2\"\n").arg(QLatin1String(who), ran).toUtf8());
        f.close();
        EXPECT_TRUE(f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    };
    plant(folder(), "planted");
    plant(install.path(), "installed");
    plant(configured.path(), "configured");

    const struct {
        QString configured;
        const char* expected;
    } cases[] = {
        {QString(), "installed"},
        {QDir(configured.path()).filePath("gvbackup"), "configured"},
        {QStringLiteral("gvbackup"), "installed"},  // a relative path is not taken
    };
    TProcessStarter real;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        // Removing the previous result keeps a stale label from passing the next case.
        QFile::remove(ran);
        // An empty or relative configured path falls back to the install folder; only an absolute
        // configured path is used.
        const QString program = THousekeeping::backupProgramPath(c.configured, install.path());
        ASSERT_TRUE(p.hk.startBackup(real, program, folder())) << p.boxes.last().text.toStdString();
        QDeadlineTimer deadline(20000);
        QString who;
        // The script runs on its own, so the file is polled every 20 ms for up to 20 seconds.
        while (who.isEmpty() && !deadline.hasExpired()) {
            QFile f(ran);
            if (f.open(QIODevice::ReadOnly))
                who = QString::fromUtf8(f.readAll()).trimmed();
            if (who.isEmpty())
                QThread::msleep(20);
        }
        EXPECT_EQ(who, QLatin1String(c.expected));
    }
}

TEST_P(HousekeepingDb, DuplicateCardsDeletedOnlyOnYes)
{
    // Card 000001 appears twice and 000003 three times; 000002 is unique.
    for (auto [card, name] : {std::pair{"000003", "C1"}, {"000001", "A1"}, {"000002", "B1"}, {"000001", "A2"},
                              {"000003", "C2"}, {"000003", "C3"}})
        insertRow("CUSERCS", {{"T_CARDNO", card}, {"T_STAFFN", name}});
    const int before = rowCount("CUSERCS");

    // The duplicated cards come back in ascending order, and nothing is deleted without a yes.
    DuplicateCheckResult r = checkDuplicateCards(db(), p.boxes);  // no answer: the box closed itself
    EXPECT_EQ(r.duplicated, (QStringList{"000001", "000003"}));
    EXPECT_EQ(r.deleted, 0);
    EXPECT_EQ(p.boxes.last().text, "Data Duplication found. Verify?");
    EXPECT_EQ(rowCount("CUSERCS"), before);

    p.boxes.answerNext(true);
    r = checkDuplicateCards(db(), p.boxes);
    // One row goes per duplicated card in each round: A1, and one of the three 000003 rows.
    EXPECT_EQ(r.deleted, 2);
    EXPECT_EQ(rowCount("CUSERCS"), before - 2);
    db::Query q(db(), "SELECT T_STAFFN FROM CUSERCS WHERE T_CARDNO = :c ORDER BY T_STAFFN");
    q.bind(":c", "000001");
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.value(0).toString(), "A2");  // the first one went

    p.boxes.clear();
    p.boxes.answerNext(true);
    r = checkDuplicateCards(db(), p.boxes);
    // Two 000003 rows remain, so a third round still finds that card duplicated.
    EXPECT_EQ(r.duplicated, QStringList{"000003"});  // three of them: one more round
    // No reply is queued here. The fourth call finds no duplicates and does not depend on one.
    r = checkDuplicateCards(db(), p.boxes);
    EXPECT_TRUE(r.duplicated.isEmpty());
}

TEST_P(HousekeepingDb, SqlScriptResult)
{
    TSqlScript sql;
    // A successful script shows a "Result" box, and the beep mode read back through the settings
    // becomes 2.
    EXPECT_TRUE(sql.execute(db(), "UPDATE CPARAMCS SET T_BEEP = '2'", p.boxes));
    EXPECT_EQ(p.boxes.last().title, "Result");
    EXPECT_EQ(p.boxes.last().text, "Executed successfully !");
    EXPECT_EQ(loadSoftwareSetting(db()).beepMode, 2);

    // An unknown table, a syntax error and a blank script each return false, show the same error
    // box and leave lastError set.
    for (const char* bad : {"UPDATE NoSuchTable SET X = 1", "SELEC garbage ((", "   "}) {
        EXPECT_FALSE(sql.execute(db(), bad, p.boxes)) << bad;
        EXPECT_EQ(p.boxes.last().kind, MessageKind::Error);
        EXPECT_EQ(p.boxes.last().title, "Result");
        EXPECT_EQ(p.boxes.last().text, "SQL Error !");
        EXPECT_FALSE(sql.lastError().isEmpty());
    }
}

TEST_P(HousekeepingDb, SoftwareSettingRoundTrip)
{
    SoftwareSetting s = loadSoftwareSetting(db());
    EXPECT_EQ(s.beepMode, 0);  // seed
    s.beepMode = 3;
    s.autoExport = true;
    s.exportTime = QTime(23, 30);
    saveSoftwareSetting(db(), s);
    const SoftwareSetting back = loadSoftwareSetting(db());
    EXPECT_EQ(back.beepMode, 3);
    EXPECT_TRUE(back.autoExport);
    EXPECT_EQ(back.exportTime, QTime(23, 30));
    db::Query q(db(), "SELECT T_TR, T_TREXPORT FROM CPARAMCS");
    q.open();
    // autoExport is stored as "1" and the export time as "hh:mm".
    EXPECT_EQ(q.value(0).toString(), "1");
    EXPECT_EQ(q.value(1).toString(), "23:30");
    // Entry 3 of the alarm type names is "No Sound".
    EXPECT_EQ(alarmTypeNames().at(3), "No Sound");
}

GV_ON_BOTH_ENGINES(HousekeepingDb);

}  // namespace
}  // namespace gv::server
