#pragma once

#include <QString>

#include <optional>
#include <utility>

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

// The rules of "Antipassback Zone Code": a door's entry and exit location
// zones, 0 to 99 each, sent in the shortened door line.
class TAntiPassbackZones {
public:
    static inline const QString Title = QStringLiteral("Antipassback Zone Code");
    static inline const QString UpdateNowText = QStringLiteral("Update to Controller now?");
    static constexpr int HighestZone = 99;

    TAntiPassbackZones(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& sendData);

    // Entry and exit zones of the door.
    std::optional<std::pair<int, int>> zones(const QString& doorName);
    // Writes both zones as two digits (each kept within 0..99), then asks
    // whether to send the door's line now. False when the door is gone.
    bool save(const QString& doorName, int inZone, int outZone);

private:
    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    download::ISendData& m_send;
};

}  // namespace gv::config
