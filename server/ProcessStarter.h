#pragma once

#include "server/ServerInterfaces.h"

namespace gv::server {

// Starts a program of the working folder with QProcess::startDetached. A
// program that is not there (or not executable) gives a clear message
// instead of a silent failure.
class TProcessStarter final : public IProcessStarter {
public:
    bool startDetached(const QString& program, const QString& workingFolder, QString* error) override;
};

}  // namespace gv::server
