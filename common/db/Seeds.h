#pragma once

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace gv::db {

class Database;

// One seed row: column name and value pairs (columns not named stay blank).
struct SeedRow {
    QString table;
    std::vector<std::pair<QString, QString>> values;
};

// The seed rows of the shared tables, in the order of the log-in steps.
const std::vector<SeedRow>& seedRows();
// The password the seed rows give the seeded operator (a published one).
QString seededOperatorPassword();

// Inserts the seed rows into every seeded table that has no rows, as one
// transaction that excludes concurrent seeding; safe to run at every log-in.
// Returns the names of the tables it filled.
QStringList seedEmptyTables(Database& db);

// "3" -> "03": the two-digit form of a code's integer value. Texts that are
// not a number from 0 to 99 are returned unchanged.
QString normaliseCode(const QString& code);

// Rewrites CSUSERCS.T_MENU and CMENUCS.T_NAME in their two-digit form.
// Returns the number of rows changed.
int normaliseCodes(Database& db);

}  // namespace gv::db
