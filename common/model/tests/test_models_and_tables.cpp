/*
 * Tests the model catalogue's server and client views, the reader-to-door and address-byte
 * mappings, and reloading controller and door tables. FakeRows serves fixed controller, site and
 * door rows. Each reload test fills it, calls reloadControllers or reloadDoors, and checks table
 * entries and status strings. Some tests reload twice to check what carries over and what is
 * reset.
 */
#include "common/model/Addressing.h"
#include "common/model/ControllerModels.h"
#include "common/model/ControllerReload.h"

#include <gtest/gtest.h>

#include <map>

using namespace gv::model;

namespace {

// One expected row per model code: name, number, sequence digits, maximum sequence and header
// byte.
struct ModelCase {
    const char* code;
    const char* name;
    int number;
    int digits;
    std::int32_t max;
    std::uint8_t header;
};

// An unknown letter, the empty code, a two-character code and a lowercase letter all map to
// UnknownModel (99) with the four-digit parameters.
const ModelCase kModelCases[] = {
    {"0", "Pellan", 0, 4, 9999, 0x81},
    {"4", "Korvex-2", 4, 6, 999999, 0x85},
    {"8", "Korvex-16", 8, 6, 999999, 0x85},
    {"9", "Tavrin N2", 9, 4, 9999, 0x81},
    {"A", "Tavrin L2", 10, 4, 9999, 0x81},
    {"B", "Tavrin F1", 11, 6, 999999, 0x88},
    {"C", "Tavrin S1", 12, 4, 9999, 0x81},
    {"X", "UnKnown", 99, 4, 9999, 0x81},
    {"", "UnKnown", 99, 4, 9999, 0x81},
    {"88", "UnKnown", 99, 4, 9999, 0x81},
    {"a", "UnKnown", 99, 4, 9999, 0x81},
};

}  // namespace

TEST(ModelCatalogue, ServerCodesGiveNameNumberAndProtocolParameters)
{
    const auto& cat = ModelCatalogue::server();
    for (const ModelCase& c : kModelCases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(cat.nameFromCode(code), QString::fromLatin1(c.name));
        EXPECT_EQ(cat.numberFromCode(code), c.number);
        const ModelParams p = modelParams(c.number);
        EXPECT_EQ(p.sequenceDigits, c.digits);
        EXPECT_EQ(p.maxSequence, c.max);
        EXPECT_EQ(p.headerByte, c.header);
        // The name-to-number check runs only for known models. The name lookup is case-sensitive,
        // as "pellan" shows below.
        if (c.number != UnknownModel)
            EXPECT_EQ(cat.numberFromName(QString::fromLatin1(c.name)), c.number);
    }
    EXPECT_EQ(cat.rows().size(), 13u);
    EXPECT_EQ(cat.numberFromName(QStringLiteral("pellan")), UnknownModel);
}

// The client view has 11 rows and suffixed names: "B" is unknown there, and a server name like
// "Tavrin L2" is not found.
TEST(ModelCatalogue, ClientViewStopsAtModel10WithItsOwnNames)
{
    const auto& cat = ModelCatalogue::client();
    EXPECT_EQ(cat.rows().size(), 11u);
    EXPECT_EQ(cat.nameFromCode(QStringLiteral("9")), QStringLiteral("Tavrin N2(Interlocking)"));
    EXPECT_EQ(cat.nameFromCode(QStringLiteral("A")), QStringLiteral("Tavrin L2(Lift)"));
    EXPECT_EQ(cat.nameFromCode(QStringLiteral("B")), QStringLiteral("UnKnown"));
    EXPECT_EQ(cat.numberFromName(QStringLiteral("Tavrin L2(Lift)")), 10);
    EXPECT_EQ(cat.numberFromName(QStringLiteral("Tavrin L2")), UnknownModel);
    EXPECT_EQ(cat.byNumber(8)->maxDoor, 19);
    EXPECT_EQ(cat.byNumber(0)->maxDoor, 0);
}

TEST(Addressing, ReaderToDoorAndAddressByte)
{
    // Pins the mapping case by case: 39 is the highest reader listed with a door (19), while 40
    // and -1 have none.
    const std::pair<int, std::optional<int>> cases[] = {
        {0, 0}, {3, 3}, {4, 0}, {5, 1}, {7, 3}, {8, 4}, {12, 4}, {15, 7},
        {28, 12}, {32, 16}, {39, 19}, {40, std::nullopt}, {-1, std::nullopt}};
    for (const auto& [reader, door] : cases)
        EXPECT_EQ(readerToDoor(reader), door) << "reader " << reader;
    // The three cases agree with 0x80 plus the address's low four bits: 3 gives 0x83, 15 gives
    // 0x8F and 16 wraps to 0x80.
    EXPECT_EQ(addressByte(3), 0x83);
    EXPECT_EQ(addressByte(15), 0x8F);
    EXPECT_EQ(addressByte(16), 0x80);
}

