// The attendance views and report windows over the data module: modes,
// busy checks, authorised times, rebuild requests and the report selections.
#include "client/ui/AttendanceWindows.h"

#include "client/GardovaDB.h"
#include "client/tests/ClientFixture.h"
#include "common/db/Query.h"
#include "common/widgets/ListEditorWindow.h"
#include "language/TTSLEngine.h"
#include "language/tests/LanguageFixture.h"
#include "language/widgets/WindowTranslator.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QTableView>
#include <QTimeEdit>

namespace gv::client {
namespace {

using namespace gv::client::attendance;

// Collects each previewed report so tests can read its title and lines.
struct RecordingViewer final : gv::reports::IReportViewer {
    void preview(gv::reports::Report r) override { reports.push_back(std::move(r)); }
    std::vector<gv::reports::Report> reports;
};

// The progress window's calls, one line each.
struct RecordingProgress final : IOpenProgress {
    void begin(const QString& title) override { calls << "begin " + title; }
    // Each step is recorded with its label and position.
    void step(const QString& label, int position) override { calls << QStringLiteral("step %1 %2").arg(label).arg(position); }
    void end() override { calls << QStringLiteral("end"); }
    QStringList calls;
};

// Opens the daily and monthly attendance tables and fills three daily rows (two on 2004/03/08, one
// on 2004/03/09) plus one monthly row. The services bundle holds the module, the recording viewer,
// the scripted context, the clock, a recording command sender and the progress recorder.
class AttendanceWindowTest : public test::GardovaDBTest {
protected:
    void SetUp() override
    {
        test::GardovaDBTest::SetUp();
        if (IsSkipped())
            return;
        module->openTable(ClientTable::TimeAtt);
        module->openTable(ClientTable::TimeAttMonthly);
        // Builds a row from defaults with zero times and appends the extra pairs after them, so an
        // extra TIMEIN follows the default one; the expected "08:50" for Ann relies on addRow
        // storing the later pair. IAFIELD joins the first seven characters of the date with the
        // card: "2004/03/08" and "000101" give "2004/03000101".
        const auto day = [this](const char* date, const char* card, const char* name, const char* statstr,
                                std::vector<std::pair<QString, QString>> more) {
            std::vector<std::pair<QString, QString>> v{
                {"T_DATE", date}, {"CARDNO", card},   {"NAME", name},     {"DEPT", "EDP"},     {"JOB", "Clerk"},
                {"STAFF", "S"},   {"T_SHIFT", "Default"}, {"STATSTR", statstr}, {"TIMEIN", "00:00"},
                {"TIMEOUT", "00:00"}, {"ATIMEIN", "00:00"}, {"ATIMEOUT", "00:00"}, {"WORKEDH", "00:00"},
                {"OTH", "00:00"}, {"IAFIELD", QString(date).left(7) + card}};
            v.insert(v.end(), more.begin(), more.end());
            addRow(ClientTable::TimeAtt, v);
        };
        day("2004/03/08", "000101", "Ann", "Absent", {{"STATUS", "0000010000"}, {"ABSENT", "1"}, {"TIMEIN", "08:50"}});
        day("2004/03/08", "000102", "Bob", "Late In(Good)", {{"LATEIN", "1"}, {"TIMEIN", "09:10"}});
        day("2004/03/09", "000101", "Ann", "Good", {});
        addRow(ClientTable::TimeAttMonthly, {{"T_MONTH", "2004/03"}, {"CARDNO", "000101"}, {"NAME", "Ann"},
                                             {"DEPT", "EDP"}, {"TOTALWH", "160:00"}, {"LICOUNT", "02"},
                                             {"IDFIELD", "2004/03000101"}});
        services = std::make_unique<AttendanceServices>(AttendanceServices{
            *module, viewer, ui::WindowContext(boxes, QStringLiteral("Gardova Client"), dialogs), clock,
            [this](const QString& code, const QString& data, bool wait) {
                // Each command is recorded as code, ':', data, then '?' when the caller waits or
                // '!' when it does not.
                sent << code + u':' + data + (wait ? u'?' : u'!');
                // The reply's text is "1" for a code listed in pending and "0" for any other,
                // which lets a test act as if a rebuild were already running.
                return link::CommandReply{true, pending.contains(code) ? "1" : "0", true};
            },
            &progress});
    }

