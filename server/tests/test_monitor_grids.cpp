/*
 * Checks that the door and controller lists read from the database become display rows through
 * doorListRows and controllerListRows, on both database engines. Rows are numbered from 1 in name
 * order, and the live DoorTable and ControllerTable state decides the alarm and up/down columns.
 */
#include "ServerDbFixture.h"
#include "ServerFakes.h"

#include "server/monitor/MonitorGrids.h"

#include <gtest/gtest.h>

namespace gv::server {
namespace {

class MonitorGrids : public test::ServerDbTest {};

TEST_P(MonitorGrids, DoorAndControllerRows)
{
    insertRow("CSITE", {{"T_NAME", "HQ"}, {"T_TYPE", "N"}});
    insertRow("CSITE", {{"T_NAME", "Depot"}, {"T_TYPE", "M"}});
    insertRow("CCONTCS", {{"T_NAME", "Lobby"}, {"T_BUSNO", "01"}, {"T_ADDR", "03"}, {"T_SITE", "HQ"}});
    insertRow("CCONTCS", {{"T_NAME", "Annex"}, {"T_BUSNO", "00"}, {"T_ADDR", "02"}, {"T_SITE", "Depot"}});
    // "Bad" has an unparsable address and a site that is not in CSITE; it still gets a row, shown
    // as down with the local-site label.
    insertRow("CCONTCS", {{"T_NAME", "Bad"}, {"T_BUSNO", "9"}, {"T_ADDR", "xx"}, {"T_SITE", "Nowhere"}});
    insertRow("CDOORCS", {{"T_NAME", "Front"}, {"T_DESC", "Main door"}, {"T_BUS", "01"}, {"T_ADDR", "03"},
                          {"T_DOORNO", "01"}, {"T_SEC", "Y"}});
    insertRow("CDOORCS", {{"T_NAME", "Back"}, {"T_BUS", "01"}, {"T_ADDR", "03"}, {"T_DOORNO", "02"},
                          {"T_SEC", "N"}});

    model::DoorTable doors;
    // Only Front at (1,3,1) has its flag set, so its row ends "On" and Back's ends "Off". T_SEC
    // values Y and N show as Yes and No, and a missing T_DESC shows as empty text.
    doors.at(1, 3, 1).alarm = true;
    const auto doorRows = doorListRows(readDoorList(db()), doors);
    ASSERT_EQ(doorRows.size(), 2u);  // index order: Back, Front
    EXPECT_EQ(doorRows[0], (QStringList{"1", "Back", "", "01", "03", "02", "No", "Off"}));
    EXPECT_EQ(doorRows[1], (QStringList{"2", "Front", "Main door", "01", "03", "01", "Yes", "On"}));

    model::ControllerTable controllers;
    // A failure count of 10 at Annex's address marks it down. The translator wraps both the status
    // and the site labels, and site types N and M show as Network and Modem.
    controllers.at(0, 2).failureCount = 10;
    const auto rows = controllerListRows(readControllerList(db()), controllers,
                                         [](const QString& s) { return "<" + s + ">"; });
    ASSERT_EQ(rows.size(), 3u);  // Annex, Bad, Lobby
    EXPECT_EQ(rows[0], (QStringList{"1", "Annex", "00", "02", "<Down>", "<Modem Site>"}));
    EXPECT_EQ(rows[1], (QStringList{"2", "Bad", "9", "xx", "<Down>", "<Local Site>"}));
    EXPECT_EQ(rows[2], (QStringList{"3", "Lobby", "01", "03", "<Up>", "<Network Site>"}));
    EXPECT_EQ(rows[0].size(), controllerListHeaders().size());
    EXPECT_EQ(doorRows[0].size(), doorListHeaders().size());
}

GV_ON_BOTH_ENGINES(MonitorGrids);

}  // namespace
}  // namespace gv::server
