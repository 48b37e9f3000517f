// The connection-list editor's rules over "CClient.DBF".
#include "client/ConnectionSettings.h"
#include "client/GardovaDB.h"
#include "common/Dbf.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace gv::client {
namespace {

// Each test gets a fresh temporary folder, a module over that folder and the recording boxes, and
// an editor that shares both. The members are declared in this order so that folder and boxes are
// built before the module and settings that take them.
class ConnectionSettingsTest : public ::testing::Test {
protected:
    // Flattens the module's connection list into "servId|desc|ipAddr|dbEngine" strings, in the
    // order entries() returns them, so a whole list can be checked with one comparison.
    QStringList rows()
    {
        QStringList out;
        for (const db::Connection& c : module.connectionList().entries())
            out << QStringList{c.servId, c.desc, c.ipAddr, c.dbEngine}.join(u'|');
        return out;
    }
    // Gives an empty string when no box was shown, so a case that expects no box compares equal to
    // QLatin1String("").
    QString lastBox() const { return boxes.shown().empty() ? QString() : boxes.last().text; }

    gv::test::TempDir folder;
    gv::test::RecordingMessageBoxes boxes;
    TGardovaDB module{folder.path(), boxes};
    TConnectionSettings settings{module, boxes};
};

TEST_F(ConnectionSettingsTest, AddAndModifyNeedANameAndAnAddress)
{
    EXPECT_EQ(TConnectionSettings::addPreset().servId, "GardovaCS");
    EXPECT_EQ(TConnectionSettings::engineChoices(), (QStringList{"InterBase", "MS-SQL Server"}));
    const struct {
        const char* name;
        db::Connection row;
        bool added;
        const char* box;
    } adds[] = {
        {"the preset", TConnectionSettings::addPreset(), true, ""},
        {"blank name", {" ", "d", "10.0.0.1", "InterBase", {}}, false, "Can not leave blank in the Server ID field!"},
        {"blank address", {"Site2", "d", "  ", "InterBase", {}}, false, "Can not leave blank in the IP Address field!"},
        {"a name already listed", {"gvcsclient", "d", "10.0.0.1", "InterBase", {}}, false,
         "[gvcsclient ] already exist in the list!"},
        {"long values are cut", {QString(35, u'S'), QString(45, u'd'), "192.168.100.200.1", "MS-SQL Server", {}}, true,
         ""},
    };
    // The boxes are cleared before each add, so lastBox reflects only that call. The duplicate
    // case is refused although the list holds "GvcsClient": the name check ignores case, and the
    // box echoes the name as typed inside brackets.
    for (const auto& c : adds) {
        boxes.clear();
        EXPECT_EQ(settings.add(c.row), c.added) << c.name;
        EXPECT_EQ(lastBox(), QLatin1String(c.box)) << c.name;
    }
    EXPECT_EQ(rows(), (QStringList{"GardovaCS|Gardova CS Data Source Name|127.0.0.1|Interbase",
                                   "GvcsClient|Gardova CS Data Source Name|127.0.0.1|Interbase",
                                   QString(30, u'S') + u'|' + QString(40, u'd') +
                                       QStringLiteral("|192.168.100.200|MS-SQL Server")}));

    // Modify keeps the name whatever the row says.
    boxes.clear();
    // Modify applies the same blank-address rule as add and shows the same box.
    EXPECT_FALSE(settings.modify("GardovaCS", {"GardovaCS", "x", "", "InterBase", {}}));
    EXPECT_EQ(lastBox(), "Can not leave blank in the IP Address field!");
    // The row carries "Renamed", but the entry stays keyed under "GardovaCS" while its other
    // fields change.
    EXPECT_TRUE(settings.modify("GardovaCS", {"Renamed", "Branch", "10.1.1.1", "MS-SQL Server", {}}));
    EXPECT_EQ(rows().first(), "GardovaCS|Branch|10.1.1.1|MS-SQL Server");
}

// Delete asks for confirmation through a box and packs the file after removal.
TEST_F(ConnectionSettingsTest, DeleteAsksAndPacksTheFile)
{
    ASSERT_TRUE(settings.add({"Second", "d", "10.0.0.2", "InterBase", {}}));
    // The confirmation is scripted to answer No, so remove returns false and "Second" stays listed
    // for the next attempt.
    boxes.answerNext(false);
    EXPECT_FALSE(settings.remove("Second"));
    EXPECT_EQ(lastBox(), "Confirm delete this record?");
    boxes.answerNext(true);
    EXPECT_TRUE(settings.remove("Second"));
    boxes.answerNext(true);
    // Removing the seed row as well empties the list. A record count of zero on the raw file then
    // shows the deleted records were packed out, not just flagged.
    EXPECT_TRUE(settings.remove("GvcsClient"));
    // Packed: no deleted record is left in the file.
    EXPECT_EQ(dbf::Table::open(module.connectionList().path()).recordCount(), 0u);

    boxes.clear();
    // Removing a name that is no longer listed fails with its own box.
    EXPECT_FALSE(settings.remove("Second"));
    EXPECT_EQ(lastBox(), "No record found in the Connection Setting List!");
}

}  // namespace
}  // namespace gv::client
