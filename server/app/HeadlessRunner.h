#pragma once

#include "common/ExceptionGuard.h"
#include "common/model/TransRecord.h"
#include "server/app/HeadlessOptions.h"

#include <QString>

namespace gv::app {

// One transaction as a line of standard output:
// date, time, code, description, controller, door, card, name.
QString formatTransactionLine(const model::TOnlineTrans& t);

// Runs the server core without a window until SIGINT, SIGTERM or SIGHUP:
// log-in, buses, client links and feed from the options; transactions on
// standard output, problems on standard error. Needs a QCoreApplication;
// when it is a guarded one, exceptions that reach its event loop are logged
// as error boxes and the server runs on. Returns the exit code: 0 after a
// clean stop ("SH", "SJ", every queued record written).
int runHeadless(const ServerOptions& options, ExceptionGuard* guard = nullptr);

}  // namespace gv::app