    // Reads the stored row straight from the database by date and card, under the table's real
    // name, and returns the requested fields trimmed. This shows what was written, independent of
    // the view's model.
    QStringList dayRow(const QString& date, const QString& card, const QStringList& columns)
    {
        db::Query q(module->database(), QStringLiteral("SELECT * FROM %1 WHERE T_DATE = ? AND CARDNO = ?")
                                            .arg(module->database().tableName("CCTIMECS")));
        q.bind(0, date);
        q.bind(1, card);
        q.open();
        QStringList out;
        for (const QString& c : columns)
            out << q.fieldText(c).trimmed();
        return out;
    }

    RecordingViewer viewer;
    RecordingProgress progress;
    gv::test::ScriptedDialogs dialogs;
    QStringList sent;
    QStringList pending;
    std::unique_ptr<AttendanceServices> services;
};

TEST_P(AttendanceWindowTest, ModesShowTheirButtonsAndTheRowPanels)
{
    // Each mode must show one button. Browse and Report must also hide another, while Edit has
    // nothing that is checked as hidden.
    const struct {
        DailyViewMode mode;
        const char* visible;
        const char* hidden;
    } cases[] = {{DailyViewMode::Browse, "&Close", "&Refresh"},
                 {DailyViewMode::Report, "Report", "Export"},
                 {DailyViewMode::Edit, "Rebuild Time Attendance Transaction", nullptr}};
    for (const auto& c : cases) {
        DailyAttendanceView view(*services, c.mode);
        view.show();
        EXPECT_TRUE(view.button(c.visible)->isVisible()) << c.visible;
        if (c.hidden)
            EXPECT_FALSE(view.button(c.hidden)->isVisible()) << c.hidden;
    }
    DailyAttendanceView view(*services, DailyViewMode::Edit);
    view.show();
    ASSERT_EQ(view.model().rowCount(), 3);
    // The panel field follows the current row: 08:50 for Ann's absent day, 09:10 for Bob's late
    // one.
    EXPECT_EQ(view.fieldText("Time In/Rec. Time"), "08:50");
    view.grid()->setCurrentIndex(view.model().index(1, 0));
    EXPECT_EQ(view.fieldText("Time In/Rec. Time"), "09:10");
    EXPECT_TRUE(gv::test::saveWindowShot(view, QStringLiteral("gvclient-daily-attendance.png")));

    // Ordering by card then date moves Ann's 2004/03/09 row up to row 1. refresh() puts the date
    // order back, so Bob's row is row 1 again.
    view.setViewOrder(true);  // card, then date
    EXPECT_EQ(view.model().text(1, "T_DATE").trimmed(), "2004/03/09");
    view.refresh();
    EXPECT_EQ(view.model().text(1, "CARDNO").trimmed(), "000102");
}

// "Working Hours" shows the shift list for viewing: the shift table is opened
// when closed, and no button changes or picks a shift.
TEST_P(AttendanceWindowTest, WorkingHoursShowTheShiftListForViewing)
{
    DailyAttendanceView view(*services, DailyViewMode::Edit);
    // The shift table is closed first to show that the button opens it again.
    module->closeTable(ClientTable::Shift);
    QStringList buttons, shifts;
    dialogs.steps.push_back([&](QDialog& d) {
        auto& list = dynamic_cast<ui::ListEditorWindow&>(d);
        // A button counts only when it exists and is visible in the list.
        for (const char* b : {"&Add", "&Modify", "&Delete", "&OK"})
            if (list.button(QLatin1String(b)) && list.button(QLatin1String(b))->isVisibleTo(&list))
                buttons << QLatin1String(b);
        for (int r = 0; r < list.model().rowCount(); ++r)
            shifts << list.model().text(r, "T_NAME").trimmed();
        EXPECT_EQ(list.currentRow(), 0);
        EXPECT_TRUE(gv::test::saveWindowShot(list, QStringLiteral("gvclient-working-hours-view.png")));
        // Rejected closes the list without choosing a shift.
        return int(QDialog::Rejected);
    });
    view.button("Working Hours")->click();
    EXPECT_EQ(dialogs.opened, QStringList{"Working Shift Hours"});
    EXPECT_EQ(buttons, QStringList{});
    EXPECT_EQ(shifts, QStringList{"Default"});
}

// Authorised 08:00-17:30 on an absent "Default" Monday; the out time may be none.
TEST_P(AttendanceWindowTest, AuthorisedTimesAreReevaluatedAtOnce)
{
    // The accepted times are written at once, and the row's status, worked time and overtime are
    // recalculated.
    DailyAttendanceView view(*services, DailyViewMode::Edit);
    view.show();
    dialogs.steps.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Change Auth In/Out Time");
        d.findChild<QTimeEdit*>("From")->setTime(QTime(8, 0));
        d.findChild<QCheckBox*>()->setChecked(false);
        d.findChild<QTimeEdit*>("To")->setTime(QTime(17, 30));
        return int(QDialog::Accepted);
    });
    view.changeAuthorisedTimes();
    EXPECT_EQ(dayRow("2004/03/08", "000101", {"STATSTR", "WORKEDH", "OTH", "TIMEIN", "ATIMEIN", "ATIMEOUT"}),
              QStringList({"Early In+Late Out(Good)+OT", "09:30", "00:45", "08:50", "08:00", "17:30"}));
    EXPECT_EQ(view.fieldText("Work Hour/Total OT"), "00:45");
    // The change also sends SR3 with empty data and waits for the reply.
    EXPECT_TRUE(sent.contains("SR3:?"));

