/*
 * Tests the door-related settings editors against controllers A4 (bus 00, unit 02) and K12 (bus
 * 01, unit 04), which each door test starts with. TDoorList validates and stores doors, queues one
 * DoorParameter line per change and counts server notices. TDoorSettings maps stored columns to
 * panel texts and checks per-model time zone limits. TGlobalDoorSetting sends one prefixed line
 * per controller, TAntiPassbackZones saves two-digit zone codes, and TInterlockSetting accepts
 * only a Tavrin N2. The checks read the line texts at fixed character offsets.
 */
#include "config/AntiPassbackZones.h"
#include "config/DoorList.h"
#include "config/DoorSettings.h"
#include "config/GlobalDoorSetting.h"
#include "config/InterlockSetting.h"
#include "config/tests/ConfigFixture71.h"
#include "download/Lines.h"

#include <gtest/gtest.h>

namespace gv::config::test {
namespace {

using client::ClientTable;
using download::SendOp;

class DoorListTest : public ConfigTest {
protected:
    void SetUp() override
    {
        ConfigTest::SetUp();
        // When the base setup skipped the test there is no module, so the controllers are not
        // added.
        if (IsSkipped())
            return;
        addController("A4", "00", "02", "2");
        addController("K12", "01", "04", "7");
    }
    // Starts from newDoor's defaults and sets only name, controller name and door number.
    DoorInput door(const QString& name, const QString& controller, int doorNo)
    {
        DoorInput d = TDoorList::newDoor();
        d.name = name;
        d.controller = controller;
        d.doorNo = doorNo;
        return d;
    }
};

TEST_P(DoorListTest, RefusalsByNameControllerAndDoorNumber)
{
    addDoor("Front", "00", "02", "01");
    TDoorList doors(*module, boxes, sendData, notices);
    struct Case {
        const char* what;
        DoorInput input;
        QString message;
    };
    const Case cases[] = {
        {"blank", door(" ", "A4", 0), TDoorList::BlankNameText},
        {"same name", door("Front", "A4", 2), QStringLiteral("Front already exist in the list!")},
        {"same name once cut", door("Front" + QString(10, u' ') + "x", "A4", 2), QStringLiteral("Front already exist in the list!")},
        {"no controller", door("Side", "Nowhere", 0), TDoorList::NoControllerText},
        {"above the model's limit", door("Side", "A4", 4), TDoorList::DoorRangeText},
        {"negative", door("Side", "A4", -1), TDoorList::DoorRangeText},
        {"same controller and door", door("Side", "A4", 1),
         QStringLiteral("Door No 1 for this controller already exist in the list!")},
    };
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_FALSE(doors.add(c.input)) << c.what;
        EXPECT_EQ(lastError(), c.message) << c.what;
    }
    // No refusal may store, notify or queue anything.
    EXPECT_EQ(module->table(ClientTable::Door).recordCount(), 1);
    EXPECT_EQ(notices.doors, 0);
    EXPECT_TRUE(sendData.jobs.empty());

