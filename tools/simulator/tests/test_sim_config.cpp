// The configuration a simulated controller keeps, and the code a swipe gets from it.
#include "tools/simulator/SimConfig.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace gv::sim;

namespace {

using Line = std::pair<QByteArray, QByteArray>;  // command, data

// Builds n '0' characters, the padding for empty slots in the fixed-width lines below; zeros(16),
// for example, is eight door zones of 00, or the two blank dates of an access level line.
QByteArray zeros(int n)
{
    return QByteArray(n, '0');
}

// Door 0: lock 05, open 10, zones 01/02, emergency pin 8362, master 807219,
// auto release tz 03, card+pin tz 04, emergency mode 02, pin mode off,
// card+pin on, security on, common pin off, pins 1111/05 and 2222/06, exit tz 07.
const QByteArray doorZero = QByteArray("1") + "05" + "10" + "01" + "02" + "00" + "8362" + "807219" + "03" + "04" + "00" +
                            "02" + "00" + "01" + "01" + "00" + "00" + "1111" + "05" + "2222" + "06" + "07" + "00";

// A global line of 68 characters. Going by the describe() output in the global case, characters 1
// to 3 hold lockout, antipassback and checkexpiry. They are followed by ten four-character pins
// (only 1234 filled), ten two-character pin time zones (only 01 filled) and the facility code
// 7777. Decide turns character 3 to '0' to switch expiry checking off.
const QByteArray globalLine = QByteArray("1") + "1" + "0" + "1" + "1234" + QByteArray(36, ' ') + "01" +
                              QByteArray(18, ' ') + "7777";

// Access level 05: doors 0..31, door n has zone n % 100 as two digits.
QByteArray levelLine()
{
    // Level number, then the from and to dates as DDMMYYYY, which describe() lists as 01/03/2019
    // and 31/12/2099.
    QByteArray l = "05" + QByteArray("01032019") + "31122099";
    for (int door = 0; door < 32; ++door)
        l += QByteArray::number(door).rightJustified(2, '0');
    return l;
}

// One line of the listing a line.
std::string text(const QStringList& lines)
{
    // Joining into one std::string makes a failed EXPECT_EQ show both whole listings as text, one
    // entry per line.
    return lines.join(u'\n').toStdString();
}

// Applies the lines in order to a fresh store and ignores each result, so a refused line shows
// only as a trailing 'rejected' entry in the listing, as StoreReject checks.
QStringList describeAfter(const std::vector<Line>& lines)
{
    SimConfig c;
    for (const auto& [cmd, data] : lines)
        c.apply(cmd, data);
    return c.describe();
}

// A command sequence and the whole describe() listing it must leave; later lines act on what
// earlier ones stored.
struct StoreCase {
    const char* name;
    std::vector<Line> lines;
    QStringList expected;
};

class StoreLines : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreLines, EachCommandStoresItsRecord)
{
    EXPECT_EQ(text(describeAfter(GetParam().lines)), text(GetParam().expected));
}

// The door part of the listing for levelLine(): zones 00 to 31 separated by spaces, built once at
// static initialisation.
const QString levelDoors = [] {
    QStringList z;
    for (int door = 0; door < 32; ++door)
        z << QString::number(door).rightJustified(2, u'0');
    return z.join(u' ');
}();

