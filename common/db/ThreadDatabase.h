#pragma once

#include "common/db/DataSource.h"
#include "common/db/Database.h"

namespace gv::db {

// The calling thread's own connection to a data source, opened on first use
// and closed when the thread ends. For code called from several threads
// (poll threads, the command thread, the main thread) that must each use a
// connection of their own. Throws DbError when the connection fails.
Database& threadDatabase(const DataSource& source);

// Closes the calling thread's connection to the source, if it has one.
void closeThreadDatabase(const DataSource& source);

}  // namespace gv::db