namespace {

// Returns copies of its public rows and finds sites by exact name; tests edit the rows between
// reloads.
class FakeRows final : public ControllerRowSource {
public:
    std::vector<ControllerRow> controllers;
    std::map<QString, SiteRow> sites;
    std::vector<DoorRow> doors;

    std::vector<ControllerRow> controllerRows() override { return controllers; }
    std::optional<SiteRow> site(const QString& name) override
    {
        auto it = sites.find(name);
        return it == sites.end() ? std::nullopt : std::optional<SiteRow>(it->second);
    }
    std::vector<DoorRow> doorRows() override { return doors; }
};

// Model defaults to "0" and site to "Local", for which no site row exists.
ControllerRow controller(const char* name, const char* bus, const char* addr, const char* type = "0",
                         const char* site = "Local")
{
    return {QString::fromLatin1(name), QString::fromLatin1(bus), QString::fromLatin1(addr),
            QString::fromLatin1(type), QString::fromLatin1(site)};
}

DoorRow door(const char* name, const char* bus, const char* addr, const char* no)
{
    DoorRow d;
    d.name = QString::fromLatin1(name);
    d.bus = QString::fromLatin1(bus);
    d.addr = QString::fromLatin1(addr);
    d.doorNo = QString::fromLatin1(no);
    return d;
}

}  // namespace

// Of the seven rows, only "Main" at (0,1) and the long name at (2,15) are accepted. Bus "3",
// address "16", " 0" with a blank, "x" and an empty bus are all rejected.
TEST(ReloadControllers, AcceptsOnlyNumericBusesZeroToTwoAndAddressesToFifteen)
{
    FakeRows rows;
    rows.controllers = {controller("Main", "00", "01", "8"), controller("Bus3", "3", "1"),
                        controller("Addr16", "0", "16"), controller("Blank", " 0", "2"),
                        controller("Letters", "0", "x"), controller("Empty", "", "3"),
                        controller("LongNameOfController", "2", "15", "B")};
    ControllerTable t;
    reloadControllers(t, rows);

    const TController& main = t.at(0, 1);
    EXPECT_TRUE(main.defined && main.polled);
    EXPECT_EQ(main.name.str(), QStringLiteral("Main"));
    EXPECT_EQ(main.model, 8);
    EXPECT_EQ(main.headerByte, 0x85);
    // Model 8 starts its next sequence at its maximum, 999999.
    EXPECT_EQ(main.nextSequence, 999999);
    EXPECT_EQ(main.maxSequence, 999999);
    EXPECT_EQ(main.failureCount, InitialFailureCount);
    // Without a matching site row the unit gets the loopback address and is not networked.
    EXPECT_EQ(main.ipAddress, QStringLiteral("127.0.0.1"));
    EXPECT_FALSE(main.networked);

    // Names are cut to 12 characters.
    EXPECT_EQ(t.at(2, 15).name.str(), QStringLiteral("LongNameOfCo"));
    EXPECT_EQ(t.at(2, 15).headerByte, 0x88);

    const QString status = t.statusString();
    // 64 characters is 4 buses of 16 units: index 1 is bus 0 unit 1, and index 47 is 2*16+15.
    ASSERT_EQ(status.size(), 64);
    EXPECT_EQ(status.count(u'U'), 2);  // failure count 3 is still up
    EXPECT_EQ(status.at(1), u'U');
    EXPECT_EQ(status.at(47), u'U');
    EXPECT_EQ(status.count(u'N'), 62);
}

// A unit still listed keeps its counters even when its name and model change, but its maximum
// follows the new model.
TEST(ReloadControllers, KeepsCountersOfUnitsStillPolledAndDropsRemovedOnes)
{
    FakeRows rows;
    rows.controllers = {controller("A", "0", "0"), controller("B", "1", "4")};
    ControllerTable t;
    reloadControllers(t, rows);
    t.at(0, 0).nextSequence = 1234;
    t.at(0, 0).failureCount = 12;
    t.at(0, 0).skipCount = 4;

    rows.controllers = {controller("A2", "0", "0", "4")};
    reloadControllers(t, rows);
    EXPECT_EQ(t.at(0, 0).nextSequence, 1234);
    EXPECT_EQ(t.at(0, 0).failureCount, 12);
    EXPECT_EQ(t.at(0, 0).skipCount, 4);
    EXPECT_EQ(t.at(0, 0).maxSequence, 999999);  // model changed: new maximum
    EXPECT_EQ(t.at(0, 0).name.str(), QStringLiteral("A2"));
    EXPECT_FALSE(t.at(1, 4).defined);
    EXPECT_FALSE(t.at(1, 4).polled);
    // With failure count 12, unit (0,0) shows 'D' rather than 'U'.
    EXPECT_EQ(t.statusString().at(0), u'D');

    // Coming back later starts from the initial state.
    rows.controllers.push_back(controller("B", "1", "4"));
    // The removed unit's count is changed so the next reload can show that a returning unit is
    // reset, not carried over.
    t.at(1, 4).failureCount = 0;
    reloadControllers(t, rows);
    EXPECT_EQ(t.at(1, 4).failureCount, InitialFailureCount);
    // Model "0" brings back the four-digit start, 9999.
    EXPECT_EQ(t.at(1, 4).nextSequence, 9999);
}

