/*
 * Checks the configuration listings from buildListing and the access-level work table from
 * accessLevelRows, on both engines. The fixture seeds a company, a time zone, a time set, two
 * controllers, three doors, one door access level and one floor access level. The tests check the
 * work-table rows and how zone names are resolved, the ALRPT.DBF file written for door
 * accessibility, titles and cell counts per band, the PDF text of every listing, and grouping in
 * the shift list.
 */
#include "client/reports/AccessLevelWorkTable.h"
#include "client/reports/ConfigListings.h"
#include "client/reports/tests/ReportsFixture.h"
#include "common/Dbf.h"

#include <QDir>

namespace gv::client::reports::test {
namespace {

class ListingsTest : public ReportsTest {
protected:
    void SetUp() override
    {
        ReportsTest::SetUp();
        if (IsSkipped())
            return;
        insert("CPARAMCS", {{"T_COMP", "Acme"}});
        // Zone 02 maps Monday to time set 03, so the zone listing can show "Morning" beside MON.
        insert("CTZ", {{"T_NAME", "02"}, {"T_DESC", "Office hours"}, {"SUN", "00"}, {"MON", "03"}});
        insert("CTIMESET", {{"T_NAME", "03"}, {"T_DESC", "Morning"}});
        // The Lift controller sits at address 2 and Main at address 1. Doors Back (1) and Front
        // (0) hang off address 1, and LiftA (door 4) off address 2.
        insert("CCONTCS", {{"T_NAME", "Lift"}, {"T_BUSNO", "0"}, {"T_ADDR", "2"}, {"T_TYPE", "A"}});
        insert("CCONTCS", {{"T_NAME", "Main"}, {"T_BUSNO", "0"}, {"T_ADDR", "1"}, {"T_TYPE", "0"}});
        insert("CDOORCS", {{"T_NAME", "Back"}, {"T_BUS", "0"}, {"T_ADDR", "1"}, {"T_DOORNO", "1"}});
        insert("CDOORCS", {{"T_NAME", "Front"}, {"T_BUS", "0"}, {"T_ADDR", "1"}, {"T_DOORNO", "0"}});
        insert("CDOORCS", {{"T_NAME", "LiftA"}, {"T_BUS", "0"}, {"T_ADDR", "2"}, {"T_DOORNO", "4"}});
        // Door 0 of unit 1 has zone 02 (in CTZ), door 1 zone 07 (not in CTZ).
        insert("CACCESS", {{"T_NAME", "05"}, {"T_DESC", "Staff"}, {"C0001", "0207"}, {"C0002", "00000000001"}});
        // The floor level's C0002 entry gives LiftA, door 4 of unit 2, zone "09".
        insert("CFACC", {{"T_NAME", "04"}, {"T_DESC", "Upper"}, {"C0002", "00090000"}});
    }
};

TEST_P(ListingsTest, DoorAccessibilityWorkTableAndZoneNames)
{
    // There is one level row, then one row per door in name order. Zone 02 is found in CTZ and
    // gets its description in brackets. Zones 07 and 00 are not found and stay bare.
    const auto rows = accessLevelRows(db(), AccessKind::Door);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_TRUE(rows[0].level);
    EXPECT_EQ(rows[0].code, "05");
    EXPECT_EQ(rows[1].doorName, "Back");
    EXPECT_EQ(rows[1].zone, "07");
    EXPECT_EQ(rows[2].doorName, "Front");
    EXPECT_EQ(rows[2].zone, "02 [Office hours]");
    EXPECT_EQ(rows[3].doorName, "LiftA");
    EXPECT_EQ(rows[3].zone, "00");

    const Report r = buildListing(db(), Listing::DoorAccessibility, QDate(2026, 3, 4), folder());
    EXPECT_EQ(r.title, "Door Accessibility Setting Report");
    const auto lines = linesOf(r);
    ASSERT_EQ(lines.size(), 4u);
    // Band 0 is the level header, with code and description. Door lines carry bus, address, door
    // number, door name and zone.
    EXPECT_EQ(lines[0].band, 0);
    EXPECT_EQ(lines[0].cells, QStringList({"05", "Staff"}));
    EXPECT_EQ(lines[2].cells, QStringList({"0", "1", "0", "Front", "02 [Office hours]"}));

    // The work table holds the same four rows, with seven fields. T_TZNAME carries the zone
    // already decorated with its description.
    const dbf::Table t = dbf::Table::open(QDir(folder()).filePath("ALRPT.DBF"));
    EXPECT_EQ(t.recordCount(), 4u);
    EXPECT_EQ(t.fields().size(), 7u);
    EXPECT_EQ(t.value(2, "T_TZNAME"), "02 [Office hours]");
    // Made anew each time, never appended to.
    buildListing(db(), Listing::DoorAccessibility, QDate(2026, 3, 4), folder());
    EXPECT_EQ(dbf::Table::open(QDir(folder()).filePath("ALRPT.DBF")).recordCount(), 4u);
}

TEST_P(ListingsTest, FloorAccessibilityListsLiftPanels)
{
    // For floors, only the lift panel's door follows the level row.
    const auto rows = accessLevelRows(db(), AccessKind::Floor);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].doorName, "LiftA");
    EXPECT_EQ(rows[1].zone, "09");  // the second place: door 4
}