    EXPECT_EQ(doors.controller(QStringLiteral("A4"))->highestDoor, 3);
    EXPECT_EQ(doors.controller(QStringLiteral("K12"))->highestDoor, 11);
    boxes.answerNext(false);
    // Door 3 equals A4's highestDoor, so the limit is inclusive.
    EXPECT_TRUE(doors.add(door("Side", "A4", 3)));  // the top of a "Tavrin A4"
}

TEST_P(DoorListTest, ANewDoorGetsTheDefaultsAndItsLineNamesTheDoorByOneCharacter)
{
    TDoorList doors(*module, boxes, sendData, notices);
    struct Case {
        const char* name;
        const char* controller;
        int doorNo;
        QChar first;
    };
    // The line's first character is the digit for door number plus one, counted on from '0' in
    // character codes: 0 gives '1', 3 gives '4', 9 gives ':' and 11 gives '<'.
    const Case cases[] = {{"D0", "A4", 0, u'1'}, {"D3", "A4", 3, u'4'}, {"D9", "K12", 9, u':'}, {"D11", "K12", 11, u'<'}};
    for (const Case& c : cases) {
        DoorInput d = door(c.name, c.controller, c.doorNo);
        d.masterPin = QStringLiteral("12345678");  // longer than its field
        sendData.jobs.clear();
        boxes.answerNext(true);
        ASSERT_TRUE(doors.add(d)) << c.name;
        ASSERT_EQ(sendData.jobs.size(), 1u) << c.name;
        const download::SendJob& job = sendData.jobs[0];
        EXPECT_EQ(job.operation, SendOp::DoorParameter);
        ASSERT_EQ(job.lines.size(), 1);
        const QString line = job.lines[0];
        EXPECT_EQ(line.size(), download::lines::DoorLineLength) << c.name;
        EXPECT_EQ(line[0], c.first) << c.name;
        EXPECT_EQ(line.mid(1, 4), "1015") << "lock release 10, door open 15";
        EXPECT_EQ(line.mid(11, 4), "8362");
        EXPECT_EQ(line.mid(15, 6), "123456") << "the master pin is cut, the rest stays in place";
        EXPECT_EQ(line.mid(51, 4), "0100") << "exit button time zone 01";
    }
    // The last add was D11 on K12, so its job carries bus 1 and unit 4.
    EXPECT_EQ(sendData.jobs[0].bus, 1);
    EXPECT_EQ(sendData.jobs[0].unit, 4);
    EXPECT_EQ(notices.doors, 4);
    // Defaults stored for a new door: two-digit door number, emergency 3, security on, and the
    // controller's bus.
    EXPECT_EQ(stored(ClientTable::Door, "D3", "T_DOORNO"), "03");
    EXPECT_EQ(stored(ClientTable::Door, "D3", "T_EMER"), "3");
    EXPECT_EQ(stored(ClientTable::Door, "D3", "T_SEC"), "Y");
    EXPECT_EQ(stored(ClientTable::Door, "D3", "T_BUS"), "00");

    // Declining the download still tells the server of the new door.
    boxes.answerNext(false);
    sendData.jobs.clear();
    ASSERT_TRUE(doors.add(door("D1", "A4", 1)));
    EXPECT_TRUE(sendData.jobs.empty());
    EXPECT_EQ(notices.doors, 5);
}

TEST_P(DoorListTest, ModifyKeepsTheDoorNumberAndDeleteAsksThenTellsTheServer)
{
    TDoorList doors(*module, boxes, sendData, notices);
    boxes.answerNext(false);
    ASSERT_TRUE(doors.add(door("Front", "A4", 2)));
    DoorInput d = *doors.read(QStringLiteral("Front"));
    EXPECT_EQ(d.controller, "A4");
    EXPECT_EQ(d.doorNo, 2);
    // Modify ignores a changed door number; the stored "02" remains and the line still starts with
    // '3' (door 2), followed by lock release 07 and door open 30.
    d.doorNo = 0;
    d.lockRelease = 7;
    d.doorOpen = 30;
    boxes.answerNext(true);
    ASSERT_TRUE(doors.modify(d));
    EXPECT_EQ(boxes.last().text, TDoorList::UpdateNowText);
    EXPECT_EQ(stored(ClientTable::Door, "Front", "T_DOORNO"), "02");
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].lines[0].left(5), "30730");

    const int before = notices.doors;
    boxes.answerNext(false);
    // A no at the confirmation keeps the door and sends no notice; a removal with yes sends one,
    // and a second removal of the same name gives NoDoorText.
    EXPECT_FALSE(doors.remove(QStringLiteral("Front")));
    EXPECT_EQ(boxes.last().text, TDoorList::ConfirmDeleteText);
    EXPECT_EQ(notices.doors, before);
    boxes.answerNext(true);
    EXPECT_TRUE(doors.remove(QStringLiteral("Front")));
    EXPECT_EQ(notices.doors, before + 1);
    EXPECT_FALSE(doors.remove(QStringLiteral("Front")));
    EXPECT_EQ(lastError(), TDoorList::NoDoorText);
}

