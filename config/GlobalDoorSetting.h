#pragma once

#include <QString>

#include <array>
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

// The global door parameters of CPARAMCS as "Edit Global Setting " shows them.
struct GlobalDoorSettings {
    bool antiPassback = false;
    bool checkExpiry = false;
    bool cardLockOut = false;
    QString facilityCode;
    std::array<QString, 10> autoPins;
    std::array<QString, 10> autoPinTimeZones;
};

// The rules of "Global Door Setting": the one CPARAMCS row, sent to every
// controller in one global parameter line each (operation 27).
class TGlobalDoorSetting {
public:
    static inline const QString Title = QStringLiteral("Global Door Setting");
    static inline const QString UpdateNowText = QStringLiteral("Update to controller now?");
    static inline const QString NoControllerText = QStringLiteral("No active controller!");

    TGlobalDoorSetting(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& sendData);

    std::optional<GlobalDoorSettings> read();
    // Writes the row (a missing row is created), then asks whether to send now.
    bool save(const GlobalDoorSettings& settings);
    // One line per controller in name order: its prefix and the global line.
    // False with "No active controller!" when there is none, or when cancelled.
    bool sendToControllers();

private:
    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    download::ISendData& m_send;
};

}  // namespace gv::config
