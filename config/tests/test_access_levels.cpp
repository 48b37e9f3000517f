/*
 * Tests the access-level rules of TAccessLevels on the LevelTest site, which has two controllers
 * with doors 0, 3 and 4 each, and runs every case on both engines. Each case drives the rules
 * object, then checks three things: the Access table's columns, the message boxes recorded in
 * order, and the jobs the recording send-data run collected. A level is keyed by its two-digit
 * code. It holds one 64-character column per controller, two characters for each of 32 doors. A
 * send produces one job per controller of the site, in controller order.
 */
#include "config/tests/LevelFixture.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "config/AccessLevels.h"
#include "download/Lines.h"

#include <gtest/gtest.h>

namespace gv::config::test {
namespace {

using client::ClientTable;
using download::SendOp;

// Stored as dd/MM/yyyy ("01/03/2019") and sent as ddMMyyyy ("01032019"), as the checks below
// expect.
const DateRange Year2019{QDate(2019, 3, 1), QDate(2019, 12, 31)};

// Builds a fresh TAccessLevels over the fixture's module, boxes and recording send-data run for
// each case.
class AccessLevelRules : public LevelTest {
protected:
    void SetUp() override
    {
        LevelTest::SetUp();
        if (IsSkipped())
            return;
        // Built only after the base SetUp returned unskipped, so a skipped engine never touches
        // the rules object.
        levels = std::make_unique<TAccessLevels>(*module, boxes, sendData);
    }

    LevelDoorRow door(const QString& name)
    {
        // Door rows are taken from level "00", which lists every door of the site; each fixture
        // door name is unique.
        for (const LevelDoorRow& d : levels->doorRows(QStringLiteral("00")))
            if (d.name == name)
                return d;
        // Records a failure but returns an empty row, so the calling case goes on and fails at its
        // own checks.
        ADD_FAILURE() << "no door " << name.toStdString();
        return {};
    }

    QString column(const QString& code, const QString& name)
    {
        db::Table& t = module->table(ClientTable::Access);
        // "(none)" marks a missing level row, which is how the delete test tells the row is gone.
        return t.findKey({code}) ? t.fieldText(name) : QStringLiteral("(none)");
    }

    std::unique_ptr<TAccessLevels> levels;
};

TEST_P(AccessLevelRules, AddedLevelIsStoredAndSentWhole)
{
    boxes.answerNext(true);
    ASSERT_TRUE(levels->add(5, QStringLiteral("Office"), Year2019));
    EXPECT_EQ(boxTexts(), QStringList{TAccessLevels::AddSendText});
    EXPECT_EQ(column("05", "T_SDATE"), "01/03/2019");
    EXPECT_EQ(column("05", "T_EDATE"), "31/12/2019");
    // A new level starts with every door column all zeros: 32 doors of 2 characters each.
    EXPECT_EQ(column("05", "C0102"), QString(64, u'0'));
    EXPECT_EQ(column("05", "C0000"), QString(64, u'0'));

    // One job per controller, each carrying every door of its column.
    ASSERT_EQ(sendData.jobs.size(), 2u);
    // Jobs come in the order FRONT (bus 0, unit 3) then LIFT (bus 1, unit 2).
    const std::vector<std::pair<int, int>> targets{{0, 3}, {1, 2}};
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(sendData.jobs[i].operation, SendOp::AccessLevel);
        EXPECT_EQ(std::pair(sendData.jobs[i].bus, sendData.jobs[i].unit), targets[i]);
        // Each line is the code (2), start ddMMyyyy (8), end ddMMyyyy (8) and the 64-character
        // column, 82 characters in all.
        EXPECT_EQ(sendData.jobs[i].lines, QStringList{"05" "01032019" "31122019" + QString(64, u'0')});
    }
}

TEST_P(AccessLevelRules, DoorZoneSetsItsTwoCharactersAndReachesEveryDoor)
{
    ASSERT_TRUE(levels->add(5, QStringLiteral("Office"), Year2019));
    struct Case {
        const char* door;
        int zone;
        const char* column;
        // Door n sits at character 2n; for example LIFT-3 is at 6 and FRONT-4 is at 8.
        int at;  // 0-based character
        const char* text;
    };
    const std::vector<Case> cases{
        {"LIFT-3", 7, "C0102", 6, "07"},
        {"LIFT-0", 12, "C0102", 0, "12"},
        {"FRONT-4", 150, "C0003", 8, "99"},  // limited to 99
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.door);
        const LevelDoorRow d = door(c.door);
        // A door change must be opened with beginDoorChange before setDoorZone writes it.
        ASSERT_TRUE(levels->beginDoorChange("05", d).has_value());
        ASSERT_TRUE(levels->setDoorZone("05", d, c.zone));
        EXPECT_EQ(column("05", c.column).mid(c.at, 2), c.text);
        EXPECT_EQ(column("05", c.column).size(), 64);
    }
    // After LIFT-0 gets 12 and LIFT-3 gets 7, doors 0 to 3 read "12", "00", "00", "07".
    EXPECT_EQ(column("05", "C0102").left(8), "12000007");