    dialogs.steps.push_back([](QDialog& d) {
        d.findChild<QTimeEdit*>("From")->setTime(QTime(9, 0));
        // The checked box means there is no out time, which is stored as "00:00".
        d.findChild<QCheckBox*>()->setChecked(true);  // no out time
        return int(QDialog::Accepted);
    });
    view.changeAuthorisedTimes();
    EXPECT_EQ(dayRow("2004/03/08", "000101", {"ATIMEIN", "ATIMEOUT", "STATSTR"}),
              QStringList({"09:00", "00:00", "I/Complete+Late In"}));

    // With SR3 pending, the reply says a rebuild is running, and the window only shows the
    // in-progress notice.
    pending << "SR3";
    view.changeAuthorisedTimes();
    EXPECT_EQ(boxes.last().text, "Rebuild Time Attendance Transaction In Progress");
}

TEST_P(AttendanceWindowTest, FindReasonsAndRebuildRequests)
{
    DailyAttendanceView view(*services, DailyViewMode::Edit);
    view.show();
    dialogs.steps.push_back([](QDialog& d) {
        d.findChild<QDateEdit*>("Date")->setDate(QDate(2004, 3, 9));
        d.findChild<QLineEdit*>("Card No")->setText("000101");
        return int(QDialog::Accepted);
    });
    // find positions on the row with the entered date and card. editReason(false) then writes
    // REASONTIMEOUT for that row.
    ASSERT_TRUE(view.find());
    EXPECT_EQ(view.model().text(view.currentRow(), "T_DATE").trimmed(), "2004/03/09");
    dialogs.steps.push_back([](QDialog& d) {
        d.findChild<QLineEdit*>("Reason")->setText("doctor");
        return int(QDialog::Accepted);
    });
    view.editReason(false);
    EXPECT_EQ(dayRow("2004/03/09", "000101", {"REASONTIMEOUT"}), QStringList({"doctor"}));
    dialogs.steps.push_back([](QDialog& d) {
        d.findChild<QDateEdit*>("Date")->setDate(QDate(2004, 3, 10));
        return int(QDialog::Accepted);
    });
    // No row exists for 2004/03/10, so find returns false and shows "Cannot find!".
    EXPECT_FALSE(view.find());
    EXPECT_EQ(boxes.last().text, "Cannot find!");

    // No to "Confirm rebuild?": the window closes, nothing is sent.
    boxes.answerNext(false);
    dialogs.steps.push_back([](QDialog& d) {
        Q_EMIT d.findChild<QDialogButtonBox*>()->accepted();
        return d.result();
    });
    view.requestRebuild();
    EXPECT_FALSE(sent.join(',').contains("SR1"));
    // Answering no still closes the view as accepted, without sending SR1.
    EXPECT_EQ(view.result(), int(QDialog::Accepted));

    DailyAttendanceView second(*services, DailyViewMode::Edit);
    boxes.answerNext(true);
    dialogs.steps.push_back([](QDialog& d) {
        auto* from = d.findChild<QDateEdit*>("FromDate");
        EXPECT_EQ(from->maximumDate(), QDate(2099, 12, 31));
        from->setDate(QDate(2021, 2, 1));
        d.findChild<QDateEdit*>("ToDate")->setDate(QDate(2021, 2, 3));
        Q_EMIT d.findChild<QDialogButtonBox*>()->accepted();
        return d.result();
    });
    second.requestRebuild();
    // With yes, SR1 goes out without waiting, and its data starts with both dates as yyyyMMdd.
    EXPECT_TRUE(sent.contains("SR1:20210201202102031!")) << sent.join(',').toStdString();
}

