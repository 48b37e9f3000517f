// The windows that show a running job: "Erase Time Attendance", the
// populate's "Generating Report ...." and "Reload Card User List". The
// window tests leave a picture of their window in the artifacts folder.
#include "WindowFixture.h"

#include "common/db/DbError.h"
#include "common/db/ThreadDatabase.h"
#include "server/store/CombinedTable.h"
#include "server/ui/DuplicateCardsWindow.h"
#include "server/ui/HousekeepingActions.h"
#include "server/ui/HousekeepingDialogs.h"
#include "server/ui/PopulateProgress.h"
#include "server/ui/PopulateWindow.h"

#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QProgressBar>

#include <atomic>
#include <thread>

using namespace gv;
using namespace gv::ui;
using namespace gv::ui::test;

namespace {

// Wraps the shot in EXPECT_TRUE, so a picture that cannot be written fails the test but lets it go
// on.
void saveArtifact(QWidget& w, const char* name)
{
    EXPECT_TRUE(gv::test::saveWindowShot(w, QString::fromLatin1(name)));
}

// Returns the first column of the first row, or -1 when the query yields no row.
int rowCount(db::Database& db, const QString& sql)
{
    db::Query q(db, sql);
    q.open();
    return q.eof() ? -1 : q.value(0).toInt();
}

}  // namespace

TEST_F(WindowFixture, EraseOfAttendanceRunsInItsWindow)
{
    openWindow();
    db::Database& db = *core->session().database();
    // Three days for each of two cards: six rows.
    for (const char* day : {"2004/03/01", "2004/03/05", "2004/03/09"})
        for (const char* card : {"100001", "100002"}) {
            db::Query q(db, QStringLiteral("INSERT INTO CCTIMECS (T_DATE, CARDNO) VALUES (?, ?)"));
            q.bind(0, QString::fromLatin1(day));
            q.bind(1, QString::fromLatin1(card));
            q.execute();
        }
    HousekeepingActions& hk = window->housekeeping();
    hk.toggleRestriction();
    steps.push_back([](QDialog& d) {
        // The range 2004/03/02 to 2004/03/09 holds the 03/05 and 03/09 rows. That is 2 days × 2
        // cards = 4 rows deleted, leaving the two rows of 03/01.
        qobject_cast<DateRangeDialog*>(&d)->setRange({QDate(2004, 3, 2), QDate(2004, 3, 9)});
        return int(QDialog::Accepted);
    });
    boxes.answerNext(true);   // "This will permanently clear the attendance in these dates!"
    boxes.answerNext(false);  // "Do you want to allow client connection now?"
    EXPECT_EQ(hk.eraseAttendance(), 4);
    EXPECT_EQ(opened, QStringList{QStringLiteral("Erase Attendance Records")});
    EXPECT_EQ(rowCount(db, QStringLiteral("SELECT COUNT(*) FROM CCTIMECS")), 2);

    // The progress window outlives the job and stays visible with its lines.
    ProgressLinesWindow* w = hk.lastProgress();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), u"Erase Time Attendance");
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->lines(), (QStringList{QStringLiteral("Erasing attendance records from 2004/03/02 to 2004/03/09"),
                                       QStringLiteral("4 rows deleted")}));
    saveArtifact(*w, "erase-time-attendance.png");

    // Not confirmed: no new window.
    steps.push_back([](QDialog&) { return int(QDialog::Accepted); });
    // The date dialog is accepted, but no box answer is queued, so nothing is erased and
    // lastProgress is still the earlier window.
    EXPECT_EQ(hk.eraseAttendance(), -1);
    EXPECT_EQ(hk.lastProgress(), w);
}

