#pragma once

#include "common/model/TransRecord.h"
#include "server/app/HeadlessOptions.h"

#include <QString>

namespace gv::app {

// One transaction as a line of standard output:
// date, time, code, description, controller, door, card, name.
QString formatTransactionLine(const model::TOnlineTrans& t);

// Runs the server core without a window until SIGINT or SIGTERM: log-in,
// buses, client links and feed from the options; transactions on standard
// output, problems on standard error. Needs a QCoreApplication. Returns the
// exit code: 0 after a clean stop with every queued record written.
int runHeadless(const ServerOptions& options);

}  // namespace gv::app
