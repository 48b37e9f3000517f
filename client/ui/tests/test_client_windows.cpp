// The client's own windows: software settings, the log-in dialog over the
// connection list, and the single-instance guard.
#include "client/ClientSettings.h"
#include "client/PcSetting.h"
#include "client/ui/LoginWindow.h"
#include "client/ui/SingleInstance.h"
#include "client/ui/SoftwareSettingWindow.h"
#include "common/IniFile.h"
#include "common/db/ConnectionList.h"
#include "common/db/Schema.h"
#include "common/widgets/DialogRunner.h"
#include "common/widgets/LoginDialog.h"
#include "testsupport/EngineFixture.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/ScriptedDialogs.h"
#include "testsupport/TempDir.h"
#include "testsupport/WaitFor.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>

#include <deque>

namespace gv::client {
namespace {

using test::ScriptedDialogs;

// Builds an 8 by 6 image filled with one colour and returns its BMP encoding held in memory. Tests
// compare the stored logo with it byte for byte, and the test at 136 relies on two calls with the
// same colour giving equal bytes.
QByteArray smallBmp(QColor colour)
{
    QImage image(8, 6, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    // The buffer has to be open for writing before QImage::save, or the save fails and the
    // returned array stays empty.
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return bytes;
}

// Runs on each database engine. boxes records every message shown, dialogs answers each modal
// dialog from a queue of scripted steps, and chosenFile is what the window's file picker returns.
class SoftwareSettingTest : public db::test::EngineTest {
protected:
    test::RecordingMessageBoxes boxes;
    ScriptedDialogs dialogs;
    QString chosenFile;

    void SetUp() override
    {
        db::test::EngineTest::SetUp();
        // A skipped engine leaves db() unusable, so tables are created only when the engine
        // actually runs.
        if (!IsSkipped())
            db::createMissingTables(db());
    }

    // The picker lambda captures this and reads chosenFile when the logo button is clicked, not
    // when the window is built, so a test may set chosenFile after open().
    std::unique_ptr<SoftwareSettingWindow> open()
    {
        return std::make_unique<SoftwareSettingWindow>(db(), folder(), ui::WindowContext(boxes, "Gardova Client", dialogs),
                                                       [this](QWidget*) { return chosenFile; });
    }
};

// The stored beepMode 0 shows as "Normal". The edit picks "10 Secs", which the test expects to be
// stored as beepMode 2 and shown as "10 Seconds".
TEST_P(SoftwareSettingTest, ModifyStoresTheChoicesAndShowsThemAgain)
{
    PcSetting start;
    start.beepMode = 0;
    start.company = QStringLiteral("Harbour Works");
    savePcSetting(db(), start);
    auto w = open();
    EXPECT_EQ(w->valueLabel(QStringLiteral("PC Alarm Type"))->text(), u"Normal");

    const QByteArray logo = smallBmp(Qt::darkCyan);
    QFile f(QDir(folder()).filePath(QStringLiteral("logo.BMP")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(logo);
    f.close();
    chosenFile = f.fileName();
    // This step runs when modify() opens "Edit PC Setting". Clicking the logo button calls the
    // picker, which hands back the file written just above.
    dialogs.steps.push_back([](QDialog& d) {
        auto& e = dynamic_cast<EditPcSettingDialog&>(d);
        e.alarmBox()->setCurrentText(QStringLiteral("10 Secs"));
        e.floorPlanBox()->setCurrentText(QStringLiteral("Yes"));
        e.userDefineEdit(2)->setText(QStringLiteral("Locker"));
        e.selectLogoButton()->click();
        e.accept();
        // Returns whatever result accept() left on the dialog rather than a constant, so a refused
        // accept would show up as Rejected.
        return d.result();
    });
    w->modify();
    EXPECT_EQ(dialogs.opened, QStringList{"Edit PC Setting"});
    const PcSetting stored = loadPcSetting(db());
    EXPECT_EQ(stored.beepMode, 2);
    EXPECT_TRUE(stored.floorPlanOnline);
    EXPECT_EQ(stored.userDefine[2], u"Locker");
    EXPECT_EQ(stored.logo, logo);
    EXPECT_EQ(w->valueLabel(QStringLiteral("PC Alarm Type"))->text(), u"10 Seconds");
    EXPECT_FALSE(w->logo()->pixmap().isNull()) << "the chosen logo is shown";
    // The test expects the window to keep a copy of the shown logo in the program folder under
    // this name.
    EXPECT_TRUE(QFile::exists(QDir(folder()).filePath(QStringLiteral("_templg.bmp"))));
    w->show();
    EXPECT_TRUE(test::saveWindowShot(*w, QStringLiteral("gvclient-software-setting.png")));

    // Closing writes the hidden alarm options as 0.
    w->accept();
    // The default "missing" tells an absent key apart from the "0" that closing is expected to
    // write.
    TIniFile ini(ClientSettings::path(folder()));
    EXPECT_EQ(ini.readString(QStringLiteral("Alarm"), QStringLiteral("DFO"), QStringLiteral("missing")), u"0");
}

// The starting row has its own red logo. A missing file is refused with a box, and a company name
// outside the code page makes accept() keep the dialog open. The step then cancels, so the row
// must keep all of its old values.
TEST_P(SoftwareSettingTest, RefusedTextsAndAMissingLogoLeaveTheRowUnchanged)
{
    PcSetting start;
    start.company = QStringLiteral("Harbour Works");
    start.ownLogo = true;
    savePcSetting(db(), start, smallBmp(Qt::red));
    auto w = open();
    // Points into the folder but is never created, so the picker returns a file that does not
    // exist.
    chosenFile = QDir(folder()).filePath(QStringLiteral("gone.bmp"));
    dialogs.steps.push_back([this](QDialog& d) {
        auto& e = dynamic_cast<EditPcSettingDialog&>(d);
        e.selectLogoButton()->click();
        EXPECT_EQ(boxes.last().text, u"File not found!");
        e.companyEdit()->setText(QStringLiteral("Кран"));  // not in Windows-1252
        e.accept();
        EXPECT_EQ(e.result(), int(QDialog::Rejected)) << "the dialog stays open";
        // "No" hides the picture and disables the choice.
        e.ownLogoBox()->setCurrentText(QStringLiteral("No"));
        EXPECT_FALSE(e.selectLogoButton()->isEnabled());
        EXPECT_TRUE(e.logo()->pixmap().isNull());
        // Stands for Cancel after the refusals, so modify() must store nothing.
        return int(QDialog::Rejected);
    });
    w->modify();
    const PcSetting stored = loadPcSetting(db());
    EXPECT_EQ(stored.company, u"Harbour Works");
    EXPECT_TRUE(stored.ownLogo);
    EXPECT_EQ(stored.logo, smallBmp(Qt::red));
}

GV_ON_BOTH_ENGINES(SoftwareSettingTest);

// One connection list entry, "Second", is offered. The request names it in lower case, and the
// test expects the box to select "Second" anyway and return the entry's own spelling.
TEST(LoginWindow, AsksWithTheConnectionListAndReturnsWhatWasTyped)
{
    test::TempDir dir;
    db::ConnectionList list(db::ConnectionList::Kind::Client, dir.path());
    ASSERT_TRUE(list.add({QStringLiteral("Second"), QStringLiteral("d"), QStringLiteral("10.0.0.2"),
                          QStringLiteral("InterBase"), QString()}));
    test::RecordingMessageBoxes boxes;
    ScriptedDialogs dialogs;
    LoginWindow login(list, ui::WindowContext(boxes, "Gardova Client", dialogs));

    LoginDialogRequest request;
    request.userId = QStringLiteral("Tavrin");
    // The data sources offered are the servIds of the list entries, so the box holds exactly the
    // one entry added above.
    for (const db::Connection& c : list.entries())
        request.dataSources << c.servId;
    request.dataSource = QStringLiteral("second");
    request.canChooseDataSource = true;
    dialogs.steps.push_back([](QDialog& d) {
        auto& l = dynamic_cast<ui::LoginDialog&>(d);
        EXPECT_EQ(l.serverBox()->currentText(), u"Second");
        EXPECT_TRUE(l.connectionButton()->isEnabled());
        // Fifteen characters are typed; the returned password is expected to keep only the first
        // eight.
        l.passwordEdit()->setText(QStringLiteral("Ridara-and-more"));
        return int(QDialog::Accepted);
    });
    // ask() returns an empty optional when the dialog is rejected and an entry when it is
    // accepted.
    const auto entry = login.ask(request);
    ASSERT_TRUE(entry.has_value());
    EXPECT_EQ(entry->userId, u"Tavrin");
    EXPECT_EQ(entry->password, u"Ridara-a") << "at most 8 characters";
    EXPECT_EQ(entry->dataSource, u"Second");

    // After the first log-in the data source is fixed; Cancel gives nothing.
    request.canChooseDataSource = false;
    dialogs.steps.push_back([](QDialog& d) {
        auto& l = dynamic_cast<ui::LoginDialog&>(d);
        EXPECT_FALSE(l.serverBox()->isEnabled());
        EXPECT_FALSE(l.connectionButton()->isEnabled());
        test::saveWindowShot(l, QStringLiteral("gvclient-login.png"));
        return int(QDialog::Rejected);
    });
    // With canChooseDataSource false, the test expects the server box and the connection button to
    // be disabled.
    EXPECT_FALSE(login.ask(request).has_value());
}

// Instances are keyed by folder. The first listens in dir, and a second one in the same folder
// both detects it and makes the first emit raiseRequested.
TEST(SingleInstanceGuard, ASecondStartAsksTheFirstToComeForward)
{
    test::TempDir dir;
    SingleInstance first(dir.path());
    // Checked before listen(): nothing is running yet in this folder.
    EXPECT_FALSE(first.otherInstanceRunning());
    ASSERT_TRUE(first.listen());
    // The spy is attached before the second instance starts, so the raise request cannot be
    // missed.
    QSignalSpy raised(&first, &SingleInstance::raiseRequested);

    SingleInstance second(dir.path());
    EXPECT_TRUE(second.otherInstanceRunning());
    // The request arrives through the event loop, so the check keeps processing events until the
    // signal has been counted once or waitFor gives up.
    EXPECT_TRUE(test::waitFor([&] {
        QApplication::processEvents();
        return raised.count() == 1;
    }));

    test::TempDir otherFolder;
    EXPECT_FALSE(SingleInstance(otherFolder.path()).otherInstanceRunning()) << "one instance per program folder";
}

}  // namespace
}  // namespace gv::client
