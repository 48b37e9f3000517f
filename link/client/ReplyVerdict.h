#pragma once

#include "link/client/ClientLink.h"
#include "link/client/StatusTables.h"

#include <QString>
#include <QStringList>

namespace gv::link {

// How a command fared at the server, as a command-line tool reports it.
enum class Verdict {
    Accepted,  // the server answered and took the command
    Refused,   // the server answered that it did not
    NoAnswer,  // no answer within the wait
    Sent,      // a command the server never answers, sent without waiting
};

// Commands the server acts on without answering ("SCD", "SOS", ...).
bool isUnanswered(const QString& code);

// Judges a waited reply by its command: actions are accepted on "1"
// ("Connected" for log-on and log-off), questions on any answer.
Verdict verdictOf(const QString& code, const CommandReply& reply);

// 0 accepted or sent, 1 refused, 2 no answer.
int exitStatusOf(Verdict verdict);

// The controller status string as rows "bus unit name state" (up, down,
// undefined), after a header line; the name is "-" when not known.
QStringList controllerStatusRows(const QString& status, const ControllerStatusTable* names = nullptr);

// A bus's door status string as rows "bus unit door name state" (normal,
// alarm, undefined), after a header line.
QStringList doorStatusRows(int bus, const QString& status, const DoorNameTable* names = nullptr);

}  // namespace gv::link
