/*
 * Tests the site list and controller list editors over the configuration fixture, plus the free
 * functions that map controller model codes. Site names are cut to twelve characters before the
 * duplicate check. The Local site is refused for modify and delete whatever its case or
 * surrounding spaces. The chosen type decides whether the phone or the IP address is kept.
 * Controllers are refused for a blank name, a duplicate name, or an existing bus and address pair.
 * Bus and address are stored as two digits and the model as one hex character. A modify leaves the
 * stored bus and address alone, and closing the list bumps the server notice count.
 */
#include "config/ControllerList.h"
#include "config/SiteList.h"
#include "config/tests/ConfigFixture71.h"

#include <gtest/gtest.h>

namespace gv::config::test {
namespace {

using client::ClientTable;

class SiteListTest : public ConfigTest {};

TEST_P(SiteListTest, RefusalsLeaveTheListAsItWas)
{
    TSiteList sites(*module, boxes);
    struct Case {
        const char* what;
        std::function<bool()> act;
        QString message;
    };
    SiteInput blank = TSiteList::newSite();
    blank.name = QStringLiteral("   ");
    SiteInput dup = TSiteList::newSite();
    dup.name = QStringLiteral("Local");
    SiteInput longName = TSiteList::newSite();
    longName.name = QStringLiteral("Warehouse-North");
    // Stored under its first twelve characters, "Warehouse-No", which the next cut name matches.
    ASSERT_TRUE(sites.add(longName));
    longName.name = QStringLiteral("Warehouse-Nort");  // the same twelve characters
    const Case cases[] = {
        {"blank name", [&] { return sites.add(blank); }, TSiteList::BlankNameText},
        {"name present", [&] { return sites.add(dup); }, QStringLiteral("Local already exist in the list!")},
        {"same name once cut", [&] { return sites.add(longName); }, QStringLiteral("Warehouse-No already exist in the list!")},
        {"modify local in any case", [&] { return sites.mayModify(QStringLiteral(" local ")); }, TSiteList::NoModifyLocalText},
        {"modify through modify()", [&] { SiteInput s = dup; s.description = "x"; return sites.modify(s); },
         TSiteList::NoModifyLocalText},
        {"delete local upper case", [&] { return sites.remove(QStringLiteral("LOCAL")); }, TSiteList::NoDeleteLocalText},
    };
    // Counted after the seed add, so it checks that only the refused calls changed nothing.
    const int before = module->table(ClientTable::Site).recordCount();
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_FALSE(c.act()) << c.what;
        EXPECT_EQ(lastError(), c.message) << c.what;
    }
    EXPECT_EQ(module->table(ClientTable::Site).recordCount(), before);
    // Stored fields come back padded, hence the trim.
    EXPECT_EQ(stored(ClientTable::Site, "Local", "T_DESC").trimmed(), "Local");
}

TEST_P(SiteListTest, TypeDecidesWhatIsStoredAndDeleteAsksFirst)
{
    TSiteList sites(*module, boxes);
    SiteInput start = TSiteList::newSite();
    EXPECT_EQ(start.type, "L");
    EXPECT_FALSE(start.autoDial);
    EXPECT_EQ(start.collector, "C");

    // Switching to type N fills in the default IP address.
    SiteInput net = TSiteList::withType(start, QStringLiteral("N"));
    EXPECT_EQ(net.ipAddress, TSiteList::DefaultIpAddress);
    net.name = QStringLiteral("Depot");
    net.collector = QStringLiteral("V");
    net.phone = QStringLiteral("555");  // typed, then the type changes
    // Switching to type M clears both phone and IP address and puts the collector back to "C".
    SiteInput modem = TSiteList::withType(net, QStringLiteral("M"));
    EXPECT_TRUE(modem.phone.isEmpty());
    EXPECT_TRUE(modem.ipAddress.isEmpty());
    EXPECT_EQ(modem.collector, "C");

    net.ipAddress = QStringLiteral("10.0.0.9");
    ASSERT_TRUE(sites.add(net));
    EXPECT_EQ(stored(ClientTable::Site, "Depot", "T_TYPE"), "N");
    EXPECT_EQ(stored(ClientTable::Site, "Depot", "T_REMOTE"), "V");
    EXPECT_EQ(stored(ClientTable::Site, "Depot", "T_IPADDR").trimmed(), "10.0.0.9");

    // A site that becomes a modem site loses its network address.
    SiteInput changed = *sites.read(QStringLiteral("Depot"));
    // The row read back still has its IP address, but modify with type M stores it blank.
    changed.type = QStringLiteral("M");
    changed.phone = QStringLiteral("0123");
    changed.autoDial = true;
    ASSERT_TRUE(sites.modify(changed));
    EXPECT_EQ(stored(ClientTable::Site, "Depot", "T_IPADDR").trimmed(), "");
    EXPECT_EQ(stored(ClientTable::Site, "Depot", "T_AUTO"), "Y");
    EXPECT_EQ(stored(ClientTable::Site, "Depot", "T_PHONE").trimmed(), "0123");

    // A No answer keeps the row; only the Yes that follows deletes it, after which stored reports
    // "<missing>".
    boxes.answerNext(false);
    EXPECT_FALSE(sites.remove(QStringLiteral("Depot")));
    EXPECT_EQ(boxes.last().text, TSiteList::ConfirmDeleteText);
    boxes.answerNext(true);
    EXPECT_TRUE(sites.remove(QStringLiteral("Depot")));
    EXPECT_EQ(stored(ClientTable::Site, "Depot", "T_TYPE"), "<missing>");
}

GV_ON_BOTH_ENGINES(SiteListTest);

class ControllerListTest : public ConfigTest {};

TEST(ControllerModels, CodesPositionsAndDoorLimits)
{
    EXPECT_EQ(modelNames().size(), 11);
    EXPECT_EQ(modelNames().at(9), "Tavrin N2(Interlocking)");
    struct Case {
        const char* type;
        int position;
        int highestDoor;
    };
    // "0" to "9" and "A" in either case map to positions 0-10. Anything else, including "B", "12"
    // and the empty string, gives -1 and a highest door of 15.
    const Case cases[] = {{"0", 0, 0},  {"2", 2, 3},  {"4", 4, 1},   {"7", 7, 11}, {"8", 8, 19},
                          {"9", 9, 1},  {"A", 10, 7}, {"a", 10, 7},  {"B", -1, 15}, {"12", -1, 15},
                          {"", -1, 15}, {"X", -1, 15}};
    for (const Case& c : cases) {
        EXPECT_EQ(modelPosition(QLatin1String(c.type)), c.position) << c.type;
        EXPECT_EQ(highestDoorNumber(QLatin1String(c.type)), c.highestDoor) << c.type;
    }
    // modelCode is the reverse mapping: position 10 gives "A" and 3 gives "3".
    EXPECT_EQ(modelCode(10), "A");
    EXPECT_EQ(modelCode(3), "3");
}

TEST_P(ControllerListTest, RefusalsByNameAndByBusAndAddress)
{
    addController("Lobby", "0", "3", "1");  // stored without the leading zero
    TControllerList list(*module, boxes, notices);
    struct Case {
        const char* what;
        ControllerInput input;
        QString message;
    };
    // Field order is name, description, bus, address, model, site. Bus 0 and address 3 match the
    // stored "0" and "3" despite the missing leading zeros, and the message shows them as "[00 -
    // 03]".
    const Case cases[] = {
        {"blank", {" ", "", 0, 4, 1, "Local"}, TControllerList::BlankNameText},
        {"same name", {"Lobby", "", 1, 4, 1, "Local"}, QStringLiteral("Lobby already exist in the list!")},
        {"same bus and address, other name", {"Annex", "", 0, 3, 2, "Local"},
         QStringLiteral("Bus No & Unit No [00 - 03] already exist in the list!")},
    };
    for (const Case& c : cases) {
        boxes.clear();
        EXPECT_FALSE(list.add(c.input)) << c.what;
        EXPECT_EQ(lastError(), c.message) << c.what;
    }
    EXPECT_EQ(module->table(ClientTable::Controller).recordCount(), 1);

    // Bus 1 and address 3 are stored as "01" and "03", and model 10 as "A".
    ASSERT_TRUE(list.add({"Annex", "East wing", 1, 3, 10, "Depot"}));
    EXPECT_EQ(stored(ClientTable::Controller, "Annex", "T_BUSNO"), "01");
    EXPECT_EQ(stored(ClientTable::Controller, "Annex", "T_ADDR"), "03");
    EXPECT_EQ(stored(ClientTable::Controller, "Annex", "T_TYPE"), "A");
    EXPECT_EQ(stored(ClientTable::Controller, "Annex", "T_INTER"), "N");
    EXPECT_EQ(stored(ClientTable::Controller, "Annex", "T_SITE").trimmed(), "Depot");
}

TEST_P(ControllerListTest, LongTextsAreCutModifyKeepsTheAddressAndClosingTellsTheServer)
{
    TControllerList list(*module, boxes, notices);
    // The name is cut to twelve characters, "FrontEntranc", and the 40-character description to
    // 30.
    ASSERT_TRUE(list.add({"FrontEntrance1234", QString(40, u'd'), 0, 5, 8, "Local"}));
    EXPECT_EQ(stored(ClientTable::Controller, "FrontEntranc", "T_DESC").trimmed().size(), 30);

    ControllerInput c = *list.read(QStringLiteral("FrontEntranc"));
    EXPECT_EQ(c.model, 8);
    c.bus = 1;
    c.address = 9;
    c.model = 9;
    c.description = QStringLiteral("Main");
    // The new bus and address are ignored, so the row keeps "00" and "05", while the model change
    // to "9" is stored.
    ASSERT_TRUE(list.modify(c));
    EXPECT_EQ(stored(ClientTable::Controller, "FrontEntranc", "T_ADDR"), "05");
    EXPECT_EQ(stored(ClientTable::Controller, "FrontEntranc", "T_BUSNO"), "00");
    EXPECT_EQ(stored(ClientTable::Controller, "FrontEntranc", "T_TYPE"), "9");

    // A stored type of no single hex digit selects no entry.
    addController("Odd", "01", "01", "");
    EXPECT_EQ(list.read(QStringLiteral("Odd"))->model, -1);

    boxes.answerNext(true);
    EXPECT_TRUE(list.remove(QStringLiteral("Odd")));
    EXPECT_EQ(boxes.last().text, TControllerList::ConfirmDeleteText);
    EXPECT_EQ(notices.controllers, 0);
    // The notice count stays at 0 through the delete and only rises when the list is closed.
    list.listClosed();
    EXPECT_EQ(notices.controllers, 1);
}

GV_ON_BOTH_ENGINES(ControllerListTest);

}  // namespace
}  // namespace gv::config::test
