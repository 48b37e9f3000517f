// The read-only windows: log files, card users and their transactions,
// attendance, the rebuild windows and the feed window.
#include "WindowFixture.h"

#include "attendance/rebuild/AutoRebuildSchedule.h"
#include "attendance/rebuild/RebuildRequests.h"
#include "server/ui/FeedWindow.h"
#include "server/ui/ReadOnlyWindows.h"
#include "server/ui/RebuildWindows.h"

#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QSpinBox>

using namespace gv;
using namespace gv::ui;
using namespace gv::ui::test;

TEST_F(WindowFixture, LogFileViewerListsOpensAndExports)
{
    openWindow();
    sim.execute(QStringLiteral("swipe 0 1 05 100003"));
    // Today's daily file name: "Tr" followed by yyyyMMdd and ".DBF". Its left ten characters, such
    // as Tr20040301, name the export with ".csv".
    const QString today = QStringLiteral("Tr%1.DBF").arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
    ASSERT_TRUE(waitFor([&] { return core::test::dailyRows(core->logFolder()).contains(u"C0:100003"); }));

    LogFileViewer v(core->logFolder(), core->exportFolder(), ui());
    EXPECT_EQ(v.windowTitle(), u"Log File Viewer");
    // With nothing selected, opening fails and raises a message box.
    EXPECT_FALSE(v.openSelected());
    EXPECT_TRUE(lastBoxIs(QStringLiteral("No log file selected !!")));
    // Exporting with no file open gives an empty path.
    EXPECT_EQ(v.exportOpen(), QString());
    ASSERT_EQ(v.files()->count(), 1);
    v.files()->setCurrentRow(0);
    ASSERT_TRUE(v.openSelected());
    EXPECT_GE(v.model()->rowCount(), 2);
    const QString csv = v.exportOpen();
    EXPECT_TRUE(csv.endsWith(today.left(10) + QStringLiteral(".csv"))) << csv.toStdString();
    EXPECT_TRUE(QFile::exists(csv));
    // After the toggle the list shows the *.CSV mask, and the log folder holds none of them.
    v.toggleMask();
    EXPECT_EQ(v.mask(), u"*.CSV");
    EXPECT_EQ(v.files()->count(), 0);  // exports live in the Export folder
}

TEST_F(WindowFixture, CardTransactionsOfADay)
{
    openWindow();
    sim.execute(QStringLiteral("swipe 0 1 05 100003"));
    sim.execute(QStringLiteral("swipe 0 1 01 100003"));
    // Waits for both swipes, so the window below must total 2.
    ASSERT_TRUE(waitFor([&] { return core::test::dailyRows(core->logFolder()).count(QStringLiteral("C0:100003")) == 2; }));

    CardUserWindow users(*core->session().database(), core->logFolder(), ui());
    EXPECT_TRUE(users.windowTitle().startsWith(u"Card User - Total Record : "));
    EXPECT_GT(users.model()->rowCount(), 0);
    ASSERT_TRUE(users.find(QStringLiteral("100003")));
    // Runs inside showTransactions when it opens the transactions window as a dialog.
    steps.push_back([&](QDialog& d) {
        auto* w = qobject_cast<CardTransactionsWindow*>(&d);
        EXPECT_EQ(w->windowTitle(), u"View Card Transactions");
        w->refresh();
        EXPECT_EQ(w->totalLabel()->text(), u"2");
        EXPECT_EQ(w->model()->cell(0, 4), u"Entrance D2");
        return int(QDialog::Accepted);
    });
    users.showTransactions();
    // The step was used, so the window was opened.
    EXPECT_TRUE(steps.empty());

    // A day 30 days back has no daily file, and today's file has no row for card 999999. Each
    // raises its own message and leaves the table empty.
    const struct {
        const char* name;
        const char* card;
        int daysBack;
        const char* message;
    } cases[] = {{"no file that day", "100003", 30, "File not found!"},
                 {"no rows of that card", "999999", 0, "Record not found!"}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        CardTransactionsWindow w(core->logFolder(), QString::fromLatin1(k.card), {}, ui());
        w.dateEdit()->setDate(QDate::currentDate().addDays(-k.daysBack));
        w.refresh();
        EXPECT_TRUE(lastBoxIs(QString::fromLatin1(k.message)));
        EXPECT_EQ(w.model()->rowCount(), 0);
    }
}

