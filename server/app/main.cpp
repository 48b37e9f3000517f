// gvserver: the communication server. The window front end runs when it has
// been built (target gv_server_window, which defines runWindow) and a display
// is there; otherwise, and with --headless, the headless mode runs.
#include "server/app/HeadlessOptions.h"
#include "server/app/HeadlessRunner.h"
#include "common/FileModes.h"

#include "common/ExceptionGuard.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

#ifdef GV_SERVER_WINDOW
namespace gv::app {
int runWindow(int& argc, char** argv, const ServerOptions& options);
}
#endif

namespace {

// A non-empty QT_QPA_PLATFORM decides alone: any platform but "offscreen" or "minimal" counts as a
// display. Only when it is unset or empty does a non-empty DISPLAY or WAYLAND_DISPLAY count. The
// function is used only when GV_SERVER_WINDOW is defined, hence [[maybe_unused]].
[[maybe_unused]] bool displayAvailable()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return QByteArray(platform) != "offscreen" && QByteArray(platform) != "minimal";
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

}  // namespace

int main(int argc, char** argv)
{
    // Called first, before any option is read or any file is written.
    gv::useOwnerOnlyFileModes();
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // Environment variables are read through the lambda, which gives an empty string for an unset
    // one.
    const gv::app::ParsedOptions parsed =
        gv::app::parseServerOptions(args, [](const char* name) { return qEnvironmentVariable(name, QString()); });
    gv::app::forgetPasswordVariable();
    // Warnings are printed even when help or an error follows.
    for (const QString& w : parsed.options.warnings)
        std::fprintf(stderr, "gvserver: %s\n", w.toLocal8Bit().constData());
    // Help wins over a parse error: it exits with 0 before the error is looked at.
    if (parsed.options.help) {
        std::fputs(gv::app::usageText().toLocal8Bit().constData(), stdout);
        return 0;
    }
    // Option errors end the program with exit code 2, before any application object exists.
    if (!parsed.error.isEmpty()) {
        std::fprintf(stderr, "gvserver: %s\n", parsed.error.toLocal8Bit().constData());
        return 2;
    }
#ifdef GV_SERVER_WINDOW
    // The window runs only when it was built in, --headless was not given and a display is found.
    if (!parsed.options.headless && displayAvailable())
        return gv::app::runWindow(argc, argv, parsed.options);
#endif
    // An explicit window request that cannot be met falls through to headless mode with a notice,
    // not an error.
    if (parsed.options.window)
        std::fputs("gvserver: no window here (not built or no display); running headless\n", stderr);
    // An exception that reaches this application's event loop is reported, and the loop goes on
    // with the next event.
    gv::TGuardedApplication<QCoreApplication> app(argc, argv);
    return gv::app::runHeadless(parsed.options, &app);
}
