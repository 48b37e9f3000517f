// "Download Settings", "Update Card Info" and "Reload Card Memory Table" over their logic.
#include "client/ui/ReloadCardMemoryWindow.h"
#include "client/ui/TransmitParamWindow.h"
#include "client/ui/UpdateCardInfoWindow.h"

#include "common/widgets/RadioChoices.h"
#include "common/widgets/TransferLists.h"
#include "download/tests/plans/DownloadFixture.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/WaitFor.h"
#include "testsupport/WindowShot.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace gv::client {
namespace {

using download::SendOp;

QStringList items(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Fixture over the download test base with three controllers, one door and three cards;
// GV_ON_BOTH_ENGINES at the end runs every test once per engine.
class DownloadWindowsTest : public download::test::DownloadTest {
protected:
    void SetUp() override
    {
        // The base SetUp must run first; when it marks the test skipped, no rows are added and the
        // test body does not run.
        download::test::DownloadTest::SetUp();
        if (IsSkipped())
            return;
        // Controllers are added out of name order, so the source list's order Annex, Gate, Lift
        // shows it sorts by name. Lift's second and third arguments, "1" and "2", come back as bus
        // 1 and unit 2 in the preset test.
        addController("Gate", "0", "3", "6");
        addController("Lift", "1", "2", "A");
        addController("Annex", "0", "1", "2");
        addDoor("Gate-In", "0", "3", "0");
        // Cards on floors 3, 4 and 5. The Update Card Info test expects lines such as "10000204":
        // the card number followed by its floor as two digits.
        addCard({.card = "100001", .floor = "3"});
        addCard({.card = "100002", .floor = "4"});
        addCard({.card = "100003", .floor = "5"});
    }
    // Built fresh on each call from the base's boxes and this fixture's dialogs, so steps pushed
    // onto dialogs are consumed by any window constructed with it.
    ui::WindowContext context() { return ui::WindowContext(boxes, "Gardova Client", dialogs); }
    // Replaces the selection with exactly the rows whose text is in names; names with no row are
    // ignored.
    static void select(QListWidget* list, const QStringList& names)
    {
        list->clearSelection();
        for (int i = 0; i < list->count(); ++i)
            if (names.contains(list->item(i)->text()))
                list->item(i)->setSelected(true);
    }

    // Queue of scripted dialog steps, plus the titles of dialogs opened, shared by every window
    // built through context().
    gv::test::ScriptedDialogs dialogs;
};

TEST_P(DownloadWindowsTest, DownloadSettingsMovesControllersAndSendsTheChosenSetting)
{
    TransmitParamWindow w(*module, sendData, context(), clock);
    ui::TransferLists& lists = *w.lists();
    EXPECT_EQ(w.windowTitle(), "Download Settings");
    EXPECT_EQ(items(lists.sourceList()), (QStringList{"Annex", "Gate", "Lift"}));
    EXPECT_FALSE(lists.backButton()->isEnabled());
    EXPECT_FALSE(w.sendButton()->isEnabled());
    // One radio choice for each transmit setting; the button ids are the TransmitSetting values
    // cast to int.
    EXPECT_EQ(w.choices()->count(), 16);

    select(lists.sourceList(), {"Gate", "Lift"});
    lists.moveButton()->click();
    EXPECT_EQ(items(lists.destinationList()), (QStringList{"Gate", "Lift"}));
    EXPECT_EQ(items(lists.sourceList()), QStringList{"Annex"});
    // After the move, the remaining source row becomes current, and Back and Send become enabled
    // once the destination holds something.
    EXPECT_EQ(lists.sourceList()->currentRow(), 0);
    EXPECT_TRUE(lists.backButton()->isEnabled());
    EXPECT_TRUE(w.sendButton()->isEnabled());

    select(lists.destinationList(), {"Lift"});
    lists.backButton()->click();
    EXPECT_EQ(items(lists.destinationList()), QStringList{"Gate"});
    EXPECT_EQ(items(lists.sourceList()), (QStringList{"Annex", "Lift"}));

    // Only Gate is left in the destination, so the send below covers that one controller.
    w.choices()->button(int(download::TransmitSetting::SendAllWithCards))->setChecked(true);
    w.show();
    EXPECT_TRUE(gv::test::saveWindowShot(w, QStringLiteral("gvclient-download-settings.png")));
    w.sendButton()->click();
    // Operation codes compared as ints in the order they were sent.
    EXPECT_EQ(sendData.operations(), (std::vector<int>{45, 46, 47, 29, 28, 24, 26, 41, 42, 21, 23, 31, 33, 12, 6}));
    EXPECT_EQ(w.lastOutcome(), download::SendOutcome::Done);
}

TEST_P(DownloadWindowsTest, DownloadSettingsPresetToOneControllerKeepsTheListsShut)
{
    TransmitParamWindow w(*module, sendData, context(), clock);
    // Presetting fills the destination with the one controller and disables the source list and
    // Back All, so the choice cannot be changed.
    w.presetController("Lift");
    EXPECT_EQ(items(w.lists()->destinationList()), QStringList{"Lift"});
    EXPECT_TRUE(items(w.lists()->sourceList()).isEmpty());
    EXPECT_FALSE(w.lists()->sourceList()->isEnabled());
    EXPECT_FALSE(w.lists()->backAllButton()->isEnabled());
    w.choices()->button(int(download::TransmitSetting::FloorZone))->setChecked(true);
    w.send();
    // The floor zone setting sends a clear first, then the zone itself.
    EXPECT_EQ(sendData.operations(), (std::vector<int>{int(SendOp::ClearFloorZone), int(SendOp::FloorZone)}));
    // The job is addressed with the bus and unit given to Lift in SetUp.
    EXPECT_EQ(sendData.jobs[0].bus, 1);
    EXPECT_EQ(sendData.jobs[0].unit, 2);
}

TEST_P(DownloadWindowsTest, UpdateCardInfoPicksTheRangeAndSendsFloorAccessToLifts)
{
    UpdateCardInfoWindow w(*module, sendData, context(), clock);
    EXPECT_EQ(w.windowTitle(), "Update Card Info");
    // With no range chosen, the fields span every six-digit card number.
    EXPECT_EQ(w.fromEdit()->text(), "000000");
    EXPECT_EQ(w.toEdit()->text(), "999999");

    // "Select Card .." beside From fills both fields, the one beside To only To.
    const auto pickRow = [](int row) {
        // Returns a step that selects a grid row and accepts. Rows count from 0, so row 1 is card
        // 100002 and row 2 is 100003.
        return [row](QDialog& d) {
            auto& pick = dynamic_cast<CardPickDialog&>(d);
            pick.grid()->selectRow(row);
            return int(QDialog::Accepted);
        };
    };
    dialogs.steps.push_back(pickRow(1));
    w.pickFromButton()->click();
    EXPECT_EQ(w.fromEdit()->text(), "100002");
    EXPECT_EQ(w.toEdit()->text(), "100002");
    dialogs.steps.push_back(pickRow(2));
    w.pickToButton()->click();
    EXPECT_EQ(w.fromEdit()->text(), "100002");
    EXPECT_EQ(w.toEdit()->text(), "100003");
    // No step is queued here, yet the open is still recorded, which makes three titles below.
    w.pickToButton()->click();  // cancelled: nothing changes
    EXPECT_EQ(w.toEdit()->text(), "100003");
    EXPECT_EQ(dialogs.opened, (QStringList{"Select Card", "Select Card", "Select Card"}));

    w.lists()->moveAllButton()->click();
    EXPECT_EQ(items(w.lists()->destinationList()), (QStringList{"Annex", "Gate", "Lift"}));
    w.choices()->button(int(download::CardSetting::FloorAccessibility))->setChecked(true);
    w.show();
    EXPECT_TRUE(gv::test::saveWindowShot(w, QStringLiteral("gvclient-update-card-info.png")));
    w.sendButton()->click();
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].operation, SendOp::CardFloorAccess);
    // One job covers all three controllers, with one line per card in the range 100002 to 100003:
    // card number followed by floor.
    EXPECT_EQ(sendData.jobs[0].lines, (QStringList{"10000204", "10000305"}));

