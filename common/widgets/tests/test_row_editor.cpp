// The editor of one row on both engines: a copy that is written only by a
// post that passes validation, inside one transaction with its hooks; and
// the editor dialog's widgets bound to the copy.
#include "RowsFixture.h"

#include "common/db/DbError.h"
#include "common/widgets/EditorDialog.h"
#include "common/widgets/RowEditor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include <stdexcept>

namespace gv::ui::test {
namespace {

// Fixture for the row editor tests; idOf looks up a department by its key.
class RowEditorTest : public RowsFixture {
protected:
    // Finds the department by key, which leaves the table on that row, and returns its row id. A
    // missing key is reported as a failure, but the test goes on with whatever row the table is
    // on.
    qint64 idOf(const QString& deptName)
    {
        db::Table& t = departments();
        EXPECT_TRUE(t.findKey({deptName}));
        return t.currentId();
    }
};

TEST_P(RowEditorTest, PostWritesTheCopyOnlyWhenValidAndCommitted)
{
    fill(5);
    const QString title = QStringLiteral("Gardova Client");
    // Refuse makes validation fail. Throw makes the before-commit hook throw, so the transaction
    // is rolled back.
    enum class Hook { None, Refuse, Throw };
    const struct {
        const char* name;
        bool adding;
        Hook hook;
        bool posted;
        const char* box;  // the error shown, "" for none
    } cases[] = {
        {"add", true, Hook::None, true, ""},
        {"modify", false, Hook::None, true, ""},
        {"add refused", true, Hook::Refuse, false, "Department name cannot be blank!"},
        {"modify refused", false, Hook::Refuse, false, "Department name cannot be blank!"},
        {"add rolled back", true, Hook::Throw, false, "notice not sent"},
        {"modify rolled back", false, Hook::Throw, false, "notice not sent"},
    };
    // Tracks D002's stored description; it changes only when a modify case posts.
    QString d002 = QStringLiteral("Dept 2");  // as stored
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // The count before the case also names the added row: with 5 rows the first add uses N5,
        // and later adds use the count then stored.
        const int rowsBefore = stored();
        // A new editor for each case, so hooks and the copy do not carry over between cases.
        RowEditor e(departments(), boxes, title);
        int afterPost = 0;
        e.setValidate([&](const RowEditor& r) {
            return c.hook == Hook::Refuse || r.value(QStringLiteral("T_NAME")).trimmed().isEmpty()
                       ? QStringLiteral("Department name cannot be blank!")
                       : QString();
        });
        // Runs inside the post's transaction; the thrown message becomes the box text and nothing
        // is written.
        e.setBeforeCommit([&](RowEditor&) {
            if (c.hook == Hook::Throw)
                throw std::runtime_error("notice not sent");
        });
        e.setAfterPost([&](const RowEditor&) { ++afterPost; });
        if (c.adding) {
            // An add starts from the given values, so T_DESC is already New before any field is
            // set.
            e.startAdd({{QStringLiteral("T_DESC"), QStringLiteral("New")}});
            EXPECT_EQ(e.value(QStringLiteral("T_DESC")), u"New");
            e.setValue(QStringLiteral("T_NAME"), QStringLiteral("N%1").arg(rowsBefore));
        } else {
            // A modify loads D002's stored row into the copy and then changes its description.
            ASSERT_TRUE(e.startModify(idOf(QStringLiteral("D002"))));
            EXPECT_EQ(e.value(QStringLiteral("T_DESC")), d002);
            e.setValue(QStringLiteral("T_DESC"), QStringLiteral("Changed %1").arg(c.name));
        }
        EXPECT_TRUE(e.isModified());
        // post reports whether the row was written, and the after-post hook runs once, only in
        // that case.
        EXPECT_EQ(e.post(), c.posted);
        EXPECT_EQ(afterPost, c.posted ? 1 : 0);
        if (*c.box) {
            ASSERT_EQ(boxes.shown().size(), 1u);
            EXPECT_EQ(boxes.last().title, title);
            EXPECT_EQ(boxes.last().text, QLatin1String(c.box));
        } else {
            EXPECT_TRUE(boxes.shown().empty());
        }
        // Only a posted add changes the count; a refused or rolled-back add leaves it as it was.
        EXPECT_EQ(stored(), rowsBefore + (c.adding && c.posted ? 1 : 0));
        if (!c.adding && c.posted)
            d002 = QStringLiteral("Changed %1").arg(c.name);
        // Checked in every case, so refused and rolled-back modifies must leave D002 as it was
        // last posted.
        EXPECT_EQ(storedDesc(QStringLiteral("D002")), d002);
        // After a post the copy matches the stored row: no pending change, its key is the name,
        // and its row id finds a row with the same name.
        if (c.posted) {
            EXPECT_FALSE(e.isModified());
            EXPECT_EQ(e.keyValues(), QStringList{e.value(QStringLiteral("T_NAME"))});
            ASSERT_TRUE(departments().gotoId(e.rowId()));
            EXPECT_EQ(departments().fieldText(QStringLiteral("T_NAME")), e.value(QStringLiteral("T_NAME")));
        }
        // Whatever happened, the stored row of a modify is the copy's only after a post.
        if (!c.adding && !c.posted)
            EXPECT_TRUE(e.isModified());
    }
}

TEST_P(RowEditorTest, ValuesAreCutToTheColumnAndAGoneRowCannotBeEdited)
{
    fill(2);
    RowEditor e(departments(), boxes, QStringLiteral("Gardova Client"));
    e.startAdd();
    // Column names match without regard to case, and the 16 characters are cut to the column's 12.
    e.setValue(QStringLiteral("t_name"), QStringLiteral("ABCDEFGHIJKLMNOP"));
    EXPECT_EQ(e.value(QStringLiteral("T_NAME")), u"ABCDEFGHIJKL");
    EXPECT_EQ(e.maxLength(QStringLiteral("T_NAME")), 12);
    // An unknown column throws instead of being ignored.
    EXPECT_THROW(e.setValue(QStringLiteral("T_NOPE"), QStringLiteral("x")), db::DbError);

    // idOf also leaves the table on D001, which the remove below deletes while the editor is open.
    const qint64 id = idOf(QStringLiteral("D001"));
    ASSERT_TRUE(e.startModify(id));
    departments().remove();
    e.setValue(QStringLiteral("T_DESC"), QStringLiteral("too late"));
    // The post finds its row gone and refuses with a box; the table keeps its one other row.
    EXPECT_FALSE(e.post());
    ASSERT_FALSE(boxes.shown().empty());
    EXPECT_TRUE(boxes.last().text.contains(u"deleted by another user"));
    EXPECT_EQ(stored(), 1);
    // The removed id can no longer start an edit.
    EXPECT_FALSE(e.startModify(id));
}

TEST_P(RowEditorTest, TheDialogBindsLineEditsCheckBoxesAndCodeChoicesToTheCopy)
{
    // A card user row is written straight through the table, with active Y and access code 01.
    db::Table users(db(), QStringLiteral("CUSERCS"));
    users.setIndexName(QStringLiteral("I_CARDNO"));
    users.open();
    users.append();
    users.setFieldText(QStringLiteral("T_CARDNO"), QStringLiteral("00012345"));
    users.setFieldText(QStringLiteral("T_ACTIVE"), QStringLiteral("Y"));
    users.setFieldText(QStringLiteral("T_ACCESS"), QStringLiteral("01"));
    users.post();
    const qint64 id = users.currentId();

    RowEditor e(users, boxes, QStringLiteral("Gardova Client"));
    // Toggled between the two accepts, to show a refusal and then a post.
    bool refuse = true;
    e.setValidate([&](const RowEditor&) { return refuse ? QStringLiteral("Invalid card number!") : QString(); });
    ASSERT_TRUE(e.startModify(id));
    EditorDialog d(e, QStringLiteral("Card User"));
    QLineEdit* name = d.addLineEdit(QStringLiteral("T_STAFFN"), QStringLiteral("Name"));
    QCheckBox* active = d.addCheckBox(QStringLiteral("T_ACTIVE"), QStringLiteral("Active"));
    // Each pair is a stored code and its shown text; the stored 01 selects Free Access.
    QComboBox* access = d.addComboBox(QStringLiteral("T_ACCESS"), QStringLiteral("Access Level"),
                                      {{"00", "No Access"}, {"01", "Free Access"}, {"02", "Office"}});
    // The line edit's limit comes from the T_STAFFN column width.
    EXPECT_EQ(name->maxLength(), 35);
    EXPECT_TRUE(active->isChecked());
    EXPECT_EQ(access->currentText(), u"Free Access");
    EXPECT_EQ(d.widgetFor(QStringLiteral("t_active")), active);

    // Each widget writes to the copy at once: an unchecked box stores N, and index 2 stores code
    // 02.
    name->setText(QStringLiteral("Ridara Tavrin"));
    active->setChecked(false);
    access->setCurrentIndex(2);
    EXPECT_EQ(e.value(QStringLiteral("T_STAFFN")), u"Ridara Tavrin");
    EXPECT_EQ(e.value(QStringLiteral("T_ACTIVE")), u"N");
    EXPECT_EQ(e.value(QStringLiteral("T_ACCESS")), u"02");

    // Refused: the dialog stays open and the stored row is unchanged.
    d.accept();
    // A refused accept leaves the dialog without Accepted and the stored row as it was.
    EXPECT_NE(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(boxes.last().text, u"Invalid card number!");
    ASSERT_TRUE(users.gotoId(id));
    EXPECT_EQ(users.fieldText(QStringLiteral("T_ACTIVE")), u"Y");

    refuse = false;
    // With validation passing, accept posts all three changes.
    d.accept();
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    ASSERT_TRUE(users.gotoId(id));
    EXPECT_EQ(users.fieldText(QStringLiteral("T_STAFFN")), u"Ridara Tavrin");
    EXPECT_EQ(users.fieldText(QStringLiteral("T_ACTIVE")), u"N");
    EXPECT_EQ(users.fieldText(QStringLiteral("T_ACCESS")), u"02");
}

GV_ON_BOTH_ENGINES(RowEditorTest);

}  // namespace
}  // namespace gv::ui::test
