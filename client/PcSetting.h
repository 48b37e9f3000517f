#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

namespace gv::db {
class Database;
}

namespace gv::client {

// The client's part of the parameter row (CPARAMCS), as the "Software
// Setting" window shows it and the "Edit PC Setting" dialog changes it.
struct PcSetting {
    int beepMode = 0;              // T_BEEP "0".."3"; any other value reads as 0
    bool floorPlanOnline = false;  // T_FLRPLAN "1"
    QString company;               // T_COMP
    bool ownLogo = true;           // T_COMPLOGO: off only when it begins with "N"
    QByteArray logo;               // T_LOGOBMP
    std::array<QString, 4> userDefine;  // T_USERDEF1..4; empty hides the card users' free field
    bool autoStart = false;        // T_AUTOS "1": start with the desktop session
};

// The window's names of T_BEEP 0..3.
QStringList alarmTypeNames();
// The dialog's shorter names of the same list.
QStringList alarmTypeChoices();
QString alarmTypeName(int beepMode);

// The first row of CPARAMCS; defaults when the table is empty.
PcSetting loadPcSetting(db::Database& db);

// Empty when the typed texts can be stored; otherwise the message for the
// operator (a character the installation's code page cannot hold).
QString pcSettingRefusal(const PcSetting& s);

// Writes T_BEEP, T_FLRPLAN, T_COMP, T_COMPLOGO and T_USERDEF1..4 of the first
// row (inserted when the table is empty), and T_LOGOBMP only when a logo file
// was chosen: choosing "No" keeps the stored picture. Texts are cut to their
// columns. Throws db::DbError when the row cannot be written.
void savePcSetting(db::Database& db, const PcSetting& s, const std::optional<QByteArray>& chosenLogo = std::nullopt);

// "_templg.bmp" in the program folder, from which the window shows the logo.
inline constexpr const char* LogoFileName = "_templg.bmp";
// Writes the logo to that file; the path, or nothing when it cannot be written.
std::optional<QString> writeLogoFile(const QString& programFolder, const QByteArray& logo);

// A logo file chosen with "Select Logo": its bytes, or "File not found!".
struct LogoChoice {
    QByteArray bytes;
    QString error;
};
LogoChoice readLogoFile(const QString& path);

// Section "Alarm" of "GVMSodbc.ini", written when the window closes. The
// options are hidden and off, so every key is written as 0.
struct AlarmOptions {
    bool doorForceOpen = false;   // DFO
    bool duressAlarm = false;     // DAL
    bool controllerDown = false;  // CTD
    bool readerDown = false;      // RDD
};
bool writeAlarmOptions(const QString& iniPath, const AlarmOptions& options = {});

// The main window's caption: the program title, then the company name in
// square brackets when there is one.
QString mainWindowCaption(const QString& title, const QString& company);

}  // namespace gv::client
