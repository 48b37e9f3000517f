#pragma once

#include "archive/CompressRunner.h"
#include "client/floorplan/BusyMark.h"
#include "client/floorplan/MapStore.h"

#include <QImage>
#include <QString>

#include <optional>

namespace gv::link {
class ClientLink;
}

namespace gv::client::floorplan {

// The server's clock ("SQ1"): "yyyymmddhhmmss", or nothing when it did not
// answer.
class IServerClock {
public:
    virtual ~IServerClock() = default;
    virtual std::optional<QString> serverTime() = 0;
};

// The server clock asked over the command link.
class LinkServerClock final : public IServerClock {
public:
    explicit LinkServerClock(link::ClientLink& link) : m_link(link) { }
    std::optional<QString> serverTime() override;

private:
    link::ClientLink& m_link;
};

// Whether text is a time stamp "yyyymmddhhmmss".
bool isTimeStamp(const QString& text);

struct PlanPicture {
    QString path; // the picture file to show; empty = no plan
    QImage image; // loaded from path
    bool fetched = false; // expanded from the map table this time
    bool refused = false; // other plan work was running: nothing was loaded
};

// Each client's expanded copies of the plans in its program folder
// ("<id>.BMP" with "<id>.MTX" holding the LDATE it was expanded from), and
// the saving of a plan into the map table.
//
// A local copy is used while its stamp is not older than LDATE (or LDATE is
// empty). A local copy that cannot be read is dropped and the plan fetched
// again; only a stored plan that cannot itself be expanded or read is
// cleared from the row, never one that failed for a local reason.
//
// Expanding and compressing go through the compress runner (the program's
// shows the "Compress/Expand" window). While a load or save runs, the busy
// mark is set and another load is refused.
class PlanCache {
public:
    PlanCache(MapStore& store, QString programFolder,
        archive::ICompressRunner& compress = archive::directCompressRunner());

    // Refused (nothing read, nothing changed) while the busy mark is set.
    PlanPicture load(const QString& mapId);
    // Saves the picture as the map's plan stamped with the server's time;
    // "" when saved, else the operator's message (nothing is changed when
    // the server's time cannot be had).
    QString save(const QString& mapId, const QImage& picture, IServerClock& clock);
    // Removes the map's local copy (on delete and on add of a map).
    void forget(const QString& mapId) const;

    QString picturePath(const QString& mapId) const;
    QString stampPath(const QString& mapId) const;
    QString stampOf(const QString& mapId) const; // line 1 of the .MTX file

    // Shared by everything that loads, saves or stores plans.
    BusyMark& busyMark() { return m_busy; }
    bool busy() const { return m_busy.isSet(); }

private:
    enum class Fetch { Done, LocalFailure, BadPlan };
    Fetch fetch(const MapRow& row, PlanPicture* out);
    bool writeStamp(const QString& mapId, const QString& stamp) const;

    MapStore& m_store;
    QString m_folder;
    archive::ICompressRunner& m_compress;
    BusyMark m_busy;
};

} // namespace gv::client::floorplan
