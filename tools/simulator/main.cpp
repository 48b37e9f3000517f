// gvsim: the controller simulator. Commands come from -e arguments, a
// script file, standard input and, with "control PORT", a TCP socket.
#include "common/FileModes.h"
#include "tools/simulator/Simulator.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <chrono>
#include <csignal>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Written by the signal handler and polled by both wait loops in main.
std::atomic<bool> g_interrupted{false};

void onSignal(int)
{
    g_interrupted = true;
}

// Commands with empty output print nothing.
void run(gv::sim::Simulator& sim, const QString& line)
{
    const QString out = sim.execute(line);
    if (!out.isEmpty())
        std::cout << out.toStdString() << std::endl;
}

}  // namespace

int main(int argc, char** argv)
{
    gv::useOwnerOnlyFileModes();
    QCoreApplication app(argc, argv);
    std::signal(SIGINT, onSignal);
    std::signal(SIGTERM, onSignal);
    gv::sim::Simulator sim;
    bool readStdin = true;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // Arguments run in the order given; "-e" or "--script" as the last argument fails this
        // test and ends as an unknown argument with exit code 2.
        if ((a == u"-e" || a == u"--exec") && i + 1 < args.size()) {
            run(sim, args[++i]);
        } else if (a == u"--script" && i + 1 < args.size()) {
            QFile f(args[++i]);
            // An unreadable script stops the program with code 2, after any earlier -e commands
            // have already run.
            if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) {
                std::cerr << "gvsim: cannot read " << f.fileName().toStdString() << std::endl;
                return 2;
            }
            QTextStream in(&f);
            while (!in.atEnd())
                run(sim, in.readLine());
        } else if (a == u"--no-stdin") {
            readStdin = false;
        } else if (a == u"-h" || a == u"--help") {
            std::cout << "usage: gvsim [-e COMMAND]... [--script FILE] [--no-stdin]\ncommands:\n"
                      << gv::sim::Simulator::help().toStdString() << std::endl;
            return 0;
        } else {
            std::cerr << "gvsim: unknown argument " << a.toStdString() << " (try --help)" << std::endl;
            return 2;
        }
    }
    if (readStdin) {
        std::string line;
        // getline blocks, so a signal is noticed only after the next line arrives or input ends.
        while (!sim.quitRequested() && !g_interrupted && std::getline(std::cin, line))
            run(sim, QString::fromStdString(line));
    }
    // Without standard input (or after its end) run until "quit" on the control socket or a signal.
    if (!readStdin || sim.controlPort() > 0) {
        while (!sim.quitRequested() && !g_interrupted)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}
