#pragma once

#include "download/Lines.h"

#include <QString>

#include <optional>

namespace gv {
class IMessageBoxes;
}
namespace gv::client {
class TGardovaDB;
}
namespace gv::download {
class ISendData;
}

namespace gv::config {

// A door row whose blank time zones read "00" (none) and blank local pins
// "0000" (no pin), so that its line never carries blanks where digits belong.
download::Fields withBlanksAsNone(download::Fields door);

// Sends the door parameter line of the named door to its controller
// (operation 30); false when the door is gone or the run was cancelled.
bool sendDoorLine(client::TGardovaDB& module, download::ISendData& sendData, const QString& doorName,
                  download::lines::DoorLineForm form);

// The settings of one door as the door-setting panel and editor show them.
struct DoorSettings {
    bool security = true;
    bool pinMode = false;
    bool cardPinMode = false;
    bool commonPin = true;
    int emergency = 3;  // 1 Lock Release, 2 Facility Code, 3 Auto Pin
    QString localPin1 = QStringLiteral("0000");
    QString localPin2 = QStringLiteral("0000");
    QString emergencyPin = QStringLiteral("8362");
    QString autoLockReleaseTz = QStringLiteral("00");
    QString cardPinTz = QStringLiteral("00");
    QString localPin1Tz = QStringLiteral("00");
    QString localPin2Tz = QStringLiteral("00");
    QString exitButtonTz = QStringLiteral("01");
};

// The panel's texts of the stored settings.
struct DoorSettingsPanel {
    QString security, pinMode, cardPinMode;  // "On" / "Off"
    QString commonPin;                       // "Yes" / "No"
    QString emergency;                       // "Lock Release", "Facility Code", "Auto Pin"
    QString localPin1, localPin2, emergencyPin;
    QString autoLockReleaseTz, cardPinTz, localPin1Tz, localPin2Tz, exitButtonTz;
};

// "Lock Release" -> "Facility Code" -> "Auto Pin" -> "Lock Release".
QString emergencyText(int mode);
int nextEmergency(int mode);

// The rules of "Door Setting List" and of the settings editor of one door.
class TDoorSettings {
public:
    static inline const QString Title = QStringLiteral("Door Setting List");
    static inline const QString UpdateNowText = QStringLiteral("Update to Controller now?");
    static inline const QString InvalidTimeZoneText = QStringLiteral("Invalid Time Zone Selection! (0-99 only)!");
    // A time zone the door's two-character columns cannot hold.
    static inline const QString ZoneTooWideText = QStringLiteral("Time zone %1 does not fit the door setting!");

    TDoorSettings(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& sendData);

    static DoorSettings fromRow(const download::Fields& door);
    static DoorSettingsPanel panel(const download::Fields& door);
    std::optional<DoorSettings> read(const QString& doorName);

    // A time zone chosen for one of the door's time-zone buttons: codes of
    // 100 and more only for a door on a "Korvex-16". The code as the button
    // shows it, or nothing after the refusal (the button keeps its value).
    std::optional<QString> chooseTimeZone(const QString& doorName, int code);

    // Writes the settings back (T_PINTZ "00"), then asks whether to send the
    // door's line now. False when the door is gone, or (with the box) when a
    // time zone is wider than its column: it is never stored cut short.
    bool save(const QString& doorName, const DoorSettings& settings);

private:
    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    download::ISendData& m_send;
};

}  // namespace gv::config
