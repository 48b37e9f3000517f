/*
 * Locates the server's two INI files in the program folder and maps their keys onto the ServerIni
 * and TavrinIni structs, taking each fallback from a default-constructed struct so that a missing
 * key yields the struct's initial value. loadServerIni and loadMultiLanguage use the
 * read-and-write-back calls, which leave every key they touch present in the file. loadPorts only
 * reads. saveUserId and savePorts write single keys and report whether the writes went through.
 */
#include "server/settings/ServerSettings.h"

#include "common/IniFile.h"
#include "common/model/DailyFile.h"

#include <QDir>

namespace gv::server {

TServerSettings::TServerSettings(QString programFolder) : m_folder(std::move(programFolder)) {}

// The path is looked up again on every call, so a file created or renamed while the server runs is
// found by the next load or save.
QString TServerSettings::serverIniPath() const
{
    return gv::findFileNoCase(m_folder, QString::fromLatin1(ServerIni::fileName));
}

QString TServerSettings::tavrinIniPath() const
{
    return gv::findFileNoCase(m_folder, QString::fromLatin1(TavrinIni::fileName));
}

ServerIni TServerSettings::loadServerIni()
{
    TIniFile ini(serverIniPath());
    // d only supplies the defaults. s is filled key by key, so any field left unread keeps its
    // initial value as well.
    ServerIni d;
    ServerIni s;
    s.ipcPort = ini.readWriteInteger("Port", "IPC", d.ipcPort);
    s.logOutTime = ini.readWriteInteger("Client", "LogOutTime", d.logOutTime);
    s.suspendLimit = ini.readWriteInteger("Client", "SuspendLimit", d.suspendLimit);
    // Trimmed so that spaces around an allow list or file name do not become part of the value.
    s.clientAllow = ini.readWriteString("Client", "Allow", d.clientAllow).trimmed();
    s.linkKeyFile = ini.readWriteString("Client", "LinkKeyFile", d.linkKeyFile).trimmed();
    s.forgedLimit = ini.readWriteInteger("Client", "ForgedLimit", d.forgedLimit);
    s.dbPort = ini.readWriteInteger("Port", "DB", d.dbPort);
    s.serverId = ini.readWriteString("ID", "Server", d.serverId);
    s.saveTransactions = ini.readWriteString("Logging", "Save Transaction To DBF", d.saveTransactions);
    s.commandTimeOut = ini.readWriteInteger("CVTmOut", "Time", d.commandTimeOut);
    s.userId = ini.readWriteString("UserId", "Data", d.userId);
    // Stored as an integer flag: only exactly 1 turns it on, so 2 or a non-number read as false.
    s.keepPlainPasswords = ini.readWriteInteger("Security", "KeepPlainPasswords", d.keepPlainPasswords ? 1 : 0) == 1;
    s.passwordIterations = ini.readWriteInteger("Security", "PasswordIterations", d.passwordIterations);
    s.sqlScript = ini.readWriteInteger("Security", "SqlScript", d.sqlScript ? 1 : 0) == 1;
    s.feedAddress = ini.readWriteString("Feed", "Address", d.feedAddress).trimmed();
    s.feedAllow = ini.readWriteString("Feed", "Allow", d.feedAllow).trimmed();
    return s;
}

bool TServerSettings::saveUserId(const QString& userId)
{
    // Only this key is written; the other keys of the file stay as they are.
    return TIniFile(serverIniPath()).writeString("UserId", "Data", userId);
}

int TServerSettings::loadMultiLanguage()
{
    TIniFile ini(tavrinIniPath());
    // The fallback comes from a fresh TavrinIni, so a missing key is read as 0 and written back as
    // 0.
    return ini.readWriteInteger("Main", "LMultiLanguage", TavrinIni{}.multiLanguage);
}

TavrinIni TServerSettings::loadPorts()
{
    // A const file with plain reads: unlike loadServerIni, a missing key stays missing in the
    // file.
    const TIniFile ini(tavrinIniPath());
    const TavrinIni d;
    TavrinIni s;
    s.multiLanguage = ini.readInteger("Main", "LMultiLanguage", d.multiLanguage);
    s.bus1 = ini.readInteger("Main", "Bus1", d.bus1);
    s.bus2 = ini.readInteger("Main", "Bus2", d.bus2);
    s.cvPortNo = ini.readInteger("RO2588", "CVPortNo", d.cvPortNo);
    s.cvTimer = ini.readInteger("RO2588", "CVTimer", d.cvTimer);
    s.cvWait = ini.readInteger("RO2588", "CVWait", d.cvWait);
    return s;
}

bool TServerSettings::savePorts(const TavrinIni& s)
{
    TIniFile ini(tavrinIniPath());
    // The && chain stops at the first failed write, so the keys before it may already be written.
    // LMultiLanguage is never written here.
    return ini.writeInteger("Main", "Bus1", s.bus1) && ini.writeInteger("Main", "Bus2", s.bus2) &&
           ini.writeInteger("RO2588", "CVPortNo", s.cvPortNo) && ini.writeInteger("RO2588", "CVTimer", s.cvTimer) &&
           ini.writeInteger("RO2588", "CVWait", s.cvWait);
}

}  // namespace gv::server
