#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "client/ui/DepartmentWindow.h"
#include "client/ui/JobTitleWindow.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "config/tests/ConfigFixture71.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WindowShot.h"

#include <QLineEdit>

namespace gv::client {
namespace {

using config::test::ConfigTest;

class Config74Windows : public ConfigTest {
protected:
    ui::WindowContext context() { return ui::WindowContext(boxes, QStringLiteral("Gardova Client"), dialogs); }
    gv::test::ScriptedDialogs dialogs;
};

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
        dialogs.steps = {typeTag("", "first"), typeTag(k.seed, "second"), typeTag("Sales", "Front office")};
        w.addRow();
        EXPECT_EQ(dialogs.opened, QStringList({k.add, k.add, k.add})) << k.title.toStdString();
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
            t.nameEdit()->setText("Other");
            t.descriptionEdit()->setText("Back office");
            return int(QDialog::Accepted);
        }};
        w.modifyRow();
        EXPECT_EQ(dialogs.opened, QStringList{k.edit});
        EXPECT_EQ(stored(k.table, "Sales", "T_DESC").trimmed(), "Back office");
        EXPECT_EQ(stored(k.table, "Other", "T_DESC"), "<missing>");
        EXPECT_TRUE(gv::test::saveWindowShot(w, k.shot));

        boxes.answerNext(true);
        w.deleteRow();
        EXPECT_EQ(stored(k.table, "Sales", "T_DESC"), "<missing>");
    }
}

GV_ON_BOTH_ENGINES(Config74Windows);

}  // namespace
}  // namespace gv::client