    // All Cards shuts the range fields.
    w.allCardsBox()->setChecked(true);
    EXPECT_FALSE(w.fromEdit()->isEnabled());
    EXPECT_FALSE(w.pickToButton()->isEnabled());
}

// Stub link that only records busy, so the test can check that the window clears it when done.
// mainWindowRunning and terminating always report false, and askDuplicateCheck does nothing.
class FakeLink final : public ICardCacheLink {
public:
    void setBusy(bool b) override { busy = b; }
    bool mainWindowRunning() const override { return false; }
    void askDuplicateCheck() override {}
    bool terminating() const override { return false; }
    bool busy = false;
};

TEST_P(DownloadWindowsTest, ReloadCardMemoryFillsTheCacheAndClosesItself)
{
    FakeLink link;
    ReloadCardMemoryWindow w(*module, link);
    EXPECT_EQ(w.windowTitle(), "Reload Card Memory Table");
    w.show();
    // Showing the window starts the reload; waitFor polls until the window reports that it has
    // finished.
    ASSERT_TRUE(gv::test::waitFor([&] { return w.finished(); }));
    EXPECT_FALSE(w.isVisible());
    EXPECT_FALSE(link.busy);
    // All three cards are loaded. The card number is compared after trimming surrounding
    // whitespace, and the progress bar ends at 3 of 3.
    ASSERT_EQ(module->cardCache().size(), 3u);
    EXPECT_EQ(module->cardCache()[2].cardNo.trimmed(), "100003");
    EXPECT_EQ(w.progress()->value(), 3);
    EXPECT_EQ(w.progress()->maximum(), 3);
    EXPECT_TRUE(gv::test::saveWindowShot(w, QStringLiteral("gvclient-reload-card-memory.png")));
}

GV_ON_BOTH_ENGINES(DownloadWindowsTest);

}  // namespace
}  // namespace gv::client
