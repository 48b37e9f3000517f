/*
 * Tests the floor zone and floor access level editors against the fixture database, with each test
 * body written once for both engines. The FloorRules fixture builds a TFloorZones and a
 * TFloorAccess that share the fixture's module, its recording message boxes and its send-data
 * recorder. A test queues answers with boxes.answerNext before an action, then checks the box
 * texts shown, the stored fields and the queued send jobs. Every expected send line starts with
 * the fixed "LIFT        0102" prefix, then the two-digit code, then the payload. Refusal cases
 * are tables of lambdas that must each return false and show exactly one message.
 */
#include "config/tests/LevelFixture.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/FloorAccess.h"
#include "config/FloorZones.h"
#include "config/TimeSetSend.h"

#include <gtest/gtest.h>

namespace gv::config::test {
namespace {

using client::ClientTable;
using download::SendOp;

// Builds a zone whose first range is from1 to to1 and whose sixth range is fixed at 10 to 12, so
// tests can check END06 and the trailing "1012" of the sent line. Ranges two to five stay at their
// default.
FloorZoneInput zone(const QString& code, const QString& from1, const QString& to1)
{
    FloorZoneInput in;
    in.code = code;
    in.description = QStringLiteral("Lobby");
    in.from[0] = from1;
    in.to[0] = to1;
    in.from[5] = QStringLiteral("10");
    in.to[5] = QStringLiteral("12");
    return in;
}

class FloorRules : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        // When the base setup skips the test, the body does not run, so the editors are not built.
        if (IsSkipped())
            return;
        zones = std::make_unique<TFloorZones>(*module, boxes, sendData);
        access = std::make_unique<TFloorAccess>(*module, boxes, sendData);
    }

    // findKey moves the table cursor to the row that fieldText then reads. A missing key gives
    // "(none)", so the same helper can confirm a delete.
    QString field(ClientTable id, const QString& code, const QString& name)
    {
        db::Table& t = module->table(id);
        return t.findKey({code}) ? t.fieldText(name) : QStringLiteral("(none)");
    }

    std::unique_ptr<TFloorZones> zones;
    std::unique_ptr<TFloorAccess> access;
};

TEST_P(FloorRules, ZoneIsStoredAndSentToLiftControllersOnly)
{
    // The queued Yes answers the AddSendText question; without it the zone would be stored but no
    // job queued.
    boxes.answerNext(true);
    ASSERT_TRUE(zones->add(zone("5", "05", "05")));
    EXPECT_EQ(boxTexts(), QStringList{TFloorZones::AddSendText});
    EXPECT_EQ(field(ClientTable::FloorZone, "05", "END06"), "12");
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].operation, SendOp::AllFloorZone);
    // Expected line: prefix, code "05", range one "0505", 16 zeros for ranges two to five, then
    // "1012". That makes 24 payload digits after the code.
    EXPECT_EQ(sendData.jobs[0].lines,
              QStringList{"LIFT        0102" "05" "0505" + QString(16, u'0') + "1012"});
    EXPECT_EQ(TFloorZones::rangeText("10", "12"), "10 to 12");

    auto in = zones->beginModify("05");
    ASSERT_TRUE(in.has_value());
    EXPECT_EQ(in->to[5], "12");
    in->to[0] = "09";
    boxes.clear();
    boxes.answerNext(true);
    ASSERT_TRUE(zones->modify(*in));
    EXPECT_EQ(boxTexts(), QStringList{TFloorZones::AddSendText});
    ASSERT_EQ(sendData.jobs.size(), 2u);
    // mid(16, 6) skips the 16-character prefix and takes the code and the first range: "05", "05"
    // and the new end "09".
    EXPECT_EQ(sendData.jobs[1].lines.value(0).mid(16, 6), "050509");

    boxes.clear();
    boxes.answerNext(true);
    ASSERT_TRUE(zones->remove("05"));
    EXPECT_EQ(boxTexts(), QStringList{TFloorZones::ConfirmDeleteText});
    EXPECT_FALSE(zones->zoneOf("05").has_value());
    ASSERT_EQ(sendData.jobs.size(), 3u);
    // A deleted zone is sent as its code followed by 24 zeros, which blanks all six ranges.
    EXPECT_EQ(sendData.jobs[2].lines, QStringList{"LIFT        0102" "05" + QString(24, u'0')});
}