TEST(ReloadControllers, TakesLinkFromSite)
{
    FakeRows rows;
    // The "Net" site has an address; the "Dial" site has none, and "Nowhere" has no row at all.
    rows.sites[QStringLiteral("Net")] = {QStringLiteral("Net"), QStringLiteral("N"), QStringLiteral("A"),
                                         QStringLiteral("10.0.0.7")};
    rows.sites[QStringLiteral("Dial")] = {QStringLiteral("Dial"), QStringLiteral("M"), QStringLiteral("C"), {}};
    rows.controllers = {controller("N", "0", "0", "0", "Net"), controller("M", "0", "1", "0", "Dial"),
                        controller("Lost", "0", "2", "0", "Nowhere")};
    ControllerTable t;
    t.at(0, 0).datagramCounter = 77;
    reloadControllers(t, rows);

    EXPECT_TRUE(t.at(0, 0).networked);
    EXPECT_TRUE(t.at(0, 0).notModem);
    EXPECT_EQ(t.at(0, 0).ipAddress, QStringLiteral("10.0.0.7"));
    EXPECT_EQ(t.at(0, 0).linkKind, QStringLiteral("A"));
    // Reloading resets the datagram counter set before it.
    EXPECT_EQ(t.at(0, 0).datagramCounter, 0);
    EXPECT_FALSE(t.at(0, 1).networked);
    EXPECT_FALSE(t.at(0, 1).notModem);
    EXPECT_EQ(t.at(0, 1).siteType, QStringLiteral("M"));
    EXPECT_EQ(t.at(0, 2).ipAddress, QStringLiteral("127.0.0.1"));
    // A unit whose site is missing gets the loopback address and an empty site name.
    EXPECT_TRUE(t.at(0, 2).siteName.isEmpty());

    // A site that loses its address turns the unit back to its serial bus.
    rows.sites[QStringLiteral("Net")].ipAddr.clear();
    reloadControllers(t, rows);
    EXPECT_FALSE(t.at(0, 0).networked);
    EXPECT_EQ(t.at(0, 0).ipAddress, QStringLiteral("127.0.0.1"));
}

// Doors accept bus 3, where controllers do not, and door numbers to 15. Door "16", bus "4" and
// address "x" are rejected, and a door defined earlier but absent from the rows becomes undefined.
TEST(ReloadDoors, AcceptsBusThreeAndDoorsUpToFifteen)
{
    FakeRows rows;
    DoorRow full = door("Front", "0", "1", "2");
    full.inZone = "03";
    full.lock = "05";
    full.open = "10";
    full.cardPinTz = "07";
    full.security = "Y";
    full.pinMode = "N";
    full.common = "Y";
    full.pin1 = "123456";
    full.emergency = "3";
    full.emergencyPin = "8362";
    full.master = "8072190";
    rows.doors = {full, door("Bus3", "3", "0", "0"), door("Door16", "0", "0", "16"), door("Bus4", "4", "0", "0"),
                  door("Addr", "0", "x", "0")};
    DoorTable t;
    t.at(0, 0, 5).defined = true;  // gone from the rows
    t.at(0, 1, 2).alarm = true;
    reloadDoors(t, rows);

    const TDoorInfo& d = t.at(0, 1, 2);
    EXPECT_TRUE(d.defined);
    EXPECT_EQ(d.name.str(), QStringLiteral("Front"));
    EXPECT_EQ(d.inZone, 3);
    EXPECT_EQ(d.lockTime, 5);
    EXPECT_EQ(d.openTime, 10);
    EXPECT_EQ(d.cardPinTimeZone, 7);
    EXPECT_TRUE(d.security);
    EXPECT_FALSE(d.pinMode);
    EXPECT_TRUE(d.commonPin);
    // pin1 is cut to 4 characters and master to 6.
    EXPECT_EQ(d.pin1.str(), QStringLiteral("1234"));
    EXPECT_EQ(d.emergency, 3);
    EXPECT_EQ(d.master.str(), QStringLiteral("807219"));
    EXPECT_TRUE(t.at(3, 0, 0).defined);
    EXPECT_FALSE(t.at(0, 0, 5).defined);

    // 256 is 16 units of 16 doors. Index 16+2 is unit 1 door 2, which shows 'A' because its alarm,
    // set before the reload, is kept.
    const QString bus0 = t.statusString(0);
    ASSERT_EQ(bus0.size(), 256);
    EXPECT_EQ(bus0.at(16 + 2), u'A');
    EXPECT_EQ(bus0.count(u'N'), 255);
    EXPECT_EQ(t.statusString(3).at(0), u'U');
    // A bus outside 0 to 3 gives an empty status string.
    EXPECT_TRUE(t.statusString(4).isEmpty());
    EXPECT_TRUE(t.statusString(-1).isEmpty());
}
