#pragma once

#include <QString>

namespace gv::server {

// "GVCSSVR.INI" of the program folder: read at start-up, every key written
// back at once so that a missing key appears with its default.
struct ServerIni {
    static constexpr const char* fileName = "GVCSSVR.INI";

    int ipcPort = 2048;         // [Port] IPC (kept, no effect)
    int logOutTime = 120;       // [Client] LogOutTime: client idle time-out
    int suspendLimit = 600;     // [Client] SuspendLimit: seconds a client's "SOS" may hold polling (0: none)
    int dbPort = 23165;         // [Port] DB (kept, no effect)
    QString serverId = "localhost";        // [ID] Server (kept, no effect)
    QString saveTransactions = "Yes";      // [Logging] Save Transaction To DBF (kept, no effect)
    int commandTimeOut = 6;     // [CVTmOut] Time: command time-out of the command thread
    QString userId = "Tavrin";  // [UserId] Data: last operator
    bool keepPlainPasswords = false;  // [Security] KeepPlainPasswords: 1 keeps T_PASS for older programs
    int passwordIterations = 100000;  // [Security] PasswordIterations: of new password hashes
    bool sqlScript = false;  // [Security] SqlScript: 1 enables the SQL script window (it runs any statement)
    QString feedAddress = "0.0.0.0";  // [Feed] Address: address the transaction feed listens on
    QString feedAllow;                // [Feed] Allow: client addresses and subnets served by the feed; empty: all
    QString clientAllow;    // [Client] Allow: addresses and subnets of the clients served; empty: all
    QString linkKeyFile;    // [Client] LinkKeyFile: the installation's link key; empty: the default wire format
    int forgedLimit = 5;    // [Client] ForgedLimit: records failing a slot's match within a second that reset it (0: never)
};

// The server's keys of the shared "Tavrin.ini".
struct TavrinIni {
    static constexpr const char* fileName = "Tavrin.ini";

    int multiLanguage = 0;  // [Main] LMultiLanguage
    int bus1 = 1;           // [Main] Bus1: COM port offered for bus 0
    int bus2 = 2;           // [Main] Bus2: COM port offered for bus 1
    int cvPortNo = 7110;    // [RO2588] CVPortNo
    int cvTimer = 200;      // [RO2588] CVTimer
    int cvWait = 75;        // [RO2588] CVWait
};

// Reads and writes both files of one program folder.
class TServerSettings {
public:
    explicit TServerSettings(QString programFolder);

    QString serverIniPath() const;
    QString tavrinIniPath() const;

    // Reads "GVCSSVR.INI" and writes every key back.
    ServerIni loadServerIni();
    // Rewrites [UserId] Data after a successful log-in.
    bool saveUserId(const QString& userId);

    // Window creation: [Main] LMultiLanguage, read and written back.
    int loadMultiLanguage();
    // First activation: [Main] Bus1, Bus2 and the [RO2588] keys (read only).
    TavrinIni loadPorts();
    // After the port selection: Bus1, Bus2 and the [RO2588] keys.
    bool savePorts(const TavrinIni& ini);

private:
    QString m_folder;
};

}  // namespace gv::server