GV_ON_BOTH_ENGINES(DoorListTest);

class DoorSettingsTest : public DoorListTest {};

TEST_P(DoorSettingsTest, PanelShowsTheStoredValues)
{
    struct Case {
        const char* sec;
        const char* comm;
        const char* emer;
        const char* secText;
        const char* commText;
        const char* emerText;
    };
    // Security and common pin are matched case by case: "Y" and "Yes" read as on, "y" and "N" as
    // off, and an empty common pin reads No. Emergency 1 and 7 both read Lock Release.
    const Case cases[] = {{"Y", "Y", "2", "On", "Yes", "Facility Code"},
                          {"N", "N", "3", "Off", "No", "Auto Pin"},
                          {"y", "", "1", "Off", "No", "Lock Release"},
                          {"Yes", "Y", "7", "On", "Yes", "Lock Release"}};
    for (const Case& c : cases) {
        const DoorSettingsPanel p = TDoorSettings::panel([&](const QString& column) {
            if (column == "T_SEC") return QString::fromLatin1(c.sec);
            if (column == "T_COMM") return QString::fromLatin1(c.comm);
            if (column == "T_EMER") return QString::fromLatin1(c.emer);
            return QString();
        });
        EXPECT_EQ(p.security, c.secText) << c.sec;
        EXPECT_EQ(p.commonPin, c.commText) << c.comm;
        EXPECT_EQ(p.emergency, c.emerText) << c.emer;
    }
    // Pressing the emergency button cycles 1 to 2 to 3 and back to 1.
    EXPECT_EQ(nextEmergency(1), 2);
    EXPECT_EQ(nextEmergency(2), 3);
    EXPECT_EQ(nextEmergency(3), 1);
}

TEST_P(DoorSettingsTest, TimeZonesOfOneHundredAndMoreOnlyOnAKorvex16)
{
    addController("K16", "01", "09", "8");
    addDoor("OnK16", "01", "09", "15");
    addDoor("OnA4", "00", "02", "00");
    TDoorSettings settings(*module, boxes, sendData);
    // Zones are padded to two digits, 5 becomes "05". 120 is accepted for the door on the K16
    // controller but refused on A4 with InvalidTimeZoneText.
    EXPECT_EQ(settings.chooseTimeZone(QStringLiteral("OnK16"), 120), std::optional<QString>("120"));
    EXPECT_EQ(settings.chooseTimeZone(QStringLiteral("OnA4"), 5), std::optional<QString>("05"));
    boxes.clear();
    EXPECT_EQ(settings.chooseTimeZone(QStringLiteral("OnA4"), 120), std::nullopt);
    EXPECT_EQ(lastError(), TDoorSettings::InvalidTimeZoneText);

    // Accepted for the Korvex-16, but its two-character column cannot hold it:
    // the save is refused rather than storing "12".
    DoorSettings s = *settings.read(QStringLiteral("OnK16"));
    s.cardPinTz = QStringLiteral("120");
    EXPECT_FALSE(settings.save(QStringLiteral("OnK16"), s));
    EXPECT_EQ(lastError(), TDoorSettings::ZoneTooWideText.arg("120"));
    // The stored zone stays "00" and nothing is queued, so the refused save changes nothing.
    EXPECT_EQ(stored(ClientTable::Door, "OnK16", "T_CPINTZ"), "00");
    EXPECT_TRUE(sendData.jobs.empty());
}

