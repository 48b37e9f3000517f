#pragma once

#include "client/floorplan/MapStore.h"
#include "client/floorplan/PlanCache.h"

#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace gv::client::floorplan {

// The logic of the main window's "Floor Plan" page: the map list, the map
// shown, the jump to the plan of a new alarm and the points that blink.
class FloorPlanPage {
public:
    using DoorInAlarm = std::function<bool(const QString& doorName)>;

    FloorPlanPage(MapStore& store, PlanCache& cache) : m_store(store), m_cache(cache) { }

    // While online, a new alarm shows its door's plan and alarm points blink.
    void setOnline(bool on) { m_online = on; }
    bool online() const { return m_online; }

    // Reads the map ids again and shows the first; the ids.
    QStringList refreshMapList();
    const QStringList& mapIds() const { return m_ids; }

    // Shows the map (its row read again); false when it is gone, and false
    // with nothing changed while other plan work holds the busy mark.
    bool showMap(const QString& id);
    // The navigator: first, prior, next, last over the map ids; whether
    // another map is shown.
    enum class Step { First, Prior, Next, Last };
    bool step(Step step);
    // The map shown, if any, and its picture (empty path: "No Map Installed").
    const std::optional<MapRow>& current() const { return m_current; }
    const PlanPicture& picture() const { return m_picture; }

    // A new alarm at the door: while online, shows the first map holding a
    // point of that name. Whether another map is now shown. While other plan
    // work holds the busy mark the jump waits for catchUp().
    bool alarmAt(const QString& doorName);
    // Makes the jump of the last alarm that had to wait; whether another map
    // is now shown. Refreshing the map list catches up too.
    bool catchUp();
    // The points of the shown map that blink: online, named, door in alarm.
    std::vector<int> blinkingPoints(const DoorInAlarm& inAlarm) const;

private:
    MapStore& m_store;
    PlanCache& m_cache;
    bool m_online = true;
    QString m_waitingAlarm; // door of an alarm that came while busy
    QStringList m_ids;
    std::optional<MapRow> m_current;
    PlanPicture m_picture;
};

} // namespace gv::client::floorplan