TEST_P(FloorRules, ZoneRefusals)
{
    // No Yes is queued, so this add stores the row without sending, and the job list is still
    // empty at the end.
    ASSERT_TRUE(zones->add(zone("5", "01", "02")));
    const int rows = module->table(ClientTable::FloorZone).recordCount();
    struct Case {
        const char* what;
        std::function<bool()> act;
        QString text;
    };
    // Codes are padded to two digits, so "1" collides with seeded "01". Zone 00 may not be
    // modified, and zone 01 may be neither modified nor deleted. An end before its start, such as
    // 05 to 03, is refused.
    const std::vector<Case> cases{
        {"blank", [&] { return zones->add(zone("", "00", "00")); }, TFloorZones::BlankCodeText},
        {"range", [&] { return zones->add(zone("6", "05", "03")); }, TFloorZones::RangeText},
        {"existing", [&] { return zones->add(zone("5", "00", "00")); }, "[05 ] already exist in the list!"},
        {"seeded 01", [&] { return zones->add(zone("1", "00", "00")); }, "[01 ] already exist in the list!"},
        {"modify range", [&] { return zones->modify(zone("05", "09", "08")); }, TFloorZones::RangeText},
        {"modify 00", [&] { return zones->beginModify("00").has_value(); }, TFloorZones::FixedChangeText},
        {"modify 01", [&] { return zones->modify(zone("01", "00", "00")); }, TFloorZones::FixedChangeText},
        {"delete 01", [&] { return zones->remove("01"); }, TFloorZones::FixedDeleteText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        EXPECT_FALSE(c.act());
        EXPECT_EQ(boxTexts(), QStringList{c.text});
    }
    // After every refusal, the row count and the first ranges of zones 05 and 01 are still as
    // seeded.
    EXPECT_EQ(module->table(ClientTable::FloorZone).recordCount(), rows);
    EXPECT_EQ(field(ClientTable::FloorZone, "05", "END01"), "02");
    EXPECT_EQ(field(ClientTable::FloorZone, "01", "END01"), "99");
    EXPECT_TRUE(sendData.jobs.empty());
}

TEST_P(FloorRules, PanelsAreDoorsZeroAndFourOfLiftControllers)
{
    boxes.answerNext(true);
    ASSERT_TRUE(access->add(3, "Upper"));
    // A new level starts with all eight characters of C0102 at zero.
    EXPECT_EQ(field(ClientTable::FloorAccess, "03", "C0102"), "00000000");
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].operation, SendOp::AllFloorAccess);
    EXPECT_EQ(sendData.jobs[0].lines, QStringList{"LIFT        0102" "03" "00000000"});

    // Only doors 0 and 4 of the lift controller are listed as panels; door 4's row has number 2.
    const auto panels = access->panelRows("03");
    ASSERT_EQ(panels.size(), 2u);
    EXPECT_EQ(panels[0].name, "LIFT-0");
    EXPECT_EQ(panels[1].name, "LIFT-4");
    EXPECT_EQ(panels[1].number, 2);

    // Door 4's panel at characters 3-4, door 0's at 1-2; 5-8 carried along.
    module->table(ClientTable::FloorAccess).findKey({"03"});
    // The field is written directly so that characters 5-8 hold a marker the panel edits must
    // keep.
    module->table(ClientTable::FloorAccess).edit();
    module->table(ClientTable::FloorAccess).setFieldText("C0102", "0000ABCD");
    module->table(ClientTable::FloorAccess).post();
    ASSERT_TRUE(access->beginPanelChange("03", panels[1]).has_value());
    boxes.clear();
    boxes.answerNext(true);
    // Door 4's zone 7 becomes "07" at characters 3-4, giving "0007ABCD". The queued Yes sends that
    // value.
    ASSERT_TRUE(access->setPanelZone("03", panels[1], 7));
    EXPECT_EQ(boxTexts(), QStringList{TAccessLevels::UpdateSendText});
    // Door 0's zone 12 goes to characters 1-2, giving "1207ABCD". No Yes is queued this time, so
    // no job follows, and the last job still holds "0007ABCD".
    ASSERT_TRUE(access->setPanelZone("03", panels[0], 12));
    EXPECT_EQ(field(ClientTable::FloorAccess, "03", "C0102"), "1207ABCD");
    EXPECT_EQ(access->panelRows("03")[1].code, 7);
    ASSERT_EQ(sendData.jobs.size(), 2u);
    EXPECT_EQ(sendData.jobs[1].lines, QStringList{"LIFT        0102" "03" "0007ABCD"});

    ASSERT_TRUE(access->beginModify("03").has_value());
    // A description change stores the new text but queues no send job.
    ASSERT_TRUE(access->modify("03", "Roof"));
    EXPECT_EQ(field(ClientTable::FloorAccess, "03", "T_DESC"), "Roof");
    EXPECT_EQ(sendData.jobs.size(), 2u);

    boxes.clear();
    boxes.answerNext(true);
    // Removing a level asks two questions, first to confirm and then to send, so two Yes answers
    // are queued.
    boxes.answerNext(true);
    ASSERT_TRUE(access->remove("03"));
    EXPECT_EQ(boxTexts(), (QStringList{TAccessLevels::ConfirmDeleteText, TAccessLevels::DeleteSendText}));
    EXPECT_EQ(field(ClientTable::FloorAccess, "03", "T_NAME"), "(none)");
    ASSERT_EQ(sendData.jobs.size(), 3u);
    EXPECT_EQ(sendData.jobs[2].lines, QStringList{"LIFT        0102" "03" "00000000"});
}

