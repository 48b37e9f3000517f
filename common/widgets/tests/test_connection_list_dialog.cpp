// The connection list editor of the log-in windows, over "CServer.DBF" and
// "CClient.DBF": the client's list shows its IP address, and editing an entry
// keeps the fields the dialog does not show.
#include "common/db/ConnectionList.h"
#include "common/widgets/ConnectionListDialog.h"
#include "common/widgets/RowsModel.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/TempDir.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTableView>

#include <gtest/gtest.h>

namespace gv::ui {
namespace {

using Kind = db::ConnectionList::Kind;

// Runs every test for both the server and the client list. step stands in for the operator of each
// modal dialog: dialogs sends every exec through it, and with no step set a dialog counts as
// Rejected. ui ties the recorder, the title and this runner together.
class ConnectionListDialogTest : public ::testing::TestWithParam<Kind> {
protected:
    gv::test::TempDir dir;
    gv::test::RecordingMessageBoxes boxes;
    std::function<int(QDialog&)> step;
    // The lambda reads step at call time, so a test can replace it between actions.
    FunctionDialogRunner dialogs{[this](QDialog& d) { return step ? step(d) : int(QDialog::Rejected); }};
    WindowContext ui{boxes, QStringLiteral("Gardova Client"), dialogs};
};

TEST_P(ConnectionListDialogTest, EditingAnEntryKeepsTheFieldsTheDialogDoesNotShow)
{
    // Only the client list carries an IP address.
    const bool client = GetParam() == Kind::Client;
    db::ConnectionList list(GetParam(), dir.path());
    // Adds one entry "Branch" with an IP address, a database engine and a database name, none of
    // which the edit below changes.
    ASSERT_TRUE(list.add({QStringLiteral("Branch"), QStringLiteral("Branch office"), QStringLiteral("10.0.0.5"),
                          QStringLiteral("MS-SQL Server"), QStringLiteral("branch.gdb")}));
    ConnectionListDialog d(list, ui);
    const QStringList headers = [&] {
        QStringList h;
        for (int c = 0; c < d.model()->columnCount(); ++c)
            h << d.model()->headerData(c, Qt::Horizontal).toString();
        return h;
    }();
    // The IP column appears only in the client list.
    EXPECT_EQ(headers.contains(u"IP Address"), client);
    EXPECT_EQ(d.model()->cell(0, 0), u"Branch");

    // Row 0 is selected before modifyEntry, so the edit targets "Branch".
    d.grid()->selectRow(0);
    step = [&](QDialog& dlg) {
        auto* e = qobject_cast<ConnectionEditDialog*>(&dlg);
        EXPECT_EQ(e->ipAddrEdit() != nullptr, client);
        e->descEdit()->setText(QStringLiteral("Head office"));
        return int(QDialog::Accepted);
    };
    d.modifyEntry();
    // The stored entry keeps the edited description along with the database name and engine that
    // the dialog never showed.
    const auto stored = list.find(QStringLiteral("Branch"));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->desc, u"Head office");
    EXPECT_EQ(stored->dbName, u"branch.gdb");
    EXPECT_EQ(stored->dbEngine, u"MS-SQL Server");
    // The server list stored no IP address, so it reads back as a null string.
    EXPECT_EQ(stored->ipAddr, client ? QStringLiteral("10.0.0.5") : QString());

    // Changing only the IP on the client list still keeps the database name.
    if (client) {
        step = [](QDialog& dlg) {
            qobject_cast<ConnectionEditDialog*>(&dlg)->ipAddrEdit()->setText(QStringLiteral("10.0.0.9"));
            return int(QDialog::Accepted);
        };
        d.modifyEntry();
        EXPECT_EQ(list.find(QStringLiteral("Branch"))->ipAddr, u"10.0.0.9");
        EXPECT_EQ(list.find(QStringLiteral("Branch"))->dbName, u"branch.gdb");
    }
    // Neither edit was valid grounds for a message box.
    EXPECT_TRUE(boxes.shown().empty());
}

TEST_P(ConnectionListDialogTest, BlankAndDuplicateNamesAreRefused)
{
    db::ConnectionList list(GetParam(), dir.path());
    ConnectionListDialog d(list, ui);
    // servId of the seed entry that a new list already holds, so adding it again is a duplicate.
    const QString seed = db::ConnectionList::seed(GetParam()).servId;
    const struct {
        QString name;
        const char* box;
    } cases[] = {
        {QStringLiteral("  "), "Can not leave blank in the Server ID field!"},
        {seed, nullptr},
    };
    // Each case types a name and accepts; addEntry must refuse it with exactly one box.
    for (const auto& c : cases) {
        boxes.clear();
        step = [&](QDialog& dlg) {
            qobject_cast<ConnectionEditDialog*>(&dlg)->servIdEdit()->setText(c.name);
            return int(QDialog::Accepted);
        };
        d.addEntry();
        ASSERT_EQ(boxes.shown().size(), 1u);
        EXPECT_EQ(boxes.last().title, u"Gardova Client");
        if (c.box)
            EXPECT_EQ(boxes.last().text, QLatin1String(c.box));
        else
            EXPECT_EQ(boxes.last().text, QStringLiteral("[") + seed + QStringLiteral(" ] already exist in the list!"));
    }
    // Neither refused entry was added; only the seed entry remains.
    EXPECT_EQ(list.entries().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Lists, ConnectionListDialogTest, ::testing::Values(Kind::Server, Kind::Client),
                         [](const auto& info) { return info.param == Kind::Server ? "Server" : "Client"; });

}  // namespace
}  // namespace gv::ui