// Card commands start with the six-digit card number. A0 10000105 sets level 05, D0 adds pin 1234,
// F0 and E0 end in a 0/1 flag for expired and disabled, and h0 sets the floor level. In i0
// 10000203432110 the fields are level 03, pin 4321, disabled 1 and expired 0, while the floor 07
// set by h0 survives. Holiday dates are MMDD listed as DD/MM, and a second 80 line replaces the
// first list. A door line opening with ':' is stored as door 9, and its 51-character short form
// leaves exit-tz as --.
INSTANTIATE_TEST_SUITE_P(
    Commands, StoreLines,
    ::testing::Values(
        StoreCase{"card_group",
                  {{"A0", "10000105"}, {"D0", "1000011234"}, {"F0", "1000011"}, {"E0", "1000010"}, {"h0", "10000102"}},
                  {"card 100001 level 05 pin 1234 expired 1 disabled 0 floor 02"}},
        StoreCase{"fast_install_keeps_the_floor_level",
                  {{"A0", "10000201"}, {"h0", "10000207"}, {"i0", "10000203432110"}},
                  {"card 100002 level 03 pin 4321 expired 0 disabled 1 floor 07"}},
        StoreCase{"update_access_both_forms",
                  {{"i0", "10000301000000"}, {"H0", "10000304"}, {"i0", "10000401000000"}, {"02", "10000409"}},
                  {"card 100003 level 04 pin 0000 expired 0 disabled 0 floor 00",
                   "card 100004 level 09 pin 0000 expired 0 disabled 0 floor 00"}},
        StoreCase{"delete_card", {{"i0", "10000501000000"}, {"i0", "10000601000000"}, {"B0", "100005"}},
                  {"card 100006 level 01 pin 0000 expired 0 disabled 0 floor 00"}},
        StoreCase{"whole_access_line_reaches_doors_above_seven",
                  {{"40", levelLine()}},
                  {"level 05 from 01/03/2019 to 31/12/2099 doors " + levelDoors}},
        StoreCase{"access_delete_line_has_no_dates",
                  {{"40", "07" + zeros(16) + zeros(16)}},
                  {"level 07 from --/--/---- to --/--/---- doors 00 00 00 00 00 00 00 00"}},
        StoreCase{"time_set", {{"20", "02" + QByteArray("0800") + "1200" + "1300" + "1700" + "0000" + "0000"}},
                  {"timeset 02 08:00-12:00 13:00-17:00 00:00-00:00"}},
        StoreCase{"time_zone", {{"30", "02" + QByteArray("000202020202000301")}},
                  {"timezone 02 sun 00 mon 02 tue 02 wed 02 thu 02 fri 02 sat 00 hol1 03 hol2 01"}},
        StoreCase{"holidays_replace_the_list",
                  {{"80", "0101" + zeros(116)}, {"80", "12250501" + zeros(112)}, {"81", "0704" + zeros(116)}},
                  {"holidays1 25/12 01/05", "holidays2 04/07"}},
        StoreCase{"door_parameters_door_nine_and_short_form",
                  {{"10", doorZero}, {"10", ":" + doorZero.mid(1, 50)}},
                  {"door 0 lock 5 open 10 zones in 1 out 2 emergency 2 pin 8362 master 807219 autorelease-tz 03 "
                   "cardpin-tz 04 pinmode 0 cardpinmode 1 security 1 commonpin 0 pin1 1111 tz 05 pin2 2222 tz 06 exit-tz 07",
                   "door 9 lock 5 open 10 zones in 1 out 2 emergency 2 pin 8362 master 807219 autorelease-tz 03 "
                   "cardpin-tz 04 pinmode 0 cardpinmode 1 security 1 commonpin 0 pin1 1111 tz 05 pin2 2222 tz 06 exit-tz --"}},
        StoreCase{"global", {{"I0", globalLine}},
                  {"global lockout 1 antipassback 0 checkexpiry 1 facility 7777 pins 1234/01" +
                   QStringLiteral("     /  ").repeated(9)}},
        StoreCase{"floor_zone_floor_access_interlock",
                  {{"a0", "02" + QByteArray("0105") + "1020" + zeros(16)}, {"b0", "0201020000"}, {"P0", "1"}},
                  {"floorzone 02 01-05 10-20 00-00 00-00 00-00 00-00", "flooraccess 02 panels 01 02 rest 0000",
                   "interlock 1"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Each erase command empties what it names and nothing else.
TEST(StoreErase, EachEraseEmptiesItsOwnRecords)
{
    // One line of each kind that describe() lists, nine in all; the ASSERT below checks that
    // count, so each single erase must leave exactly eight.
    const std::vector<Line> everything = {
        {"i0", "10000101000000"}, {"40", levelLine()}, {"20", "0208001200" + zeros(16)},
        {"30", "02000202020202000000"}, {"a0", "02" + zeros(24)}, {"b0", "0201020000"},
        {"80", "1225" + zeros(116)}, {"10", doorZero}, {"I0", globalLine}};
    // Erase commands with the listing prefix each must remove; no case here erases only the door,
    // holiday or global record, which go only under 61, the one that empties the whole listing.
    const struct {
        const char* command;
        const char* gone;  // the describe() prefix that disappears; empty: everything
    } cases[] = {{"71", "card "}, {"41", "level "}, {"21", "timeset "}, {"31", "timezone "},
                 {"a1", "floorzone "}, {"b1", "flooraccess "}, {"61", ""}};
    const QStringList full = describeAfter(everything);
    ASSERT_EQ(full.size(), 9);
    for (const auto& c : cases) {
        // A fresh store for each case, so each erase is checked against all nine lines and no
        // earlier erase carries over.
        SimConfig config;
        for (const auto& [cmd, data] : everything)
            config.apply(cmd, data);
        EXPECT_EQ(config.apply(c.command, "").kind, SimApplyResult::Erased) << c.command;
        QStringList expected;
        // An empty prefix marks 61: expected stays empty, so the store must list nothing
        // afterwards.
        if (*c.gone) {
            for (const QString& line : full) {
                if (!line.startsWith(QLatin1String(c.gone)))
                    expected << line;
            }
            // Exactly one of the nine lines carries each prefix, so eight must remain.
            EXPECT_EQ(expected.size(), 8) << c.command;
        }
        EXPECT_EQ(text(config.describe()), text(expected)) << c.command;
    }
}

// Bad lines are refused whole and reported; the store keeps what it had.
TEST(StoreReject, ShortOrMalformedLinesChangeNothing)
{
    // Each case pairs a refused line with its exact reason text, covering short lines, non-digits,
    // out-of-range times, impossible dates, uninstalled cards, unknown doors and flags other than
    // 0 or 1.
    const struct {
        const char* command;
        QByteArray data;
        const char* reason;
    } cases[] = {
        {"20", "0112341300", "time set line shorter than 14 characters"},
        {"20", "022500120000000000000000", "time set line: time 2500 out of range"},
        {"30", "02000202x2020202000000", "time zone line: not digits at 9"},
        {"40", "05" + zeros(16) + "012", "access level line: 3 characters of door time zones"},
        {"40", "05310220190101202001", "access level line: no such date 31022019"},
        {"80", "1225000", "holiday line of 7 characters"},
        {"80", "1325" + zeros(116), "holiday line: no such date 1325"},
        {"A0", "12AB5601", "card line: not digits at 1"},
        {"A0", "1234", "card line shorter than 6 characters"},
        {"D0", "9999991234", "card 999999 is not installed"},
        {"E0", "1000012", "card line: flag 2 is not 0 or 1"},
        {"i0", "1000010100", "card line shorter than 12 characters"},
        {"10", "", "door line is empty"},
        {"10", "Z" + doorZero.mid(1), "door line: no door 'Z'"},
        {"10", doorZero.left(30), "door line shorter than 31 characters"},
        {"I0", globalLine.left(60), "global line shorter than 62 characters"},
        {"b0", "02010200", "floor access line shorter than 10 characters"},
    };
    for (const auto& c : cases) {
        SimConfig config;
        // Every case starts from a store holding one card, so "changes nothing" is checked against
        // a non-empty listing, and the D0 line meets a store without card 999999.
        config.apply("i0", "10000101000000");
        const QStringList before = config.describe();
        const SimApplyResult r = config.apply(c.command, c.data);
        EXPECT_EQ(r.kind, SimApplyResult::Rejected) << c.command << " " << c.data.constData();
        EXPECT_EQ(r.reason.toStdString(), c.reason) << c.command << " " << c.data.constData();
        QStringList expected = before;
        // A refused line is appended after the stored records as "rejected <command> <data>:
        // <reason>", so that entry is the only difference from before.
        expected << QStringLiteral("rejected %1 %2: %3")
                        .arg(QLatin1String(c.command), QString::fromLatin1(c.data), QLatin1String(c.reason));
        EXPECT_EQ(text(config.describe()), text(expected));
    }
}

// Commands the store does not keep return NotKept and leave configured() false; an erase sets it,
// even on a store with nothing in it.
TEST(StoreReject, CommandsItDoesNotKeepLeaveItUnconfigured)
{
    SimConfig c;
    for (const char* cmd : {"50", "O0", "K0", "J0", "G0", "C0", "11", "L0"})
        EXPECT_EQ(c.apply(cmd, "1").kind, SimApplyResult::NotKept) << cmd;
    EXPECT_FALSE(c.configured());
    EXPECT_EQ(c.apply("71", "").kind, SimApplyResult::Erased);
    EXPECT_TRUE(c.configured()) << "an erase counts: the controller has been set up";
}

TEST(StoreReject, KeepsOnlyTheLastRejectedLines)
{
    SimConfig c;
    // Lines "0", "1", "2" and so on are time-set data far too short to be kept.
    for (std::size_t i = 0; i < SimConfig::RejectedKept + 5; ++i)
        c.apply("20", QByteArray::number(qulonglong(i)));
    ASSERT_EQ(c.rejected().size(), SimConfig::RejectedKept);
    EXPECT_TRUE(c.rejected().front().startsWith(u"20 5:"));
}

// The decision a controller makes, from a store loaded as a download would.
class Decide : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Time set 02: office hours with a lunch break.
        apply("20", "02" + QByteArray("0800") + "1200" + "1300" + "1700" + "0000" + "0000");
        // Time zone 02: set 02 on weekdays, nothing at weekends and on holidays
        // of type I, free access on holidays of type II.
        apply("30", "02" + QByteArray("00") + "02" + "02" + "02" + "02" + "02" + "00" + "00" + "01");
        // Level 05: doors 0, 8, 19 in zone 02, door 1 none, door 12 free.
        QByteArray doors = zeros(40);
        // Forty zero characters cover doors 0 to 19; each listed door's two-digit zone goes at
        // offset door*2, e.g. door 19 at characters 38 and 39.
        for (const auto& [door, zone] : std::vector<std::pair<int, QByteArray>>{{0, "02"}, {8, "02"}, {12, "01"}, {19, "02"}})
            doors.replace(door * 2, 2, zone);
        apply("40", "05" + QByteArray("01012020") + "31122020" + doors);
        apply("80", "1225" + zeros(116));
        // List 1 holds 25 December and list 2 holds 2 May, which reach the hol1 and hol2 slots of
        // time zone 02.
        apply("81", "0502" + zeros(116));
        // After the card number come level, pin 1234, then the disabled and expired flags.
        apply("i0", "10000105123400");   // level 05
        apply("i0", "10000205123410");   // disabled
        apply("i0", "10000305123401");   // expired
        apply("i0", "10000477123400");   // level never downloaded
        apply("i0", "10000501123400");   // built-in free access
        apply("i0", "10000600123400");   // built-in no access
    }
    void apply(const QByteArray& cmd, const QByteArray& data)
    {
        // An ASSERT in a helper returns only from the helper, so SetUp goes on after a refused
        // line, though the test is still marked failed.
        ASSERT_NE(config.apply(cmd, data).kind, SimApplyResult::Rejected) << cmd.constData() << " " << data.constData();
    }
    static QDateTime at(const char* text)
    {
        // An unparsable string gives an invalid QDateTime, which EachOutcome stops on before
        // calling decide().
        return QDateTime::fromString(QLatin1String(text), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    SimConfig config;
};

TEST_F(Decide, EachOutcome)
{
    // decide() takes a reader, not a door: readers 0 and 4 both reach door 0, reader 1 reaches
    // door 1, readers 16 to 39 reach doors 8 to 19 as the named cases show, and reader 40 reaches
    // none.
    const struct {
        const char* name;
        int reader;
        const char* card;
        const char* when;
        SwipeCode code;
    } cases[] = {
        // Monday 14 December 2026
        {"in hours", 0, "100001", "2026-12-14 10:00:00", SwipeCode::Valid},
        {"second reader of door 0", 4, "100001", "2026-12-14 10:00:00", SwipeCode::Valid},
        {"door without a zone", 1, "100001", "2026-12-14 10:00:00", SwipeCode::WrongTimeZone},
        {"unknown card", 0, "999999", "2026-12-14 10:00:00", SwipeCode::UnknownCard},
        {"disabled", 0, "100002", "2026-12-14 10:00:00", SwipeCode::Inactive},
        {"expired", 0, "100003", "2026-12-14 10:00:00", SwipeCode::Expired},
        {"level not on the controller", 0, "100004", "2026-12-14 10:00:00", SwipeCode::WrongTimeZone},
        {"free access level at night", 5, "100005", "2026-12-13 03:00:00", SwipeCode::Valid},
        {"no access level", 0, "100006", "2026-12-14 10:00:00", SwipeCode::WrongTimeZone},
        {"weekend", 0, "100001", "2026-12-13 10:00:00", SwipeCode::WrongTimeZone},
        // Minute boundaries: the start and the whole end minute belong to the interval.
        {"before start", 0, "100001", "2026-12-14 07:59:59", SwipeCode::WrongTimeZone},
        {"at start", 0, "100001", "2026-12-14 08:00:00", SwipeCode::Valid},
        {"last second of end minute", 0, "100001", "2026-12-14 12:00:59", SwipeCode::Valid},
        {"minute after end", 0, "100001", "2026-12-14 12:01:00", SwipeCode::WrongTimeZone},
        {"second interval start", 0, "100001", "2026-12-14 13:00:00", SwipeCode::Valid},
        {"after the day", 0, "100001", "2026-12-14 17:01:00", SwipeCode::WrongTimeZone},
        // Holidays: Friday 25 December is type I (no access), Saturday 2 May type II (free).
        {"day before holiday", 0, "100001", "2026-12-24 10:00:00", SwipeCode::Valid},
        {"holiday type I", 0, "100001", "2026-12-25 10:00:00", SwipeCode::WrongTimeZone},
        {"holiday type II on a Saturday", 0, "100001", "2026-05-02 22:00:00", SwipeCode::Valid},
        // Doors 8 and up through readers 16..39.
        {"reader 16 is door 8", 16, "100001", "2026-12-14 10:00:00", SwipeCode::Valid},
        {"reader 17 is door 9", 17, "100001", "2026-12-14 10:00:00", SwipeCode::WrongTimeZone},
        {"reader 28 is door 12, free", 28, "100001", "2026-12-13 03:00:00", SwipeCode::Valid},
        {"reader 39 is door 19", 39, "100001", "2026-12-14 16:30:00", SwipeCode::Valid},
        {"reader 39 at the weekend", 39, "100001", "2026-12-13 16:30:00", SwipeCode::WrongTimeZone},
        {"reader 40 has no door", 40, "100001", "2026-12-14 10:00:00", SwipeCode::WrongTimeZone},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(at(c.when).isValid()) << c.when;
        // Compared as ints so that a failure prints plain numbers.
        EXPECT_EQ(int(config.decide(c.reader, c.card, at(c.when))), int(c.code)) << c.name;
    }
}

TEST_F(Decide, LevelDatesCountOnlyWhenTheGlobalSettingChecksThem)
{
    // Level 05 runs to 31/12/2020.
    EXPECT_EQ(config.decide(0, "100001", at("2026-12-14 10:00:00")), SwipeCode::Valid);
    apply("I0", globalLine);  // check expiry on
    EXPECT_EQ(config.decide(0, "100001", at("2026-12-14 10:00:00")), SwipeCode::Expired);
    EXPECT_EQ(config.decide(0, "100001", at("2020-12-14 10:00:00")), SwipeCode::Valid);
    EXPECT_EQ(config.decide(0, "100001", at("2020-12-31 10:00:00")), SwipeCode::Valid) << "the end day is valid";
    QByteArray noCheck = globalLine;
    // Character 3 is the checkexpiry flag, so this line differs from globalLine only by turning
    // expiry checking off.
    noCheck[3] = '0';
    apply("I0", noCheck);
    EXPECT_EQ(config.decide(0, "100001", at("2026-12-14 10:00:00")), SwipeCode::Valid);
}

TEST_F(Decide, StoredRecordsReplaceTheBuiltInCodes)
{
    EXPECT_EQ(config.decide(0, "100005", at("2026-12-13 03:00:00")), SwipeCode::Valid);
    // Nine "02" entries put every day and both holiday slots of zone 01 on time set 02, so Sunday
    // 03:00 falls outside it and 09:00 inside.
    apply("30", "01" + QByteArray("02").repeated(9));  // zone 01 becomes office hours
    EXPECT_EQ(config.decide(0, "100005", at("2026-12-13 03:00:00")), SwipeCode::WrongTimeZone);
    EXPECT_EQ(config.decide(0, "100005", at("2026-12-13 09:00:00")), SwipeCode::Valid);
    apply("31", "");
    EXPECT_EQ(config.decide(0, "100005", at("2026-12-13 03:00:00")), SwipeCode::Valid) << "erased: built-in again";
}

TEST_F(Decide, CardChangesTakeEffect)
{
    const QDateTime monday = at("2026-12-14 10:00:00");
    apply("E0", "1000011");
    EXPECT_EQ(config.decide(0, "100001", monday), SwipeCode::Inactive);
    apply("E0", "1000010");
    // Level 00 is the built-in no-access level, so the card, known and active, is reported as
    // WrongTimeZone.
    apply("H0", "10000100");
    EXPECT_EQ(config.decide(0, "100001", monday), SwipeCode::WrongTimeZone);
    apply("B0", "100001");
    EXPECT_EQ(config.decide(0, "100001", monday), SwipeCode::UnknownCard);
    // Erasing all cards also removes 100005, untouched until now, so it becomes UnknownCard.
    apply("71", "");
    EXPECT_EQ(config.decide(0, "100005", monday), SwipeCode::UnknownCard);
}

}  // namespace
