// The data lines that downloads hand to the send-data run.
#include "download/CardLines.h"
#include "download/Lines.h"

#include "testsupport/ScopedCodePage.h"

#include <gtest/gtest.h>

#include <QHash>

namespace gv::download {
namespace {

using namespace lines;
using Values = QHash<QString, QString>;

// Adapts a value map to the Fields lookup the line builders take. The lambda holds its own copy,
// and a missing column reads as an empty QString.
Fields fields(const Values& v)
{
    return [v](const QString& column) { return v.value(column); };
}

// A door row as the door editor writes a new door.
Values newDoor()
{
    // T_EMER "3" appears as "02" in the door line, and the Y/N mode flags appear as "01"/"00", as
    // the first door case traces.
    return {{"T_DOORNO", "0"},  {"T_LOCK", "05"},   {"T_OPEN", "10"},     {"T_INZONE", "00"}, {"T_OUTZONE", "00"},
            {"T_EPIN", "8362"}, {"T_MASTER", "807219"}, {"T_ALRTZ", "00"}, {"T_CPINTZ", "00"}, {"T_EMER", "3"},
            {"T_PINM", "N"},    {"T_CPM", "N"},     {"T_SEC", "Y"},       {"T_COMM", "Y"},    {"T_PIN1", "0000"},
            {"T_PIN1TZ", "00"}, {"T_PIN2", "0000"}, {"T_PIN2TZ", "00"},   {"T_EBTZ", "01"}};
}

// Returns a copy of v with each key of changes overwritten or added; v is taken by value, so the
// base map stays untouched.
Values with(Values v, const Values& changes)
{
    for (auto it = changes.begin(); it != changes.end(); ++it)
        v[it.key()] = it.value();
    return v;
}

// A code counts only when its trimmed text is all digits and below 100. Leading zeros are allowed
// ("0099" is 99), while signs, inner blanks, letters, empty text and numbers too large for an int
// all give 0.
TEST(CodeFields, DigitsBelowAHundredCountAndEverythingElseIsZero)
{
    const struct {
        const char* text;
        int number;
    } cases[] = {{"05", 5},   {"5", 5},   {" 7 ", 7}, {"99", 99}, {"0099", 99}, {"100", 0},
                 {"A1", 0},   {"", 0},    {"  ", 0},  {"-1", 0},  {"1 2", 0},   {"99999999999999999999999", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(codeNumber(c.text), c.number) << c.text;
        // code2 is the two-digit, zero-padded form of the same number: "5" gives "05" and "100"
        // gives "00".
        EXPECT_EQ(code2(c.text), QStringLiteral("%1").arg(c.number, 2, 10, QLatin1Char('0'))) << c.text;
    }
    // number2 turns anything outside 0..99 into "00".
    EXPECT_EQ(number2(100), "00");
    EXPECT_EQ(number2(-3), "00");
}

TEST(ControllerPrefix, NameIsCutToTwelveAndNumbersTakeTwoDigits)
{
    // The name is padded with blanks to twelve characters, then bus and unit take two digits each:
    // "Lobby" plus 7 blanks plus "00" plus "03" makes sixteen characters.
    EXPECT_EQ(controllerPrefix("Lobby", 0, 3), "Lobby       0003");
    // "A-very-long-tag" has fifteen characters, so only "A-very-long-" is kept before "01" and
    // "15".
    EXPECT_EQ(controllerPrefix("A-very-long-tag", 1, 15), "A-very-long-0115");
    // The access-level column for bus 1, unit 2 is "C" followed by the same two-digit pair.
    EXPECT_EQ(controllerColumn(1, 2), "C0102");

    // Widths count bytes of the installation's code page; a cut keeps whole characters.
    const test::ScopedCodePage gbk(u"GBK");
    ASSERT_TRUE(gbk.ok());
    const QString prefix = controllerPrefix(QString::fromUtf8("大门控制器一号机"), 0, 1);
    EXPECT_EQ(codepage::current().byteLength(prefix), 16);
    EXPECT_TRUE(prefix.endsWith("0001"));
}

// The door number becomes one character counted up from '1': 0 gives '1', 2 gives '3' and 9 gives
// ':'. Code fields follow the code rules, so "123" and "x5" become "00". PIN-style text is cut to
// its width ("836299" to "8362") or padded with blanks ("1" to "1   "), and T_ALRTZ "123" keeps
// its first two characters.
TEST(DoorLine, LaysOutEveryFieldAtItsPlace)
{
    const struct {
        const char* name;
        Values changes;
        DoorLineForm form;
        QString expected;
    } cases[] = {
        {"new door 0", {}, DoorLineForm::Full,
         "1" "05" "10" "00" "00" "00" "8362" "807219" "00" "00" "00" "02" "00" "00" "01" "01" "00"
         "0000" "00" "0000" "00" "01" "00"},
        {"door 2 with modes on", {{"T_DOORNO", "2"}, {"T_PINM", "Y"}, {"T_CPM", "Y"}, {"T_SEC", "N"},
                                  {"T_EMER", "1"}, {"T_INZONE", "3"}, {"T_OUTZONE", "4"}, {"T_PIN1", "1234"},
                                  {"T_PIN1TZ", "05"}, {"T_PIN2", "5678"}, {"T_PIN2TZ", "06"}, {"T_EBTZ", "07"}},
         DoorLineForm::Full,
         "3" "05" "10" "03" "04" "00" "8362" "807219" "00" "00" "00" "00" "01" "01" "00" "01" "00"
         "1234" "05" "5678" "06" "07" "00"},
        {"door 9 is a colon", {{"T_DOORNO", "9"}}, DoorLineForm::Full,
         ":" "05" "10" "00" "00" "00" "8362" "807219" "00" "00" "00" "02" "00" "00" "01" "01" "00"
         "0000" "00" "0000" "00" "01" "00"},
        {"blank emergency mode", {{"T_EMER", ""}}, DoorLineForm::Full,
         "1" "05" "10" "00" "00" "00" "8362" "807219" "00" "00" "00" "00" "00" "00" "01" "01" "00"
         "0000" "00" "0000" "00" "01" "00"},
        {"long and bad values stay in their fields",
         {{"T_LOCK", "123"}, {"T_OPEN", "x5"}, {"T_EPIN", "836299"}, {"T_MASTER", "80721999"},
          {"T_ALRTZ", "123"}, {"T_PIN1", "1"}},
         DoorLineForm::Full,
         "1" "00" "00" "00" "00" "00" "8362" "807219" "12" "00" "00" "02" "00" "00" "01" "01" "00"
         "1   " "00" "0000" "00" "01" "00"},
        {"anti-passback form ends after local pin 2", {{"T_INZONE", "11"}, {"T_OUTZONE", "12"}},
         DoorLineForm::AntiPassback,
         "1" "05" "10" "11" "12" "00" "8362" "807219" "00" "00" "00" "02" "00" "00" "01" "01" "00"
         "0000" "00" "0000" "00"},
    };
    for (const auto& c : cases) {
        const QString line = doorLine(fields(with(newDoor(), c.changes)), c.form);
        EXPECT_EQ(line, c.expected) << c.name;
        // Each form has its own fixed length, checked in every case so that a field spilling past
        // its width would show.
        EXPECT_EQ(line.size(), c.form == DoorLineForm::Full ? DoorLineLength : AntiPassbackDoorLineLength)
            << c.name;
    }
}

// The global line holds four flag characters, ten four-character pins, ten two-character pin zones
// and a four-character facility code: 4 + 40 + 20 + 4 characters.
TEST(GlobalLine, FlagsPinsZonesAndFacilityCode)
{
    Values seed{{"T_LO", "N"}, {"T_ANTIPB", "N"}, {"T_CHKEXPR", "N"}, {"T_CUST", "0000"}};
    for (int i = 1; i <= 10; ++i) {
        seed[QStringLiteral("T_PIN%1").arg(i)] = "0000";
        seed[QStringLiteral("T_PIN%1TZ").arg(i)] = "00";
    }
    const QString zeros40 = QString(40, u'0'), zeros20 = QString(20, u'0');
    EXPECT_EQ(globalLine(fields(seed)), "0100" + zeros40 + zeros20 + "0000");

    // Setting T_LO and T_CHKEXPR to Y changes the flags from 0100 to 1101. "12345" is cut to
    // "1234", "7" is padded to "7   ", "0305" is cut to "03" in the tenth zone slot, and "AB" is
    // padded to "AB  ".
    const Values changed = with(seed, {{"T_LO", "Y"}, {"T_CHKEXPR", "Y"}, {"T_PIN1", "12345"}, {"T_PIN2", "7"},
                                       {"T_PIN10TZ", "0305"}, {"T_CUST", "AB"}});
    const QString line = globalLine(fields(changed));
    EXPECT_EQ(line, "1101" "1234" "7   " + QString(32, u'0') + QString(18, u'0') + "03" + "AB  ");
    EXPECT_EQ(line.size(), GlobalLineLength);
}

// A time-zone line is the two-digit name followed by nine two-character fields. The name follows
// the code rules ("100" gives "00"), while the day fields are cut ("123" to "12") or padded with a
// blank ("1" to "1 ").
TEST(ScheduleLines, TimeZonesTimeSetsAndTheirDeleteLines)
{
    const Values zone{{"T_NAME", "5"}, {"SUN", "00"}, {"MON", "02"}, {"TUE", "02"}, {"WED", "02"},
                      {"THU", "02"}, {"FRI", "03"}, {"SAT", "123"}, {"HL1", "00"}, {"HL2", "1"}};
    EXPECT_EQ(timeZoneLine(fields(zone)), "05" "00" "02" "02" "02" "02" "03" "12" "00" "1 ");
    EXPECT_EQ(timeZoneLine(fields(zone)).size(), TimeZoneLineLength);
    EXPECT_EQ(timeZoneLine(fields(with(zone, {{"T_NAME", "100"}}))).left(2), "00");
    // A delete line keeps the name and zeroes the rest of its 20 characters.
    EXPECT_EQ(timeZoneDeleteLine("07"), "07" + QString(18, u'0'));

    const Values set{{"T_NAME", "2"},     {"START01", "0800"}, {"END01", "1200"}, {"START02", "1300"},
                     {"END02", "1700"},   {"START03", "0000"}, {"END03", "0000"}};
    // A time set is the name followed by six four-character times; "23590" is cut to "2359".
    EXPECT_EQ(timeSetLine(fields(set)), "02" "080012001300170000000000");
    EXPECT_EQ(timeSetLine(fields(with(set, {{"END03", "23590"}}))), "02" "080012001300170000002359");
    EXPECT_EQ(timeSetDeleteLine("09"), "09" + QString(24, u'0'));
    EXPECT_EQ(timeSetDeleteLine("09").size(), TimeSetLineLength);
}

// An access line is the two-digit level, then the start and end dates as ddMMyyyy with the slashes
// dropped, then doorChars characters of the controller's column. A short column is filled with
// zeros, a missing column gives all zeros, and a blank date or one like "31/1/2019" gives eight
// zeros.
TEST(AccessLine, CodeDatesAndTheControllersColumn)
{
    const QString column = "0107" + QString(60, u'0');
    const Values level{{"T_NAME", "05"}, {"T_SDATE", "01/03/2019"}, {"T_EDATE", "31/12/2019"}, {"C0102", column}};
    const struct {
        const char* name;
        Values changes;
        int bus, unit, doorChars;
        QString expected;
    } cases[] = {
        {"whole column", {}, 1, 2, 64, "05" "01032019" "31122019" + column},
        {"first sixteen doors", {}, 1, 2, 32, "05" "01032019" "31122019" + column.left(32)},
        {"a controller without a column has no access", {}, 0, 0, 64, "05" "01032019" "31122019" + QString(64, u'0')},
        {"short column filled with zeros", {{"C0102", "0203"}}, 1, 2, 64,
         "05" "01032019" "31122019" "0203" + QString(60, u'0')},
        {"blank and garbled dates are no date", {{"T_SDATE", ""}, {"T_EDATE", "31/1/2019"}}, 1, 2, 64,
         "05" "00000000" "00000000" + column},
    };
    for (const auto& c : cases) {
        const QString line = accessLine(fields(with(level, c.changes)), c.bus, c.unit, c.doorChars);
        EXPECT_EQ(line, c.expected) << c.name;
        EXPECT_EQ(line.size(), 18 + c.doorChars) << c.name;
    }
    // Without doorChars the line takes its full default length.
    EXPECT_EQ(accessLine(fields(level), 1, 2).size(), AccessLineLength);
    // "5" is padded to "05", followed by 16 date zeros and 32 door zeros.
    EXPECT_EQ(accessDeleteLine("5", 32), "05" + QString(48, u'0'));
}

// Up to thirty four-character dates are joined. Missing slots become "0000" and dates past the
// thirtieth are dropped, so each line here is 120 characters.
TEST(HolidayLine, ThirtyDatesPaddedWithZeros)
{
    const QString three = holidayLine({"0101", "0501", "1225"});
    EXPECT_EQ(three, "010105011225" + QStringLiteral("0000").repeated(27));
    EXPECT_EQ(three.size(), HolidayLineLength);
    EXPECT_EQ(three.right(108), QStringLiteral("0000").repeated(27));

    QStringList many;
    for (int i = 1; i <= 31; ++i)
        many << QStringLiteral("01%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(holidayLine(many), many.mid(0, 30).join(QString()));
    EXPECT_EQ(holidayLine({}), QStringLiteral("0000").repeated(30));
}

// A floor zone is the name followed by six start/end pairs of two characters, 26 in all; only pair
// 1 and END06 are set here.
TEST(FloorLines, ZonesAndAccessLevelsWithTheirDeleteLines)
{
    Values zone{{"T_NAME", "3"}};
    for (int i = 1; i <= 6; ++i) {
        zone[QStringLiteral("START%1").arg(i, 2, 10, QLatin1Char('0'))] = "00";
        zone[QStringLiteral("END%1").arg(i, 2, 10, QLatin1Char('0'))] = "00";
    }
    zone["START01"] = "05";
    zone["END01"] = "10";
    zone["END06"] = "99";
    EXPECT_EQ(floorZoneLine(fields(zone)), "03" "0510" + QString(18, u'0') + "99");
    EXPECT_EQ(floorZoneLine(fields(zone)).size(), FloorZoneLineLength);
    EXPECT_EQ(floorZoneDeleteLine("03"), "03" + QString(24, u'0'));
    EXPECT_EQ(floorZoneDeleteLine("03").size(), FloorZoneLineLength);

    const Values level{{"T_NAME", "02"}, {"C0003", "01020000"}};
    // Floor access takes eight characters from the C<bus><unit> column (C0003 for bus 0, unit 3).
    // "010203040506" is cut to eight, and a missing column gives zeros.
    EXPECT_EQ(floorAccessLine(fields(level), 0, 3), "0201020000");
    EXPECT_EQ(floorAccessLine(fields(level), 3, 15), "0200000000");
    EXPECT_EQ(floorAccessLine(fields(with(level, {{"C0003", "010203040506"}})), 0, 3), "0201020304");
    EXPECT_EQ(floorAccessDeleteLine("2"), "0200000000");
}

// A card is sendable only as exactly six digits once trailing blanks are dropped. AsZeros turns
// other blanks into zeros ("5027 9" gives "502709") and Keep rejects them; letters, five or seven
// digits and empty text are rejected either way.
TEST(CardFields, OnlySixDigitCardsAreSendable)
{
    const struct {
        const char* stored;
        CardBlanks blanks;
        const char* expected;  // nullptr: not sendable
    } cases[] = {
        {"123456", CardBlanks::Keep, "123456"},       {"123456          ", CardBlanks::Keep, "123456"},
        {"5027 9", CardBlanks::AsZeros, "502709"},    {"5027 9", CardBlanks::Keep, nullptr},
        {" 23456", CardBlanks::AsZeros, "023456"},    {"50A271", CardBlanks::AsZeros, nullptr},
        {"50A271", CardBlanks::Keep, nullptr},        {"12345", CardBlanks::Keep, nullptr},
        {"1234567", CardBlanks::AsZeros, nullptr},    {"E12", CardBlanks::AsZeros, nullptr},
        {"", CardBlanks::AsZeros, nullptr},
    };
    for (const auto& c : cases) {
        const auto card = sendableCard(c.stored, c.blanks);
        if (c.expected)
            EXPECT_EQ(card.value_or("none"), c.expected) << c.stored;
        else
            EXPECT_FALSE(card.has_value()) << c.stored;
    }
}

// The flag is '0' when today lies between start and end inclusive and '1' otherwise, including
// when there is no end date. Dates are read both as yyyy/MM/dd and as dd/MM/yyyy.
TEST(CardFields, ExpiryDisableAndPin)
{
    const struct {
        const char* name;
        QDate today;
        const char* start;
        const char* end;
        char expiry;
    } cases[] = {
        {"inside the year", QDate(2019, 6, 1), "2019/01/01", "2019/12/31", '0'},
        {"the day after", QDate(2020, 1, 1), "2019/01/01", "2019/12/31", '1'},
        {"before it starts", QDate(2018, 12, 31), "2019/01/01", "2019/12/31", '1'},
        {"valid from today to today", QDate(2021, 5, 4), "2021/05/04", "2021/05/04", '0'},
        {"ended yesterday", QDate(2021, 5, 5), "2021/01/01", "2021/05/04", '1'},
        {"no end date", QDate(2021, 5, 5), "2021/01/01", "", '1'},
        {"dates stored day first", QDate(2021, 5, 5), "01/05/2021", "31/05/2021", '0'},
        {"day first, starts tomorrow", QDate(2021, 5, 5), "06/05/2021", "31/12/2021", '1'},
        {"day first, ended", QDate(2022, 1, 1), "01/01/2021", "31/12/2021", '1'},
    };
    for (const auto& c : cases)
        EXPECT_EQ(expiryFlag(c.start, c.end, c.today), QChar(c.expiry)) << c.name;

    // Only "N" disables the card; "Y" and blank leave it enabled.
    EXPECT_EQ(disableFlag("N"), u'1');
    EXPECT_EQ(disableFlag("Y"), u'0');
    EXPECT_EQ(disableFlag(""), u'0');
    // Blanks become zeros, the PIN is cut to four digits, and empty text gives "0000".
    EXPECT_EQ(pinOf("12 4"), "1204");
    EXPECT_EQ(pinOf(""), "0000");
    EXPECT_EQ(pinOf("123456"), "1234");
}

TEST(CardLines, GroupFastInstallAndSingleFieldLines)
{
    const Values user{{"T_CARDNO", "5027 9"}, {"T_ACCESS", "5"},        {"T_PIN", "12 4"},
                      {"T_SDATE", "2019/01/01"}, {"T_EDATE", "2019/12/31"}, {"T_ACTIVE", "N"}, {"T_FLRACC", ""}};
    const auto c = cardData(fields(user), QDate(2019, 6, 1), CardBlanks::AsZeros);
    ASSERT_TRUE(c.has_value());
    // The group is card plus access "05", card plus PIN "1204", card plus expiry '0', card plus
    // disable '1' (T_ACTIVE is N) and card plus floor access "00" from the blank T_FLRACC.
    EXPECT_EQ(cardGroup(*c), (QStringList{"50270905", "5027091204", "5027090", "5027091", "50270900"}));
    EXPECT_EQ(controllerCardGroup(controllerPrefix("Lobby", 0, 3), *c).first(), "Lobby       0003" "50270905");
    // The fast-install line packs access, PIN, disable flag and expiry flag behind the card
    // number.
    EXPECT_EQ(fastInstallLine(*c), "50270905" "1204" "1" "0");
    EXPECT_EQ(fastInstallLine(*c).size(), FastInstallLineLength);
    // This line pads the access level on the right with a blank ("5 "), unlike "05" in the group.
    EXPECT_EQ(cardAccessLine(*c), "5027095 ");

    CardData lift = *c;
    lift.floorAccess = "3";
    // Floor access follows the code rules: "3" gives "03" and "100" gives "00".
    EXPECT_EQ(cardFloorAccessLine(lift), "50270903");
    lift.floorAccess = "100";
    EXPECT_EQ(cardFloorAccessLine(lift), "50270900");

    // Under Keep the inner blank in "5027 9" makes the whole record unsendable.
    EXPECT_FALSE(cardData(fields(user), QDate(2019, 6, 1), CardBlanks::Keep).has_value());
}

TEST(EndDates, NothingRunsPastTheLastDay)
{
    // Dates up to the limit pass unchanged; later ones are capped at LatestEndDate.
    EXPECT_EQ(cappedEndDate(QDate(2021, 6, 15)), QDate(2021, 6, 15));
    EXPECT_EQ(cappedEndDate(QDate(2150, 1, 1)), LatestEndDate);
    EXPECT_EQ(LatestEndDate, QDate(2099, 12, 31));
}

}  // namespace
}  // namespace gv::download
