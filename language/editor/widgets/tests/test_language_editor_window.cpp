/*
 * Drives the language editor window end to end without real dialogs. The fixture's dialog runner
 * pops one scripted step per dialog from a queue, and each step checks the dialog's type and
 * caption, fills its fields and returns Accepted. Message boxes and the report viewer are
 * recorders, and the clock is a fake, so tests read results from boxes.last(), viewer.shown and
 * the grid model. A step must be queued before the window call that opens its dialog.
 */
#include "common/IniFile.h"
#include "common/widgets/DialogRunner.h"
#include "common/widgets/LoginDialog.h"
#include "common/widgets/RadioChoices.h"
#include "language/TTSLEngine.h"
#include "language/editor/LanguageEditor.h"
#include "language/editor/widgets/LanguageEditorDialogs.h"
#include "language/editor/widgets/LanguageEditorWindow.h"
#include "language/widgets/WindowTranslator.h"
#include "reports/ReportViewer.h"
#include "testsupport/FakeClock.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/TempDir.h"
#include "testsupport/WindowShot.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <functional>

// Google Test picks up this overload to print QString values as quoted text in failure messages
// instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace gv::lang::editor::test {
namespace {

// Takes the place of the report preview, so a test can count the reports the Print button produced
// and check their titles.
struct RecordingViewer : reports::IReportViewer {
    std::vector<reports::Report> shown;
    void preview(reports::Report report) override { shown.push_back(std::move(report)); }
};

// The window with scripted dialogs: each dialog the window opens takes the next step.
class EditorWindowTest : public ::testing::Test {
protected:
    using Step = std::function<int(QDialog&)>;

    // Queues a step for a text dialog. If the cast fails the expectation records a failure, yet
    // the step still returns Accepted so the window call can finish.
    void fillText(const QString& caption, const QString& text)
    {
        steps.push_back([=](QDialog& d) {
            auto* t = dynamic_cast<ui::TextDialog*>(&d);
            EXPECT_NE(t, nullptr);
            EXPECT_EQ(d.windowTitle(), caption);
            if (t)
                t->edit()->setText(text);
            return int(QDialog::Accepted);
        });
    }
    // Queues a step that fills the tag and display fields of the add/edit row dialog and accepts
    // it.
    void fillRow(const QString& caption, const QString& tag, const QString& display)
    {
        steps.push_back([=](QDialog& d) {
            auto* t = dynamic_cast<ui::TextIdDialog*>(&d);
            EXPECT_NE(t, nullptr);
            EXPECT_EQ(d.windowTitle(), caption);
            if (t) {
                t->originalEdit()->setText(tag);
                t->displayEdit()->setText(display);
            }
            return int(QDialog::Accepted);
        });
    }
    void addRows(const std::vector<std::pair<QString, QString>>& rows)
    {
        // Each row's step is queued just before its addRow call, so every call consumes exactly
        // its own step.
        for (const auto& [tag, display] : rows) {
            fillRow("Add ID", tag, display);
            window.addRow();
        }
    }
    // Returns the flags in the order of the captions, so a result compares directly with
    // std::vector<bool>(n, value).
    std::vector<bool> enabled(const QStringList& captions) const
    {
        std::vector<bool> out;
        for (const QString& c : captions)
            out.push_back(window.button(c)->isEnabled());
        return out;
    }

    gv::test::TempDir dir;
    gv::test::RecordingMessageBoxes boxes;
    gv::test::FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(10, 0))};
    // First in, first out: steps are consumed in the order the window opens dialogs.
    std::deque<Step> steps;
    gv::ui::FunctionDialogRunner dialogs{[this](QDialog& d) {
        // A dialog with no queued step fails the test and is rejected, which the window sees as a
        // cancel.
        if (steps.empty()) {
            ADD_FAILURE() << "unexpected dialog " << d.windowTitle().toStdString();
            return int(QDialog::Rejected);
        }
        // The step is copied before pop_front destroys the queued callable, so it stays alive
        // while it runs.
        const Step step = steps.front();
        steps.pop_front();
        return step(d);
    }};
    RecordingViewer viewer;
    // Members are built in declaration order, so editor and window must stay below the recorders,
    // fakes, folder and runner they are given.
    LanguageEditor editor{boxes, clock};
    ui::LanguageEditorWindow window{editor, dir.path(), gv::ui::WindowContext(boxes, "Gardova", dialogs), viewer};
};

