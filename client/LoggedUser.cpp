/*
 * Builds the logged-in operator's record from two queries. The user's CSUSERCS row gives the name,
 * the PIN-change flag and the menu group, and that group's CMENUCS row then gives one right string
 * per right column. If either look-up finds no row, the record is returned as far as it was
 * filled, and the rights stay as the record initialised them.
 */
#include "client/LoggedUser.h"

#include "common/db/Database.h"
#include "common/db/Passwords.h"
#include "common/db/Query.h"
#include "common/db/Seeds.h"

namespace gv::client {

TLoggedUser loadLoggedUser(db::Database& db, const QString& userId)
{
    TLoggedUser u;
    u.userId = db::withoutTrailingBlanks(userId);
    db::Query user(db, QStringLiteral("SELECT T_USERN, T_CHGPIN, T_MENU FROM %1 WHERE T_USERID = ?")
                           .arg(db.tableName(QStringLiteral("CSUSERCS"))));
    user.bind(0, u.userId);
    user.open();
    if (user.eof())
        return u;
    u.fullName = user.fieldText(QStringLiteral("T_USERN")).trimmed();
    u.canChangePin = user.fieldText(QStringLiteral("T_CHGPIN")).trimmed() == u"Y";
    // The code is normalised so that it compares equal with the group names, which openTable also
    // puts in two-digit form.
    u.menuGroup = db::normaliseCode(user.fieldText(QStringLiteral("T_MENU")).trimmed());
    user.close();

    QStringList columns;
    // Builds the column list from the right-column indices, so the SELECT names and the later
    // field reads by position i line up.
    for (std::size_t i = 0; i < u.rights.columns.size(); ++i)
        columns << MenuRightStrings::columnName(static_cast<RightColumn>(i));
    db::Query group(db, QStringLiteral("SELECT %1 FROM %2 WHERE T_NAME = ?")
                            .arg(columns.join(QStringLiteral(", ")), db.tableName(QStringLiteral("CMENUCS"))));
    group.bind(0, u.menuGroup);
    group.open();
    if (group.eof())
        return u;
    for (std::size_t i = 0; i < u.rights.columns.size(); ++i)
        u.rights.columns[i] = group.fieldText(columns[static_cast<int>(i)]);
    return u;
}

}  // namespace gv::client
