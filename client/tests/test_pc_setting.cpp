// The client's software settings: the parameter row as the window shows and
// the dialog writes it, the logo file, the alarm keys and the autostart entry.
#include "client/AutoStartEntry.h"
#include "client/PcSetting.h"

#include "common/IniFile.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Table.h"
#include "testsupport/EngineFixture.h"
#include "testsupport/ScopedCodePage.h"
#include "testsupport/TempDir.h"

#include <QDir>
#include <QFile>

namespace gv::client {
namespace {

class PcSettingTest : public db::test::EngineTest {
protected:
    void SetUp() override
    {
        db::test::EngineTest::SetUp();
        // Tables are created only when the engine runs, so CPARAMCS exists before any helper below
        // opens it.
        if (!IsSkipped())
            db::createMissingTables(db());
    }

    // Puts raw column values into the parameter row, as another program may have left them.
    void storeRaw(std::initializer_list<std::pair<const char*, QByteArray>> values)
    {
        db::Table t(db(), QStringLiteral("CPARAMCS"));
        t.open();
        // An existing row is edited and an empty table gets one inserted, so repeated calls in a
        // loop keep overwriting the same single row.
        if (t.hasRow())
            t.edit();
        else
            t.insert();
        // Bytes are stored without conversion, so values such as an empty string or a lower-case
        // "n" reach loadPcSetting exactly as written.
        for (const auto& [column, value] : values)
            t.setFieldBytes(QLatin1String(column), value);
        t.post();
    }

