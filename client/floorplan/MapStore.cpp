/*
 * Reads and writes rows of the map table CMAPCS through db::Table, opening a fresh cursor on the
 * I_MAPID index in each call. Each of the fifteen points lives in four columns (DEV, X, Y and T
 * with a two-digit number), and a free point is stored as four empty columns. Lookups trim the id,
 * and a missing row gives false or nothing before any edit starts. doorRows reads the door table
 * CDOORCS for the door picker.
 */
#include "client/floorplan/MapStore.h"

#include "common/db/Table.h"

#include <algorithm>

namespace gv::client::floorplan {

namespace {

const QString MapTable = QStringLiteral("CMAPCS");

QString column(const char* prefix, int point)
{
    // The number is zero-padded to two digits: column("X", 7) is "X07".
    return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(point, 2, 10, QLatin1Char('0'));
}

class MapCursor {
public:
    explicit MapCursor(db::Database& db) : table(db, MapTable)
    {
        table.setIndexName(QStringLiteral("I_MAPID"));
        table.open();
    }
    // Stored ids are trimmed, so the key is trimmed the same way.
    bool find(const QString& id) { return table.findKey({ id.trimmed() }); }
    db::Table table;
};

} // namespace

bool isUsableMapId(const QString& id)
{
    const QString t = id.trimmed();
    // These two would name the folder itself or its parent.
    if (t.isEmpty() || t == QLatin1String(".") || t == QLatin1String(".."))
        return false;
    return std::none_of(
        t.begin(), t.end(), [](QChar c) { return c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c); });
}

std::optional<MapRow> MapStore::read(const QString& id, int kindFallback) const
{
    MapCursor c(m_db);
    if (!c.find(id))
        return std::nullopt;
    MapRow r;
    r.id = c.table.fieldText(QStringLiteral("MAPID")).trimmed();
    r.description = c.table.fieldText(QStringLiteral("T_DESC"));
    // The description keeps its spaces; the other text columns are trimmed.
    r.ldate = c.table.fieldText(QStringLiteral("LDATE")).trimmed();
    r.plan = c.table.fieldBytes(QStringLiteral("T_PLAN"));
    for (int i = 0; i < PointCount; ++i) {
        MapPoint& p = r.points.points[i];
        p.name = c.table.fieldText(column("DEV", i + 1)).trimmed();
        // An empty or non-numeric column reads as the fallback, so a free point reads at (10, 10).
        p.x = pointNumber(c.table.fieldText(column("X", i + 1)), 10);
        p.y = pointNumber(c.table.fieldText(column("Y", i + 1)), 10);
        p.kind = pointNumber(c.table.fieldText(column("T", i + 1)), kindFallback);
    }
    return r;
}

QStringList MapStore::mapIds(int limit) const
{
    MapCursor c(m_db);
    QStringList ids;
    // Blank ids are skipped and do not count toward limit.
    for (; !c.table.eof() && ids.size() < limit; c.table.next()) {
        const QString id = c.table.fieldText(QStringLiteral("MAPID")).trimmed();
        if (!id.isEmpty())
            ids << id;
    }
    return ids;
}

QString MapStore::mapOfDoor(const QString& doorName) const
{
    const QString key = doorName.trimmed();
    if (key.isEmpty())
        return {};
    MapCursor c(m_db);
    // Scans every row and point column; when a door sits on several maps, the first row in index
    // order wins.
    for (; !c.table.eof(); c.table.next())
        for (int i = 1; i <= PointCount; ++i)
            if (c.table.fieldText(column("DEV", i)).trimmed() == key)
                return c.table.fieldText(QStringLiteral("MAPID")).trimmed();
    return {};
}

