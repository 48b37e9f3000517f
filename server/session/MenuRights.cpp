/*
 * Turns the T_SERVERMENU string of an operator's CMENUCS row into per-item rights, and gives each
 * item's English caption.
 */
#include "server/session/MenuRights.h"

#include "common/db/Database.h"
#include "common/db/Seeds.h"
#include "common/db/Table.h"

namespace gv::server {

TMenuRights TMenuRights::fromServerMenu(const QString& rights)
{
    TMenuRights r;
    // Position i of the string belongs to item i. For example, "YNY" allows Backup And Restore and
    // View Transaction Log only. Items past the end of the string stay off, and only an upper-case
    // 'Y' grants an item.
    for (int i = 0; i < ServerMenuItemCount; ++i)
        r.m_items[std::size_t(i)] = i < rights.size() && rights[i] == u'Y';
    return r;
}

QString TMenuRights::caption(ServerMenuItem item)
{
    switch (item) {
    case ServerMenuItem::BackupAndRestore:
        return QStringLiteral("Backup And Restore");
    case ServerMenuItem::HouseKeeping:
        return QStringLiteral("HouseKeeping");
    case ServerMenuItem::ViewTransactionLog:
        return QStringLiteral("View Transaction Log");
    case ServerMenuItem::DailyTimeAttendance:
        return QStringLiteral("Daily Time Attendance");
    case ServerMenuItem::RestrictConnection:
        return QStringLiteral("Restrict Connection");
    case ServerMenuItem::SqlScript:
        return QStringLiteral("SQL Script Executer");
    }
    // This line is reached only for a value outside the enum.
    return {};
}

std::optional<QString> readServerMenu(db::Database& db, const QString& menuKey)
{
    db::Table t(db, db.tableName(QStringLiteral("CMENUCS")));
    t.setIndexName(QStringLiteral("I_ONAME"));
    t.open();
    // The key is trimmed and passed through db::normaliseCode before the I_ONAME lookup. No
    // matching row gives nothing.
    if (!t.findKey({db::normaliseCode(menuKey.trimmed())}))
        return std::nullopt;
    return t.fieldText(QStringLiteral("T_SERVERMENU"));
}

}  // namespace gv::server
