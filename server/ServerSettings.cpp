/*
 * Reads and writes the server's two INI files in the program folder, found without regard to the
 * case of their names. Server settings use ReadWrite calls and port settings use plain reads. Each
 * value falls back to the matching field of a default-constructed struct, and the saves stop at
 * the first failed write.
 */
#include "server/ServerSettings.h"

#include "common/IniFile.h"
#include "server/DailyFile.h"

#include <QDir>

namespace gv::server {

TServerSettings::TServerSettings(QString programFolder) : m_folder(std::move(programFolder)) {}

QString TServerSettings::serverIniPath() const
{
    return store::FindFileNoCase(m_folder, QString::fromLatin1(ServerIni::FileName));
}

QString TServerSettings::tavrinIniPath() const
{
    return store::FindFileNoCase(m_folder, QString::fromLatin1(TavrinIni::FileName));
}

ServerIni TServerSettings::loadServerIni()
{
    TIniFile ini(serverIniPath());
    ServerIni d;
    // d supplies every default, so a missing key gives the struct's own initial value.
    ServerIni s;
    s.ipcPort = ini.ReadWriteInteger("Port", "IPC", d.ipcPort);
    s.logOutTime = ini.ReadWriteInteger("Client", "LogOutTime", d.logOutTime);
    s.suspendLimit = ini.ReadWriteInteger("Client", "SuspendLimit", d.suspendLimit);
    s.dbPort = ini.ReadWriteInteger("Port", "DB", d.dbPort);
    s.serverId = ini.ReadWriteString("ID", "Server", d.serverId);
    s.saveTransactions = ini.ReadWriteString("Logging", "Save Transaction To DBF", d.saveTransactions);
    s.commandTimeOut = ini.ReadWriteInteger("CVTmOut", "Time", d.commandTimeOut);
    s.userId = ini.ReadWriteString("UserId", "Data", d.userId);
    // Flags are stored as integers, and only 1 counts as true, so 2 or -1 reads as false.
    s.keepPlainPasswords = ini.ReadWriteInteger("Security", "KeepPlainPasswords", d.keepPlainPasswords ? 1 : 0) == 1;
    s.passwordIterations = ini.ReadWriteInteger("Security", "PasswordIterations", d.passwordIterations);
    s.sqlScript = ini.ReadWriteInteger("Security", "SqlScript", d.sqlScript ? 1 : 0) == 1;
    // Feed address and allow list are trimmed, so stray spaces in the file do not reach the feed
    // settings.
    s.feedAddress = ini.ReadWriteString("Feed", "Address", d.feedAddress).trimmed();
    s.feedAllow = ini.ReadWriteString("Feed", "Allow", d.feedAllow).trimmed();
    return s;
}

bool TServerSettings::saveUserId(const QString& userId)
{
    return TIniFile(serverIniPath()).WriteString("UserId", "Data", userId);
}

int TServerSettings::loadMultiLanguage()
{
    TIniFile ini(tavrinIniPath());
    // Uses a ReadWrite call on the same key that loadPorts only reads.
    return ini.ReadWriteInteger("Main", "LMultiLanguage", TavrinIni{}.multiLanguage);
}

TavrinIni TServerSettings::loadPorts()
{
    const TIniFile ini(tavrinIniPath());
    const TavrinIni d;
    TavrinIni s;
    s.multiLanguage = ini.ReadInteger("Main", "LMultiLanguage", d.multiLanguage);
    s.bus1 = ini.ReadInteger("Main", "Bus1", d.bus1);
    s.bus2 = ini.ReadInteger("Main", "Bus2", d.bus2);
    s.cvPortNo = ini.ReadInteger("RO2588", "CVPortNo", d.cvPortNo);
    s.cvTimer = ini.ReadInteger("RO2588", "CVTimer", d.cvTimer);
    s.cvWait = ini.ReadInteger("RO2588", "CVWait", d.cvWait);
    return s;
}

bool TServerSettings::savePorts(const TavrinIni& s)
{
    TIniFile ini(tavrinIniPath());
    // && stops at the first failed write, which leaves the later keys unchanged and returns false.
    return ini.WriteInteger("Main", "Bus1", s.bus1) && ini.WriteInteger("Main", "Bus2", s.bus2) &&
           ini.WriteInteger("RO2588", "CVPortNo", s.cvPortNo) && ini.WriteInteger("RO2588", "CVTimer", s.cvTimer) &&
           ini.WriteInteger("RO2588", "CVWait", s.cvWait);
}

}  // namespace gv::server