QList<QStringList> MapStore::doorRows() const
{
    db::Table t(m_db, QStringLiteral("CDOORCS"));
    t.setIndexName(QStringLiteral("I_FNAME"));
    t.open();
    QList<QStringList> rows;
    for (; !t.eof(); t.next()) {
        QStringList r;
        // The order is fixed; the picker reads the fields by position.
        for (const char* c : { "T_NAME", "T_DESC", "T_BUS", "T_ADDR", "T_DOORNO" })
            r << t.fieldText(QLatin1String(c)).trimmed();
        rows << r;
    }
    return rows;
}

QString MapStore::addMap(const QString& id, const QString& description)
{
    const QString t = id.trimmed();
    // Blank is checked first and has its own message, without the id.
    if (t.isEmpty())
        return tr(QStringLiteral("Can not leave blank in the TagName field !!"));
    // "MapID" + " [" + id + "] " + the refusal.
    const auto refusal = [&](const QString& why) {
        return tr(QStringLiteral("MapID")) + QStringLiteral(" [") + t + QStringLiteral("] ") + tr(why);
    };
    if (!isUsableMapId(t))
        return refusal(QStringLiteral("cannot name a file!"));
    MapCursor c(m_db);
    if (c.find(t))
        return refusal(QStringLiteral("already exists!"));
    c.table.insert();
    c.table.setFieldText(QStringLiteral("MAPID"), t);
    c.table.setFieldText(QStringLiteral("T_DESC"), description);
    // A new map starts with no stored plan, and no LDATE is written.
    c.table.setFieldBytes(QStringLiteral("T_PLAN"), QByteArray());
    c.table.post();
    return {};
}

bool MapStore::updateDescription(const QString& id, const QString& description)
{
    MapCursor c(m_db);
    if (!c.find(id))
        return false;
    c.table.edit();
    c.table.setFieldText(QStringLiteral("T_DESC"), description);
    c.table.post();
    return true;
}

bool MapStore::deleteMap(const QString& id)
{
    MapCursor c(m_db);
    if (!c.find(id))
        return false;
    // Only the row goes; the editor removes the local files through PlanCache::forget.
    c.table.remove();
    return true;
}

bool MapStore::storePoints(const QString& id, const QString& description, const MapPoints& points, int index)
{
    MapCursor c(m_db);
    if (!c.find(id))
        return false;
    c.table.edit();
    // The whole description: the table's width, not a shorter cut.
    c.table.setFieldText(QStringLiteral("T_DESC"), description);
    for (int i = 0; i < PointCount; ++i) {
        // With index -1 every point is written; otherwise only that one, and the other points'
        // columns keep their stored values.
        if (index >= 0 && i != index)
            continue;
        const MapPoint& p = points.points[i];
        const bool free = p.isFree();
        // Free points are written as empty columns, which read back as position 10 and the kind
        // fallback.
        c.table.setFieldText(column("DEV", i + 1), free ? QString() : p.name);
        c.table.setFieldText(column("X", i + 1), free ? QString() : QString::number(p.x));
        c.table.setFieldText(column("Y", i + 1), free ? QString() : QString::number(p.y));
        c.table.setFieldText(column("T", i + 1), free ? QString() : QString::number(p.kind));
    }
    c.table.post();
    return true;
}

bool MapStore::storePlan(const QString& id, const QByteArray& archive, const QString& ldate)
{
    MapCursor c(m_db);
    if (!c.find(id))
        return false;
    c.table.edit();
    // Archive and LDATE are set in one post, so the stamp belongs to this archive.
    c.table.setFieldBytes(QStringLiteral("T_PLAN"), archive);
    c.table.setFieldText(QStringLiteral("LDATE"), ldate);
    c.table.post();
    return true;
}

bool MapStore::clearPlan(const QString& id)
{
    MapCursor c(m_db);
    if (!c.find(id))
        return false;
    c.table.edit();
    // LDATE is left as it was; only the archive is emptied.
    c.table.setFieldBytes(QStringLiteral("T_PLAN"), QByteArray());
    c.table.post();
    return true;
}

} // namespace gv::client::floorplan
