#pragma once

#include "common/MessageBoxes.h"
#include "download/SendJob.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace gv::client {
class TGardovaDB;
}

namespace gv::config {

// Hands the payload of every lift controller, after its prefix, to the
// send-data window. With no lift controller shows "No active controller!"
// and sends nothing (false).
bool sendToLiftControllers(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send,
                           download::SendOp operation,
                           const std::function<QString(int bus, int unit)>& payload);

// A floor zone as its dialog shows it: the number box, the description and
// "From"/"To" of the six ranges.
struct FloorZoneInput {
    QString code = QStringLiteral("2");
    QString description;
    std::array<QString, 6> from{QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00"),
                                QStringLiteral("00"), QStringLiteral("00"), QStringLiteral("00")};
    std::array<QString, 6> to = from;
};

// The rules of the floor zones (CFZ): fixed rows "00" and "01", six ranges
// whose end is not below their start, and the line of operation 40 to the
// lift controllers after each change.
class TFloorZones {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static inline const QString BlankCodeText = QStringLiteral("Can not leave blank in the Floor Zone Name field!");
    static inline const QString RangeText =
        QStringLiteral("Invalid Range. Range To value must be larger or equal to Range From.");
    static inline const QString ExistsText = QStringLiteral("already exist in the list!");
    static inline const QString FixedChangeText = QStringLiteral("You can not change the floor zone #00 and #01");
    static inline const QString FixedDeleteText = QStringLiteral("You can not delete the floor zone #00 and #01");
    static inline const QString ConfirmDeleteText = QStringLiteral("Confirm delete this Floor Zone record?");
    static inline const QString AddSendText = QStringLiteral("Add this setting to all the controller now?");

    TFloorZones(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& send);

    // "00" to "99": what each "From" and "To" list holds.
    static QStringList floorTexts();
    // The grid's "Range #n" texts of a stored row: start " to " end.
    static QString rangeText(const QString& start, const QString& end);

    bool add(const FloorZoneInput& input);  // false: refused, shown again
    std::optional<FloorZoneInput> beginModify(const QString& code);
    bool modify(const FloorZoneInput& input);
    bool remove(const QString& code);  // asks first

    std::optional<FloorZoneInput> zoneOf(const QString& code);

private:
    bool refuseFixed(const QString& code, const QString& text);
    bool rangesValid(const FloorZoneInput& input);
    void write(const FloorZoneInput& input);
    void sendCurrent();

    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    download::ISendData& m_send;
};

}  // namespace gv::config