TEST_P(AttendanceWindowTest, MonthlyViewRequestsARebuildAndCloses)
{
    // In FromDaily mode, requestRebuild asks for a month and year, sends SR2 with "yyyy/MM" data
    // without waiting, and marks the rebuild as requested.
    MonthlyAttendanceView view(*services, MonthlyViewMode::FromDaily);
    view.show();
    ASSERT_EQ(view.model().rowCount(), 1);
    EXPECT_EQ(view.fieldText("Total Worked Time"), "160:00");
    EXPECT_EQ(view.fieldText("Late In"), "02");
    EXPECT_TRUE(gv::test::saveWindowShot(view, QStringLiteral("gvclient-monthly-attendance.png")));
    dialogs.steps.push_back([](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Request Month");
        d.findChild<QSpinBox*>("Month")->setValue(2);
        d.findChild<QSpinBox*>("Year")->setValue(2004);
        return int(QDialog::Accepted);
    });
    view.requestRebuild();
    EXPECT_TRUE(view.rebuildRequested());
    EXPECT_TRUE(sent.contains("SR2:2004/02!"));
    // isVisibleTo(nullptr) checks the Report button in Browse mode without showing the window.
    EXPECT_FALSE(MonthlyAttendanceView(*services, MonthlyViewMode::Browse).button("Report")->isVisibleTo(nullptr));
}

TEST_P(AttendanceWindowTest, ReportWindowsPrepareAndPreview)
{
    DailyAttendanceReportWindow daily(*services);
    daily.show();
    // The from date starts at the clock's day and cannot go past 31/12/2099. An empty day makes
    // prepare() fail with the notice.
    EXPECT_EQ(daily.fromDate()->date(), QDate(2004, 3, 9));  // today
    EXPECT_EQ(daily.fromDate()->maximumDate(), QDate(2099, 12, 31));
    daily.fromDate()->setDate(QDate(2004, 3, 10));
    daily.toDate()->setDate(QDate(2004, 3, 10));
    EXPECT_FALSE(daily.prepare());
    EXPECT_EQ(boxes.last().text, "Record Not Found !!!");
    daily.fromDate()->setDate(QDate(2004, 3, 8));
    // With only the late-comer type selected, Bob is the only card that comes through; cell 2 of
    // each line holds the card number.
    daily.allTypes()->setChecked(false);
    daily.typeBox(DayType::LateComer)->setChecked(true);
    ASSERT_TRUE(daily.prepare());
    EXPECT_TRUE(daily.previewButton()->isEnabled());
    daily.preview();
    ASSERT_EQ(viewer.reports.size(), 1u);
    EXPECT_EQ(viewer.reports[0].title, "Time Attendance Report");
    std::vector<QString> cards;
    while (auto l = viewer.reports[0].lines->next())
        cards.push_back(l->cells[2]);
    EXPECT_EQ(cards, std::vector<QString>({"000102"}));
    EXPECT_TRUE(gv::test::saveWindowShot(daily, QStringLiteral("gvclient-daily-attendance-report.png")));

    MonthlyAttendanceReportWindow monthly(*services);
    ASSERT_TRUE(monthly.prepare());
    monthly.preview();
    EXPECT_EQ(viewer.reports.back().title, "Monthly Time Attendance Report");

    DeptLateComerWindow dept(*services, true);
    dept.fromDate()->setDate(QDate(2004, 3, 1));
    ASSERT_TRUE(dept.prepare());
    // After a successful prepare, the department window disables its prepare button until report
    // runs.
    EXPECT_FALSE(dept.prepareButton()->isEnabled());
    dept.report();
    EXPECT_EQ(viewer.reports.back().title, "PERCENTAGE OF LATE COMER BY DEPARTMENT");
}

