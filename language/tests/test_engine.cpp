/*
 * Checks TTSLEngine against real settings files and tables in a temporary program folder. The
 * settings decide whether translation is on and which table and font to use, and prepareWindow and
 * translateText load the table lazily. The tests pin the order the engine needs: the first load
 * decides for the whole run. A missing or unreadable table turns translation off for good, and a
 * loaded table is never reloaded, even when it is called from several threads.
 */
#include "language/TTSLEngine.h"
#include "LanguageFixture.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <string>
#include <thread>
#include <vector>

using namespace gv::lang;
using gv::lang::test::ProgramFolder;

namespace {

const QString Chinese = QString::fromUtf8("\xE5\x90\x8E\xE9\x97\xA8");  // 后门, bytes include 0x90
// The Open row has a blank display text, so a test can check that blank entries keep the English
// text.
const std::vector<LanguageRow> Rows = {{"Back door", Chinese}, {"Close", "Zu"}, {"Open", ""}};

class Engine : public ::testing::Test {
protected:
    ProgramFolder folder;
};

TEST_F(Engine, OffByDefaultOpensNothingAndWritesTheKeyBack)
{
    folder.writeTable("LChinese", Rows);
    TTSLEngine engine(folder.path(), ProgramKind::Client);
    EXPECT_FALSE(engine.multiLanguageYN());
    EXPECT_FALSE(engine.prepareWindow());
    EXPECT_EQ(engine.translateText("Close"), "Close");
    EXPECT_FALSE(engine.isLoaded());
    EXPECT_TRUE(engine.tablePath().isEmpty());
    // With the key absent, the engine writes "0" back into the settings.
    EXPECT_EQ(folder.ini().readString("Main", "LMultiLanguage", "absent"), "0");
}

TEST_F(Engine, OnlyTheValueOneTurnsTranslationOn)
{
    // Any value other than exactly "1", the empty value included, leaves translation off.
    for (const char* value : {"2", "yes", "-1", ""}) {
        folder.set("Main", "LMultiLanguage", value);
        EXPECT_FALSE(TTSLEngine(folder.path(), ProgramKind::Client).multiLanguageYN()) << value;
    }
    folder.set("Main", "LMultiLanguage", "1");
    EXPECT_TRUE(TTSLEngine(folder.path(), ProgramKind::Client).multiLanguageYN());
}

TEST_F(Engine, CreatesTheLanguagesFolder)
{
    ASSERT_FALSE(QDir(folder.path() + "/Languages").exists());
    // Building the engine alone creates the Languages folder, before any window or text asks for
    // it.
    TTSLEngine engine(folder.path(), ProgramKind::Server);
    EXPECT_TRUE(QDir(folder.path() + "/Languages").exists());
}

// name becomes the test name suffix. section is where that program kind keeps its language and
// font settings.
struct KindCase {
    const char* name;
    ProgramKind kind;
    const char* section;
};

class MissingTable : public Engine, public ::testing::WithParamInterface<KindCase> {};

// The first window finds no Languages/LChinese.DBF: translation goes off for
// good and the settings appear with their defaults.
TEST_P(MissingTable, FirstWindowSwitchesTranslationOffAndWritesDefaults)
{
    folder.set("Main", "LMultiLanguage", "1");
    TTSLEngine engine(folder.path(), GetParam().kind);
    ASSERT_TRUE(engine.multiLanguageYN());
    // prepareWindow returns false and also switches multiLanguageYN off, so later calls take the
    // untranslated path.
    EXPECT_FALSE(engine.prepareWindow());
    EXPECT_FALSE(engine.multiLanguageYN());
    EXPECT_FALSE(engine.lastError().isEmpty());
    folder.writeTable("LChinese", Rows);  // too late: off for the run
    EXPECT_EQ(engine.translateText("Close"), "Close");
    EXPECT_FALSE(engine.prepareWindow());

    const gv::TIniFile ini = folder.ini();
    // The defaults go into the kind's own section: Main for the client, Language for the server.
    EXPECT_EQ(ini.readString(GetParam().section, "LLanguage", ""), "LChinese");
    EXPECT_EQ(ini.readString(GetParam().section, "LFont", ""), "MS Sans Serif");
    EXPECT_EQ(ini.readString(GetParam().section, "LFontSize", ""), "8");
    // Translation goes off only in memory. The settings file still holds "1".
    EXPECT_EQ(ini.readString("Main", "LMultiLanguage", ""), "1");
}

INSTANTIATE_TEST_SUITE_P(Kinds, MissingTable,
    ::testing::Values(KindCase{"Client", ProgramKind::Client, "Main"},
                      KindCase{"Server", ProgramKind::Server, "Language"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Engine, ServerTakesLanguageAndFontFromLanguageSection)
{
    folder.set("Main", "LMultiLanguage", "1");
    // A value in Main is ignored by a server, so LWRONG must not be chosen.
    folder.set("Main", "LLanguage", "LWRONG");
    folder.set("Language", "LLanguage", "LGERMAN");
    folder.set("Language", "LFont", "DejaVu Sans");
    folder.set("Language", "LFontSize", "11");
    folder.writeTable("LGERMAN", Rows);
    TTSLEngine engine(folder.path(), ProgramKind::Server);
    ASSERT_TRUE(engine.prepareWindow());
    EXPECT_EQ(engine.fontName(), "DejaVu Sans");
    EXPECT_EQ(engine.fontSize(), 11);
    EXPECT_TRUE(engine.tablePath().endsWith("Languages/LGERMAN.DBF"));
    EXPECT_EQ(engine.translateText("Close"), "Zu");
}

TEST_F(Engine, TextsBeforeAnyWindowUseTheTableNamedInTheSettings)
{
    folder.set("Main", "LMultiLanguage", "1");
    folder.set("Main", "LLanguage", "LCN");
    folder.writeTable("LCN", Rows);
    TTSLEngine engine(folder.path(), ProgramKind::Client);
    // translateText loads the table named in the settings even though prepareWindow was never
    // called.
    EXPECT_EQ(engine.translateText("Back door"), Chinese) << "UTF-8 display text arrives intact";
    EXPECT_EQ(engine.translateText("Open"), "Open") << "blank MSG01";
    EXPECT_EQ(engine.translateText("Unknown"), "Unknown");
    EXPECT_TRUE(engine.isLoaded());
}

TEST_F(Engine, TableFileNameMatchedWithoutRegardToCase)
{
    folder.set("Main", "LMultiLanguage", "1");
    folder.writeTable("lchinese", Rows);
    TTSLEngine engine(folder.path(), ProgramKind::Client);
    ASSERT_TRUE(engine.prepareWindow());
    EXPECT_EQ(engine.translateText("Close"), "Zu");
}

TEST_F(Engine, TableIsLoadedOnceAndNeverReloaded)
{
    folder.set("Main", "LMultiLanguage", "1");
    folder.writeTable("LChinese", Rows);
    folder.writeTable("LOTHER", {{"Close", "Ferme"}});
    TTSLEngine engine(folder.path(), ProgramKind::Client);
    ASSERT_TRUE(engine.prepareWindow());
    EXPECT_EQ(engine.translateText("Close"), "Zu");
    // Both the table contents and the settings change after the first load, and neither is picked
    // up.
    folder.writeTable("LChinese", {{"Close", "Changed"}});
    folder.set("Main", "LLanguage", "LOTHER");
    ASSERT_TRUE(engine.prepareWindow());
    EXPECT_EQ(engine.translateText("Close"), "Zu");
}

// A table that cannot be read is not allowed to throw out of a message box
// or a worker's progress text: translation goes off and texts stay English.
TEST_F(Engine, UnreadableTableSwitchesTranslationOff)
{
    folder.set("Main", "LMultiLanguage", "1");
    QFile f(folder.table("LChinese"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file exists, so prepareWindow still succeeds. The failure only shows when translateText
    // reads the table.
    f.write("not a dBASE file at all");
    f.close();
    TTSLEngine engine(folder.path(), ProgramKind::Client);
    ASSERT_TRUE(engine.prepareWindow());
    EXPECT_EQ(engine.translateText("Close"), "Close");
    EXPECT_FALSE(engine.multiLanguageYN());
    EXPECT_FALSE(engine.lastError().isEmpty());
}

// Worker threads may translate the first text: one load, same answers.
TEST_F(Engine, ConcurrentFirstTranslationsAgree)
{
    folder.set("Main", "LMultiLanguage", "1");
    folder.writeTable("LChinese", Rows);
    TTSLEngine engine(folder.path(), ProgramKind::Server);
    std::vector<QString> results(8);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < results.size(); ++i)
        threads.emplace_back([&, i] { results[i] = engine.translateText("Back door"); });
    for (auto& t : threads)
        t.join();
    for (const QString& r : results)
        EXPECT_EQ(r, Chinese);
    // Three entries, the row count of the table, show the eight threads did not each add the
    // table's rows again.
    EXPECT_EQ(engine.entryCount(), 3);
}

TEST_F(Engine, TranslatorFeedsMessageBoxes)
{
    folder.set("Main", "LMultiLanguage", "1");
    folder.writeTable("LChinese", Rows);
    TTSLEngine engine(folder.path(), ProgramKind::Client);
    // translator() returns a callable that message boxes and other non-window code can use with
    // the same table.
    const gv::TextTranslator tr = engine.translator();
    EXPECT_EQ(tr("Close"), "Zu");
}

}  // namespace
