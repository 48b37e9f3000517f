#pragma once

#include "client/ClientTables.h"
#include "common/Clock.h"
#include "common/db/ConnectionList.h"
#include "common/db/DataSource.h"
#include "common/db/Table.h"

#include <QString>
#include <QStringList>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace gv {
class IMessageBoxes;
}
namespace gv::db {
class Database;
}

namespace gv::client {

class IOpenProgress;
class ITableChangeNotifier;

// One card of the card cache: what pick lists and look-ups show.
struct CachedCard {
    QString cardNo;
    QString staffName;
    QString staffCode;
};

// The client data module: the shared database on the chosen data source,
// every table of the client with its index, the connection list "CClient.DBF"
// in the program folder, and the watchers of every change (the table-changed
// notice and the card-user audit files).
class TGardovaDB {
public:
    static inline const QString ConnectFailedTitle = QStringLiteral("Gardova");
    static inline const QString ConnectFailedText = QStringLiteral("Unable to establish DB connection");
    static inline const QString LoadingTitle = QStringLiteral("Table Loading In Progress ... Please wait");
    static inline const QString UnknownModelText = QStringLiteral("Unknown");
    static inline const QString UnlistedUser = QStringLiteral("Unlisted User");

    // The boxes and the clock must outlive the module. Creates the connection
    // list when it is missing (throws gv::dbf::DbfError when it cannot).
    TGardovaDB(const QString& programFolder, IMessageBoxes& boxes, const IClock& clock = SystemClock::instance());
    ~TGardovaDB();
    TGardovaDB(const TGardovaDB&) = delete;
    TGardovaDB& operator=(const TGardovaDB&) = delete;

    QString programFolder() const { return m_folder; }  // with a trailing '/'

    // While set, log-in may choose the data source and connects the database.
    bool firstConnect() const { return m_firstConnect; }
    void clearFirstConnect() { m_firstConnect = false; }

    // "CClient.DBF", recreated with its seed row when it has gone missing.
    db::ConnectionList& connectionList();

    // Resolves the row's data source (its DBEngine gives the table names and
    // the credentials) and connects. A failure shows "Unable to establish DB
    // connection" and returns false; the program then ends.
    bool chooseEngineAndConnect(const db::Connection& row);
    bool connect(const db::DataSource& source);
    bool isConnected() const { return m_db != nullptr; }
    // The database watch: whether the database answers now. A connection
    // that stopped answering (its server went away) is opened again in
    // place, so it answers once the server is back; the tables stay as they are.
    bool checkConnection();
    db::Database& database();
    void disconnect();

    // The 26 table names for a data source: "dbo." names on "MS-SQL Server".
    static QStringList tableNamesFor(const db::DataSource& source);
    QStringList currentTableNames() const { return m_tableNames; }
    QString tableName(const QString& bare) const;

    // Opens every table in the fixed order, showing each step; nothing when
    // not connected. isLoading() holds meanwhile (the main window's timers wait).
    void openAllTables(IOpenProgress* progress = nullptr);
    bool isLoading() const { return m_loading.load(); }
    // Hears the loading flag rise and fall (the link stays busy meanwhile).
    void setLoadingListener(std::function<void(bool loading)> listener) { m_loadingListener = std::move(listener); }
    // Closes every table (posting pending edits); nothing when not connected.
    void closeAllTables();

    // Close, set the index, open, go to the first row. Controllers and doors
    // open their read-only twins too; system users and menu groups have their
    // codes put in two-digit form, posting only the rows that change.
    void openTable(ClientTable id);
    void closeTable(ClientTable id);
    db::Table& table(ClientTable id);  // throws DbError when not connected

    // Every post and delete on the shared tables is announced, except while
    // the bulk import runs.
    void setNotifier(ITableChangeNotifier* notifier) { m_notifier = notifier; }
    void setBulkImport(bool on) { m_bulkImport = on; }
    bool bulkImport() const { return m_bulkImport; }
    // Announces a change made to a table by SQL rather than by a post.
    void announceChange(ClientTable id);
    // The user id the card-user audit lines name.
    void setLoggedInUserId(const QString& userId) { m_userId = userId; }

    // The client's model name of the first controller (in name order) at
    // this unit address, or "Unknown".
    QString controllerModelByAddress(const QString& address);
    // The distinct working shifts of the card users.
    QStringList userShifts();

    std::vector<CachedCard>& cardCache() { return m_cards; }
    // Card-number lists: "000000", every cached card, "999999"; name lists:
    // "Unlisted User" then every cached name; staff-code lists: every code.
    void fillPickLists(QStringList* cardNos, QStringList* names, QStringList* staffCodes) const;

private:
    void createTables();
    void normaliseCodes(db::Table& t, const QString& keyColumn, const QString& codeColumn);
    void onChanged(ClientTable id, const db::Table& t, db::Table::Change change, const QStringList& values);

    QString m_folder;
    IMessageBoxes& m_boxes;
    const IClock& m_clock;
    bool m_firstConnect = true;
    std::optional<db::ConnectionList> m_connections;
    std::unique_ptr<db::Database> m_db;
    QStringList m_tableNames;
    std::vector<std::unique_ptr<db::Table>> m_tables;  // per ClientTable
    std::atomic<bool> m_loading{false};
    std::function<void(bool)> m_loadingListener;
    ITableChangeNotifier* m_notifier = nullptr;
    bool m_bulkImport = false;
    QString m_userId;
    std::vector<CachedCard> m_cards;
};

}  // namespace gv::client
