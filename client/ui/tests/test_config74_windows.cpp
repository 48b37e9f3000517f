/*
 * Exercises the department, job title and card user windows on each database engine through
 * scripted dialogs. Each test queues one step per dialog, in the order the window opens them; a
 * step fills the dialog and returns its result, and a step may push further steps to the front for
 * dialogs opened from inside it. Checks read back the module's tables, the message boxes recorded
 * in the fixture, and the jobs collected in sendData. Several tests build on rows the fixture
 * seeds, such as cards added with addCard, and on answers given to the next yes/no box.
 */
#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "client/ui/AccessLevelWindow.h"
#include "client/ui/CardUserWindow.h"
#include "client/ui/DepartmentWindow.h"
#include "client/ui/JobTitleWindow.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "config/tests/ConfigFixture71.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/TempDir.h"
#include "testsupport/WindowShot.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QTableView>

namespace gv::client {
namespace {

using config::test::ConfigTest;

class Config74Windows : public ConfigTest {
protected:
    ui::WindowContext context() { return ui::WindowContext(boxes, QStringLiteral("Gardova Client"), dialogs); }
    gv::test::ScriptedDialogs dialogs;
};

// Builds a step that fills a tag editor. The name is typed only while its edit is enabled, so the
// same helper works for a modify where the name is locked. Captures by value because the step runs
// after this function returns.
gv::test::ScriptedDialogs::Step typeTag(QString name, QString description)
{
    return [=](QDialog& d) {
        auto& t = dynamic_cast<TagDialog&>(d);
        if (t.nameEdit()->isEnabled())
            t.nameEdit()->setText(name);
        t.descriptionEdit()->setText(description);
        return int(QDialog::Accepted);
    };
}

// One addRow gets three steps: a blank name and an already seeded name are each refused and the
// editor opens again, and the third entry is stored. On modify the name stays as it was.
TEST_P(Config74Windows, TagListsAskAgainAfterARefusalAndKeepTheNameOnModify)
{
    DepartmentWindow departments(*module, context());
    JobTitleWindow jobs(*module, context());
    const struct {
        TagListWindow& w;
        ClientTable table;
        QString title, add, edit, blank, seed, shot;
    } kinds[] = {
        {departments, ClientTable::Depart, "View Department List", "Add to Department List", "Edit Department List",
         "Can not leave blank in the Depart Name field!", "EDP", "gvclient-department-list.png"},
        {jobs, ClientTable::Job, "View Job Title List", "Add to Job Title List", "Edit Job Title List",
         "Can not leave blank in the Job Name field!", "SManager", "gvclient-job-title-list.png"},
    };
    for (const auto& k : kinds) {
        ui::ListEditorWindow& w = k.w.window();
        EXPECT_EQ(w.windowTitle(), k.title);
        dialogs.opened.clear();
        // The seed names are expected to exist already in the fixture's tables, which is why the
        // second entry collides.
        dialogs.steps = {typeTag("", "first"), typeTag(k.seed, "second"), typeTag("Sales", "Front office")};
        w.addRow();
        EXPECT_EQ(dialogs.opened, QStringList({k.add, k.add, k.add})) << k.title.toStdString();
        // The blank-name error is the second-to-last box, because the duplicate error follows it.
        EXPECT_EQ(boxes.shown().at(boxes.shown().size() - 2).text, k.blank);
        EXPECT_EQ(lastError(), u'[' + k.seed + QStringLiteral(" ] already exist in the list!"));
        EXPECT_EQ(stored(k.table, "Sales", "T_DESC").trimmed(), "Front office");
        EXPECT_EQ(w.model().text(w.currentRow(), "T_NAME").trimmed(), "Sales");

        // Modify: the name field is disabled, only the description changes.
        dialogs.opened.clear();
        dialogs.steps = {[](QDialog& d) {
            auto& t = dynamic_cast<TagDialog&>(d);
            EXPECT_FALSE(t.nameEdit()->isEnabled());
            EXPECT_EQ(t.nameEdit()->text(), "Sales");
            EXPECT_EQ(t.descriptionEdit()->text(), "Front office");
            // Typing into the disabled name edit must not rename the row: "Sales" keeps the new
            // description and "Other" never appears.
            t.nameEdit()->setText("Other");
            t.descriptionEdit()->setText("Back office");
            return int(QDialog::Accepted);
        }};
        w.modifyRow();
        EXPECT_EQ(dialogs.opened, QStringList{k.edit});
        EXPECT_EQ(stored(k.table, "Sales", "T_DESC").trimmed(), "Back office");
        EXPECT_EQ(stored(k.table, "Other", "T_DESC"), "<missing>");
        EXPECT_TRUE(gv::test::saveWindowShot(w, k.shot));

        // Says yes to the delete confirmation.
        boxes.answerNext(true);
        w.deleteRow();
        EXPECT_EQ(stored(k.table, "Sales", "T_DESC"), "<missing>");
    }
}

// Collects every record handed over and reports success each time; the second argument is ignored.
class NoCardNotices final : public config::ICardUserNotices {
public:
    bool send(const QString& record, bool) override
    {
        records << record;
        return true;
    }
    QStringList records;
};

TEST_P(Config74Windows, CardUserWindowAddsModifiesSortsAndFinds)
{
    // The first user-defined caption is "Locker" and the second is blank. The test expects column
    // 6 to carry "Locker" and column 7 to be hidden.
    db::Table& param = module->table(ClientTable::Param);
    param.first();
    param.edit();
    param.setFieldText("T_USERDEF1", "Locker");
    param.setFieldText("T_USERDEF2", " ");
    param.post();
    addController("Front", "01", "02", "1");
    addCard({QStringLiteral("E7")});
    addCard({QStringLiteral("100100")});
    NoCardNotices notices;
    CardUserWindow w(*module, context(), clock, notices, sendData);
    int changes = 0;
    // Counts cardsChanged callbacks; the count is checked after the batch add.
    w.setCardsChanged([&] { ++changes; });
    ui::ListEditorWindow& win = w.window();
    EXPECT_EQ(win.windowTitle(), "Card User - Total Record : 2");
    EXPECT_FALSE(win.grid()->isColumnHidden(6));
    EXPECT_TRUE(win.grid()->isColumnHidden(7)) << "a blank caption hides its column";
    EXPECT_EQ(win.model().headerData(6, Qt::Horizontal).toString(), "Locker");

    // Add: the defaults, then a typed card; not sent.
    dialogs.steps.push_back([](QDialog& d) {
        auto& e = dynamic_cast<CardEditorDialog&>(d);
        EXPECT_EQ(e.departmentBox()->currentText(), "EDP");
        EXPECT_EQ(e.accessBox()->currentText(), "01");
        EXPECT_EQ(e.enableButton()->text(), "Yes");
        EXPECT_EQ(e.endDateEdit()->date(), QDate(2099, 12, 31));
        EXPECT_TRUE(e.miscEdit(1)->isHidden());
        e.cardNoEdit()->setText("100200");
        e.staffNameEdit()->setText("Ann Lee");
        e.enableButton()->click();
        EXPECT_EQ(e.enableButton()->text(), "No");
        EXPECT_TRUE(gv::test::saveWindowShot(e, QStringLiteral("gvclient-card-editor.png")));
        return int(QDialog::Accepted);
    });
    // Declines sending the new card, so sendData stays empty.
    boxes.answerNext(false);
    win.addRow();
    EXPECT_EQ(dialogs.opened.value(0), "Add New Card");
    EXPECT_EQ(win.windowTitle(), "Card User - Total Record : 3");
    EXPECT_EQ(win.model().text(win.currentRow(), "T_CARDNO").trimmed(), "100200");
    EXPECT_EQ(w.detail("Enable Flag")->text(), "No");
    EXPECT_EQ(w.detail("End Date")->text(), "2099/12/31");
    // The test expects five records through the notices for the one added card.
    EXPECT_EQ(notices.records.size(), 5);
    EXPECT_TRUE(sendData.jobs.empty());

    // A loaded picture is stored on OK; Reset empties it.
    gv::test::TempDir pictures;
    const QString picture = pictures.path() + "/face.png";
    {
        QPixmap p(20, 30);
        p.fill(Qt::red);
        ASSERT_TRUE(p.save(picture));
    }
    // The first pass loads a picture and the second resets it; after each OK the stored bytes and
    // the shown photo are empty only on the reset pass.
    for (const bool reset : {false, true}) {
        // Capturing by reference works because modifyRow() runs the step within the same loop
        // pass.
        dialogs.steps.push_back([&](QDialog& d) {
            auto& e = dynamic_cast<CardEditorDialog&>(d);
            if (reset)
                e.resetPhoto();
            else
                EXPECT_TRUE(e.loadPhoto(picture));
            return int(QDialog::Accepted);
        });
        boxes.answerNext(false);
        win.modifyRow();
        EXPECT_EQ(w.rules().read("100200")->photoBytes.isEmpty(), reset);
        EXPECT_EQ(w.photo()->pixmap().isNull(), reset);
    }

    // Modify: a real number is fixed, an "E" number is not.
    for (const char* card : {"100100", "E7"}) {
        win.setCurrentRow(win.model().find({card}));
        dialogs.opened.clear();
        dialogs.steps.push_back([card](QDialog& d) {
            auto& e = dynamic_cast<CardEditorDialog&>(d);
            EXPECT_EQ(e.cardNoEdit()->isEnabled(), QString(card).startsWith('E')) << card;
            return int(QDialog::Rejected);
        });
        win.modifyRow();
        EXPECT_EQ(dialogs.opened, QStringList{"Edit this Card"});
    }

    // Sort by staff name; find by staff code.
    dialogs.steps.push_back([](QDialog& d) {
        auto& c = dynamic_cast<CardChoiceDialog&>(d);
        EXPECT_EQ(c.choiceBox()->count(), 6);
        c.choiceBox()->setCurrentIndex(2);
        return int(QDialog::Accepted);
    });
    w.sortOrder();
    EXPECT_EQ(win.model().text(0, "T_STAFFN").trimmed(), "Ann Lee");
    // The same index searches the staff code field; the test expects "STAFFE7" to land on card E7.
    dialogs.steps.push_back([](QDialog& d) {
        auto& c = dynamic_cast<CardChoiceDialog&>(d);
        c.choiceBox()->setCurrentIndex(2);
        c.valueEdit()->setText("STAFFE7");
        return int(QDialog::Accepted);
    });
    w.findCard();
    EXPECT_EQ(win.model().text(win.currentRow(), "T_CARDNO").trimmed(), "E7");
    // The detail panel is expected to show the card's own values, whatever the current sort order.
    EXPECT_EQ(w.detail("Door Access")->text(), "01") << "read in any order";
    EXPECT_EQ(w.detail("Start Date")->text(), "2019/01/01");
    EXPECT_TRUE(gv::test::saveWindowShot(win, QStringLiteral("gvclient-card-user.png")));

    // Batch add: the button shows progress and gets its caption back.
    dialogs.steps.push_back([](QDialog& d) {
        auto& b = dynamic_cast<BatchAddDialog&>(d);
        b.fromEdit()->setText("100099");
        b.toEdit()->setText("100101");
        return int(QDialog::Accepted);
    });
    // Numbers 100099 to 100101 are three, but 100100 already exists, so only two are added: 3
    // cards become 5.
    w.batchAdd();
    EXPECT_EQ(win.windowTitle(), "Card User - Total Record : 5");
    // The four changes are one add, the load and the reset of the photo, and the batch add.
    EXPECT_EQ(changes, 4) << "add, two photo changes, batch add";
    EXPECT_EQ(win.button("&Batch Add")->text(), "&Batch Add");

    // Auto Hide: a strip over the grid, open again over the panel.
    PhotoPanel* panel = w.photoPanel();
    // A move over the grid leaves the panel open while Auto Hide is off, and shrinks it to
    // StripWidth once Auto Hide is on. A move over the panel opens it again at OpenWidth.
    QMouseEvent overGrid(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(win.grid()->viewport(), &overGrid);
    EXPECT_TRUE(panel->isOpen()) << "not while Auto Hide is off";
    panel->autoHide()->setChecked(true);
    QCoreApplication::sendEvent(win.grid()->viewport(), &overGrid);
    EXPECT_FALSE(panel->isOpen());
    EXPECT_EQ(panel->maximumWidth(), PhotoPanel::StripWidth);
    QMouseEvent overPanel(QEvent::MouseMove, QPointF(2, 2), QPointF(2, 2), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(panel, &overPanel);
    EXPECT_TRUE(panel->isOpen());
    EXPECT_EQ(panel->maximumWidth(), PhotoPanel::OpenWidth);

    // Refresh goes back to the card-number order.
    win.button("&Refresh")->click();
    // Under card-number order, "100099" sorts before the other numbers and before "E7".
    EXPECT_EQ(win.model().text(0, "T_CARDNO").trimmed(), "100099");
    EXPECT_EQ(win.currentRow(), 0);

    // Export into the file chosen.
    gv::test::TempDir out;
    const QString path = out.path() + "/CARDS.DBF";
    // The export file dialog is answered through the scripted runner like any other dialog.
    dialogs.steps.push_back([&](QDialog& d) {
        auto& f = dynamic_cast<QFileDialog&>(d);
        EXPECT_EQ(f.windowTitle(), "Export Card Holder Information To dBASE file");
        f.selectFile(path);
        return int(QDialog::Accepted);
    });
    w.exportList();
    EXPECT_TRUE(QFile::exists(path));
    ASSERT_NE(w.exportProgress(), nullptr);
    // The progress counts all five cards.
    EXPECT_EQ(w.exportProgress()->text(), "Processing -> 5/5");
}

// "Working Shift" picks from the shift list, positioned on the card's shift;
// a cancelled pick keeps it.
TEST_P(Config74Windows, WorkingShiftIsPickedFromTheShiftList)
{
    module->openTable(ClientTable::Shift);
    addRow(ClientTable::Shift, {{"T_NAME", "NIGHT"}, {"T_DESC", "Night"}});
    NoCardNotices notices;
    CardUserWindow w(*module, context(), clock, notices, sendData);
    QString positioned;
    QStringList listButtons;
    // Builds a step for the shift list dialog. It records the row the list opened on and which of
    // the four buttons exist, then moves to the named shift, and clicks OK only when the result is
    // Accepted.
    const auto pick = [&](const char* name, int result) {
        return [&, name, result](QDialog& d) {
            auto& list = dynamic_cast<ui::ListEditorWindow&>(d);
            positioned = list.model().text(list.currentRow(), "T_NAME").trimmed();
            listButtons.clear();
            for (const char* b : {"&Add", "&Modify", "&Delete", "&OK"})
                if (list.button(QLatin1String(b)))
                    listButtons << QLatin1String(b);
            list.setCurrentRow(list.model().find({QLatin1String(name)}));
            if (result == QDialog::Accepted)
                list.button("&OK")->click();
            return result;
        };
    };
    QStringList shown;
    dialogs.steps.push_back([&](QDialog& d) {
        auto& e = dynamic_cast<CardEditorDialog&>(d);
        e.cardNoEdit()->setText("100300");
        shown << e.shiftButton()->text();
        // Pushed to the front so the list opened by the shift button inside this editor step takes
        // it before any later step.
        dialogs.steps.push_front(pick("NIGHT", QDialog::Accepted));
        e.shiftButton()->click();
        shown << e.shiftButton()->text();
        // Picks Default but cancels, so the card keeps NIGHT, and the list is expected to open on
        // NIGHT.
        dialogs.steps.push_front(pick("Default", QDialog::Rejected));
        e.shiftButton()->click();
        shown << e.shiftButton()->text();
        return int(QDialog::Accepted);
    });
    boxes.answerNext(false);
    w.window().addRow();
    EXPECT_EQ(shown, (QStringList{"Default", "NIGHT", "NIGHT"}));
    EXPECT_EQ(positioned, "NIGHT");  // the second pick opened on the chosen shift
    // Only OK is present: here the shift list serves as a picker, not as an editor.
    EXPECT_EQ(listButtons, QStringList{"&OK"});
    EXPECT_EQ(dialogs.opened,
              (QStringList{"Add New Card", "Working Shift Hours", "Working Shift Hours"}));
    ASSERT_TRUE(w.rules().read("100300"));
    EXPECT_EQ(w.rules().read("100300")->shift.trimmed(), "NIGHT");
}

TEST_P(Config74Windows, LevelButtonsShowThePickersOnTheCurrentCardsLevels)
{
    // The card has door access level 00 and floor access level 01; each picker is expected to open
    // on its own level.
    addCard({QStringLiteral("100100"), QStringLiteral("00"), QStringLiteral("01")});
    NoCardNotices notices;
    CardUserWindow w(*module, context(), clock, notices, sendData);
    ASSERT_EQ(w.detail(QStringLiteral("Door Access"))->text(), "00");
    QStringList seen;  // caption and the level each picker opened on
    const auto look = [&seen](QDialog& d) {
        seen << d.windowTitle() + u':' + dynamic_cast<LevelPickerDialog&>(d).selectedCode();
        return int(QDialog::Rejected);
    };
    // Exactly one step per picker; an empty queue afterwards shows that each button opened just
    // one dialog.
    dialogs.steps = {look, look};
    w.showDoorAccess();
    w.showFloorAccess();
    EXPECT_EQ(seen, QStringList({"Select Accessibility:00", "Floor Access:01"}));
    EXPECT_TRUE(dialogs.steps.empty());
}

GV_ON_BOTH_ENGINES(Config74Windows);

}  // namespace
}  // namespace gv::client
