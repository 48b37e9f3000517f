/*
 * Drives BackupWindow end to end with recorded message boxes and a scripted dialog runner. The
 * test connects through the input dialog, selects Card User, and exports it. It then imports the
 * backup file on the Restore page and restores it. The runner answers the source dialog with
 * SourceName and the file dialog with fileToPick, rejects any other dialog, and records every
 * dialog title. Runs on both engines.
 */
#include "backup/tests/BackupFixture.h"
#include "backup/widgets/BackupWindow.h"
#include "common/widgets/DialogRunner.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/WindowShot.h"

#include <QFileDialog>
#include <QInputDialog>
#include <QMenu>
#include <QPushButton>
#include <QTableView>

namespace gv::backup::test {
namespace {

class BackupWindowTest : public BackupTest {};

TEST_P(BackupWindowTest, ExportsTheChosenTableAndRestoresTheImportedFile)
{
    gv::test::RecordingMessageBoxes boxes;
    QString fileToPick;
    QStringList asked;
    gv::ui::FunctionDialogRunner dialogs([&](QDialog& d) {
        asked << d.windowTitle();
        if (auto* input = qobject_cast<QInputDialog*>(&d)) {
            EXPECT_EQ(input->labelText(), "Please input Data source name");
            // Checks the value the window offers when the session has no source name yet.
            EXPECT_EQ(input->textValue(), "GvcsServer");
            input->setTextValue(SourceName);
            return int(QDialog::Accepted);
        }
        if (auto* files = qobject_cast<QFileDialog*>(&d)) {
            EXPECT_EQ(QDir(files->directory()).canonicalPath(), QDir(backupFolder(folder())).canonicalPath());
            files->selectFile(fileToPick);
            return int(QDialog::Accepted);
        }
        return int(QDialog::Rejected);
    });
    // Three card users are inserted, and only the first one has a photo.
    for (int n = 1; n <= 3; ++n)
        insertRow(CardUserTable, n, n == 1 ? QByteArray("photo") : QByteArray());
    BackupSession session(folder(), boxes);
    ui::BackupWindow w(session, gv::ui::WindowContext(boxes, BackupSession::Title, dialogs));
    w.show();

    EXPECT_FALSE(w.selectMenu()->isEnabled());
    EXPECT_FALSE(w.exportButton()->isVisible());
    w.connectSource();
    EXPECT_EQ(w.statusText(0), "Connected to TestSource");
    EXPECT_TRUE(w.selectMenu()->isEnabled());
    EXPECT_FALSE(w.connectAction()->isEnabled());

    const auto tables = w.selectMenu()->actions();
    ASSERT_EQ(tables.size(), static_cast<qsizetype>(backupTables().size()));
    EXPECT_EQ(tables[5]->text(), "Card User");
    // Triggering the action runs selectTable(5), just as the menu would.
    tables[5]->trigger();
    EXPECT_EQ(w.statusText(1), "Card Holder Table");
    EXPECT_TRUE(w.exportButton()->isVisible());
    EXPECT_EQ(w.backupGrid()->model()->rowCount(), 3);
    gv::test::saveWindowShot(w, "gvbackup-backup.png");

    // Yes answers the card user export question.
    boxes.answerNext(true);
    w.exportButton()->click();
    EXPECT_EQ(boxes.last().text, "Table Backup successful!");
    EXPECT_FALSE(w.exportButton()->isVisible());
    ASSERT_TRUE(QFile::exists(backupFilePath(folder(), CardUserTable)));

    // A fourth row is added after the export, so a correct restore must bring the count back to
    // three.
    insertRow(CardUserTable, 4);
    w.pages()->setCurrentIndex(1);
    fileToPick = backupFilePath(folder(), CardUserTable);
    w.importButton()->click();
    EXPECT_TRUE(w.startButton()->isVisible());
    EXPECT_FALSE(w.importButton()->isVisible());
    // The grid shows the file's three records, with the dBASE field name as the first header.
    EXPECT_EQ(w.restoreGrid()->model()->rowCount(), 3);
    EXPECT_EQ(w.restoreGrid()->model()->headerData(0, Qt::Horizontal).toString(), "T_CARDNO");
    gv::test::saveWindowShot(w, "gvbackup-restore.png");

    boxes.answerNext(true);
    w.startButton()->click();
    EXPECT_EQ(boxes.last().text, "Table Restore successful!");
    EXPECT_EQ(rows(CardUserTable).size(), 3u);
    EXPECT_TRUE(w.importButton()->isVisible());
    // Only two dialogs were opened: the source name input and the file chooser.
    EXPECT_EQ(asked, QStringList({BackupSession::Title, "Open Transaction File"}));

    w.disconnectSource();
    EXPECT_TRUE(w.connectAction()->isEnabled());
    // After disconnecting, the connection panel is empty.
    EXPECT_EQ(w.statusText(0), "");
}

GV_ON_BOTH_ENGINES(BackupWindowTest);

}  // namespace
}  // namespace gv::backup::test
