/*
 * Tests of ImportGroup, the scheduled and manual import of one file kind. Setting a time writes
 * only that kind's section of Import.ini. A tick imports at most once in the scheduled minute of
 * each day, and the day's file name comes from the clock's date. A tick during an import does
 * nothing. A manual import checks the file extension and reports the outcome in its lines and
 * boxes.
 */
#include "client/import/ImportSchedule.h"
#include "client/import/tests/ImportFixture.h"
#include "common/IniFile.h"

#include <gtest/gtest.h>

namespace gv::client::import::test {
namespace {

using gv::MessageKind;

class ImportScheduleTest : public ImportTest {};

TEST_P(ImportScheduleTest, SetWritesImportIniAndTheTickImportsOnceInTheScheduledMinute)
{
    addCard("100100", "S100");
    const ImportSettings settings(programFolder.path());
    EXPECT_EQ(settings.read(ImportKind::Leave).minuteOfDay(), 0);  // no file yet: "0000"

    ImportGroup group(ImportKind::Leave, settings, *import, boxes, clock);
    // Setting the Leave group writes only ILeaveTime; IUserTime is checked to stay absent.
    ASSERT_TRUE(group.set(7, 30, files.path()));
    EXPECT_EQ(boxes.last().text, "Auto Import Leave Table is scheduled to run.");
    const TIniFile ini(settings.filePath());
    EXPECT_EQ(ini.readString("ILeaveTime", "AutoImportTime", ""), "0730");
    EXPECT_EQ(ini.readString("ILeaveTime", "Path", ""), files.path());
    EXPECT_FALSE(ini.sectionExists("IUserTime"));

    file("L20040309.txt", {leaveLine("S100", "09/03/2004", "09/03/2004")});
    struct Tick {
        QTime at;
        bool imports;
    };
    // At 7:29:59 it is not yet time, and at 7:30:00 the import runs. At 7:30:58 it is still the
    // same minute but that day's run is already done, and at 7:31 the minute is over.
    const Tick ticks[] = {{QTime(7, 29, 59), false}, {QTime(7, 30, 0), true}, {QTime(7, 30, 58), false},
                          {QTime(7, 31, 0), false}};
    for (const Tick& t : ticks) {
        clock.set(QDateTime(QDate(2004, 3, 9), t.at));
        EXPECT_EQ(group.tick(), t.imports) << t.at.toString().toStdString();
    }
    // The start and completion lines carry the day and the scheduled minute.
    EXPECT_EQ(group.lines(), (QStringList{"Executing Auto-Import Leave Table 09/03/2004 07:30",
                                          "Auto-Import Leave Table Completed 09/03/2004 07:30"}));
    EXPECT_EQ(leaveDates("100100"), QStringList{"2004/03/09"});

    // A later time set the same day runs that day too.
    ASSERT_TRUE(group.set(9, 0, files.path()));
    clock.set(QDateTime(QDate(2004, 3, 9), QTime(9, 0, 1)));
    // One second into the new minute is still inside it, so the tick runs.
    EXPECT_TRUE(group.tick());

    // The next day's minute imports that day's file, whose absence fails.
    clock.set(QDateTime(QDate(2004, 3, 10), QTime(9, 0, 5)));
    // The new date gives the file name L20040310.txt. Its absence is reported at index 1 and the
    // last line says the import failed.
    EXPECT_TRUE(group.tick());
    EXPECT_EQ(group.lines().last(), "Auto-Import Leave Table failed");
    EXPECT_EQ(group.lines().at(1), "File " + files.file("L20040310.txt") + " not exist !");
}

TEST_P(ImportScheduleTest, ATickWhileTheGroupImportsDoesNothing)
{
    const ImportSettings settings(programFolder.path());
    ImportGroup group(ImportKind::Leave, settings, *import, boxes, clock);
    ASSERT_TRUE(group.set(8, 15, files.path()));
    // An unknown staff code holds the import in its question box; the timer
    // goes on ticking meanwhile.
    file("L20040309.txt", {leaveLine("S999", "09/03/2004", "09/03/2004")});
    // This starts true, so a false value proves the callback ran while the group was busy.
    bool innerTick = true;
    group.setLinesChanged([&] {
        if (group.busy())
            innerTick = group.tick();
    });
    EXPECT_TRUE(group.tick());
    EXPECT_FALSE(innerTick);
    // The busy state ends once the outer import returns.
    EXPECT_FALSE(group.busy());
}

TEST_P(ImportScheduleTest, ManualImportChecksTheFileTypeAndReportsTheOutcome)
{
    const ImportSettings settings(programFolder.path());
    ImportGroup group(ImportKind::CardUser, settings, *import, boxes, clock);
    // An empty path, such as a cancelled file choice, shows nothing.
    group.manualImport(QString());
    EXPECT_TRUE(boxes.shown().empty());

    // Only a text-file extension is accepted, so the .csv file is refused before any row is
    // written.
    group.manualImport(files.write("users.csv", userLine("S200", "Bo Tan", "07/11/1980", "A")));
    EXPECT_EQ(boxes.last().text, "Wrong file type ! Please choose a text file.");
    EXPECT_TRUE(module->table(ClientTable::User).isEmpty());

    // The upper-case extension ".TXT" is accepted.
    group.manualImport(file("users.TXT", {userLine("S200", "Bo Tan", "07/11/1980", "A")}));
    EXPECT_EQ(group.lines(), QStringList{"Manual Import Card User Table Completed 09/03/2004 08:15"});
    EXPECT_EQ(boxes.last().text, "Import Completed !\r\nPlease key in the Card Number in Card User List");

    group.manualImport(file("short.txt", {"S201"}));
    // The failure line ends with a space after "Failed".
    EXPECT_EQ(group.lines(), (QStringList{"Line 1 rejected: line too short (4 of 105 characters)",
                                          "Manual Import Card User Table Failed "}));
}

GV_ON_BOTH_ENGINES(ImportScheduleTest);

}  // namespace
}  // namespace gv::client::import::test
