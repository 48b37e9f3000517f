#pragma once

namespace gv::client {

// gvclient: single instance per program folder, the log-in loop, the main
// window with its menus and the windows built so far.
int runClient(int& argc, char** argv);

}  // namespace gv::client
