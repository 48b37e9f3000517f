// gv::app::runWindow: the window front end of gvserver (see server/app/main.cpp).
#include "common/ExceptionGuard.h"
#include "common/FileModes.h"
#include "common/widgets/QtMessagePresenter.h"
#include "language/TTSLEngine.h"
#include "language/widgets/WindowTranslator.h"
#include "server/app/HeadlessOptions.h"
#include "server/core/ServerCore.h"
#include "server/ui/ServerWindow.h"
#include "common/ServerLock.h"

#include <QApplication>
#include <QDir>
#include <QSplashScreen>
#include <QThread>

namespace gv::app {

// Builds the application, the message boxes, the folder lock, the translation and the core, in
// that order. Any failure before the window shows an error box and returns 1; otherwise the result
// is runServerWindow's exit code.
int runWindow(int& argc, char** argv, const ServerOptions& options)
{
    TGuardedApplication<QApplication> app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gardova CS Server"));
    QtMessagePresenter presenter;
    BeepSound sound;
    MessageBoxes boxes(presenter, &sound);
    const QString title = QStringLiteral("Gardova Server");
    // An exception that reaches the event loop shows its message; the program goes on.
    const ScopedExceptionReport exceptions(app, errorBoxReport(boxes, title));

    if (!makePrivateFolder(options.folder)) {
        boxes.error(title, QStringLiteral("Cannot create the program folder ") + options.folder);
        return 1;
    }
    // One server per program folder (the headless mode takes the same lock).
    ServerLock instance(options.folder);
    // The lock is held by the local instance, so it lasts until runWindow returns, including the
    // whole event loop.
    if (!instance.tryLock()) {
        boxes.error(title, QStringLiteral("Gardova Server is already running in this folder."));
        return 1;
    }

    lang::TTSLEngine language(options.folder, lang::ProgramKind::Server);
    lang::WindowTranslationFilter translation(language);
    // The filter is installed on the application, so windows opened later are translated as well
    // as the message boxes.
    app.installEventFilter(&translation);
    boxes.setTranslator(language.translator());

    QSplashScreen splash;
    splash.setWindowTitle(QStringLiteral("GVCS Server"));
    splash.show();
    // processEvents lets the splash repaint its translated message before each blocking step that
    // follows.
    const auto step = [&splash, &language](const char* text) {
        splash.showMessage(language.translateText(QString::fromLatin1(text)), Qt::AlignBottom | Qt::AlignHCenter);
        QApplication::processEvents();
    };
    step("Creating Gardova CS Main Module");
    core::TServerCore core(options.core, boxes);
    step("Gardova-Creating Communication Module");
    QString error;
    if (!core.start(&error)) {
        // The splash is closed first so the error box is not covered by it.
        splash.close();
        boxes.error(title, error);
        return 1;
    }
    step("Gardova-Creating Time Attendance Module");
    splash.close();

    // Only the language is set here; every other part takes its default.
    ui::ServerWindowParts parts;
    parts.language = &language;
    // The command line's choices preselect the log-in and port dialogs.
    ui::StartChoices choices;
    choices.userId = options.userId;
    choices.password = options.password;
    choices.dataSource = options.dataSource;
    choices.bus = options.bus;
    choices.baud = options.baud;
    // The core, the language and the lock are locals, so they outlive the event loop run inside
    // this call.
    return ui::runServerWindow(core, boxes, parts, choices);
}

}  // namespace gv::app
