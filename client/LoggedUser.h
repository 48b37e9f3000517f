#pragma once

#include "client/MenuRights.h"

#include <QString>

namespace gv::db {
class Database;
}

namespace gv::client {

// The operator logged in at this client, filled after a successful log-in.
struct TLoggedUser {
    QString userId;  // trailing blanks removed
    QString fullName;
    bool canChangePin = false;  // T_CHGPIN "Y"
    QString menuGroup;          // T_MENU
    MenuRightStrings rights = MenuRightStrings::none();  // of the group; all "N" when it is missing
    bool loggedIn = false;
    QString dataSource;

    void clear() { *this = TLoggedUser{}; }
};

// Reads the user's row of CSUSERCS and the right strings of the user's group
// from CMENUCS. An unknown user gives a record with only the id.
TLoggedUser loadLoggedUser(db::Database& db, const QString& userId);

}  // namespace gv::client