    QString column(const char* name)
    {
        db::Table t(db(), QStringLiteral("CPARAMCS"));
        t.open();
        // An empty table gives the marker "<no row>" rather than an empty string, so a failed
        // assertion tells the two cases apart.
        return t.hasRow() ? t.fieldText(QLatin1String(name)) : QStringLiteral("<no row>");
    }
    QByteArray logo()
    {
        db::Table t(db(), QStringLiteral("CPARAMCS"));
        t.open();
        // Raw bytes are compared, so a zero byte inside the picture must survive the save.
        return t.fieldBytes(QStringLiteral("T_LOGOBMP"));
    }
    int rows()
    {
        db::Table t(db(), QStringLiteral("CPARAMCS"));
        t.open();
        return t.recordCount();
    }
};

TEST_P(PcSettingTest, StoredValuesReadAsTheWindowShowsThem)
{
    struct Case {
        const char* beep;
        int mode;
        const char* compLogo;
        bool ownLogo;
        const char* floorPlan;
        bool online;
    };
    // Traced from the rows: T_BEEP "7" and "" both read as mode 0, so unknown values fall back to
    // the first choice. T_COMPLOGO turns the logo off only for an upper-case "N"; empty and "n"
    // read as on. T_FLRPLAN is online only for "1", so "Y" reads as offline.
    const Case cases[] = {
        {"0", 0, "Y", true, "1", true},  {"2", 2, "N", false, "0", false}, {"3", 3, "", true, "", false},
        {"7", 0, "n", true, "Y", false}, {"", 0, "N", false, "1", true},
    };
    for (const Case& c : cases) {
        storeRaw({{"T_BEEP", c.beep}, {"T_COMPLOGO", c.compLogo}, {"T_FLRPLAN", c.floorPlan}});
        const PcSetting s = loadPcSetting(db());
        EXPECT_EQ(s.beepMode, c.mode) << c.beep;
        EXPECT_EQ(s.ownLogo, c.ownLogo) << '"' << c.compLogo << '"';
        EXPECT_EQ(s.floorPlanOnline, c.online) << c.floorPlan;
        // The single name and the list of names must agree at the same index.
        EXPECT_EQ(alarmTypeName(s.beepMode), alarmTypeNames().at(c.mode));
    }
}

TEST_P(PcSettingTest, SavingWritesTheRowAndKeepsTheStoredLogoUnlessOneWasChosen)
{
    EXPECT_EQ(rows(), 0);
    PcSetting s;
    // The mode is the index of the "10 Secs" choice; the assertions below expect it to be stored
    // as "2".
    s.beepMode = alarmTypeChoices().indexOf(QStringLiteral("10 Secs"));
    s.floorPlanOnline = true;
    s.company = QStringLiteral("Harbour Works Ltd");
    s.ownLogo = true;
    s.userDefine = {QStringLiteral("Locker"), QStringLiteral("Car Plate"), QStringLiteral("Badge"), QString()};
    // The explicit length of 11 keeps the byte array from ending at its embedded zero byte.
    savePcSetting(db(), s, QByteArray("BM\x00\x01picture", 11));
    EXPECT_EQ(rows(), 1) << "an empty table gets its row";
    EXPECT_EQ(column("T_BEEP"), u"2");
    EXPECT_EQ(column("T_FLRPLAN"), u"1");
    EXPECT_EQ(column("T_COMPLOGO"), u"Y");
    EXPECT_EQ(logo(), QByteArray("BM\x00\x01picture", 11));

    // "No" hides the logo but the picture stays; a cleared free-field caption is stored empty.
    s.ownLogo = false;
    s.userDefine[2].clear();
    // With no logo argument the stored picture is kept, as back.logo checks below.
    savePcSetting(db(), s);
    EXPECT_EQ(rows(), 1);
    const PcSetting back = loadPcSetting(db());
    EXPECT_FALSE(back.ownLogo);
    EXPECT_EQ(back.logo, QByteArray("BM\x00\x01picture", 11));
    EXPECT_EQ(back.userDefine[1], u"Car Plate");
    EXPECT_TRUE(back.userDefine[2].isEmpty());
    EXPECT_EQ(back.company, u"Harbour Works Ltd");
    // The second save rewrote the same row, so company and mode from the first save come back
    // unchanged.
    EXPECT_EQ(back.beepMode, 2);
}

TEST_P(PcSettingTest, LongTextsAreCutToTheirColumnsInBytesOfTheCodePage)
{
    // GBK takes two bytes per Chinese character, and the cut counts in bytes.
    test::ScopedCodePage gbk(u"GBK");
    ASSERT_TRUE(gbk.ok());
    PcSetting s;
    s.company = QString(60, u'A');
    s.userDefine[0] = QStringLiteral("工号工号工号工号");  // 16 bytes for a 12-byte column
    // GBK can encode every character here, so the only change on saving is the cut.
    ASSERT_TRUE(pcSettingRefusal(s).isEmpty());
    savePcSetting(db(), s);
    const PcSetting back = loadPcSetting(db());
    // 60 single-byte characters come back as 50.
    EXPECT_EQ(back.company, QString(50, u'A'));
    // Eight two-byte characters are 16 bytes; 12 bytes hold six whole characters, so no character
    // is split in half.
    EXPECT_EQ(back.userDefine[0], QStringLiteral("工号工号工号")) << "whole characters only";
}

GV_ON_BOTH_ENGINES(PcSettingTest);

// Runs with no ScopedCodePage, where the code page in force is expected to be Windows-1252. ASCII
// passes. Chinese in a caption is refused, and the message quotes the refused text.
TEST(PcSettingTexts, CharactersOutsideTheCodePageAreRefusedWhereTyped)
{
    PcSetting s;
    s.company = QStringLiteral("Harbour Works");
    EXPECT_TRUE(pcSettingRefusal(s).isEmpty());
    s.userDefine[3] = QStringLiteral("工号");
    const QString why = pcSettingRefusal(s);
    EXPECT_TRUE(why.contains(u"工号")) << why.toStdString();
    s.userDefine[3].clear();
    s.company = QStringLiteral("Кран");
    EXPECT_FALSE(pcSettingRefusal(s).isEmpty()) << "Cyrillic is not in Windows-1252";
}

TEST(PcSettingTexts, CaptionCarriesTheCompanyInBrackets)
{
    // Trailing blanks of the company are trimmed before it is put in brackets; a company of blanks
    // only leaves the bare title.
    EXPECT_EQ(mainWindowCaption(QStringLiteral("Gardova CS Client"), QStringLiteral("Harbour Works  ")),
              u"Gardova CS Client [Harbour Works]");
    EXPECT_EQ(mainWindowCaption(QStringLiteral("Gardova CS Client"), QStringLiteral("  ")), u"Gardova CS Client");
}

TEST(PcSettingFiles, LogoFileRoundTripAndAMissingChoice)
{
    test::TempDir dir;
    const QByteArray picture("BM\x00\xff\x10", 5);
    // writeLogoFile takes a folder and names the file itself; readLogoFile reports failure through
    // an error text instead of an empty result.
    const auto written = writeLogoFile(dir.path(), picture);
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(QFileInfo(*written).fileName(), u"_templg.bmp");
    const LogoChoice back = readLogoFile(*written);
    EXPECT_TRUE(back.error.isEmpty());
    EXPECT_EQ(back.bytes, picture);
    EXPECT_EQ(readLogoFile(dir.file(QStringLiteral("nothere.bmp"))).error, u"File not found!");
    // A folder that does not exist gives no path at all.
    EXPECT_FALSE(writeLogoFile(dir.file(QStringLiteral("no/such/folder")), picture).has_value());
}

TEST(PcSettingFiles, AlarmKeysAreWrittenAsZero)
{
    test::TempDir dir;
    // The file holds DFO=1 and lacks DAL, CTD and RDD. After the write all four must read "0"; the
    // default "missing" would show an absent key. The [UserId] section must be left as it was.
    const QString ini = dir.write(QStringLiteral("GVMSodbc.ini"), "[Alarm]\nDFO=1\n[UserId]\nData=Tavrin\n");
    ASSERT_TRUE(writeAlarmOptions(ini));
    TIniFile back(ini);
    for (const char* key : {"DFO", "DAL", "CTD", "RDD"})
        EXPECT_EQ(back.readString(QStringLiteral("Alarm"), QLatin1String(key), QStringLiteral("missing")), u"0")
            << key;
    EXPECT_EQ(back.readString(QStringLiteral("UserId"), QStringLiteral("Data"), QString()), u"Tavrin");
}

TEST(AutoStart, EntryIsWrittenAndRemovedOnlyWhenItIsOurs)
{
    test::TempDir dir;
    const QString folder = dir.file(QStringLiteral("autostart"));
    // The arguments are the autostart folder, the program path, and the data folder that follows
    // --folder in the Exec line.
    const AutoStartEntry entry(folder, QStringLiteral("/opt/gardova/bin/gvclient"), QStringLiteral("/srv/gardova"));

    EXPECT_TRUE(entry.apply(true).isEmpty());
    ASSERT_TRUE(QFile::exists(entry.path()));
    EXPECT_TRUE(entry.isOurs());
    EXPECT_TRUE(entry.contents().contains(u"Exec=/opt/gardova/bin/gvclient --folder /srv/gardova\n"));
    // apply works the same when repeated: writing twice and removing twice each return an empty
    // message.
    EXPECT_TRUE(entry.apply(true).isEmpty()) << "writing again is harmless";
    EXPECT_TRUE(entry.apply(false).isEmpty());
    EXPECT_FALSE(QFile::exists(entry.path()));
    EXPECT_TRUE(entry.apply(false).isEmpty()) << "nothing to remove";

    // An entry of the same name from elsewhere is neither removed nor overwritten.
    QFile other(entry.path());
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("[Desktop Entry]\nType=Application\nExec=someone-else\n");
    other.close();
    // A file that isOurs does not recognise is left in place on removal and not overwritten on
    // writing, and neither call reports an error.
    EXPECT_TRUE(entry.apply(false).isEmpty());
    EXPECT_TRUE(QFile::exists(entry.path()));
    EXPECT_TRUE(entry.apply(true).isEmpty());
    QFile kept(entry.path());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_TRUE(kept.readAll().contains("someone-else"));
}

TEST(AutoStart, AFolderThatCannotBeMadeIsReported)
{
    test::TempDir dir;
    // A plain file sits where the folder should be, so the folder cannot be created.
    const QString blocker = dir.write(QStringLiteral("autostart"), "a file where the folder should be");
    const AutoStartEntry entry(blocker, QStringLiteral("/usr/bin/gvclient"), QString());
    EXPECT_EQ(entry.apply(true), QStringLiteral("Unable to open ") + blocker + u'!');
}

TEST(AutoStart, ArgumentsAreQuotedForTheEntryFormat)
{
    // A plain path stays bare. A space, an empty string, a $ or a " makes the argument
    // double-quoted, and $ and " are escaped with a backslash.
    const std::pair<const char*, const char*> cases[] = {
        {"/usr/bin/gvclient", "/usr/bin/gvclient"},
        {"/home/ann/My Gardova", "\"/home/ann/My Gardova\""},
        {"/tmp/a$b", "\"/tmp/a\\$b\""},
        {"/tmp/say\"hi\"", "\"/tmp/say\\\"hi\\\"\""},
        {"", "\"\""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(AutoStartEntry::quoteArgument(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;

    // Backslashes are escaped twice and percent signs doubled inside Exec.
    const AutoStartEntry entry(QStringLiteral("/tmp"), QStringLiteral("/opt/g v\\client"), QStringLiteral("/data/100%"));
    // Traced: "/opt/g v\client" has a space, so it is quoted and its single backslash appears as
    // four. "/data/100%" needs no quotes and is written as "/data/100%%".
    EXPECT_TRUE(entry.contents().contains(u"Exec=\"/opt/g v\\\\\\\\client\" --folder /data/100%%\n"))
        << entry.contents().toStdString();
}

}  // namespace
}  // namespace gv::client
