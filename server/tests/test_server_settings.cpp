/*
 * Checks that the server settings loader writes every missing INI key with its default on first
 * load, that values already stored take precedence, and that the user id can be saved and read
 * back. It also checks that the port settings in the second INI file survive a save and reload.
 * The monitor text helpers are checked too: clock formatting, a free-space line that changes unit,
 * and a time-change watch driven by a fake clock. Each settings test gets a fresh temporary
 * folder, so no INI file exists unless the test writes one.
 */
#include "ServerFakes.h"

#include "common/IniFile.h"
#include "server/monitor/MonitorTexts.h"
#include "server/settings/ServerSettings.h"
#include "testsupport/FakeClock.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace gv::server {
namespace {

// The folder starts empty, so loadServerIni must return the defaults and also write each key. The
// second half proves the writing by reading the file raw from disk.
TEST(ServerSettings, MissingKeysAreWrittenWithDefaults)
{
    gv::test::TempDir dir;
    TServerSettings settings(dir.path());
    const ServerIni s = settings.loadServerIni();
    EXPECT_EQ(s.logOutTime, 120);
    EXPECT_EQ(s.commandTimeOut, 6);
    EXPECT_EQ(s.userId, "Tavrin");

    const TIniFile ini(settings.serverIniPath());
    EXPECT_EQ(ini.readString("Port", "IPC", ""), "2048");
    EXPECT_EQ(ini.readString("Client", "LogOutTime", ""), "120");
    EXPECT_EQ(ini.readString("Client", "SuspendLimit", ""), "600");
    EXPECT_EQ(ini.readString("Port", "DB", ""), "23165");
    EXPECT_EQ(ini.readString("ID", "Server", ""), "localhost");
    EXPECT_EQ(ini.readString("Logging", "Save Transaction To DBF", ""), "Yes");
    EXPECT_EQ(ini.readString("CVTmOut", "Time", ""), "6");
    EXPECT_EQ(ini.readString("UserId", "Data", ""), "Tavrin");
    EXPECT_FALSE(s.sqlScript);
    EXPECT_EQ(ini.readString("Security", "SqlScript", ""), "0");
    EXPECT_EQ(ini.readString("Feed", "Address", ""), "0.0.0.0");
    // A fallback of "?" separates a key written with an empty value from a missing key. Getting ""
    // back proves the key was written empty.
    EXPECT_EQ(ini.readString("Feed", "Allow", "?"), "");
    EXPECT_EQ(ini.readString("Client", "Allow", "?"), "");
    EXPECT_EQ(ini.readString("Client", "LinkKeyFile", "?"), "");
    EXPECT_EQ(ini.readString("Client", "ForgedLimit", ""), "5");
}

TEST(ServerSettings, StoredValuesWinAndUserIdIsRewritten)
{
    gv::test::TempDir dir;
    // The stored file uses CRLF line ends and pads the Allow value with spaces. The clientAllow
    // check below expects that padding trimmed.
    dir.write("gvcssvr.ini", "[Client]\r\nLogOutTime=300\r\nSuspendLimit=45\r\nAllow= 10.1.0.0/16 \r\n"
                             "LinkKeyFile=/etc/gv/link.key\r\nForgedLimit=9\r\n[UserId]\r\nData=Anna\r\n");
    TServerSettings settings(dir.path());
    const ServerIni s = settings.loadServerIni();
    EXPECT_EQ(s.logOutTime, 300);
    EXPECT_EQ(s.suspendLimit, 45);
    EXPECT_EQ(s.clientAllow, "10.1.0.0/16");
    EXPECT_EQ(s.linkKeyFile, "/etc/gv/link.key");
    EXPECT_EQ(s.forgedLimit, 9);
    EXPECT_EQ(s.userId, "Anna");
    // The reload after saving reads the file again, so the new id must be on disk and not only
    // held in memory.
    ASSERT_TRUE(settings.saveUserId("Bob"));
    EXPECT_EQ(settings.loadServerIni().userId, "Bob");
    EXPECT_TRUE(settings.serverIniPath().endsWith("gvcssvr.ini"));  // the file as it is spelled
}

TEST(ServerSettings, TavrinPortsRoundTrip)
{
    gv::test::TempDir dir;
    TServerSettings settings(dir.path());
    // Loading the multi-language flag also writes it into the second INI file, which the raw read
    // shows as "0".
    EXPECT_EQ(settings.loadMultiLanguage(), 0);
    EXPECT_EQ(TIniFile(settings.tavrinIniPath()).readString("Main", "LMultiLanguage", ""), "0");

    TavrinIni t = settings.loadPorts();
    EXPECT_EQ(t.bus1, 1);
    EXPECT_EQ(t.bus2, 2);
    EXPECT_EQ(t.cvPortNo, 7110);
    EXPECT_EQ(t.cvTimer, 200);
    EXPECT_EQ(t.cvWait, 75);
    t.bus1 = 3;
    t.bus2 = 5;
    // After the bus numbers are saved and reloaded, CVWait is still 75, so saving leaves the other
    // keys of the file unchanged.
    ASSERT_TRUE(settings.savePorts(t));
    const TavrinIni back = settings.loadPorts();
    EXPECT_EQ(back.bus1, 3);
    EXPECT_EQ(back.bus2, 5);
    EXPECT_EQ(TIniFile(settings.tavrinIniPath()).readString("RO2588", "CVWait", ""), "75");
}

TEST(MonitorTexts, ClockText)
{
    // The format is weekday, day/month/year and 12-hour time, so 23:59 is written as 11:59 PM.
    EXPECT_EQ(clockText(QDateTime(QDate(2004, 3, 9), QTime(8, 5, 7))), "Tue 09/03/2004 08:05:07 AM");
    EXPECT_EQ(clockText(QDateTime(QDate(2004, 3, 14), QTime(23, 59, 0))), "Sun 14/03/2004 11:59:00 PM");
}

TEST(MonitorTexts, DiskSpaceText)
{
    const std::int64_t mb = 1024 * 1024;
    // The number is left-justified in eight characters, so the unit column lines up: "512.25" gets
    // two spaces, "1024.00" gets one and "3.00" gets four. Exactly 1024 MB still counts as
    // megabytes; 3 GB switches to gigabytes.
    EXPECT_EQ(diskSpaceText(512 * mb + mb / 4), "Free Space : 512.25  MegaBytes");
    EXPECT_EQ(diskSpaceText(1024 * mb), "Free Space : 1024.00 MegaBytes");
    EXPECT_EQ(diskSpaceText(3 * 1024 * mb), "Free Space : 3.00    GigaBytes");
    // The optional second argument transforms the text parts. Upper-casing shows that both the
    // caption and the unit go through it.
    EXPECT_EQ(diskSpaceText(0, [](const QString& s) { return s.toUpper(); }), "FREE SPACE : 0.00    MEGABYTES");
}

TEST(MonitorTexts, TimeChangeWatchToleratesDriftOnly)
{
    gv::test::FakeClock clock;
    TTimeChangeWatch watch(clock);
    // A step of one second through advanceMs is ordinary passage of time. A jump of 1.5 s stays
    // within the tolerance, while a 120 s jump is reported. The check right after the report
    // returns false, so the watch starts again from the new time once it has reported.
    clock.advanceMs(1000);
    EXPECT_FALSE(watch.check());
    clock.set(clock.now().addMSecs(1500));  // within the tolerance
    EXPECT_FALSE(watch.check());
    clock.set(clock.now().addSecs(120));  // forward jump
    EXPECT_TRUE(watch.check());
    EXPECT_FALSE(watch.check());
}

}  // namespace
}  // namespace gv::server