// Captions include the & mnemonics because buttons are looked up by their exact text. These three
// are the buttons usable only while no table is open.
const QStringList NoTable{"&Open File", "Create &New File", "Copy &To New"};
// The seven buttons usable only while a table is open.
const QStringList WithTable{"Clear &Translation", "Clo&se File", "&Find", "&Add", "&Edit", "&Delete", "&Print"};

TEST_F(EditorWindowTest, CreateOpenEditFindFilterAndPrint)
{
    window.show();
    EXPECT_EQ(enabled(NoTable), std::vector<bool>(3, true));
    EXPECT_EQ(enabled(WithTable), std::vector<bool>(7, false));

    // A missing file is a message; the program goes on in the no-table state.
    window.openPath(dir.file("Languages/LNONE.DBF"));
    // Opening a path that does not exist only shows a message and leaves the window in its
    // no-table state.
    EXPECT_EQ(boxes.last().text, "Language data file is not found!");
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(enabled(NoTable), std::vector<bool>(3, true));

    fillText("Create New Translation File", "fr");
    // The name typed into the dialog becomes L plus the upper-cased name: "fr" gives LFR.DBF in
    // the languages folder.
    window.createNewFile();
    EXPECT_EQ(boxes.last().text, "File successfully created!");
    const QString table = window.languagesFolder() + "/LFR.DBF";
    ASSERT_TRUE(QFile::exists(table));

    // The file dialog step picks the table just created, so openFile opens it as if the user had
    // chosen it.
    steps.push_back([&](QDialog& d) {
        auto* f = dynamic_cast<QFileDialog*>(&d);
        EXPECT_NE(f, nullptr);
        if (f)
            f->selectFile(table);
        return int(QDialog::Accepted);
    });
    window.openFile();
    // Opening a table swaps the two button sets: all file buttons off, all table buttons on.
    EXPECT_EQ(enabled(NoTable), std::vector<bool>(3, false));
    EXPECT_EQ(enabled(WithTable), std::vector<bool>(7, true));
    EXPECT_EQ(window.totalRecord()->text(), "0");

    addRows({{"Open", "Ouvrir"}, {"Close", ""}, {"About", "À propos"}, {"Exit", ""}});
    fillRow("Add ID", "Open", "again");
    window.addRow();
    // A second "Open" tag is refused, and the count stays at the four rows added.
    EXPECT_EQ(boxes.last().text, "Record is already existed!");
    EXPECT_EQ(window.totalRecord()->text(), "4");
    // Rows are ordered by tag: About, Close, Exit, Open. "About" sorts first although it was added
    // third.
    EXPECT_EQ(window.grid()->model()->index(0, 0).data().toString(), "About");

    // Quick find follows the typing; Find of an absent text lands on the next row.
    QTest::keyClicks(window.quickFind(), "Ex");
    // Typing "Ex" moves to the first tag starting with it. Exit is row 2 after About and Close.
    EXPECT_EQ(window.grid()->currentIndex().row(), 2);
    fillText("Find Text ID", "Cz");
    window.findText();
    EXPECT_EQ(boxes.last().text, "No Record Found!");
    // "Cz" sorts between Close and Exit, so the failed find leaves Exit current.
    EXPECT_EQ(window.grid()->currentIndex().data().toString(), "Exit");

    // Edit the current row (Enter/double-click open the same dialog).
    steps.push_back([](QDialog& d) {
        auto* t = dynamic_cast<ui::TextIdDialog*>(&d);
        EXPECT_EQ(d.windowTitle(), "Edit ID");
        EXPECT_EQ(t->originalEdit()->text(), "Exit");
        t->displayEdit()->setText("Quitter");
        return int(QDialog::Accepted);
    });
    window.editRow();

    // Filter button 1 keeps only rows with a blank display text. After Exit was given a display
    // text, only Close is left.
    window.filter()->button(1)->click();
    EXPECT_EQ(window.totalRecord()->text(), "1");
    EXPECT_EQ(window.grid()->model()->index(0, 0).data().toString(), "Close");
    window.filter()->button(0)->click();
    EXPECT_EQ(window.totalRecord()->text(), "4");
    gv::test::saveWindowShot(window, "gvlang.png");

    window.button("&Print")->click();
    ASSERT_EQ(viewer.shown.size(), 1u);
    EXPECT_EQ(viewer.shown[0].title, "Language Editor Report");

    // Queues a yes for the confirmation asked by clearTranslation.
    boxes.answerNext(true);
    window.clearTranslation();
    EXPECT_EQ(boxes.last().text, "Data purging process completed!");
    // After the purge every display text is blank, so the blank-only filter shows all 4 rows.
    window.filter()->button(1)->click();
    EXPECT_EQ(window.totalRecord()->text(), "4");

    window.closeFile();
    EXPECT_EQ(enabled(NoTable), std::vector<bool>(3, true));
    // Every queued step has been used, so no expected dialog was skipped.
    EXPECT_TRUE(steps.empty());
}

