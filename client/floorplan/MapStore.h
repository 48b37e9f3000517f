#pragma once

#include "client/floorplan/MapPoints.h"
#include "common/MessageBoxes.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace gv::db {
class Database;
}

namespace gv::client::floorplan {

struct MapRow {
    QString id;
    QString description;
    QString ldate; // "yyyymmddhhmmss" of the last saved picture, or empty
    QByteArray plan; // archive holding "FLRPLAN.BMP", or empty
    MapPoints points;
};

// Whether a map id may name the plan's local files ("<id>.BMP", "<id>.MTX"):
// not blank, no folder separators, drive colons, wildcards or control
// characters, not "." or "..".
bool isUsableMapId(const QString& id);

// The map table CMAPCS: map records, their points and stored pictures.
class MapStore {
public:
    explicit MapStore(db::Database& db) : m_db(db) { }

    // Translates the parts of the refusals of addMap.
    void setTranslator(TextTranslator translate) { m_translate = std::move(translate); }

    // The row of that id; points with an empty or non-numeric position read
    // as 10, a kind as kindFallback (1 in the editor, 10 in the main window).
    std::optional<MapRow> read(const QString& id, int kindFallback = 1) const;
    // Non-empty map ids in index order, at most limit.
    QStringList mapIds(int limit = 100) const;
    // The first map, in index order, with a point named like the door.
    QString mapOfDoor(const QString& doorName) const;

    // The doors "Select Door" offers: name, description, bus, controller
    // address, door number (CDOORCS in name order).
    QList<QStringList> doorRows() const;

    // "" when added; otherwise the operator's message.
    QString addMap(const QString& id, const QString& description);
    bool updateDescription(const QString& id, const QString& description);
    bool deleteMap(const QString& id);

    // Writes the description and the point's columns (every point's when
    // index is -1).
    bool storePoints(const QString& id, const QString& description, const MapPoints& points, int index = -1);
    bool storePlan(const QString& id, const QByteArray& archive, const QString& ldate);
    bool clearPlan(const QString& id);

private:
    QString tr(const QString& text) const { return m_translate ? m_translate(text) : text; }

    db::Database& m_db;
    TextTranslator m_translate;
};

} // namespace gv::client::floorplan