TEST(PopulateProgress, FollowsTheDaysOfTheRange)
{
    PopulateProgress p;
    // 28 February to 2 March 2004: days 28..31 of February, then 1 and 2 March.
    p.begin(store::populateDays(QStringLiteral("20040228"), QStringLiteral("20040302"), QDate(2030, 1, 1)));
    // begin sets the maximum to the number of days in the list, here 6, with value 0.
    PopulateProgress::State s = p.state();
    EXPECT_TRUE(s.running);
    EXPECT_EQ(s.maximum, 6);
    EXPECT_EQ(s.value, 0);

    const struct {
        const char* day;
        int value;
    } reports[] = {{"20040229", 2}, {"20040301", 5}, {"20040101", 5}, {"20040302", 6}};
    for (const auto& r : reports) {
        SCOPED_TRACE(r.day);
        p.report(QStringLiteral("Generating Report ...."), QString::fromLatin1(r.day));
        s = p.state();
        EXPECT_EQ(s.value, r.value);
        EXPECT_EQ(s.day, QString::fromLatin1(r.day));
        EXPECT_EQ(s.text, u"Generating Report ....");
    }

    // A failure ends it where it stopped; a new populate starts afresh.
    p.begin(store::populateDays(QStringLiteral("20040301"), QStringLiteral("20040304"), QDate(2030, 1, 1)));
    p.report(QStringLiteral("Generating Report ...."), QStringLiteral("20040302"));
    p.finish(QStringLiteral("disk full"));
    s = p.state();
    EXPECT_FALSE(s.running);
    EXPECT_EQ(s.value, 2);
    EXPECT_EQ(s.maximum, 4);
    EXPECT_EQ(s.error, u"disk full");
    // A one-day run finished without error reads 1 of 1, and the earlier error does not carry
    // over.
    p.begin({QStringLiteral("20040301")});
    p.finish();
    s = p.state();
    EXPECT_EQ(s.value, 1);
    EXPECT_TRUE(s.error.isEmpty());
}

// A populate on another thread opens the window on the main window's
// thread, shows its day and progress, and closes it when it ends.
TEST_F(WindowFixture, PopulateOnAnotherThreadShowsItsWindowUntilItEnds)
{
    openWindow();
    PopulateProgress& progress = window->populateProgress();
    std::atomic<bool> release{false};
    // Stands in for the populate thread. It begins, reports one day, then waits for release so the
    // window can be looked at while the job runs.
    std::thread populate([&] {
        progress.begin(store::populateDays(QStringLiteral("20040228"), QStringLiteral("20040303"), QDate(2030, 1, 1)));
        progress.report(QStringLiteral("Generating Report ...."), QStringLiteral("20040301"));
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        progress.finish();
    });
    // True only when the window exists, is visible and shows that day, since it is created and
    // updated from the other thread.
    const auto shows = [&](const char* day) {
        PopulateWindow* w = window->populateWindow();
        return w && w->isVisible() && w->dayLabel()->text() == QString::fromLatin1(day);
    };
    // From 20040228 to 20040303 the list holds seven days, with February running to 31. 20040301
    // is fifth, so the expected value is 5 of 7.
    const bool shown = waitFor([&] { return shows("20040301"); });
    // Inspected only when shown. The thread is then always released and joined before ASSERT_TRUE
    // can return, which would otherwise leave a joinable std::thread to be destroyed.
    if (shown) {
        PopulateWindow& w = *window->populateWindow();
        EXPECT_EQ(w.windowTitle(), u"Generating Report ....");
        EXPECT_EQ(w.textLabel()->text(), u"Generating Report ....");
        EXPECT_EQ(w.bar()->maximum(), 7);
        EXPECT_EQ(w.bar()->value(), 5);
        saveArtifact(w, "generating-report.png");
    }
    release = true;
    populate.join();
    ASSERT_TRUE(shown);
    // The window is hidden on the main thread after finish, so this is waited for, not checked at
    // once.
    EXPECT_TRUE(waitFor([&] { return !window->populateWindow()->isVisible(); }));

    // The real populate, run as the command thread runs it: today's file
    // goes into the combined table and the window comes and goes again.
    sim.execute(QStringLiteral("swipe 0 1 00 100003"));
    // The populate needs today's daily file, so it waits until the swipe's row is in it.
    ASSERT_TRUE(waitFor([&] { return core::test::dailyRows(core->logFolder()).contains(u"C0:100003"); }));
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    const auto source = core->dataSource().get();
    ASSERT_TRUE(source);
    store::PopulateResult result;
    // Runs the same sequence as the command thread: begin, populate with the progress callback,
    // turn a DbError into result.error, then finish with that error.
    std::thread worker([&] {
        progress.begin(store::populateDays(today, today, QDate::currentDate()));
        try {
            // The range is passed as one string: two dates separated by two spaces.
            result = store::populateCombinedTable(db::threadDatabase(*source), core->logFolder(),
                                                  today + QStringLiteral("  ") + today, QDate::currentDate(),
                                                  progress.callback());
        } catch (const db::DbError& e) {
            result.error = e.message();
        }
        progress.finish(result.error);
    });
    worker.join();
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_EQ(result.filesLoaded, 1);
    // The window shows today's day and is hidden once the run ends.
    EXPECT_TRUE(waitFor([&] { return window->populateWindow() && !window->populateWindow()->isVisible() &&
                                     window->populateWindow()->dayLabel()->text() == today; }));
    // A one-day run ends at value 1.
    EXPECT_EQ(progress.state().value, 1);
    EXPECT_GT(rowCount(*core->session().database(), QStringLiteral("SELECT COUNT(*) FROM CTRANSCS")), 0);
}