// The loading window while a view opens or reorders its table and while a
// report is prepared; "Please wait .." over the rows of a CSV export, closed
// also when the file cannot be written.
TEST_P(AttendanceWindowTest, LoadingAndExportShowTheProgressWindow)
{
    // Opening or refreshing a view shows the loading window with one step at position 0 and then
    // closes it.
    const QStringList loading{"begin Loading Time Attendance Data", "step Please Wait ..... 0", "end"};
    {
        DailyAttendanceView view(*services, DailyViewMode::Edit);
        EXPECT_EQ(progress.calls, loading);
        progress.calls.clear();
        view.button("&Refresh")->click();
        EXPECT_EQ(progress.calls, loading);
    }
    progress.calls.clear();
    MonthlyAttendanceView monthly(*services, MonthlyViewMode::Report);
    EXPECT_EQ(progress.calls, loading);

    DailyAttendanceReportWindow daily(*services);
    daily.fromDate()->setDate(QDate(2004, 3, 8));
    progress.calls.clear();
    ASSERT_TRUE(daily.prepare());
    EXPECT_EQ(progress.calls,
              (QStringList{"begin Preparing Time Attendance Report", "step Please Wait ..... 0", "end"}));

    const QString folder = module->programFolder();
    const auto name = [](const QString& file) {
        return [file](QDialog& d) {
            dynamic_cast<QInputDialog&>(d).setTextValue(file);
            return int(QDialog::Accepted);
        };
    };
    progress.calls.clear();
    dialogs.steps.push_back(name("out.csv"));
    // The file name comes from a text prompt in the program folder. The progress window is titled
    // "Please wait ..", and its steps show the native path at 0, 33, 66 and 100.
    const auto written = daily.exportCsv();
    ASSERT_TRUE(written);
    const QString shown = QDir::toNativeSeparators(*written);
    EXPECT_EQ(progress.calls, (QStringList{"begin Please wait ..", "step " + shown + " 0", "step " + shown + " 33",
                                           "step " + shown + " 66", "step " + shown + " 100", "end"}));
    QFile csv(*written);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_EQ(csv.readAll().count("\r\n"), 3);

    // A folder in the file's place: reported, nothing returned, window closed.
    ASSERT_TRUE(QDir(folder).mkdir("blocked.csv"));
    progress.calls.clear();
    dialogs.steps.push_back(name("blocked.csv"));
    EXPECT_FALSE(daily.exportCsv());
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    ASSERT_FALSE(progress.calls.isEmpty());
    EXPECT_EQ(progress.calls.back(), "end");
}

// Translated when shown: captions follow the table, data lists keep their
// values, and the views still find their buttons by their own captions.
TEST_P(AttendanceWindowTest, CaptionsFollowTheLanguageTable)
{
    lang::test::ProgramFolder folder;
    // Enables the language table and maps the captions. The "999999" entry checks that data lists
    // are not translated.
    folder.set("Main", "LMultiLanguage", "1");
    folder.writeTable("LChinese", {{"View Time Attendance", "Anwesenheit"},
                                   {"Working Hours", "Arbeitszeit"},
                                   {"Time Attendance", "Anwesenheitsbericht"},
                                   {"Don't Care", "Egal"},
                                   {"Loading Time Attendance Data", "Lade"},
                                   {"999999", "000000"}});
    lang::TTSLEngine engine(folder.path(), lang::ProgramKind::Client);
    lang::WindowTranslationFilter translation(engine);
    qApp->installEventFilter(&translation);
    // The scope guard removes the event filter even when an ASSERT leaves the test early.
    const auto removeFilter = qScopeGuard([&translation] { qApp->removeEventFilter(&translation); });
    // Setting translate makes the services' own texts, such as the loading title, go through the
    // engine.
    services->translate = engine.translator();

    DailyAttendanceView view(*services, DailyViewMode::Edit);
    EXPECT_EQ(progress.calls.value(0), "begin Lade");  // the loading window is not translated when shown again
    view.show();
    EXPECT_EQ(view.windowTitle(), "Anwesenheit");
    // Lookup by the untranslated caption still finds the button after its text has changed.
    ASSERT_NE(view.button("Working Hours"), nullptr);
    EXPECT_EQ(view.button("Working Hours")->text(), "Arbeitszeit");
    EXPECT_TRUE(gv::test::saveWindowShot(view, QStringLiteral("gvclient-daily-attendance-translated.png")));

    DailyAttendanceReportWindow daily(*services);
    QStringList cards;
    // The card list is read before show(), then again after translation, to prove its values are
    // unchanged.
    for (int i = 0; i < daily.criteriaBox()->cardFrom()->count(); ++i)
        cards << daily.criteriaBox()->cardFrom()->itemText(i);
    ASSERT_TRUE(cards.contains("999999"));
    daily.show();
    EXPECT_EQ(daily.windowTitle(), "Anwesenheitsbericht");
    EXPECT_EQ(daily.criteriaBox()->cardDontCare()->text(), "Egal");
    QStringList shown;
    for (int i = 0; i < daily.criteriaBox()->cardFrom()->count(); ++i)
        shown << daily.criteriaBox()->cardFrom()->itemText(i);
    EXPECT_EQ(shown, cards);
    EXPECT_TRUE(gv::test::saveWindowShot(daily, QStringLiteral("gvclient-daily-attendance-report-translated.png")));
}

GV_ON_BOTH_ENGINES(AttendanceWindowTest);

}  // namespace
}  // namespace gv::client