TEST_P(ListingsTest, TitlesFrameAndRows)
{
    const Report zones = buildListing(db(), Listing::TimeZone, QDate(2026, 3, 4), folder());
    EXPECT_EQ(zones.companyName, "Acme");
    EXPECT_EQ(zones.printDate, QDate(2026, 3, 4));
    const auto zoneLines = linesOf(zones);
    // Ten lines: the zone header, then per-day lines starting with SUN, so MON is at index 2 with
    // its time set's description filled in.
    ASSERT_EQ(zoneLines.size(), 10u);
    EXPECT_EQ(zoneLines[0].cells, QStringList({"02", "Office hours"}));
    EXPECT_EQ(zoneLines[2].cells, QStringList({"MON", "03", "Morning"}));

    const Report controllers = buildListing(db(), Listing::Controller, QDate(2026, 3, 4), folder());
    const auto c = linesOf(controllers);
    // Controllers come in name order, Lift then Main.
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[1].cells[0], "Main");
    EXPECT_NE(c[1].cells[3], "0");  // the model's name, not its code

    insert("CHOL1", {{"T_DATE", "1225"}, {"T_DESC", "Christmas"}});
    // T_DATE "1225" is printed as "25/12".
    EXPECT_EQ(linesOf(buildListing(db(), Listing::Holiday1, QDate(2026, 3, 4), folder()))[0].cells,
              QStringList({"1", "25/12", "Christmas"}));

    for (const auto& [listing, title] : std::vector<std::pair<Listing, QString>>{
             {Listing::TimeSet, "Time Set Database Report"}, {Listing::Holiday2, "Holiday II Database Report"},
             {Listing::Department, "Department Database Report"}, {Listing::JobTitle, "Job Database Report"},
             {Listing::FloorZone, "Floor Zone Report"}, {Listing::Door, "Door Database Report"},
             {Listing::GlobalDoorSetting, "Global Door Setting Report"}}) {
        const Report r = buildListing(db(), listing, QDate(2026, 3, 4), folder());
        EXPECT_EQ(r.title, title);
        // Every line must have exactly as many cells as its band has columns.
        for (const auto& l : linesOf(r))
            EXPECT_EQ(l.cells.size(), qsizetype(r.bands.at(size_t(l.band)).columns.size())) << title.toStdString();
    }
}

// Each listing is rendered to PDF. Its title, company, first page mark, the first caption of its
// last band and one expected value must all appear in the text. "Lock Out" is expected for Global
// Door Setting even though no row inserted here supplies it.
TEST_P(ListingsTest, EveryListingPrintsItsTitleCaptionsAndRows)
{
    insert("CDEPART", {{"T_NAME", "EDP"}, {"T_DESC", "Data room"}});
    insert("CJOB", {{"T_NAME", "Clerk"}, {"T_DESC", "Desk work"}});
    insert("CHOL1", {{"T_DATE", "1225"}, {"T_DESC", "Christmas"}});
    insert("CHOL2", {{"T_DATE", "0101"}, {"T_DESC", "New Year"}});
    insert("CFZ", {{"T_NAME", "06"}, {"T_DESC", "Lobby only"}});
    insert("CUSERCS", {{"T_CARDNO", "000007"}, {"T_STAFFN", "O'Neil"}, {"T_SHIFT", "Night"}});
    // A value the listing must print, per listing.
    const std::pair<Listing, QString> listings[] = {
        {Listing::TimeSet, "Morning"},        {Listing::TimeZone, "Office hours"},
        {Listing::Holiday1, "Christmas"},     {Listing::Holiday2, "New Year"},
        {Listing::Department, "Data room"},   {Listing::JobTitle, "Desk work"},
        {Listing::FloorZone, "Lobby only"},   {Listing::FloorAccessibility, "Upper"},
        {Listing::DoorAccessibility, "02 [Office hours]"},
        {Listing::Controller, "Lift"},        {Listing::Door, "Front"},
        {Listing::GlobalDoorSetting, "Lock Out"}, {Listing::CardUserShift, "O'Neil"},
    };
    for (const auto& [listing, value] : listings) {
        const Report r = buildListing(db(), listing, QDate(2026, 3, 4), folder());
        const QString title = r.title;
        const QString caption = r.bands.back().columns.front().caption;
        // The same file is overwritten for each listing.
        const QString text = pdfTextOf(r, folder() + "/listing.pdf");
        ASSERT_FALSE(text.isEmpty()) << "pdftotext read nothing: " << title.toStdString();
        EXPECT_TRUE(text.contains(title)) << title.toStdString();
        EXPECT_TRUE(text.contains("Acme")) << title.toStdString();
        EXPECT_TRUE(text.contains("Page # 1")) << title.toStdString();
        EXPECT_TRUE(text.contains(caption)) << title.toStdString() << ": " << caption.toStdString();
        EXPECT_TRUE(text.contains(value)) << title.toStdString() << ": " << value.toStdString() << "\n"
                                          << text.toStdString();
    }
}

TEST_P(ListingsTest, ShiftListGroupsByShift)
{
    insert("CUSERCS", {{"T_CARDNO", "000002"}, {"T_STAFFN", "Bea"}, {"T_SHIFT", "Night"}});
    insert("CUSERCS", {{"T_CARDNO", "000001"}, {"T_STAFFN", "Ann"}, {"T_SHIFT", "Day"}});
    insert("CUSERCS", {{"T_CARDNO", "000003"}, {"T_STAFFN", "Cyd"}, {"T_SHIFT", "Day"}});
    // Band 0 lines are shift headers and the other lines are holders. The shifts come out Day then
    // Night, and within Day the cards are in order, although Night's 000002 was inserted first.
    const auto lines = linesOf(buildListing(db(), Listing::CardUserShift, QDate(2026, 3, 4), folder()));
    QStringList seen;
    for (const auto& l : lines)
        seen << (l.band == 0 ? "# " + l.cells[0] : l.cells[0]);
    EXPECT_EQ(seen, QStringList({"# Day", "000001", "000003", "# Night", "000002"}));
}

GV_ON_BOTH_ENGINES(ListingsTest);

}  // namespace
}  // namespace gv::client::reports::test