TEST_P(DoorSettingsTest, SaveWritesTheColumnsResetsThePinTimeZoneAndSendsTheLine)
{
    addDoor("Front", "00", "02", "03");
    db::Table& t = module->table(ClientTable::Door);
    ASSERT_TRUE(t.findKey({"Front"}));
    t.edit();
    // A nonzero PIN time zone is planted so the save can be seen resetting it to "00".
    t.setFieldText("T_PINTZ", "07");
    t.post();

    TDoorSettings settings(*module, boxes, sendData);
    DoorSettings s = *settings.read(QStringLiteral("Front"));
    s.security = false;
    s.pinMode = true;
    s.emergency = nextEmergency(s.emergency);  // Auto Pin -> Lock Release
    s.localPin1 = QStringLiteral("4321");
    s.localPin1Tz = QStringLiteral("09");
    s.exitButtonTz = QStringLiteral("12");
    boxes.answerNext(true);
    ASSERT_TRUE(settings.save(QStringLiteral("Front"), s));
    EXPECT_EQ(stored(ClientTable::Door, "Front", "T_PINTZ"), "00");
    EXPECT_EQ(stored(ClientTable::Door, "Front", "T_SEC"), "N");
    EXPECT_EQ(stored(ClientTable::Door, "Front", "T_EMER"), "1");
    ASSERT_EQ(sendData.jobs.size(), 1u);
    const QString line = sendData.jobs[0].lines[0];
    // Door 03 gives '4'; the local pin 4321 is followed by its zone 09, and the exit button zone
    // 12 follows later in the line.
    EXPECT_EQ(line[0], u'4');
    EXPECT_EQ(line.mid(27, 10), "0001000001") << "emergency 00, pin mode 01, card+pin 00, security 00, common 01";
    EXPECT_EQ(line.mid(39, 6), "432109");
    EXPECT_EQ(line.mid(51, 2), "12");
}

TEST(DoorLineOfBlankRow, BlankTimeZonesAndPinsGoAsNone)
{
    // A row whose only filled column is the door number.
    const download::Fields blank = [](const QString& column) {
        return column == u"T_DOORNO" ? QStringLiteral("02") : QString();
    };
    const QString line = download::lines::doorLine(withBlanksAsNone(blank));
    ASSERT_EQ(line.size(), download::lines::DoorLineLength);
    // Blank zones and pins turn into zeros in the line, and fromRow reads a blank exit button zone
    // as "00".
    EXPECT_EQ(line.mid(21, 4), "0000") << "auto lock release and card + pin time zones";
    EXPECT_EQ(line.mid(39, 16), "0000000000000000") << "local pins, their zones, exit button";
    EXPECT_EQ(TDoorSettings::fromRow(blank).exitButtonTz, "00");
}

GV_ON_BOTH_ENGINES(DoorSettingsTest);

class GlobalAndZonesTest : public DoorListTest {};

TEST_P(GlobalAndZonesTest, GlobalSettingGoesToEveryControllerWithItsPrefix)
{
    TGlobalDoorSetting global(*module, boxes, sendData);
    GlobalDoorSettings g = global.read().value_or(GlobalDoorSettings{});
    g.antiPassback = true;
    g.cardLockOut = false;
    g.checkExpiry = true;
    // Only the first four characters are kept, and they end the payload as "1234".
    g.facilityCode = QStringLiteral("123456");  // cut to four
    g.autoPins[0] = QStringLiteral("1111");
    g.autoPinTimeZones[0] = QStringLiteral("03");
    boxes.answerNext(true);
    ASSERT_TRUE(global.save(g));
    // Saving updates the single parameter row rather than appending one.
    EXPECT_EQ(module->table(ClientTable::Param).recordCount(), 1);
    ASSERT_EQ(sendData.jobs.size(), 1u);
    const download::SendJob& job = sendData.jobs[0];
    EXPECT_EQ(job.operation, SendOp::AllGlobalSetting);
    ASSERT_EQ(job.lines.size(), 2);
    // Each controller line starts with its name padded to twelve, then bus and unit, then a
    // payload of GlobalLineLength characters; lines follow the controller table order.
    EXPECT_EQ(job.lines[0].left(16), "A4          0002");
    EXPECT_EQ(job.lines[1].left(16), "K12         0104");
    const QString payload = job.lines[0].mid(16);
    EXPECT_EQ(payload.size(), download::lines::GlobalLineLength);
    EXPECT_EQ(payload.left(8), "01111111");
    EXPECT_EQ(payload.mid(44, 2), "03");
    EXPECT_EQ(payload.right(4), "1234");

    // With no controllers there is nothing to send to, and sendToControllers refuses with
    // NoControllerText.
    module->table(ClientTable::Controller).emptyTable();
    boxes.clear();
    EXPECT_FALSE(global.sendToControllers());
    EXPECT_EQ(lastError(), TGlobalDoorSetting::NoControllerText);
}

