#pragma once

#include <QStringList>

class QTextStream;

namespace gv::archive {

// The gvzlb command line: "list A", "add A FILE...", "extract A DIR",
// "check A". Listings go to out, failures to err. Exit status 0 only when
// the command did its work on a sound archive; 1 when the archive is
// damaged or an operation failed; 2 for a wrong command line.
int runZlbTool(const QStringList& args, QTextStream& out, QTextStream& err);

} // namespace gv::archive
