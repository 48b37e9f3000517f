// The maintenance menu items: preconditions, their messages and transactions.
#include "WindowFixture.h"

#include "server/ui/HousekeepingActions.h"
#include "server/ui/HousekeepingDialogs.h"
#include "server/settings/SoftwareSetting.h"
#include "common/db/Query.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QFile>
#include <QTimeEdit>

using namespace gv;
using namespace gv::ui;
using namespace gv::ui::test;

namespace {

// Stands in for the process launcher so no backup program really starts: it records each program
// path it is asked to start and always reports success, ignoring the other two parameters.
class FakeStarter final : public server::IProcessStarter {
public:
    bool startDetached(const QString& program, const QString&, QString*) override
    {
        started << program;
        return true;
    }
    QStringList started;
};

// Expected text of the refusal when a maintenance action runs without restricted connections; it
// holds a CR LF line break, so the box text must match it exactly, break included.
const QString kRestrictFirst = QStringLiteral("You have to terminate all client\r\nAND restrict connection first!");
const QString kNoClients =
    QStringLiteral("You have to terminate all connections first\r\nbefore this operation!");

}  // namespace

// Walks the three maintenance actions through both preconditions: first unrestricted, then
// restricted with a client still on, then restricted with no clients, where the backup and the
// attendance purge finally run.
TEST_F(WindowFixture, MaintenanceNeedsRestrictionAndNoClients)
{
    // The starter has to be in parts before openWindow, because the window is built from parts
    // there.
    FakeStarter starter;
    parts.processStarter = &starter;
    openWindow();
    // A reference into the window's own object, valid while the window lives until TearDown resets
    // it.
    HousekeepingActions& hk = window->housekeeping();
    using Act = ServerMainWindow::Act;
    QAction* restrict = window->action(Act::RestrictConnection);

    // One table drives every action through the same checks; SCOPED_TRACE names the action in any
    // failure.
    const struct {
        const char* name;
        Act act;
    } actions[] = {{"purge attendance", Act::PurgeAttendance},
                   {"erase attendance", Act::EraseAttendance},
                   {"backup", Act::Backup}};

    // Not restricted: the first two-line message, nothing runs.
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        // Both records are cleared on each pass, so lastBoxIs and the opened check see only this
        // trigger.
        boxes.clear();
        opened.clear();
        window->action(a.act)->trigger();
        EXPECT_TRUE(lastBoxIs(kRestrictFirst));
        // An empty list shows the refusal comes before any dialog opens; on failure the titles
        // that did open are printed.
        EXPECT_TRUE(opened.isEmpty()) << opened.join(u',').toStdString();
    }
    // None of the refused triggers, the backup included, reached the process starter.
    EXPECT_TRUE(starter.started.isEmpty());

    // Restricted with a client still connected: the second message.
    link::ClientLink& a = client(2);
    // A logged-on client makes the connected count nonzero, which sets off the second refusal once
    // connections are restricted.
    ASSERT_TRUE(a.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
    // Triggering the checkable action both checks it and sets the housekeeping logic's restricted
    // flag, as the next two lines verify.
    restrict->trigger();
    EXPECT_TRUE(restrict->isChecked());
    EXPECT_TRUE(hk.logic().restricted());
    for (const auto& act : actions) {
        SCOPED_TRACE(act.name);
        window->action(act.act)->trigger();
        // Boxes are not cleared in this loop, so lastBoxIs checks the newest box, the one from
        // this trigger.
        EXPECT_TRUE(lastBoxIs(kNoClients));
    }
    // Queues Yes for the question that disconnectClientAt asks before it drops the client in row
    // 0.
    boxes.answerNext(true);
    window->disconnectClientAt(0);
    // The disconnect finishes asynchronously, so the count is polled until it reaches zero.
    ASSERT_TRUE(waitFor([&] { return core->clients().connectedClientCount() == 0; }));

    // Restricted and alone: the backup starts, the attendance purge asks.
    window->action(Act::Backup)->trigger();
    // gvbackup comes from the install folder (beside the running program), not the program folder.
    EXPECT_EQ(starter.started, QStringList{QDir(QCoreApplication::applicationDirPath()).filePath("gvbackup")});
    boxes.answerNext(true);   // "Confirm to purge daily attendance records?"
    boxes.answerNext(true);   // "Do you want to allow remote connection now?"
    // With both questions answered Yes the purge returns 0.
    EXPECT_EQ(hk.purgeAttendance(), 0);
    // Allowing remote connections again at the end of the purge unchecks the restrict action.
    EXPECT_FALSE(restrict->isChecked());
    // The codes reach the online list asynchronously, so the test waits until all three are
    // present; on timeout it prints the list.
    ASSERT_TRUE(waitFor([&] {
        const QStringList c = onlineCodes();
        return c.contains(QStringLiteral("S8")) && c.contains(QStringLiteral("Sy")) && c.contains(QStringLiteral("S9"));
    })) << onlineCodes().join(u' ').toStdString();
}

