/*
 * Reads and updates the card-user, controller, site and door tables for the server's model through
 * SQL statements. Every query runs on the connection that db::threadDatabase gives the calling
 * thread for the stored data source. The card-holder directory builds its two statements once and
 * turns database errors into empty or false results. It keeps the latest error message in one text
 * shared by all its instances under a mutex. The controller row source builds its statements at
 * each call and lets database errors reach the caller.
 */
#include "server/session/DbDirectories.h"

#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/db/ThreadDatabase.h"

#include <mutex>

namespace gv::store {

namespace {

// These are function-local statics, so the mutex and the text exist from first use and are shared
// by every DbCardHolderDirectory.
std::mutex& errorMutex()
{
    static std::mutex m;
    return m;
}

QString& lastErrorText()
{
    static QString text;
    return text;
}

void noteError(const QString& text)
{
    std::lock_guard lock(errorMutex());
    lastErrorText() = text;
}

// Every value read through this helper is trimmed of surrounding blanks.
QString text(const db::Query& q, const char* column)
{
    return q.fieldText(QString::fromLatin1(column)).trimmed();
}

}  // namespace

DbCardHolderDirectory::DbCardHolderDirectory(db::DataSource source) : m_source(std::move(source))
{
    // The table name is resolved once, so both statements keep the name the data source gave at
    // construction.
    const QString table = m_source.tableName(QStringLiteral("CUSERCS"));
    m_select = QStringLiteral("SELECT T_STAFFN, T_TITLE, T_DEPART, T_SHIFT FROM %1 WHERE T_CARDNO = ?").arg(table);
    m_update = QStringLiteral("UPDATE %1 SET T_CTRL = ?, T_DOOR = ?, T_LDATE = ?, T_LTIME = ? WHERE T_CARDNO = ?")
                   .arg(table);
}

std::optional<model::CardHolder> DbCardHolderDirectory::lookup(const QString& cardNo)
{
    try {
        db::Query q(db::threadDatabase(m_source), m_select);
        q.bind(0, cardNo);
        q.open();
        // Only the first matching row is used; no matching row gives nothing.
        if (q.eof())
            return std::nullopt;
        return model::CardHolder{text(q, "T_STAFFN"), text(q, "T_TITLE"), text(q, "T_DEPART"), text(q, "T_SHIFT")};
    } catch (const db::DbError& e) {
        noteError(e.message());
        return std::nullopt;
    }
}

bool DbCardHolderDirectory::touchLastSeen(const QString& cardNo, const QString& controller, const QString& door,
                                          const QString& dateYmd, const QString& timeHm)
{
    try {
        db::Query q(db::threadDatabase(m_source), m_update);
        // The bind order follows the placeholders: the four SET values first, then the card number
        // of the WHERE clause.
        q.bind(0, controller);
        q.bind(1, door);
        q.bind(2, dateYmd);
        q.bind(3, timeHm);
        q.bind(4, cardNo);
        // Returns true only when some row changed, so an unknown card number gives false.
        return q.execute() > 0;
    } catch (const db::DbError& e) {
        noteError(e.message());
        return false;
    }
}

QString DbCardHolderDirectory::lastError() const
{
    std::lock_guard lock(errorMutex());
    return lastErrorText();
}

DbControllerRowSource::DbControllerRowSource(db::DataSource source) : m_source(std::move(source)) {}

std::vector<model::ControllerRow> DbControllerRowSource::controllerRows()
{
    // Unlike the card-holder methods, DbError is not caught here or in the other two row methods;
    // it reaches the caller.
    db::Query q(db::threadDatabase(m_source),
                QStringLiteral("SELECT T_NAME, T_BUSNO, T_ADDR, T_TYPE, T_SITE FROM %1 ORDER BY T_NAME")
                    .arg(m_source.tableName(QStringLiteral("CCONTCS"))));
    q.open();
    std::vector<model::ControllerRow> rows;
    for (; !q.eof(); q.next())
        rows.push_back({text(q, "T_NAME"), text(q, "T_BUSNO"), text(q, "T_ADDR"), text(q, "T_TYPE"),
                        text(q, "T_SITE")});
    return rows;
}

std::optional<model::SiteRow> DbControllerRowSource::site(const QString& name)
{
    db::Query q(db::threadDatabase(m_source),
                QStringLiteral("SELECT T_NAME, T_TYPE, T_REMOTE, T_IPADDR FROM %1 WHERE T_NAME = ?")
                    .arg(m_source.tableName(QStringLiteral("CSITE"))));
    q.bind(0, name);
    q.open();
    if (q.eof())
        return std::nullopt;
    return model::SiteRow{text(q, "T_NAME"), text(q, "T_TYPE"), text(q, "T_REMOTE"), text(q, "T_IPADDR")};
}

std::vector<model::DoorRow> DbControllerRowSource::doorRows()
{
    // All columns are selected and each is read by name into the door row.
    db::Query q(db::threadDatabase(m_source),
                QStringLiteral("SELECT * FROM %1 ORDER BY T_NAME").arg(m_source.tableName(QStringLiteral("CDOORCS"))));
    q.open();
    std::vector<model::DoorRow> rows;
    for (; !q.eof(); q.next()) {
        model::DoorRow d;
        d.name = text(q, "T_NAME");
        d.bus = text(q, "T_BUS");
        d.addr = text(q, "T_ADDR");
        d.doorNo = text(q, "T_DOORNO");
        d.inZone = text(q, "T_INZONE");
        d.outZone = text(q, "T_OUTZONE");
        d.lock = text(q, "T_LOCK");
        d.open = text(q, "T_OPEN");
        d.alarmTz = text(q, "T_ALRTZ");
        d.pinTz = text(q, "T_PINTZ");
        d.cardPinTz = text(q, "T_CPINTZ");
        d.security = text(q, "T_SEC");
        d.pinMode = text(q, "T_PINM");
        d.cardPinMode = text(q, "T_CPM");
        d.common = text(q, "T_COMM");
        d.pin1 = text(q, "T_PIN1");
        d.pin1Tz = text(q, "T_PIN1TZ");
        d.pin2 = text(q, "T_PIN2");
        d.pin2Tz = text(q, "T_PIN2TZ");
        d.emergency = text(q, "T_EMER");
        d.emergencyPin = text(q, "T_EPIN");
        d.master = text(q, "T_MASTER");
        rows.push_back(std::move(d));
    }
    return rows;
}

}  // namespace gv::store
