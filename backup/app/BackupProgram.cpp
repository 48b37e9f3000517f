/*
 * Starts the tool. It reads the program folder from --folder, which defaults to GV_SERVER_FOLDER
 * and then to the current folder. It sets up message boxes that also report escaped exceptions,
 * and it refuses to run unless the server is running. It then applies the folder's code page and
 * shows a BackupWindow bound to one BackupSession until the event loop ends.
 */
#include "backup/app/BackupProgram.h"

#include "backup/BackupSession.h"
#include "backup/widgets/BackupWindow.h"
#include "common/CodePage.h"
#include "common/FileModes.h"
#include "common/ServerLock.h"
#include "common/widgets/GuardedApplication.h"
#include "common/widgets/QtMessagePresenter.h"

#include <QCommandLineParser>
#include <QDir>

namespace gv::backup {

int runBackupTool(int& argc, char** argv)
{
    useOwnerOnlyFileModes();
    gv::ui::TGuardedWidgetApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gardova Backup & Restore"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Backs up and restores tables of the shared database."));
    p.addHelpOption();
    const QString env = qEnvironmentVariable("GV_SERVER_FOLDER");
    const QCommandLineOption folderOption(
        QStringLiteral("folder"),
        QStringLiteral("The server's program folder (default $GV_SERVER_FOLDER, else the current folder)."),
        QStringLiteral("dir"), env.isEmpty() ? QDir::currentPath() : env);
    p.addOption(folderOption);
    p.process(app);
    // The folder is made absolute, so the session works from one fixed path even if the current
    // folder changes later.
    const QString folder = QDir(p.value(folderOption)).absolutePath();

    QtMessagePresenter presenter;
    BeepSound sound;
    MessageBoxes boxes(presenter, &sound);
    const ScopedExceptionReport exceptions(app, errorBoxReport(boxes, BackupSession::Title));

    // The tables are emptied and refilled only while the server holds its
    // clients off; without a running server there is no such guard.
    if (!serverRunning(folder)) {
        boxes.error(BackupSession::Title, QStringLiteral("This tool is to be run under Gardova CS only!"));
        return 1;
    }
    // A code-page failure is shown but does not stop the tool.
    if (QString why; !codepage::applyFolderSetting(folder, &why))
        boxes.error(BackupSession::Title, why);
    // The session is declared before the window, so the window is destroyed first and never
    // outlives the session it is bound to.
    BackupSession session(folder, boxes);
    ui::BackupWindow window(session, gv::ui::WindowContext(boxes, BackupSession::Title));
    window.show();
    return app.exec();
}

}  // namespace gv::backup
