/*
 * Drives the report windows against a running core, with a fixture that writes the core's daily
 * log files and records every report the windows hand to the viewer. RecordingViewer stands in for
 * the real viewer: each preview drains the report's lines at once and stores them beside its
 * title. The tests cover the log transaction lister end to end (server preparation, report, CSV
 * export, reset on a range change, timeout), the card holder and user door windows, every report
 * menu listing, and the log file viewer. ScriptedDialogs answers the modal dialogs the windows
 * open, and its opened list shows which dialogs appeared.
 */
#include "client/MainMenu.h"
#include "client/reports/LinkReportPrepare.h"
#include "client/ui/ReportMenu.h"
#include "client/ui/ReportWindows.h"
#include "common/widgets/LogFileViewer.h"
#include "common/widgets/RowsModel.h"
#include "common/db/Query.h"
#include "common/model/DailyFile.h"
#include "download/tests/core/ClientOverCore.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WaitFor.h"
#include "testsupport/WindowShot.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QInputDialog>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTimeEdit>

namespace gv::client::test {
namespace {

struct RecordingViewer final : gv::reports::IReportViewer {
    // The report's line source is read through next() until it yields nothing, so the lines are
    // copied out here. titles and shown stay index-aligned, with one entry per preview.
    void preview(gv::reports::Report report) override
    {
        titles << report.title;
        std::vector<gv::reports::Line> lines;
        while (auto l = report.lines->next())
            lines.push_back(*l);
        shown.push_back(lines);
    }
    QStringList titles;
    std::vector<std::vector<gv::reports::Line>> shown;
};

class ReportWindowsOverCore : public download::test::ClientOverCore {
protected:
    // Appends one record per time to the daily file for day in the core's log folder. Every record
    // carries the same card, door and event, so only the date and time tell them apart. The table
    // is closed before returning, so the records are complete before the server reads the folder.
    void writeDay(const QDate& day, const QStringList& times)
    {
        dbf::Table t = store::openDailyFileForAppend(core->logFolder(), day);
        for (const QString& time : times)
            t.append({day.toString("yyyy/MM/dd"), time, "C0", "Valid Entry Access", "00", "01", "00", "Main", "Front",
                      "000101", "O'Brien", "EDP", "Clerk", "Server", "127.0.0.1", "Day"});
        t.close();
    }

    // Joins each line's first two cells, date and time, with a space, for example "2026/03/04
    // 08:00:00". This matches the yyyy/MM/dd and time strings writeDay puts in the first two
    // columns.
    QStringList timesOf(const std::vector<gv::reports::Line>& lines)
    {
        QStringList out;
        for (const auto& l : lines)
            out << l.cells[0] + u' ' + l.cells[1];
        return out;
    }