// The range dialog is shown twice: a range ending today is refused with a message, and the
// corrected range ending yesterday erases the one seeded file inside it.
TEST_F(WindowFixture, PurgeOfTransactionFilesRefusesTodayAndErasesTheRange)
{
    openWindow();
    const QDate today = QDate::currentDate();
    // The file name is Tr plus the date two days back as yyyyMMdd plus .DBF, so it lies inside the
    // second range.
    const QString old = QDir(core->logFolder()).filePath(QStringLiteral("Tr%1.DBF").arg(today.addDays(-2).toString(QStringLiteral("yyyyMMdd"))));
    {
        QFile f(old);
        // Opening for writing creates the empty file; it closes at the end of the block, before
        // the purge tries to delete it.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // Steps are used in the order dialogs open: this one answers the first showing, the next step
    // answers the reopened dialog.
    steps.push_back([&](QDialog& d) {
        auto* r = qobject_cast<DateRangeDialog*>(&d);
        r->setRange({today.addDays(-3), today});  // today is refused
        return int(QDialog::Accepted);
    });
    steps.push_back([&](QDialog& d) {
        qobject_cast<DateRangeDialog*>(&d)->setRange({today.addDays(-3), today.addDays(-1)});
        return int(QDialog::Accepted);
    });
    boxes.answerNext(true);  // "This will permanently clear ..."
    // The purge is expected to return 1, with the single seeded file inside the accepted range.
    EXPECT_EQ(window->housekeeping().purgeTransactions(), 1);
    // value(0) yields an empty string if nothing opened, so the check fails instead of reading
    // past the end.
    EXPECT_EQ(opened.value(0), u"Purge Daily Transaction Records");
    // front() is the first box, the refusal, which came before the confirmation box.
    EXPECT_EQ(boxes.shown().front().text, u"Date can not be later than yesterday!");
    EXPECT_FALSE(QFile::exists(old));
    // An ASSERT, so the test stops before the next lines dereference a null progress window.
    ASSERT_NE(window->housekeeping().lastProgress(), nullptr);
    EXPECT_EQ(window->housekeeping().lastProgress()->windowTitle(), u"Erase Transaction Files");
    EXPECT_EQ(window->housekeeping().lastProgress()->lines().size(), 3);
    // onlineCodes lists newest first, so a smaller index for Sk means it was added after Sc.
    EXPECT_TRUE(waitFor([&] {
        const QStringList c = onlineCodes();
        return c.indexOf(QStringLiteral("Sk")) >= 0 && c.indexOf(QStringLiteral("Sk")) < c.indexOf(QStringLiteral("Sc"));
    }));
}

// The changed alarm type reaches the beeper only when the settings window closes, and the status
// panel text follows on the window's next second tick.
TEST_F(WindowFixture, SoftwareSettingChangesTheBeeperWhenItsWindowCloses)
{
    openWindow();
    // The edit dialog opens from inside modify(), so its step is pushed here, while the outer step
    // runs, and is used during that call.
    steps.push_back([&](QDialog& d) {
        auto* w = qobject_cast<SoftwareSettingWindow*>(&d);
        steps.push_back([](QDialog& e) {
            qobject_cast<EditPcSettingDialog*>(&e)->alarmTypeBox()->setCurrentIndex(3);
            return int(QDialog::Accepted);
        });
        w->modify();
        EXPECT_EQ(w->alarmTypeLabel()->text(), u"No Sound");
        // Checked inside the step, while the settings window is still open; after trigger returns
        // the mode is 3.
        EXPECT_EQ(core->beeper().mode(), 0);  // not before the window closes
        return int(QDialog::Accepted);
    });
    window->action(ServerMainWindow::Act::SoftwareSetting)->trigger();
    EXPECT_EQ(core->beeper().mode(), 3);
    // The panel text is refreshed by the window's own tick, not by the setting change itself.
    window->secondTick();
    EXPECT_EQ(window->alarmPanel()->text(), u"Beeper Control : No Sound");
}

TEST_F(WindowFixture, SoftwareSettingExportTimeTakesEffectAtOnceTheSwitchAtTheNextStart)
{
    {
        // The setting is written before openWindow so the core reads auto export on and 23:00 when
        // it starts.
        db::Database db(db::DataSourceRegistry(dir.path()).resolve(QStringLiteral("GvcsServer")));
        server::SoftwareSetting s;
        s.autoExport = true;
        s.exportTime = QTime(23, 0);
        server::saveSoftwareSetting(db, s);
    }
    openWindow();
    ASSERT_TRUE(core->autoExportEnabled());
    EXPECT_EQ(core->autoExportTime(), u"23:00");
    steps.push_back([&](QDialog& d) {
        auto* w = qobject_cast<SoftwareSettingWindow*>(&d);
        steps.push_back([](QDialog& e) {
            auto* edit = qobject_cast<EditPcSettingDialog*>(&e);
            edit->exportTimeEdit()->setTime(QTime(6, 15));
            edit->autoExportBox()->setChecked(false);
            return int(QDialog::Accepted);
        });
        w->modify();
        // The new time takes effect inside modify(), while the settings window is still open.
        EXPECT_EQ(core->autoExportTime(), u"06:15");  // before the window closes
        return int(QDialog::Accepted);
    });
    window->action(ServerMainWindow::Act::SoftwareSetting)->trigger();
    // Both steps were used, so the settings window and the edit dialog both opened.
    EXPECT_TRUE(steps.empty());
    EXPECT_EQ(core->autoExportTime(), u"06:15");
    EXPECT_TRUE(core->autoExportEnabled()) << "switching the export off waits for the next start";
}

// A database error in a maintenance action shows the error box and the
// server goes on: the builder is free again and the actions still work.
TEST_F(WindowFixture, DatabaseErrorInAttendanceActionsShowsTheErrorBoxAndTheServerGoesOn)
{
    // Restricting first, with no client connected, gets both actions past their preconditions to
    // the failing delete.
    openWindow();
    using Act = ServerMainWindow::Act;
    window->action(Act::RestrictConnection)->trigger();
    // Dropping the table makes the actions' database work fail with an error naming it, checked
    // below.
    db::Query(*core->session().database(), QStringLiteral("DROP TABLE CCTIMECS")).execute();

    const struct {
        const char* name;
        Act act;
        const char* code;  // added before the delete
    } actions[] = {{"purge attendance", Act::PurgeAttendance, "Sy"}, {"erase attendance", Act::EraseAttendance, "Sc"}};
    for (const auto& a : actions) {
        SCOPED_TRACE(a.name);
        boxes.clear();
        // Queued on each pass; if an action opens no range dialog the step stays unused, and the
        // clear at the end of the pass keeps it from answering the next action's dialog.
        steps.push_back([](QDialog&) { return int(QDialog::Accepted); });  // the erase's date range
        boxes.answerNext(true);                                             // the confirmation
        // The database error must be caught inside the action and shown as a box, not escape
        // trigger.
        EXPECT_NO_THROW(window->action(a.act)->trigger());
        ASSERT_FALSE(boxes.shown().empty());
        EXPECT_EQ(boxes.last().kind, MessageKind::Error);
        EXPECT_EQ(boxes.last().title, u"Gardova Server");
        EXPECT_TRUE(boxes.last().text.contains(u"CCTIMECS")) << boxes.last().text.toStdString();
        // The error leaves connections restricted; the action does not undo the restriction.
        EXPECT_TRUE(window->housekeeping().logic().restricted());
        steps.clear();
    }
    // Transactions are still built and shown: the delete did not keep the builder's lock.
    window->action(Act::RestrictConnection)->trigger();
    // Unrestricting writes S9 through the transaction builder, so its arrival shows the failed
    // deletes left the builder free.
    ASSERT_TRUE(waitFor([&] { return onlineCodes().contains(QStringLiteral("S9")); }))
        << onlineCodes().join(u' ').toStdString();
    const QStringList codes = onlineCodes();
    for (const auto& a : actions)
        EXPECT_TRUE(codes.contains(QLatin1String(a.code))) << a.name;
    // Neither failed action added an Sk entry.
    EXPECT_FALSE(codes.contains(QStringLiteral("Sk")));
}
