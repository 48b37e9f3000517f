// What "Download Settings" and "Update Card Info" hand to the send-data run.
#include "download/DownloadPlan.h"
#include "download/Lines.h"
#include "download/tests/plans/DownloadFixture.h"

namespace gv::download {
namespace {

using test::DownloadTest;

// Turns operations into ints to compare with RecordingSendData::operations().
std::vector<int> ops(std::initializer_list<SendOp> list)
{
    std::vector<int> out;
    for (SendOp op : list)
        out.push_back(int(op));
    return out;
}

class TransmitParamTest : public DownloadTest {
protected:
    // A fresh plan each call over the recording run, the fixture's boxes and its fixed clock.
    TTransmitParam plan() { return TTransmitParam(*module, sendData, boxes, clock); }
    // The first recorded job with this operation, or nullptr if none ran.
    const SendJob* jobOf(SendOp op) const
    {
        for (const SendJob& j : sendData.jobs)
            if (j.operation == op)
                return &j;
        return nullptr;
    }
};

TEST_P(TransmitParamTest, TotalResetOfAKorvexRunsEveryStepInOrderWithLinesOfTheirLength)
{
    addController("Gate", "0", "3", "6");
    // Door rows match their controller whether bus and address are written "0"/"3" or "00"/"03",
    // so Gate gets two doors; "Other" belongs to unit 4.
    addDoor("Gate-In", "0", "3", "0");
    addDoor("Gate-Out", "00", "03", "1");
    addDoor("Other", "0", "4", "0");
    addCard({.card = "100001"});
    // The blank in PIN "12 4" goes out as "0", as the second fast-install line shows.
    addCard({.card = "100002", .pin = "12 4", .active = "N"});
    addRow(client::ClientTable::Holiday1, {{"T_DATE", "1225"}, {"T_DESC", "Christmas"}});

    EXPECT_EQ(plan().send({"Gate"}, TransmitSetting::SendAllWithCards), SendOutcome::Done);
    // Fifteen jobs, compared by numeric operation value in the order they ran.
    EXPECT_EQ(sendData.operations(), (std::vector<int>{45, 46, 47, 29, 28, 24, 26, 41, 42, 21, 23, 31, 33, 12, 6}));
    EXPECT_TRUE(boxes.shown().empty());

    const struct {
        SendOp op;
        int lines;
        int length;
    } expected[] = {
        {SendOp::DoorParameters, 2, lines::DoorLineLength},  {SendOp::GlobalSetting, 1, lines::GlobalLineLength},
        {SendOp::TimeZone, 2, lines::TimeZoneLineLength},    {SendOp::HolidayOne, 1, lines::HolidayLineLength},
        {SendOp::HolidayTwo, 1, lines::HolidayLineLength},   {SendOp::TimeSet, 2, lines::TimeSetLineLength},
        {SendOp::AccessLevel, 2, lines::AccessLineLength},   {SendOp::FastInstallCard, 2, lines::FastInstallLineLength},
    };
    for (const auto& e : expected) {
        const SendJob* j = jobOf(e.op);
        // A missing operation ends the test here, before the pointer is read.
        ASSERT_NE(j, nullptr) << int(e.op);
        EXPECT_EQ(j->lines.size(), e.lines) << int(e.op);
        for (const QString& l : j->lines)
            EXPECT_EQ(l.size(), e.length) << int(e.op) << ' ' << l.toStdString();
    }
    // Every job, with or without lines, goes to bus 0, unit 3.
    for (const SendJob& j : sendData.jobs) {
        EXPECT_EQ(j.bus, 0);
        EXPECT_EQ(j.unit, 3);
    }
    EXPECT_EQ(jobOf(SendOp::DoorParameters)->lines[1].left(1), "2");
    // The date, then 29 groups of "0000": 4 + 116 = 120 characters.
    EXPECT_EQ(jobOf(SendOp::HolidayOne)->lines[0], "1225" + QStringLiteral("0000").repeated(29));
    // Level "01", then start and end dates as ddMMyyyy.
    EXPECT_EQ(jobOf(SendOp::AccessLevel)->lines[1].left(18), "01" "01012001" "31122099");
    // Each line is 14 characters: eight for the card, then "1204" for the blank-holding PIN, then
    // two more.
    EXPECT_EQ(jobOf(SendOp::FastInstallCard)->lines, (QStringList{"10000101" "0000" "00", "10000201" "1204" "10"}));
    // The clear job goes with an empty extra.
    EXPECT_EQ(jobOf(SendOp::ClearTimeZone)->extra, "");
}

TEST_P(TransmitParamTest, ModelsDecideInterlockFloorsAndHowCardsGo)
{
    addController("Lift", "1", "2", "A");
    // Pair alone has its interlock flag set.
    addController("Pair", "0", "5", "9", "Y");
    addController("Tav", "0", "6", "2");
    addDoor("Lift-0", "1", "2", "0");
    addDoor("Pair-0", "0", "5", "0");
    addDoor("Tav-0", "0", "6", "0");
    addCard({.card = "100001", .floor = "3"});

    // The twelve jobs every model runs for SendAllWithoutCards; the lift and interlock cases
    // append to them.
    const std::vector<int> resetOps = ops({SendOp::ClearAntiPassback, SendOp::ClearLockOut, SendOp::DoorParameters,
                                           SendOp::GlobalSetting, SendOp::ClearTimeZone, SendOp::TimeZone,
                                           SendOp::HolidayOne, SendOp::HolidayTwo, SendOp::ClearTimer,
                                           SendOp::TimeSet, SendOp::ClearAccessLevel, SendOp::AccessLevel});
    const auto plus = [&](std::initializer_list<SendOp> more) {
        std::vector<int> v = resetOps;
        for (int op : ops(more))
            v.push_back(op);
        return v;
    };
    // An empty list means the setting sends nothing for that model, yet the outcome is still Done.
    const struct {
        const char* controller;
        TransmitSetting setting;
        std::vector<int> operations;
    } cases[] = {
        {"Lift", TransmitSetting::SendAllWithoutCards,
         plus({SendOp::ClearFloorZone, SendOp::FloorZone, SendOp::ClearFloorAccess, SendOp::FloorAccess})},
        {"Pair", TransmitSetting::SendAllWithoutCards, plus({SendOp::Interlock})},
        {"Tav", TransmitSetting::SendAllWithoutCards, resetOps},
        {"Tav", TransmitSetting::InterlockStatus, {}},
        {"Tav", TransmitSetting::FloorZone, {}},
        {"Pair", TransmitSetting::FloorAccessList, {}},
        {"Tav", TransmitSetting::CardUserList, ops({SendOp::ClearCardDb, SendOp::InstallCard})},
        {"Lift", TransmitSetting::ClearMemory, ops({SendOp::ClearMemory})},
    };
    for (const auto& c : cases) {
        // Jobs are cleared so each case sees only its own.
        sendData.jobs.clear();
        EXPECT_EQ(plan().send({c.controller}, c.setting), SendOutcome::Done) << c.controller;
        EXPECT_EQ(sendData.operations(), c.operations) << c.controller << ' ' << int(c.setting);
    }

    sendData.jobs.clear();
    plan().send({"Pair"}, TransmitSetting::InterlockStatus);
    ASSERT_EQ(sendData.jobs.size(), 1u);
    // Pair's interlock flag "Y" goes out as "1".
    EXPECT_EQ(sendData.jobs[0].extra, "1");

    sendData.jobs.clear();
    plan().send({"Lift"}, TransmitSetting::FloorAccessList);
    ASSERT_EQ(sendData.jobs.size(), 2u);
    // Of the two jobs, the second carries these two lines, addressed to the lift at bus 1, unit 2.
    EXPECT_EQ(sendData.jobs[1].lines, (QStringList{"0000000000", "0101010101"}));
    EXPECT_EQ(sendData.jobs[1].bus, 1);
    EXPECT_EQ(sendData.jobs[1].unit, 2);

    // A card group per card for the other models: five lines.
    sendData.jobs.clear();
    plan().send({"Tav"}, TransmitSetting::CardUserList);
    ASSERT_EQ(sendData.jobs.size(), 2u);
    // Card 100001 throughout, with its default level "01" and PIN "0000" in the first two lines
    // and its floor "3" ending the last.
    EXPECT_EQ(sendData.jobs[1].lines, (QStringList{"10000101", "1000010000", "1000010", "1000010", "10000103"}));
}

TEST_P(TransmitParamTest, InvalidBusEndsTheSendAndMissingControllersAreSkipped)
{
    addController("First", "0", "1", "2");
    addController("Far", "02", "1", "2");
    addController("Last", "1", "1", "2");
    // "Gone" has no row and is passed over without a box; "Far" has bus "02", which ends the send
    // with InvalidBus before "Last" is reached.
    EXPECT_EQ(plan().send({"First", "Gone", "Far", "Last"}, TransmitSetting::ClearLockedOut), SendOutcome::InvalidBus);
    ASSERT_EQ(sendData.jobs.size(), 1u);
    // Only First's job was run.
    EXPECT_EQ(sendData.jobs[0].unit, 1);
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.last().text, "Far Invalid Bus No !");
    EXPECT_EQ(boxes.last().title, "Gardova Client");
}

TEST_P(TransmitParamTest, ACancelledRunStopsEverythingAfterIt)
{
    addController("A1", "0", "1", "2");
    addController("A2", "0", "2", "2");
    addDoor("A1-0", "0", "1", "0");
    // The third run reports a cancel: the plan stops there and A2 is never sent to.
    sendData.cancelAt = 3;
    EXPECT_EQ(plan().send({"A1", "A2"}, TransmitSetting::SendAllWithoutCards), SendOutcome::Cancelled);
    EXPECT_EQ(sendData.operations(), ops({SendOp::ClearAntiPassback, SendOp::ClearLockOut, SendOp::DoorParameters}));
}

TEST_P(TransmitParamTest, NothingToSendWhenAControllerHasNoDoorsOrNoCards)
{
    addController("Bare", "0", "7", "5");
    EXPECT_EQ(plan().send({"Bare"}, TransmitSetting::IndividualDoor), SendOutcome::Done);
    EXPECT_TRUE(sendData.jobs.empty());
    // This text has a space before the dots; the card text below does not.
    EXPECT_EQ(boxTexts(), QStringList{"Nothing to send .."});

    boxes.clear();
    // A card with letters is never collected, so the card database is cleared yet nothing
    // installs.
    addCard({.card = "ABCDEF"});
    EXPECT_EQ(plan().send({"Bare"}, TransmitSetting::CardUserList), SendOutcome::Done);
    EXPECT_EQ(sendData.operations(), ops({SendOp::ClearCardDb}));
    EXPECT_EQ(boxTexts(), QStringList{"Nothing to send.."});
}

GV_ON_BOTH_ENGINES(TransmitParamTest);

class UpdateCardInfoTest : public DownloadTest {
protected:
    void SetUp() override
    {
        DownloadTest::SetUp();
        if (IsSkipped())
            return;
        // Lift has type "A", Korv type "8".
        addController("Lift", "0", "2", "A");
        addController("Korv", "1", "4", "8");
        addCard({.card = "100001", .floor = "3"});
        // Level "07" is missing from the seeded tables, so every setting that checks levels leaves
        // this card out with a box.
        addCard({.card = "100002", .access = "07", .floor = "4"});
        // Inactive, ended before the clock's day and with its own PIN, so its flags and PIN differ
        // from 100001's.
        addCard({.card = "100003", .pin = "4321", .end = "2019/05/01", .active = "N"});
    }
    // Clears jobs and boxes first, so each call returns only its own jobs.
    std::vector<SendJob> send(const QString& controller, CardSetting setting, TCardWalk::Range range = {})
    {
        sendData.jobs.clear();
        boxes.clear();
        TUpdateCardInfo(*module, sendData, boxes, clock).send({controller}, setting, range);
        return sendData.jobs;
    }
};

TEST_P(UpdateCardInfoTest, EachSettingSendsItsLinesWithItsOperation)
{
    // Delete and the two clear settings send all three cards without checking levels, hence no box
    // for them.
    const QString missing = "[100002] - Access Level Setting Not Found!!";
    const struct {
        const char* controller;
        CardSetting setting;
        std::vector<int> operations;
        QStringList lines;  // of the last job
        QStringList boxes;
    } cases[] = {
        {"Korv", CardSetting::InstallCard, ops({SendOp::ClearCardDb, SendOp::FastInstallCard}),
         {"10000101000000", "10000301432111"}, {missing}},
        {"Lift", CardSetting::DeleteCard, ops({SendOp::DeleteCard}), {"100001", "100002", "100003"}, {}},
        {"Lift", CardSetting::DoorAccessibility, ops({SendOp::UpdateAccess}), {"10000101", "10000301"}, {missing}},
        {"Lift", CardSetting::FloorAccessibility, ops({SendOp::CardFloorAccess}), {"10000103", "10000301"}, {missing}},
        {"Korv", CardSetting::FloorAccessibility, {}, {}, {}},
        {"Lift", CardSetting::CardEnableFlag, ops({SendOp::CardEnableFlag}), {"1000010", "1000031"}, {missing}},
        {"Lift", CardSetting::CardExpiryStatus, ops({SendOp::ExpiryStatus}), {"1000010", "1000031"}, {missing}},
        {"Lift", CardSetting::UpdateCardPin, ops({SendOp::UpdateCardPin}), {"1000010000", "1000034321"}, {missing}},
        {"Lift", CardSetting::ClearCardAntiPassback, ops({SendOp::ClearCardAntiPassback}),
         {"100001", "100002", "100003"}, {}},
        {"Lift", CardSetting::ClearCardLockedOut, ops({SendOp::ClearCardLockOut}), {"100001", "100002", "100003"}, {}},
    };
    for (const auto& c : cases) {
        const std::vector<SendJob> jobs = send(c.controller, c.setting);
        std::vector<int> got;
        for (const SendJob& j : jobs)
            got.push_back(int(j.operation));
        EXPECT_EQ(got, c.operations) << c.controller << ' ' << int(c.setting);
        EXPECT_EQ(jobs.empty() ? QStringList() : jobs.back().lines, c.lines) << c.controller << ' ' << int(c.setting);
        EXPECT_EQ(boxTexts(), c.boxes) << c.controller << ' ' << int(c.setting);
    }
}

TEST_P(UpdateCardInfoTest, ARangeInstallsOnlyItsCardsWithoutClearingTheRest)
{
    // The range 100002 to 100003 still drops 100002 for its missing level, so only 100003 goes,
    // with no ClearCardDb before it.
    const std::vector<SendJob> jobs = send("Lift", CardSetting::InstallCard, {false, "100002", "100003"});
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(jobs[0].operation, SendOp::InstallCard);
    // One card group of five lines, each starting with the card number.
    EXPECT_EQ(jobs[0].lines, (QStringList{"10000301", "1000034321", "1000031", "1000031", "10000301"}));
    EXPECT_EQ(jobs[0].bus, 0);
    EXPECT_EQ(jobs[0].unit, 2);
}

GV_ON_BOTH_ENGINES(UpdateCardInfoTest);

}  // namespace
}  // namespace gv::download