TEST_P(GlobalAndZonesTest, ZoneCodesAreWrittenAsTwoDigitsAndSentInTheShortLine)
{
    addDoor("Front", "00", "02", "03");
    TAntiPassbackZones zones(*module, boxes, sendData);
    // A door without zones reads as (0, 0).
    EXPECT_EQ(zones.zones(QStringLiteral("Front")), (std::pair{0, 0}));
    boxes.answerNext(true);
    // 7 is stored as "07" and 123 as "99", and the line ends with the two codes as "0799".
    ASSERT_TRUE(zones.save(QStringLiteral("Front"), 7, 123));
    EXPECT_EQ(stored(ClientTable::Door, "Front", "T_INZONE"), "07");
    EXPECT_EQ(stored(ClientTable::Door, "Front", "T_OUTZONE"), "99");
    ASSERT_EQ(sendData.jobs.size(), 1u);
    const QString line = sendData.jobs[0].lines[0];
    EXPECT_EQ(line.size(), download::lines::AntiPassbackDoorLineLength);
    EXPECT_EQ(line.left(9), "405100799");
    // Saving zones for a door that is not stored fails.
    EXPECT_FALSE(zones.save(QStringLiteral("Gone"), 1, 1));
}

TEST_P(GlobalAndZonesTest, InterlockingOnlyOnATavrinN2)
{
    addController("N2", "01", "07", "9");
    TInterlockSetting inter(*module, boxes, sendData);
    boxes.clear();
    // A4 is not an N2: beginModify gives nothing with OnlyN2Text, and save refuses while the
    // stored flag stays "N".
    EXPECT_EQ(inter.beginModify(QStringLiteral("A4")), std::nullopt);
    EXPECT_EQ(lastError(), TInterlockSetting::OnlyN2Text);
    EXPECT_FALSE(inter.save(QStringLiteral("A4"), true));
    EXPECT_EQ(stored(ClientTable::Controller, "A4", "T_INTER"), "N");

    EXPECT_EQ(inter.beginModify(QStringLiteral("N2")), std::optional<bool>(false));
    // Each save on the N2 stores Y or N and queues one Interlock job for bus 1, unit 7 with "1" or
    // "0" as its extra value.
    for (bool on : {true, false}) {
        sendData.jobs.clear();
        boxes.answerNext(true);
        ASSERT_TRUE(inter.save(QStringLiteral("N2"), on));
        EXPECT_EQ(stored(ClientTable::Controller, "N2", "T_INTER"), on ? "Y" : "N");
        ASSERT_EQ(sendData.jobs.size(), 1u);
        EXPECT_EQ(sendData.jobs[0].operation, SendOp::Interlock);
        EXPECT_EQ(sendData.jobs[0].bus, 1);
        EXPECT_EQ(sendData.jobs[0].unit, 7);
        EXPECT_EQ(sendData.jobs[0].extra, on ? "1" : "0");
    }
}

GV_ON_BOTH_ENGINES(GlobalAndZonesTest);

}  // namespace
}  // namespace gv::config::test