TEST_F(EditorWindowTest, CopyToNewRefusesTheSameFile)
{
    const QString folder = window.languagesFolder();
    QDir().mkpath(folder);
    // Two tables with different contents, so a copy can be told apart from the target's old rows.
    writeLanguageTable(folder + "/LA.DBF", {{"Open", "1"}});
    writeLanguageTable(folder + "/LB.DBF", {{"Old", "2"}, {"Older", "3"}});
    // The OK button stays disabled until both a source and a target are given.
    const auto copyStep = [&](const QString& from, const QString& to) {
        steps.push_back([=](QDialog& d) {
            auto* c = dynamic_cast<ui::FileCopyDialog*>(&d);
            EXPECT_EQ(d.windowTitle(), "File Duplication");
            EXPECT_FALSE(c->okButton()->isEnabled());
            c->setSource(from);
            c->setTarget(to);
            EXPECT_TRUE(c->okButton()->isEnabled());
            return int(QDialog::Accepted);
        });
    };
    // The target differs as text but resolves to the source file through "..", and the copy is
    // refused.
    copyStep(folder + "/LA.DBF", folder + "/../Languages/LA.DBF");
    window.copyToNew();
    EXPECT_EQ(boxes.last().text, "Invalid Source and Target File!");

    copyStep(folder + "/LA.DBF", folder + "/LB.DBF");
    // A yes is queued for the window's question. Afterwards LB holds only LA's single row, so its
    // two old rows were replaced, not merged.
    boxes.answerNext(true);
    window.copyToNew();
    EXPECT_EQ(boxes.last().text, "Duplication process completed.");
    const auto rows = readLanguageTable(folder + "/LB.DBF");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].tagId, "Open");
}

// A table made with the editor translates a window of the programs.
TEST_F(EditorWindowTest, ATableWrittenByTheEditorTranslatesTheLoginWindow)
{
    // "Chinese" becomes LCHINESE.DBF. The engine's default table name LChinese matches it because
    // file names are matched without regard to case.
    fillText("Create New Translation File", "Chinese");
    window.createNewFile();
    window.openPath(window.languagesFolder() + "/LCHINESE.DBF");
    // The last row has a blank display text, so its label is expected to keep its English text.
    addRows({{"Gardova - LOGIN", "嘉多瓦 - 登录"}, {"User ID", "用户名"}, {"Password", "密码"},
             {"Data Source Name", ""}});
    // The file is closed before the engine reads the table.
    window.closeFile();

    // Only the value "1" turns translation on for the engine built next.
    TIniFile(dir.file("Tavrin.ini")).writeString("Main", "LMultiLanguage", "1");
    TTSLEngine engine(dir.path(), ProgramKind::Client);
    gv::ui::LoginDialog login([] { return QStringList{"GvcsServer"}; }, "SYSDBA", [] {});
    // Translation covers the window title as well as each label.
    translateWindow(engine, &login);
    EXPECT_EQ(login.windowTitle(), "嘉多瓦 - 登录");
    QStringList labels;
    for (const QLabel* l : login.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains("用户名"));
    EXPECT_TRUE(labels.contains("密码"));
    EXPECT_TRUE(labels.contains("Data Source Name"));  // no display text: stays English
    gv::test::saveWindowShot(login, "gvlang-translated-login.png");
}

}  // namespace
}  // namespace gv::lang::editor::test
