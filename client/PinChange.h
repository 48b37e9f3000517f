#pragma once

#include "common/MessageBoxes.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace gv::client {

class TGardovaDB;

// The card-pin change: the stored form of a pin and the controller lines
// that send it (command code 19 of the send-data window).
class TPinChange {
public:
    static inline const QString Title = QStringLiteral("Gardova Client");
    static constexpr int SendCommandCode = 19;
    static inline const QString NoUsersText = QStringLiteral("No Card User Defined!");
    static inline const QString NoControllerText = QStringLiteral("No active controller!");
    static inline const QString AskSendText = QStringLiteral("Send this setting to controller now?");

    TPinChange(TGardovaDB& module, IMessageBoxes& boxes);

    // Four characters, every blank (typed or missing) a "0".
    static QString storedPin(const QString& typed);
    // One controller's line: tag name (12), bus and address (two digits
    // each), the card number with blanks as "0", the pin.
    static QString controllerLine(const QString& controller, int bus, int address, const QString& cardNo,
                                  const QString& pin);

    // False with "No Card User Defined!" when there are no card users.
    bool canStart();
    // Writes T_PIN of the card user in its stored form; false when the card is unknown.
    bool savePin(const QString& cardNo, const QString& typedPin);
    // The lines for every controller when the user's access level exists in
    // CACCESS; else the "Access Level Setting Not Found!!" box. No line at
    // all shows "No active controller!".
    QStringList sendLines(const QString& cardNo);
    // After a saved pin: asks "Send this setting to controller now?" and on
    // Yes hands the lines to `send` (the send-data run of command code 19).
    // False when nothing was sent.
    bool offerSend(const QString& cardNo, const std::function<void(const QStringList& lines)>& send);

private:
    TGardovaDB& m_module;
    IMessageBoxes& m_boxes;
};

}  // namespace gv::client
