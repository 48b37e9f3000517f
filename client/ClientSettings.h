#pragma once

#include <QString>

namespace gv::client {

// The client's settings file "GVMSodbc.ini" in the program folder: every
// setting its own section with the one key "Data", except the alarm option.
struct ClientSettings {
    static constexpr const char* fileName = "GVMSodbc.ini";

    QString userId = QStringLiteral("Tavrin");
    QString pollPort = QStringLiteral("7257");
    QString commandPort = QStringLiteral("6189");
    int beeper = 0;
    int alarmOptions = 0;
    QString dataSourceName = QStringLiteral("GvcsClient");
    QString serverAddress;
    // Send-data pace: on, every controller command is followed by a fixed
    // 500 ms pause; off (default), the pace follows the server's answers.
    bool compatiblePace = false;
    // The installation's link key file (section "LinkKeyFile"), relative to
    // the program folder; empty: the default wire format.
    QString linkKeyFile;

    static QString path(const QString& programFolder);
    // Missing keys give the defaults above.
    static ClientSettings read(const QString& programFolder);
    // What a log-in attempt writes back: user id, server address, data
    // source name (when set), the two ports and the beeper mode.
    bool writeAfterLogin(const QString& programFolder) const;
};

}  // namespace gv::client