    const auto rows = levels->doorRows("05");
    ASSERT_EQ(rows.size(), 6u);
    // Door rows are numbered from 1.
    EXPECT_EQ(rows[0].number, 1);
    for (const LevelDoorRow& r : rows)
        if (r.name == u"LIFT-3")
            EXPECT_EQ(r.code, 7);

    // A door past the level's buses is listed without a zone and takes none.
    addDoor("FAR-0", "2", "1", "0");
    // Bus 2 has no column in the level, so its row carries code 0. beginDoorChange answers 0 for
    // it and setDoorZone refuses it.
    const LevelDoorRow far2 = door("FAR-0");
    EXPECT_EQ(far2.bus, 2);
    EXPECT_EQ(far2.code, 0);
    EXPECT_EQ(levels->beginDoorChange("05", far2), std::optional<int>(0));
    EXPECT_FALSE(levels->setDoorZone("05", far2, 4));

    // Doors past 7 travel too: the line keeps the whole column.
    const LevelDoorRow far{1, "FAR", 0, 3, 12, 0};
    ASSERT_TRUE(levels->setDoorZone("05", far, 9));
    sendData.jobs.clear();
    ASSERT_TRUE(levels->sendLevel("05"));
    ASSERT_EQ(sendData.jobs.size(), 2u);
    // value(0) yields an empty string if the job carries no line, so the size check fails instead
    // of crashing.
    const QString front = sendData.jobs[0].lines.value(0);
    EXPECT_EQ(front.size(), download::lines::AccessLineLength);
    // The 18-character prefix (code plus both dates) is followed by door 12 at 2 × 12 = 24.
    EXPECT_EQ(front.mid(18 + 24, 2), "09");
}

