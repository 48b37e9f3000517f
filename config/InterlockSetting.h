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

// The rules of "Door Interlocking": only a "Tavrin N2" controller (model
// code "9") switches interlocking; the switch may go to it at once (operation 51).
class TInterlockSetting {
public:
    static inline const QString Title = QStringLiteral("Door Interlocking");
    static inline const QString OnlyN2Text = QStringLiteral("Door Interlocking only available in Tavrin N2 Controller!");
    static inline const QString SendNowText = QStringLiteral("Send this setting to this controller now?");
    static inline const QString InterlockingModelCode = QStringLiteral("9");

    TInterlockSetting(client::TGardovaDB& module, IMessageBoxes& boxes, download::ISendData& sendData);

    // The controller's stored switch, or nothing after the refusal (not a
    // "Tavrin N2", or gone).
    std::optional<bool> beginModify(const QString& controllerName);
    // Writes T_INTER, then asks whether to send it now.
    bool save(const QString& controllerName, bool on);

private:
    client::TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
    download::ISendData& m_send;
};

}  // namespace gv::config
