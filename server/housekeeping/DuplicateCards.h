#pragma once

#include <QString>
#include <QStringList>

namespace gv {
class IMessageBoxes;
}

namespace gv::db {
class Database;
}

namespace gv::server {

// "Reload Card User List": finds card numbers held by more than one card
// user and, only when the operator agrees, deletes the first row (in the
// card-number index order) of each.
struct DuplicateCheckResult {
    QStringList duplicated;  // card numbers found more than once, in order
    int deleted = 0;
};

DuplicateCheckResult checkDuplicateCards(db::Database& db, IMessageBoxes& boxes);

}  // namespace gv::server
