#pragma once

#include "download/SendJob.h"

#include <QString>
#include <QStringList>

namespace gv {
class IMessageBoxes;
}
namespace gv::client {
class TGardovaDB;
}

namespace gv::config {

// The lines of one schedule record for every controller: each CCONTCS row in
// table order, its prefix "%-12s%-02.2d%-02.2d" followed by the payload.
QStringList controllerLines(client::TGardovaDB& module, const QString& payload);

// Hands the payload, once per controller, to the send-data window. With no
// controller shows "No active controller!" and sends nothing (false).
bool sendToEveryController(client::TGardovaDB& module, IMessageBoxes& boxes, const QString& title,
                           download::ISendData& send, download::SendOp operation, const QString& payload);

inline const QString NoControllerText = QStringLiteral("No active controller!");

}  // namespace gv::config