TEST_F(WindowFixture, RebuildWindowsShowProgressAndCancel)
{
    openWindow();
    attendance::rebuild::RebuildRequests requests;
    // The schedule keeps its settings in Tavrin.ini in the test folder.
    attendance::rebuild::AutoRebuildSchedule schedule(QDir(dir.path()).filePath(QStringLiteral("Tavrin.ini")), requests,
                                                      core->transactionLog(), SystemClock::instance());
    AutoRebuildWindow autoWindow(schedule, QStringLiteral("Tavrin"), boxes);
    autoWindow.hourBox()->setValue(23);
    autoWindow.minuteBox()->setValue(59);
    // Saving 23:59 schedules the run and shows the time left.
    EXPECT_TRUE(autoWindow.save());
    EXPECT_TRUE(lastBoxIs(QStringLiteral("Auto-Rebuild is scheduled to run.")));
    EXPECT_TRUE(autoWindow.statusLabel()->text().startsWith(u"Time left to Auto-Rebuild :"));

    attendance::rebuild::RebuildProgress progress;
    QStringList cancelledBy;
    // The cancel callback records who cancelled and reports success.
    RebuildProgressWindow w(progress, [&](const QString& user) {
        cancelledBy << user;
        return true;
    }, QStringLiteral("Tavrin"), boxes);
    progress.set(1, QStringLiteral("Rebuilding Empty Daily Transaction"));
    w.refresh();
    EXPECT_EQ(w.panel(1)->text(), u"Rebuilding Empty Daily Transaction");
    EXPECT_FALSE(w.cancelJob());  // "Confirm to cancel process?" answered No
    EXPECT_TRUE(cancelledBy.isEmpty());
    boxes.answerNext(true);
    EXPECT_TRUE(w.cancelJob());
    EXPECT_EQ(cancelledBy, QStringList{QStringLiteral("Tavrin")});

    // Reached from the menu when the server runs a worker.
    parts.rebuildProgress = &progress;
    // The old window is destroyed before the new one is built on the same core. The new one is
    // given parts holding progress, so the menu action opens this progress window.
    window.reset();
    window = std::make_unique<ServerMainWindow>(*core, boxes, parts);
    window->action(ServerMainWindow::Act::RebuildProgress)->trigger();
    EXPECT_EQ(opened.value(opened.size() - 1), u"Rebuild Time Attendance Transaction");
}

TEST_F(WindowFixture, FeedWindowShowsItsStateAndHelp)
{
    openWindow();
    ASSERT_NE(core->feedServer(), nullptr);
    FeedWindow w(*core->feedServer(), dialogs);
    EXPECT_EQ(w.windowTitle(), u"Gardova Transaction Server");
    EXPECT_EQ(w.statusLabel()->text(), u"Ready ..");
    EXPECT_EQ(w.enabledLabel()->text(), u"Transaction Server is Enabled!");
    steps.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), u"How to use?");
        return int(QDialog::Accepted);
    });
    w.showHelp();
    EXPECT_TRUE(FeedWindow::HelpText.contains(u"\"XX\""));
    EXPECT_TRUE(steps.empty());
}

TEST_F(WindowFixture, RebuildProgressWindowShowsTheWorkersPanelsAndItsCancelAbortsTheJob)
{
    openWindow();
    // Nothing pending: "&Cancel" has nothing to abort and records nothing.
    steps.push_back([&](QDialog& d) {
        auto* w = qobject_cast<RebuildProgressWindow*>(&d);
        EXPECT_NE(w, nullptr);
        if (!w)
            return int(QDialog::Rejected);
        // Waits until the worker's idle check has written panel 5.
        EXPECT_TRUE(waitFor([&] { return w->panel(5)->text() == u"Ready .."; }));  // the worker's idle check
        boxes.answerNext(true);
        // Even with Yes queued, cancelling with no job pending returns false.
        EXPECT_FALSE(w->cancelJob());
        return int(QDialog::Rejected);
    });
    window->action(ServerMainWindow::Act::RebuildProgress)->trigger();
    ASSERT_TRUE(steps.empty());
    // With nothing to abort, "Sw" is never written.
    EXPECT_FALSE(onlineCodes().contains(QStringLiteral("Sw")));

    // A long daily job: the window shows what the worker does, "&Cancel" records "Sw" and aborts it.
    ASSERT_TRUE(core->rebuildRequests().queueDaily(QStringLiteral("19990101"), QStringLiteral("20201231"), 1));
    QString shownWhileRunning;
    steps.push_back([&](QDialog& d) {
        auto* w = qobject_cast<RebuildProgressWindow*>(&d);
        if (!w)
            return int(QDialog::Rejected);
        EXPECT_TRUE(waitFor([&] { return w->panel(5)->text().startsWith(u"Processing 1999/"); }))
            << w->panel(5)->text().toStdString();
        const QString step = w->panel(1)->text();
        EXPECT_TRUE(step == u"Rebuilding Empty Daily Transaction" || step == u"Collecting Daily Transaction")
            << step.toStdString();
        shownWhileRunning = w->panel(2)->text();
        // One tick updates the status button from the running job.
        window->secondTick();
        EXPECT_TRUE(window->rebuildStatusButton()->isChecked());
        boxes.answerNext(true);  // "Confirm to cancel process?"
        EXPECT_TRUE(w->cancelJob());
        EXPECT_TRUE(lastBoxIs(QStringLiteral("Confirm to cancel process?")));
        return int(QDialog::Rejected);
    });
    window->action(ServerMainWindow::Act::RebuildProgress)->trigger();
    ASSERT_TRUE(steps.empty());
    EXPECT_EQ(shownWhileRunning, u"From 19990101 to 20201231");
    ASSERT_TRUE(waitFor([&] { return !core->rebuildRequests().rebuildBusy(); }));
    ASSERT_TRUE(waitFor([&] { return onlineCodes().contains(QStringLiteral("St")); }));
    // With newest first, a larger index means an earlier line. So Ss came before Sw, and Sw came
    // before St.
    const QStringList codes = onlineCodes();  // newest first
    EXPECT_GT(codes.indexOf(QStringLiteral("Ss")), codes.indexOf(QStringLiteral("Sw")));
    EXPECT_GT(codes.indexOf(QStringLiteral("Sw")), codes.indexOf(QStringLiteral("St")));
    // After the job ends a tick clears the button, and polling is no longer suspended.
    window->secondTick();
    EXPECT_FALSE(window->rebuildStatusButton()->isChecked());
    EXPECT_FALSE(core->comm().pollingSuspended());
}
