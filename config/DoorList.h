#pragma once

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

class IControllerNotices;

// The controller a door belongs to, as the door editor shows it.
struct DoorController {
    QString name;
    int bus = 0;
    int unit = 0;
    QString model;    // T_TYPE
    int highestDoor = 15;
};

// A door as the door editor shows it.
struct DoorInput {
    QString name;
    QString description;
    QString controller;  // tag name
    int bus = 0;
    int unit = 0;
    int doorNo = 0;
    int lockRelease = 10;  // 0..15
    int doorOpen = 15;     // 0..99
    QString masterPin = QStringLiteral("807219");
};

// The rules of the door list (CDOORCS through DoorTable): unique by name and
// by controller and door number, within the model's door numbers; new and
// changed doors may go to their controller at once.
class TDoorList {
public:
    static inline const QString Title = QStringLiteral("View Door List");
    static inline const QString BlankNameText = QStringLiteral("Can not leave blank in the Name field!");
    static inline const QString ExistText = QStringLiteral("already exist in the list!");
    static inline const QString DoorExistText = QStringLiteral("for this controller already exist in the list!");
    static inline const QString DownloadNowText = QStringLiteral("Download to Controller now?");
    static inline const QString UpdateNowText = QStringLiteral("Update to Controller now?");
    static inline const QString NoDoorText = QStringLiteral("No record found in the Door List!");
    static inline const QString ConfirmDeleteText = QStringLiteral("Confirm delete this Door record?");
    static inline const QString NoControllerText = QStringLiteral("Please select a controller!");
    static constexpr int NameWidth = 12;
    static inline const QString DoorRangeText = QStringLiteral("Door No out of range for this controller!");

    TDoorList(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& sendData,
              IControllerNotices& notices);

    // The controller of that tag name, with its highest door number.
    std::optional<DoorController> controller(const QString& name);
    // What Add starts with.
    static DoorInput newDoor() { return {}; }

    bool add(const DoorInput& door);
    // Name, controller and door number stay.
    bool modify(const DoorInput& door);
    bool remove(const QString& name);  // asks first
    std::optional<DoorInput> read(const QString& name);
    // The door list closed: "SRD".
    void listClosed();

    // Sends the door parameter line of the door (operation 30); false when cancelled or gone.
    bool sendDoor(const QString& name);

private:
    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    download::ISendData& m_send;
    IControllerNotices& m_notices;
};

}  // namespace gv::config