class DuplicateCardsTest : public WindowFixture {
protected:
    // Adds a second holder to cards 100002 and 100005 through its own connection, so each card has
    // two rows, as the test expects for 100002.
    void SetUp() override
    {
        WindowFixture::SetUp();
        db::Database db(db::DataSourceRegistry(dir.path()).resolve(QStringLiteral("GvcsServer")));
        for (const char* card : {"100002", "100005"}) {
            db::Query q(db, QStringLiteral("INSERT INTO CUSERCS (T_CARDNO, T_STAFFN) VALUES (?, ?)"));
            q.bind(0, QString::fromLatin1(card));
            q.bind(1, QStringLiteral("Second Holder"));
            q.execute();
        }
    }
    int users(const char* card)
    {
        // COUNT(*) always yields one row, so the value is read with no eof check.
        db::Query q(*core->session().database(), QStringLiteral("SELECT COUNT(*) FROM CUSERCS WHERE T_CARDNO = ?"));
        q.bind(0, QString::fromLatin1(card));
        q.open();
        return q.value(0).toInt();
    }
};

TEST_F(DuplicateCardsTest, ReloadCardUserListDeletesOnlyWhenVerifiedAndClosesItself)
{
    openWindow();  // activation asked already: no answer, nothing deleted
    ASSERT_EQ(users("100002"), 2);
    db::Database& db = *core->session().database();
    const auto check = [&] { return server::checkDuplicateCards(db, boxes); };

    // The cases run in order on the same data. Not verified deletes nothing. Verified deletes one
    // extra row from each of the two cards, 2 in all, leaving one for 100002. The third run then
    // finds no duplicates.
    const struct {
        const char* name;
        bool verify;
        QStringList lines;
        int left;  // rows of card 100002 afterwards
        const char* picture;
    } cases[] = {
        {"not verified", false,
         {"Duplicated card number : 100002", "Duplicated card number : 100005", "Card user rows deleted : 0"}, 2,
         nullptr},
        {"verified", true,
         {"Duplicated card number : 100002", "Duplicated card number : 100005", "Card user rows deleted : 2"}, 1,
         "reload-card-user-list.png"},
        {"nothing left", true, {"No duplicated card number found."}, 1, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // Clears the boxes, so each case starts with an empty answer queue and record.
        boxes.clear();
        boxes.answerNext(k.verify);
        DuplicateCardsWindow w(check, boxes);
        w.show();
        w.run();
        EXPECT_EQ(w.windowTitle(), u"Reload Card User List");
        EXPECT_EQ(w.lines(), k.lines);
        EXPECT_EQ(users("100002"), k.left);
        if (k.picture)
            saveArtifact(w, k.picture);
        EXPECT_TRUE(w.isVisible());
        // The window closes itself within 5000 ms and ends as accepted.
        EXPECT_TRUE(waitFor([&] { return !w.isVisible(); }, 5000)) << "closes itself";
        EXPECT_EQ(w.result(), int(QDialog::Accepted));
    }
}

// A client's "SCM" runs the check in the window too.
TEST_F(DuplicateCardsTest, AClientsRequestOpensTheWindow)
{
    openWindow();
    useDuplicateCardsWindow(*core, ui());
    opened.clear();
    // This step runs the dialog's real event loop, so the check happens inside the window as it
    // would for a client.
    steps.push_back([](QDialog& d) { return d.exec(); });
    boxes.answerNext(true);
    link::ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
    a.sendCommand(QStringLiteral("SCM"), QString(), false);
    // steps being empty shows the window was opened and its step used.
    EXPECT_TRUE(waitFor([&] { return opened.contains(u"Reload Card User List") && steps.empty(); }));
    // Both cards fall from two rows to one once the client's request has run.
    EXPECT_TRUE(waitFor([&] { return users("100002") == 1 && users("100005") == 1; }));
}
