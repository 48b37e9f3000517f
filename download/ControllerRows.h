#pragma once

#include "common/db/DataSource.h"
#include "common/model/ControllerRowSource.h"

#include <vector>

namespace gv::download {

// Every CCONTCS row, read on the calling thread's own connection.
std::vector<model::ControllerRow> readControllerRows(const db::DataSource& source);

}  // namespace gv::download