    RecordingViewer viewer;
    gv::test::ScriptedDialogs dialogs;
};

TEST_F(ReportWindowsOverCore, LogListerPreparesOnTheServerThenReportsAndExports)
{
    const QDate today = QDate::currentDate();
    const QDate yesterday = today.addDays(-1);
    writeDay(yesterday, {"07:00:00", "18:00:00"});
    writeDay(today, {"08:00:00", "12:00:30", "12:01:00"});

    reports::LinkReportPrepare prepareLink(*link);
    const ui::WindowContext ui(clientBoxes, QStringLiteral("Gardova Client"), dialogs);
    LogTransactionListerWindow w(*module, prepareLink, viewer, ui);
    w.show();
    // Report and export stay disabled until a preparation has finished.
    EXPECT_FALSE(w.reportButton()->isEnabled());
    EXPECT_FALSE(w.exportButton()->isEnabled());

    w.fromDate()->setDate(yesterday);
    w.toDate()->setDate(today);
    w.fromTime()->setTime(QTime(12, 0));
    // The range runs from yesterday 12:00 to today 12:00. The expected list keeps today's 12:00:30
    // and drops 12:01:00, so the end covers the whole 12:00 minute. Yesterday's 07:00 falls before
    // the start.
    w.toTime()->setTime(QTime(12, 0));
    w.prepareButton()->click();
    // While the request is out, both prepare and report are disabled, so a second request cannot
    // be started.
    EXPECT_FALSE(w.prepareButton()->isEnabled());
    EXPECT_FALSE(w.reportButton()->isEnabled());
    // The server prepares the listing asynchronously. Success shows as the report button turning
    // on, within up to 30 seconds, and the progress bar is then at 100.
    ASSERT_TRUE(gv::test::waitFor([&] { return w.reportButton()->isEnabled(); }, 30000));
    EXPECT_EQ(w.progress()->value(), 100);
    EXPECT_TRUE(w.prepareButton()->isEnabled());
    gv::test::saveWindowShot(w, QStringLiteral("transaction_log_file_lister.png"));

    w.reportButton()->click();
    // ASSERT rather than EXPECT, so that shown[0] below is known to exist.
    ASSERT_EQ(viewer.titles, QStringList({"Transaction Report"}));
    EXPECT_EQ(timesOf(viewer.shown[0]),
              QStringList({yesterday.toString("yyyy/MM/dd") + " 18:00:00", today.toString("yyyy/MM/dd") + " 08:00:00",
                           today.toString("yyyy/MM/dd") + " 12:00:30"}));

    // This scripted answer fills the exporter's file-name prompt with a name that contains a
    // space, and accepts it.
    dialogs.steps.push_back([](QDialog& d) {
        static_cast<QInputDialog&>(d).setTextValue(QStringLiteral("Trans Out.csv"));
        return int(QDialog::Accepted);
    });
    const auto path = w.exportCsv();
    ASSERT_TRUE(path);
    EXPECT_EQ(dialogs.opened, QStringList({"Transaction Log Exporter"}));
    // The exported file lands in the module's program folder under the typed name.
    EXPECT_EQ(*path, module->programFolder() + "Trans Out.csv");
    QFile f(*path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Three CRLF line ends, the same count as the three reported records.
    EXPECT_EQ(f.readAll().count("\r\n"), 3);

    // Any change of the range calls for a new preparation.
    w.toTime()->setTime(QTime(12, 1));
    EXPECT_FALSE(w.reportButton()->isEnabled());
    EXPECT_FALSE(w.exportButton()->isEnabled());
    w.prepareButton()->click();
    ASSERT_TRUE(gv::test::waitFor([&] { return w.reportButton()->isEnabled(); }, 30000));
    w.fromDate()->setDate(today);
    EXPECT_FALSE(w.reportButton()->isEnabled());
}

TEST_F(ReportWindowsOverCore, LogListerTimesOutWithAMessage)
{
    // This link drops every request and never reports ready, so a preparation can end only by
    // timing out.
    struct SilentLink final : reports::IReportPrepareLink {
        void sendPrepare(const QString&) override {}
        bool isReportReady() const override { return false; }
        void clearReportReady() override {}
    } silent;
    const ui::WindowContext ui(clientBoxes, QStringLiteral("Gardova Client"), dialogs);
    // The last argument, 300, replaces the default wait, so the timeout fires well inside the
    // test's 10-second poll.
    LogTransactionListerWindow w(*module, silent, viewer, ui, SystemClock::instance(), nullptr, 300);
    w.prepareButton()->click();
    // The prepare button turning back on marks the end of the attempt. The report button stays off
    // and a message box shows TimeoutText.
    ASSERT_TRUE(gv::test::waitFor([&] { return w.prepareButton()->isEnabled(); }, 10000));
    EXPECT_FALSE(w.reportButton()->isEnabled());
    ASSERT_FALSE(clientBoxes.shown().empty());
    EXPECT_EQ(clientBoxes.last().text, reports::TLogReportPreparation::TimeoutText);
}

TEST_F(ReportWindowsOverCore, CardHolderAndUserDoorWindows)
{
    db::Database& db = module->database();
    // Two holders: 000201 with access level 05 and 000202 with level 06. Only level 05 gets a
    // CACCESS row, described as Office.
    for (const auto& [card, access] : {std::pair("000201", "05"), std::pair("000202", "06")}) {
        db::Query q(db, QStringLiteral("INSERT INTO %1 (T_CARDNO, T_STAFFN, T_ACCESS, T_DEPART) VALUES (?, ?, ?, ?)")
                            .arg(db.tableName("CUSERCS")));
        q.bind(0, card);
        q.bind(1, QStringLiteral("Holder ") + card);
        q.bind(2, access);
        q.bind(3, QStringLiteral("EDP"));
        q.execute();
    }
    db::Query level(db, QStringLiteral("INSERT INTO %1 (T_NAME, T_DESC) VALUES ('05', 'Office')").arg(db.tableName("CACCESS")));
    level.execute();

    const ui::WindowContext ui(clientBoxes, QStringLiteral("Gardova Client"), dialogs);
    CardHolderReportWindow cards(*module, viewer, ui);
    cards.show();
    EXPECT_FALSE(cards.previewButton()->isEnabled());
    // Unchecking "don't care" makes the card range apply. 000202 to 000299 then selects only
    // holder 000202.
    cards.cardCriterion().dontCare()->setChecked(false);
    cards.cardFrom()->setCurrentText("000202");
    cards.cardTo()->setCurrentText("000299");
    // The Prepare button is found among the child buttons by its caption, mnemonic ampersand
    // included.
    for (QPushButton* b : cards.findChildren<QPushButton*>())
        if (b->text() == "P&repare")
            b->click();
    ASSERT_TRUE(cards.previewButton()->isEnabled());
    cards.previewButton()->click();
    ASSERT_EQ(viewer.titles.size(), 1);
    EXPECT_EQ(viewer.titles[0], "Card Holder Database Report");
    ASSERT_EQ(viewer.shown[0].size(), 1u);
    EXPECT_EQ(viewer.shown[0][0].cells[0], "000202");
    gv::test::saveWindowShot(cards, QStringLiteral("card_holder_report_selection.png"));

    // Levels are listed as "code description". Choosing "05 Office" reports holder 000201, whose
    // card number is in the second cell.
    UserDoorAccessibilityWindow users(db, viewer, ui);
    users.show();
    const int index = users.levels()->findText("05 Office");
    ASSERT_GE(index, 0);
    users.levels()->setCurrentIndex(index);
    users.prepare();
    ASSERT_TRUE(users.previewButton()->isEnabled());
    users.previewButton()->click();
    ASSERT_EQ(viewer.titles.size(), 2);
    EXPECT_EQ(viewer.titles[1], "List Of Users For Door Accessibility");
    ASSERT_EQ(viewer.shown[1].size(), 1u);
    EXPECT_EQ(viewer.shown[1][0].cells[1], "000201");
    gv::test::saveWindowShot(users, QStringLiteral("user_door_accessibility.png"));

    // Choosing by the "00" prefix selects a level no seeded holder has. clientBoxes is cleared
    // first, so last() is the message this prepare shows. Preview stays disabled.
    users.levels()->setCurrentIndex(users.levels()->findText("00", Qt::MatchStartsWith));
    clientBoxes.clear();
    users.prepare();
    EXPECT_FALSE(users.previewButton()->isEnabled());
    ASSERT_FALSE(clientBoxes.shown().empty());
    EXPECT_EQ(clientBoxes.last().text, "Record Not Found !!!");
}

TEST_F(ReportWindowsOverCore, ReportMenuPreviewsEachListing)
{
    TWindowCatalogue catalogue;
    const ui::WindowContext ui(clientBoxes, QStringLiteral("Gardova Client"), dialogs);
    // The link is handed over through a lambda, so the menu reads the fixture's current link each
    // time it is used.
    addReportMenu(catalogue, *module, [this] { return link; }, viewer, ui, nullptr);
    const std::pair<const char*, const char*> items[] = {
        {"Time Set", "Time Set Database Report"},
        {"Time Zone", "Time Zone Database Report"},
        {"Holiday I", "Holiday I Database Report"},
        {"Holiday II", "Holiday II Database Report"},
        {"Department", "Department Database Report"},
        {"Job Title", "Job Database Report"},
        {"Floor Zone", "Floor Zone Report"},
        {"Floor Accessibility", "Floor Accessibility Setting Report"},
        {"Door Accessibility", "Door Accessibility Setting Report"},
        {"Controller", "Controller Database Report"},
        {"Individual Door Setting", "Door Database Report"},
        {"Global Door Setting", "Global Door Setting Report"},
        {"Card User Shift List", "Card User Shift Report"},
    };
    QStringList expected;
    // Each of these menu entries previews as soon as it is opened. titles therefore follow the
    // table's order: shown[9] is the Controller listing and shown[8] is Door Accessibility.
    for (const auto& [item, title] : items) {
        EXPECT_TRUE(catalogue.open(QStringLiteral("Report/Software Data/") + item)) << item;
        expected << title;
    }
    EXPECT_EQ(viewer.titles, expected);
    // The seeded configuration shows up: the sample site's controllers and doors.
    EXPECT_FALSE(viewer.shown[9].empty());
    EXPECT_FALSE(viewer.shown[8].empty());
    // ALRPT.DBF is the door accessibility work table, which buildListing writes into the folder it
    // is given.
    EXPECT_TRUE(QFile::exists(module->programFolder() + "ALRPT.DBF"));
    // These windows wait for input before they report, so the test only checks that they are
    // registered.
    for (const char* window : {"Report/Software Data/Card User List", "Report/Software Data/User Door Accessibility",
                               "Report/Log Transaction"})
        EXPECT_TRUE(catalogue.has(QLatin1String(window))) << window;
}

}  // namespace
}  // namespace gv::client::test

namespace gv::client::test {
namespace {

TEST_F(ReportWindowsOverCore, LogFileViewerOpensTheClientsLogFolder)
{
    // The viewer reads the client's own Log folder under the program folder, not the core's log
    // folder, so the day file is written there.
    dbf::Table t = store::openDailyFileForAppend(module->programFolder() + "Log", QDate(2026, 3, 1));
    t.append({"2026/03/01", "08:00:00", "C0", "Valid Entry Access", "00", "01", "00", "Main", "Front", "000101"});
    t.close();
    TWindowCatalogue catalogue;
    const ui::WindowContext ui(clientBoxes, QStringLiteral("Gardova Client"), dialogs);
    addReportMenu(catalogue, *module, [this] { return link; }, viewer, ui, nullptr);
    int rows = -1;
    // This step runs while the viewer is open. Without a selection, openSelected fails and shows a
    // message. After row 0 is selected it succeeds, and the model holds one row per record in the
    // file.
    dialogs.steps.push_back([&](QDialog& d) {
        auto& v = dynamic_cast<ui::LogFileViewer&>(d);
        EXPECT_FALSE(v.openSelected());
        EXPECT_EQ(clientBoxes.last().text, "No log file selected !!");
        EXPECT_EQ(v.files()->count(), 1);
        v.files()->setCurrentRow(0);
        EXPECT_TRUE(v.openSelected());
        rows = v.model()->rowCount();
        gv::test::saveWindowShot(v, QStringLiteral("client_log_file_viewer.png"));
        return int(QDialog::Accepted);
    });
    // open returns only after the dialog closes, so rows has been set by the step by then.
    ASSERT_TRUE(catalogue.open("Report/Log File Viewer"));
    EXPECT_EQ(dialogs.opened, QStringList({"Log File Viewer"}));
    EXPECT_EQ(rows, 1);
}

}  // namespace
}  // namespace gv::client::test