TEST_P(AccessLevelRules, RefusalsLeaveTheTableAlone)
{
    ASSERT_TRUE(levels->add(5, QStringLiteral("Office"), Year2019));
    addRow(ClientTable::Access, {{"T_NAME", "7"}, {"T_DESC", "Old"}});
    // The row count is kept to show that none of the refusals below adds or removes a row.
    const int rows = module->table(ClientTable::Access).recordCount();
    const LevelDoorRow d = door("LIFT-3");
    struct Case {
        const char* what;
        std::function<bool()> act;
        QString text;
    };
    // Codes 00 and 01 are fixed levels. Each case must return false and show exactly the one box
    // text given.
    const std::vector<Case> cases{
        {"existing 05", [&] { return levels->isFree(5); }, "[5] already in used!!"},
        {"existing plain 7", [&] { return levels->add(7, "x", Year2019); }, "[7] already in used!!"},
        {"modify 00", [&] { return levels->beginModify("00").has_value(); }, TAccessLevels::FixedEditText},
        {"modify 01", [&] { return levels->modify({"01", "x", Year2019}); }, TAccessLevels::FixedEditText},
        {"door of 01", [&] { return levels->beginDoorChange("01", d).has_value(); }, TAccessLevels::FixedChangeText},
        {"set door of 00", [&] { return levels->setDoorZone("00", d, 5); }, TAccessLevels::FixedChangeText},
        {"delete 00", [&] { return levels->remove("00"); }, TAccessLevels::FixedDeleteText},
        {"delete 01", [&] { return levels->remove("01"); }, TAccessLevels::FixedDeleteText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Boxes are cleared each time, so every case's text is checked on its own.
        boxes.clear();
        EXPECT_FALSE(c.act());
        EXPECT_EQ(boxTexts(), QStringList{c.text});
    }
    boxes.clear();
    // An empty code is refused without any box.
    EXPECT_FALSE(levels->beginModify("").has_value());
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(module->table(ClientTable::Access).recordCount(), rows);
    // Fixed level 01 keeps zone 01 on every door of LIFT.
    EXPECT_EQ(column("01", "C0102"), QString("01").repeated(32));
    EXPECT_TRUE(levels->isFree(6));
    EXPECT_TRUE(sendData.jobs.empty());
}

TEST_P(AccessLevelRules, ModifyKeepsDatesWithinTheLastEndDate)
{
    ASSERT_TRUE(levels->add(5, QStringLiteral("Office"), Year2019));
    auto edit = levels->beginModify("05");
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(edit->description, "Office");
    EXPECT_EQ(edit->range.from, Year2019.from);
    EXPECT_EQ(edit->range.to, Year2019.to);

    edit->description = "Night";
    // An end in 2150 is past the last allowed date and is stored as 31/12/2099.
    edit->range.to = QDate(2150, 6, 15);
    boxes.clear();
    boxes.answerNext(true);
    ASSERT_TRUE(levels->modify(*edit));
    EXPECT_EQ(boxTexts(), QStringList{TAccessLevels::UpdateSendText});
    EXPECT_EQ(column("05", "T_DESC"), "Night");
    EXPECT_EQ(column("05", "T_EDATE"), "31/12/2099");
    ASSERT_EQ(sendData.jobs.size(), 2u);
    // Characters 2 to 17 hold the start and end dates that follow the code.
    EXPECT_EQ(sendData.jobs[0].lines.value(0).mid(2, 16), "0103201931122099");

    // 2021 is no longer cut back to 2020.
    EXPECT_EQ(limitedRange({QDate(2019, 1, 1), QDate(2021, 6, 15)}).to, QDate(2021, 6, 15));
    // followStart moves an end that lies before the start onto the start, and keeps a later end.
    EXPECT_EQ(followStart({QDate(2019, 5, 1), QDate(2019, 4, 1)}).to, QDate(2019, 5, 1));
    EXPECT_EQ(followStart({QDate(2019, 5, 1), QDate(2019, 6, 1)}).to, QDate(2019, 6, 1));
}

TEST_P(AccessLevelRules, DeleteAndSendRefusals)
{
    ASSERT_TRUE(levels->add(5, QStringLiteral("Office"), Year2019));
    boxes.clear();
    // Two yes answers are queued, one for the delete confirmation and one for the send prompt, in
    // the order checked below.
    boxes.answerNext(true);
    boxes.answerNext(true);
    ASSERT_TRUE(levels->remove("05"));
    EXPECT_EQ(boxTexts(), (QStringList{TAccessLevels::ConfirmDeleteText, TAccessLevels::DeleteSendText}));
    EXPECT_EQ(column("05", "T_NAME"), "(none)");
    ASSERT_EQ(sendData.jobs.size(), 2u);
    // A deleted level goes out as its code and 80 zeros (16 date characters plus the 64-character
    // column), once per controller.
    EXPECT_EQ(allLines(sendData.jobs), QStringList(2, "05" + QString(80, u'0')));

    // A controller past bus 1 stops the whole send.
    ASSERT_TRUE(levels->add(6, QStringLiteral("Lab"), Year2019));
    // The refusal names the controller ("FAR") and happens before any job is recorded.
    addController("FAR", "2", "1", "0");
    sendData.jobs.clear();
    boxes.clear();
    EXPECT_FALSE(levels->sendLevel("06"));
    EXPECT_EQ(boxTexts(), QStringList{"FAR Invalid Bus No !"});
    EXPECT_TRUE(sendData.jobs.empty());

    // A cancelled run stops the rest.
    module->table(ClientTable::Controller).findKey({"FAR"});
    // findKey places the cursor on FAR so remove deletes that row, which lets the send pass the
    // bus check again.
    module->table(ClientTable::Controller).remove();
    // The recording run is set to cancel at 1. Only one job is recorded, yet sendLevel still
    // returns true.
    sendData.cancelAt = 1;
    EXPECT_TRUE(levels->sendLevel("06"));
    EXPECT_EQ(sendData.jobs.size(), 1u);
}

// Instantiates the parameterised cases above once per engine.
GV_ON_BOTH_ENGINES(AccessLevelRules);

}  // namespace
}  // namespace gv::config::test