TEST_P(FloorRules, FloorAccessRefusalsAndNoLiftController)
{
    ASSERT_TRUE(access->add(3, "Upper"));
    const LevelDoorRow panel = access->panelRows("03").at(0);
    struct Case {
        const char* what;
        std::function<bool()> act;
        QString text;
    };
    // The duplicate message quotes the number as given, unpadded. Level 00 may be neither edited
    // nor deleted, and level 01's panels may not be changed.
    const std::vector<Case> cases{
        {"existing", [&] { return access->add(3, "x"); }, "[3] already in used!!"},
        {"modify 00", [&] { return access->beginModify("00").has_value(); }, TAccessLevels::FixedEditText},
        {"panel of 01", [&] { return access->setPanelZone("01", panel, 4); }, TAccessLevels::FixedChangeText},
        {"delete 00", [&] { return access->remove("00"); }, TAccessLevels::FixedDeleteText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.clear();
        EXPECT_FALSE(c.act());
        EXPECT_EQ(boxTexts(), QStringList{c.text});
    }
    // The refused panel change left seeded level 01's field untouched.
    EXPECT_EQ(field(ClientTable::FloorAccess, "01", "C0102"), "01010101");

    // Without a lift controller nothing goes out.
    db::Table& controllers = module->table(ClientTable::Controller);
    ASSERT_TRUE(controllers.findKey({"LIFT"}));
    // With the LIFT controller row gone, sending is refused with NoControllerText and the level
    // has no panels to list.
    controllers.remove();
    boxes.clear();
    EXPECT_FALSE(access->sendLevel("03"));
    EXPECT_EQ(boxTexts(), QStringList{NoControllerText});
    EXPECT_TRUE(access->panelRows("03").empty());
    EXPECT_TRUE(sendData.jobs.empty());
}

GV_ON_BOTH_ENGINES(FloorRules);

}  // namespace
}  // namespace gv::config::test
