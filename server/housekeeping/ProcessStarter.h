#pragma once

#include "server/ServerInterfaces.h"

namespace gv::server {

// Starts a program by its full path with QProcess::startDetached, in the
// working folder. A program that is not there (or not executable) gives a
// clear message instead of a silent failure.
class TProcessStarter final : public IProcessStarter {
public:
    bool startDetached(const QString& programPath, const QString& workingFolder, QString* error) override;
};

}  // namespace gv::server
