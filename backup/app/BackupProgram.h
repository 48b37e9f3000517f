#pragma once

namespace gv::backup {

int runBackupTool(int& argc, char** argv);

}  // namespace gv::backup
