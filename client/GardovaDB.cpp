/*
 * Owns the client's connection to the shared database and one table object per ClientTable, and
 * reacts to changes in those tables. connect, or chooseEngineAndConnect, builds the Database and
 * then createTables, which adds calculated columns and hooks every table to onChanged; disconnect
 * tears both down. openAllTables and closeAllTables walk the orders from ClientTables, and
 * openTable also reopens read-only twins and normalises codes. onChanged appends card-user changes
 * to the audit files and passes table names to the notifier outside a bulk import. The card cache
 * feeds the pick lists.
 */
#include "client/GardovaDB.h"

#include "client/CardUserAudit.h"
#include "client/OpenProgress.h"
#include "client/TableChangeNotifier.h"
#include "common/MessageBoxes.h"
#include "common/db/DataSourceRegistry.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/db/Seeds.h"
#include "common/model/ControllerModels.h"

#include <QDir>

namespace gv::client {

namespace {

// "0830" -> "08:30".
QString hoursMinutes(const QString& hhmm)
{
    return hhmm.left(2) + u':' + hhmm.mid(2, 2);
}

QString clientModelName(const QString& code)
{
    // An unrecognised code gives UnknownModelText rather than any name the catalogue might return
    // for it.
    const auto& catalogue = model::ModelCatalogue::client();
    if (catalogue.numberFromCode(code) == model::UnknownModel)
        return TGardovaDB::UnknownModelText;
    return catalogue.nameFromCode(code);
}

// Raises a flag for the scope, however it ends, telling the listener.
class FlagScope {
public:
    // The listener is held by reference, so the function object passed in must outlive the scope;
    // openAllTables passes a member.
    FlagScope(std::atomic<bool>& flag, const std::function<void(bool)>& listener) : m_flag(flag), m_listener(listener)
    {
        m_flag = true;
        if (m_listener)
            m_listener(true);
    }
    ~FlagScope()
    {
        // This runs on normal exit and during exception unwinding, so a failed pass never leaves
        // the flag raised.
        m_flag = false;
        if (m_listener)
            m_listener(false);
    }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    std::atomic<bool>& m_flag;
    const std::function<void(bool)>& m_listener;
};

}  // namespace

TGardovaDB::TGardovaDB(const QString& programFolder, IMessageBoxes& boxes, const IClock& clock)
    : m_folder(QDir(programFolder).absolutePath() + u'/'), m_boxes(boxes), m_clock(clock)
{
    // Loads the connection list up front, so it exists before any editor asks for it.
    connectionList();
}

TGardovaDB::~TGardovaDB()
{
    disconnect();
}

db::ConnectionList& TGardovaDB::connectionList()
{
    // emplace destroys any list already held and builds a new one from the folder, so each call
    // rereads it into the same slot.
    m_connections.emplace(db::ConnectionList::Kind::Client, m_folder);
    return *m_connections;
}

QStringList TGardovaDB::tableNamesFor(const db::DataSource& source)
{
    QStringList names;
    for (const QString& bare : namedTables())
        names << source.tableName(bare);
    return names;
}

QString TGardovaDB::tableName(const QString& bare) const
{
    return m_db ? m_db->tableName(bare) : bare;
}

bool TGardovaDB::chooseEngineAndConnect(const db::Connection& row)
{
    db::DataSource source;
    try {
        // A failed lookup is reported like a failed connection and leaves the module disconnected.
        source = db::DataSourceRegistry(m_folder).resolve(row.servId, row.dbEngine);
    } catch (const db::DbError&) {
        disconnect();
        m_boxes.error(ConnectFailedTitle, ConnectFailedText);
        return false;
    }
    return connect(source);
}

bool TGardovaDB::connect(const db::DataSource& source)
{
    // Disconnecting first, and again in the catch, means a failure below leaves no half-built
    // database or table set behind.
    disconnect();
    try {
        m_db = std::make_unique<db::Database>(source);
        m_tableNames = tableNamesFor(source);
        createTables();
    } catch (const db::DbError&) {
        disconnect();
        m_boxes.error(ConnectFailedTitle, ConnectFailedText);
        return false;
    }
    return true;
}

db::Database& TGardovaDB::database()
{
    if (!m_db)
        throw db::DbError(QStringLiteral("The shared database is not connected"));
    return *m_db;
}

bool TGardovaDB::checkConnection()
{
    if (!m_db)
        return false;
    // A database that no longer answers gets one reopen, and the result is that reopen's outcome.
    return m_db->answers() || m_db->reopen();
}

void TGardovaDB::disconnect()
{
    // The tables are dropped before the database because each one was built on a reference to it.
    m_tables.clear();
    m_db.reset();
    m_tableNames.clear();
}

void TGardovaDB::createTables()
{
    m_tables.clear();
    for (const ClientTableInfo& info : clientTables()) {
        // Tables are pushed in clientTables order, which is ClientTable order, so table() can
        // index m_tables by the enum value.
        auto t = std::make_unique<db::Table>(*m_db, m_db->tableName(QLatin1String(info.table)));
        const ClientTable id = info.id;
        // The id is captured by value, so each table's listener reports its own component.
        t->setChangeListener([this, id](const db::Table& table, db::Table::Change change, const QStringList& values) {
            onChanged(id, table, change, values);
        });
        switch (id) {
        case ClientTable::TimeSet:
            for (int i = 1; i <= 3; ++i)
                t->addCalculatedField(QStringLiteral("Interval%1").arg(i), [i](const db::Table& r) {
                    // Example: START01 "0830" and END01 "1730" give Interval1 "08:30 to 17:30";
                    // the two-digit suffix comes from arg with zero fill.
                    return hoursMinutes(r.fieldText(QStringLiteral("START%1").arg(i, 2, 10, QLatin1Char('0')))) +
                           QStringLiteral(" to ") +
                           hoursMinutes(r.fieldText(QStringLiteral("END%1").arg(i, 2, 10, QLatin1Char('0'))));
                });
            break;
        case ClientTable::FloorZone:
            for (int i = 1; i <= 6; ++i)
                t->addCalculatedField(QStringLiteral("Interval%1").arg(i), [i](const db::Table& r) {
                    const QString n = QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
                    // Floor-zone times are shown as stored, without the colon that time sets get.
                    return r.fieldText(QStringLiteral("START") + n) + QStringLiteral(" to ") +
                           r.fieldText(QStringLiteral("END") + n);
                });
            break;
        case ClientTable::Holiday1:
        case ClientTable::Holiday2:
            t->addCalculatedField(QStringLiteral("DateStr"), [](const db::Table& r) {
                const QString d = r.fieldText(QStringLiteral("T_DATE"));
                // The two halves of T_DATE are swapped around a slash, so "ABCD" gives "CD/AB".
                return d.mid(2, 2) + u'/' + d.left(2);
            });
            break;
        case ClientTable::Controller:
        case ClientTable::ControllerReadOnly:
            t->addCalculatedField(QStringLiteral("CType"), [](const db::Table& r) {
                return clientModelName(r.fieldText(QStringLiteral("T_TYPE")).trimmed());
            });
            break;
        default: break;
        }
        m_tables.push_back(std::move(t));
    }
}

db::Table& TGardovaDB::table(ClientTable id)
{
    const auto i = static_cast<std::size_t>(id);
    // This is also thrown before createTables has run, while m_tables is still empty.
    if (!m_db || i >= m_tables.size())
        throw db::DbError(QStringLiteral("The shared database is not connected"));
    return *m_tables[i];
}

void TGardovaDB::openTable(ClientTable id)
{
    const auto open = [this](ClientTable which) {
        db::Table& t = table(which);
        // Closing first turns this into a reopen when the table is already open, starting again at
        // the first row on the component's index.
        t.close();
        t.setIndexName(QLatin1String(tableInfo(which).index));
        t.open();
        t.first();
    };
    open(id);
    // The read-only twins share the table and are reopened with it.
    if (id == ClientTable::Controller)
        open(ClientTable::ControllerReadOnly);
    if (id == ClientTable::Door)
        open(ClientTable::DoorReadOnly);
    if (id == ClientTable::SysUser)
        normaliseCodes(table(id), QStringLiteral("T_USERID"), QStringLiteral("T_MENU"));
    if (id == ClientTable::Menu)
        normaliseCodes(table(id), QStringLiteral("T_NAME"), QStringLiteral("T_NAME"));
}

void TGardovaDB::closeTable(ClientTable id)
{
    if (m_db)
        table(id).close();
}

// Rewrites the code column of every row whose code is not in two-digit form.
// The rows are found first and changed after, so a changed key does not
// disturb the walk; rows already right are never posted.
void TGardovaDB::normaliseCodes(db::Table& t, const QString& keyColumn, const QString& codeColumn)
{
    std::vector<std::pair<QString, QString>> changes;  // key, new code
    for (t.first(); !t.eof(); t.next()) {
        const QString code = t.fieldText(codeColumn);
        const QString normal = db::normaliseCode(code);
        if (normal != code)
            changes.emplace_back(t.fieldText(keyColumn), normal);
    }
    for (const auto& [key, code] : changes) {
        // A key that can no longer be found is skipped instead of editing whatever row is current.
        if (!t.findKey({key}))
            continue;
        t.edit();
        t.setFieldText(codeColumn, code);
        t.post();
    }
    t.first();
}

void TGardovaDB::openAllTables(IOpenProgress* progress)
{
    if (!m_db)
        return;
    // The loading flag and its listener cover the whole pass, including an exception thrown by any
    // openTable.
    FlagScope loading(m_loading, m_loadingListener);
    if (progress)
        progress->begin(LoadingTitle);
    try {
        for (const OpenStep& step : openSteps()) {
            if (progress)
                progress->step(QLatin1String(step.label), step.position);
            for (ClientTable id : step.tables)
                openTable(id);
        }
    } catch (...) {
        // The progress window is closed before the exception goes on to the caller.
        if (progress)
            progress->end();
        throw;
    }
    if (progress)
        progress->end();
}

void TGardovaDB::closeAllTables()
{
    // Nothing is closed while disconnected, since table() would throw.
    if (!m_db)
        return;
    for (ClientTable id : closeOrder())
        table(id).close();
}

void TGardovaDB::onChanged(ClientTable id, const db::Table& t, db::Table::Change change, const QStringList& values)
{
    if (id == ClientTable::User) {
        // A column missing from the definition gives -1, and the audit line then carries an empty
        // card number.
        const int card = t.definition().columnIndex(QStringLiteral("T_CARDNO"));
        const auto kind = change == db::Table::Change::Inserted ? CardUserAudit::Kind::Added
                          : change == db::Table::Change::Edited ? CardUserAudit::Kind::Edited
                                                                : CardUserAudit::Kind::Deleted;
        // Only the User component is audited, using the current m_userId and the injected clock's
        // time.
        CardUserAudit(m_folder).append(m_clock.now(), m_userId, kind, card >= 0 ? values.value(card) : QString());
    }
    // During a bulk import no per-row notice is sent; announceChange sends the same notice on
    // demand under the same rule.
    if (!m_bulkImport && m_notifier)
        m_notifier->tableChanged(t.tableName());
}

void TGardovaDB::announceChange(ClientTable id)
{
    if (!m_bulkImport && m_notifier)
        m_notifier->tableChanged(table(id).tableName());
}

QString TGardovaDB::controllerModelByAddress(const QString& address)
{
    db::Table& t = table(ClientTable::Controller);
    // A linear scan that moves the controller table's cursor; both addresses are trimmed before
    // comparing, and the first match wins.
    for (t.first(); !t.eof(); t.next())
        if (t.fieldText(QStringLiteral("T_ADDR")).trimmed() == address.trimmed())
            return t.fieldText(QStringLiteral("CType"));
    return UnknownModelText;
}

QStringList TGardovaDB::userShifts()
{
    // Needs a live connection, because database() throws when there is none.
    db::Query q(database(), distinctShiftSql(tableName(QStringLiteral("CUSERCS"))));
    QStringList shifts;
    for (q.open(); !q.eof(); q.next())
        shifts << q.fieldText(QStringLiteral("T_SHIFT"));
    return shifts;
}

void TGardovaDB::fillPickLists(QStringList* cardNos, QStringList* names, QStringList* staffCodes) const
{
    if (cardNos) {
        // Card numbers are framed by "000000" first and "999999" last, names start with
        // UnlistedUser, and staff codes get no extra entry. With n cached cards the three lists
        // therefore hold n+2, n+1 and n items, and a null pointer skips its list.
        cardNos->clear();
        *cardNos << QStringLiteral("000000");
        for (const CachedCard& c : m_cards)
            *cardNos << c.cardNo;
        *cardNos << QStringLiteral("999999");
    }
    if (names) {
        names->clear();
        *names << UnlistedUser;
        for (const CachedCard& c : m_cards)
            *names << c.staffName;
    }
    if (staffCodes) {
        staffCodes->clear();
        for (const CachedCard& c : m_cards)
            *staffCodes << c.staffCode;
    }
}

}  // namespace gv::client
