/*
 * Table-driven tests of how a command code and its reply become a verdict and an exit status, of
 * which codes expect no answer, and of how controller and door status strings become text rows
 * with one header row.
 */
#include "link/client/ReplyVerdict.h"

#include <gtest/gtest.h>

using namespace gv::link;

TEST(ReplyVerdict, AcceptedRefusedAndUnansweredByCommand)
{
    // Each case holds the code, whether an answer came, its text, the expected verdict and the
    // expected exit status: 0 accepted, 1 refused, 2 no answer.
    const struct {
        const char* code;
        bool received;
        const char* text;
        Verdict verdict;
        int exit;
    } cases[] = {
        {"SR1", true, "1", Verdict::Accepted, 0},
        {"SR1", true, "0", Verdict::Refused, 1},
        {"SR2", true, "1", Verdict::Accepted, 0},
        {"sr2", true, "0", Verdict::Refused, 1},
        {"SMD", true, "1", Verdict::Accepted, 0},
        {"SMD", true, "0", Verdict::Refused, 1},
        {"SLS", true, "Connected", Verdict::Accepted, 0},
        {"SLS", true, "Wrong Password!", Verdict::Refused, 1},
        {"SR3", true, "0", Verdict::Accepted, 0},  // an answer to a question: not pending
        {"SLC", true, "0", Verdict::Accepted, 0},
        {"SSD", true, "", Verdict::Accepted, 0},   // bus 4 has no doors
        {"SQ1", true, "20040309080000", Verdict::Accepted, 0},
        {"SQ1", false, "", Verdict::NoAnswer, 2},
        {"SR1", false, "", Verdict::NoAnswer, 2},
    };
    for (const auto& c : cases) {
        // The ok field is false in every case, so each verdict here comes from the code, the text
        // and the received flag.
        const Verdict v = verdictOf(c.code, CommandReply{false, c.text, c.received});
        EXPECT_EQ(v, c.verdict) << c.code << " " << c.text;
        EXPECT_EQ(exitStatusOf(v), c.exit) << c.code << " " << c.text;
    }
    // Codes that expect no answer at all.
    for (const char* code : {"SCD", "SCM", "SPT", "SRC", "SRD", "SOS", "SOE"})
        EXPECT_TRUE(isUnanswered(code)) << code;
    for (const char* code : {"SMD", "SR1", "SQ1", "SSC"})
        EXPECT_FALSE(isUnanswered(code)) << code;
    // A command sent without waiting counts as success.
    EXPECT_EQ(exitStatusOf(Verdict::Sent), 0);
}

TEST(ReplyVerdict, StatusStringsBecomeRows)
{
    // The 64 characters cover 4 buses of 16 units at index bus × 16 + unit, so index 17 is bus 1,
    // unit 1.
    QString controllers(64, u'N');
    controllers[3] = u'U';   // bus 0 unit 3
    controllers[17] = u'D';  // bus 1 unit 1
    ControllerStatusTable names;
    names.load({{"0", "3", "Entrance"}, {"1", "1", "Warehouse"}});
    const auto cells = [](const QString& row) { return row.split(u' ', Qt::SkipEmptyParts); };
    const QStringList rows = controllerStatusRows(controllers, &names);
    ASSERT_EQ(rows.size(), 65);
    EXPECT_EQ(cells(rows[0]), (QStringList{"BUS", "UNIT", "NAME", "STATE"}));
    EXPECT_EQ(cells(rows[1 + 3]), (QStringList{"00", "03", "Entrance", "up"}));
    EXPECT_EQ(cells(rows[1 + 17]), (QStringList{"01", "01", "Warehouse", "down"}));
    // An unnamed unit shows "-", and a character other than U or D reads as undefined.
    EXPECT_EQ(cells(rows[1 + 63]), (QStringList{"03", "15", "-", "undefined"}));
    EXPECT_EQ(cells(controllerStatusRows(controllers)[1 + 3]), (QStringList{"00", "03", "-", "up"}));

    // For one bus, door index i is unit i / 16 and door i % 16, so index 179 is unit 11, door 3.
    QString doors(180, u'N');
    doors[16 + 2] = u'A';  // unit 1 door 2
    doors[5] = u'U';
    DoorNameTable doorNames;
    doorNames.load({{"2", "1", "2", "Lab"}});
    const QStringList doorRows = doorStatusRows(2, doors, &doorNames);
    ASSERT_EQ(doorRows.size(), 181);
    EXPECT_EQ(cells(doorRows[1 + 18]), (QStringList{"02", "01", "02", "Lab", "alarm"}));
    // On a door row, U reads as normal rather than up.
    EXPECT_EQ(cells(doorRows[1 + 5]), (QStringList{"02", "00", "05", "-", "normal"}));
    EXPECT_EQ(cells(doorRows[1 + 179]), (QStringList{"02", "11", "03", "-", "undefined"}));
}
