#pragma once

#include "common/CsvLine.h"

namespace gv::store {

// The CSV writers live in common/ for server and client alike.
using gv::csvLine;
using gv::exportToCsv;

}  // namespace gv::store
