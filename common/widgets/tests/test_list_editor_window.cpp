// The list window shape over the department table: Add, Modify (button,
// double-click, Enter), Delete with its question and refusal rule, Find,
// Refresh and the menu rights, with every dialog answered by script.
#include "testsupport/ScriptedDialogs.h"
#include "RowsFixture.h"

#include "common/widgets/EditorDialog.h"
#include "common/widgets/ListEditorWindow.h"
#include "testsupport/WindowShot.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <deque>

namespace gv::ui::test {
namespace {

// Fixture that opens the list window over the department rows, answers each dialog from the step
// queue, and records what the editors post.
class ListEditorWindowTest : public RowsFixture {
protected:
    using Step = std::function<int(QDialog&)>;

    // Builds the table, model, window and hooks in this order, because the window needs the model
    // and the hooks have to be set before the first action. After opening, D000 is the current
    // row.
    void open(int rows)
    {
        fill(rows);
        model = std::make_unique<TableModel>(
            departments(), std::vector<ModelColumn>{{QStringLiteral("T_NAME"), QStringLiteral("Name"), 0, {}},
                                                    {QStringLiteral("T_DESC"), QStringLiteral("Description"), 0, {}}});
        window = std::make_unique<ListEditorWindow>(QStringLiteral("Department"), *model,
                                                    WindowContext(boxes, QStringLiteral("Gardova Client"), dialogs));
        // Add and Modify ask this factory for a new dialog bound to the row editor; the unique_ptr
        // hands ownership to the caller.
        window->setEditorFactory([](RowEditor& e, QWidget* parent) {
            auto d = std::make_unique<EditorDialog>(e, QStringLiteral("Department"), parent);
            d->addLineEdit(QStringLiteral("T_NAME"), QStringLiteral("Name"));
            d->addLineEdit(QStringLiteral("T_DESC"), QStringLiteral("Description"));
            return d;
        });
        // A non-empty answer refuses the delete with that text, and an empty string lets the
        // question be asked. Here only D000 is refused.
        window->logic().setRefuseDelete([](const TableModel& m, int row) {
            return m.text(row, QStringLiteral("T_NAME")) == u"D000" ? QStringLiteral("Department D000 cannot be deleted!")
                                                                    : QString();
        });
        // Each prepared editor gets an after-post hook that adds the posted T_NAME to notices, so
        // the Add check sees exactly one entry.
        window->logic().setPrepareEditor([this](RowEditor& e) {
            e.setAfterPost([this](const RowEditor& r) { notices << r.value(QStringLiteral("T_NAME")); });
        });
        window->show();
        // Waits until the window is on screen, so that focus and the Return key in the Enter case
        // reach the grid.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    // Fills the editor's fields and presses OK.
    static Step edit(const char* name, const char* desc)
    {
        // A step returns the dialog's result code. A dialog that is not the editor is rejected
        // instead of filled. A null name leaves T_NAME as it was loaded, which is how the modify
        // steps keep the key.
        return [name, desc](QDialog& d) {
            auto* e = qobject_cast<EditorDialog*>(&d);
            if (!e)
                return int(QDialog::Rejected);
            if (name)
                qobject_cast<QLineEdit*>(e->widgetFor(QStringLiteral("T_NAME")))->setText(QLatin1String(name));
            qobject_cast<QLineEdit*>(e->widgetFor(QStringLiteral("T_DESC")))->setText(QLatin1String(desc));
            // accept goes through the editor's post, so the result is Accepted only when the row
            // was written.
            e->accept();
            return e->result();
        };
    }

    QString current(const char* column = "T_NAME") const
    {
        return model->text(window->currentRow(), QLatin1String(column));
    }

    // The scripted dialogs hold the step queue and the titles of the dialogs opened; the two
    // references below alias them.
    gv::test::ScriptedDialogs dialogs;
    std::deque<Step>& steps = dialogs.steps;
    QStringList& opened = dialogs.opened;
    QStringList notices;
    std::unique_ptr<TableModel> model;
    std::unique_ptr<ListEditorWindow> window;
};

TEST_P(ListEditorWindowTest, AddModifyAndDeleteKeepTheCurrentRow)
{
    open(60);
    EXPECT_EQ(current(), u"D000");

    // Add: the new row becomes current, wherever it lies.
    steps.push_back(edit("D0455", "Added"));
    window->button(QStringLiteral("&Add"))->click();
    // D0455 sorts after D045 and before D046, so the current row landing on it shows that Add
    // follows the new row into the middle of the list.
    EXPECT_EQ(current(), u"D0455");
    EXPECT_EQ(current("T_DESC"), u"Added");
    EXPECT_EQ(stored(), 61);
    EXPECT_EQ(notices, QStringList{"D0455"});

    // Modify by button, by double-click and by Enter.
    const struct {
        const char* name;
        std::function<void()> act;
    } ways[] = {
        {"button", [&] { window->button(QStringLiteral("&Modify"))->click(); }},
        {"double-click", [&] { Q_EMIT window->grid()->doubleClicked(model->index(window->currentRow(), 1)); }},
        {"enter",
         [&] {
             window->grid()->setFocus();
             QTest::keyClick(window->grid(), Qt::Key_Return);
         }},
    };
    // Each way clears the list of opened dialogs, queues a step that keeps the name and writes the
    // way's name as the description, and then checks that only the Department dialog opened.
    for (const auto& w : ways) {
        SCOPED_TRACE(w.name);
        opened.clear();
        const QString name = current();
        steps.push_back(edit(nullptr, w.name));
        w.act();
        // If a message box came up instead of the editor, its text is printed with the failure.
        EXPECT_EQ(opened.join(u','), u"Department") << (boxes.shown().empty() ? "" : boxes.last().text.toStdString());
        // Drops a step that no dialog used, so it cannot answer the next way's dialog.
        steps.clear();
        EXPECT_EQ(current(), name);
        EXPECT_EQ(storedDesc(name), QLatin1String(w.name));
    }

    // A refused edit leaves the stored row, and the dialog open for another try.
    window->logic().setPrepareEditor([](RowEditor& e) {
        // This hook replaces the one set in open, so notices stop growing; the editor now refuses
        // a blank T_NAME.
        e.setValidate([](const RowEditor& r) {
            return r.value(QStringLiteral("T_NAME")).isEmpty() ? QStringLiteral("Name cannot be blank!") : QString();
        });
    });
    // Clears the name and accepts; the refused validation keeps the result from being Accepted.
    steps.push_back([](QDialog& d) {
        auto* e = qobject_cast<EditorDialog*>(&d);
        qobject_cast<QLineEdit*>(e->widgetFor(QStringLiteral("T_NAME")))->clear();
        e->accept();
        return e->result();
    });
    const QString before = current();
    boxes.clear();
    window->modifyRow();
    // Exactly one box is shown, the validation message, and the stored row keeps its name.
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, u"Name cannot be blank!");
    EXPECT_EQ(current(), before);
    EXPECT_EQ(stored(QStringLiteral("T_NAME = ?"), before), 1);

