#pragma once

#include <QString>

#include <array>
#include <optional>

namespace gv::db {
class Database;
}

namespace gv::server {

// The server's rights-controlled menu items, in the order of the characters
// of CMENUCS.T_SERVERMENU. SqlScript (character 6) is this server's own
// addition: the SQL script window of the Tools menu and F2.
enum class ServerMenuItem {
    BackupAndRestore,
    HouseKeeping,
    ViewTransactionLog,
    DailyTimeAttendance,
    RestrictConnection,
    SqlScript,
};
inline constexpr int ServerMenuItemCount = 6;

class TMenuRights {
public:
    // One "Y"/"N" per item; a missing character (or anything but "Y") disables it.
    static TMenuRights fromServerMenu(const QString& rights);
    static QString caption(ServerMenuItem item);

    bool allows(ServerMenuItem item) const { return m_items[std::size_t(item)]; }
    // The "Tool" toolbar button follows Backup And Restore.
    bool toolButton() const { return allows(ServerMenuItem::BackupAndRestore); }

private:
    std::array<bool, ServerMenuItemCount> m_items{};
};

// T_SERVERMENU of the CMENUCS row whose T_NAME is the menu key; nothing when
// there is no such row.
std::optional<QString> readServerMenu(db::Database& db, const QString& menuKey);

}  // namespace gv::server
