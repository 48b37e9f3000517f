#pragma once

#include "server/core/CoreConfig.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace gv::app {

// What gvserver is told on its command line and in its option file.
struct ServerOptions {
    QString folder;                             // program folder
    QString dataSource = QStringLiteral("GvcsServer");
    QString userId;                             // empty: the last operator of "GVCSSVR.INI"
    std::optional<QString> password;
    std::array<std::optional<QString>, 3> bus;  // unset: "Tavrin.ini" Bus1/Bus2 for buses 0/1, closed for bus 2
    int baud = 2400;
    core::ServerCoreConfig core;                // ports and addresses
    bool headless = false;
    bool window = false;
    bool help = false;
    // Start even when a remote user keeps the seeded password while the client links listen beyond loopback.
    bool allowSeededPassword = false;
    QStringList warnings;  // files with secrets that other accounts can read
};

struct ParsedOptions {
    ServerOptions options;
    QString error;  // empty when the options are usable
};

using Environment = std::function<QString(const char*)>;

// Parses the arguments (without the program name). "--config FILE" reads
// "key = value" lines first (keys are the long option names without "--",
// '#' and ';' start comments); options on the command line win over the file.
// The password comes from --password, --password-file or the environment
// variable GV_SERVER_PASSWORD; the folder from --folder, GV_SERVER_FOLDER or
// the current folder.
ParsedOptions parseServerOptions(const QStringList& args, const Environment& env);

QString usageText();

// Wipes GV_SERVER_PASSWORD from the process's environment (the text too, not
// only the entry), so programs it starts do not inherit it. Call once the
// options are parsed.
void forgetPasswordVariable();

}  // namespace gv::app