    // Delete: the question; No keeps the row, Yes deletes it and the next row is current.
    window->setCurrentRow(model->find({QStringLiteral("D010")}));
    // The next question is answered No, so the click leaves all 61 rows.
    boxes.answerNext(false);
    window->button(QStringLiteral("&Delete"))->click();
    EXPECT_EQ(boxes.last().text, ListEditor::ConfirmDeleteText);
    EXPECT_EQ(stored(), 61);
    boxes.answerNext(true);
    // Called directly, deleteRow asks the same question; this time Yes removes D010, and D011, the
    // following row, becomes current.
    window->deleteRow();
    EXPECT_EQ(stored(), 60);
    EXPECT_EQ(stored(QStringLiteral("T_NAME = ?"), QStringLiteral("D010")), 0);
    EXPECT_EQ(current(), u"D011");

    // The refusal rule: no question, the row stays.
    window->setCurrentRow(model->find({QStringLiteral("D000")}));
    // Cleared so that the count below holds only what the D000 delete shows: an error and no
    // question.
    boxes.clear();
    window->deleteRow();
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().kind, MessageKind::Error);
    EXPECT_EQ(boxes.last().text, u"Department D000 cannot be deleted!");
    EXPECT_EQ(stored(), 60);
}

TEST_P(ListEditorWindowTest, FindRefreshAndTheMenuRights)
{
    // 120 rows, so a key near the end lies outside the first loaded page.
    open(120);
    window->enableFind(QStringLiteral("Department Name"));
    // Types a key and answers Accepted without calling accept.
    steps.push_back([](QDialog& d) {
        auto* f = qobject_cast<FindDialog*>(&d);
        if (!f)
            return int(QDialog::Rejected);
        f->valueEdit()->setText(QStringLiteral("D0995"));
        return int(QDialog::Accepted);
    });
    window->button(QStringLiteral("&Find"))->click();
    // D0995 is not stored, so the nearest row after it, D100, becomes current.
    EXPECT_EQ(current(), u"D100");
    // Found outside the first page: the rows above it came in, the grid can scroll up.
    EXPECT_EQ(window->currentRow(), 40);
    EXPECT_EQ(model->text(0, QStringLiteral("T_NAME")), u"D060");
    EXPECT_EQ(window->button(QStringLiteral("&Find"))->text(), u"&Find");

    // Refresh shows a change made elsewhere and keeps the row.
    auto other = reconnect();
    // The update goes through a second connection, so only a refresh can bring it into the
    // window's model.
    db::Query q(*other, QStringLiteral("UPDATE CDEPART SET T_DESC = ? WHERE T_NAME = ?"));
    q.bind(0, QStringLiteral("From elsewhere"));
    q.bind(1, QStringLiteral("D100"));
    q.execute();
    window->button(QStringLiteral("&Refresh"))->click();
    EXPECT_EQ(current(), u"D100");
    EXPECT_EQ(current("T_DESC"), u"From elsewhere");

    // Rights: only Modify allowed.
    window->logic().setAllowed([](ListEditor::Action a) { return a == ListEditor::Action::Modify; });
    // Each button asks the rights callback; only Modify answers true.
    window->updateButtons();
    EXPECT_FALSE(window->button(QStringLiteral("&Add"))->isEnabled());
    EXPECT_TRUE(window->button(QStringLiteral("&Modify"))->isEnabled());
    EXPECT_FALSE(window->button(QStringLiteral("&Delete"))->isEnabled());
    opened.clear();
    // Calling the actions directly still opens no dialog and stores nothing, so the rights hold
    // beyond the disabled buttons.
    window->addRow();
    window->deleteRow();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(stored(), 120);

    // An empty table: nothing to modify or delete.
    window->logic().setAllowed({});
    // With the rights callback emptied above, Add is allowed again. An emptied and refreshed table
    // has no current row (-1), so Modify and Delete have nothing to act on.
    departments().emptyTable();
    window->refreshRows();
    EXPECT_EQ(window->currentRow(), -1);
    EXPECT_FALSE(window->button(QStringLiteral("&Modify"))->isEnabled());
    EXPECT_FALSE(window->button(QStringLiteral("&Delete"))->isEnabled());
    EXPECT_TRUE(window->button(QStringLiteral("&Add"))->isEnabled());
}

TEST_P(ListEditorWindowTest, PictureOfTheWindow)
{
    // The picture is taken on the SQLite run only; other engines skip this test.
    if (GetParam() != db::Engine::SQLite)
        GTEST_SKIP() << "one picture is enough";
    open(25);
    // Find and print are turned on so that the picture shows the window with them, with the fourth
    // row current.
    window->enableFind(QStringLiteral("Department Name"));
    window->enablePrint([] {});
    window->setCurrentRow(3);
    EXPECT_TRUE(gv::test::saveWindowShot(*window, QStringLiteral("list-editor-window.png")));
}

GV_ON_BOTH_ENGINES(ListEditorWindowTest);

}  // namespace
}  // namespace gv::ui::test
