/*
 * Keeps the list of map ids and the map shown, reading rows from MapStore and pictures from
 * PlanCache. An alarm jump that arrives while plan work holds the busy mark is kept in one slot, a
 * later one replacing it, and replayed by catchUp().
 */
#include "client/floorplan/FloorPlanPage.h"

#include <algorithm>
#include <utility>

namespace gv::client::floorplan {

QStringList FloorPlanPage::refreshMapList()
{
    m_ids = m_store.mapIds();
    if (m_ids.isEmpty()) {
        m_current.reset();
        m_picture = {};
    } else {
        showMap(m_ids.first());
        catchUp();
    }
    return m_ids;
}

bool FloorPlanPage::showMap(const QString& id)
{
    if (m_cache.busy())
        return false;
    // Kind fallback 10 for blank kind columns, unlike the editor's 1.
    m_current = m_store.read(id, 10);
    m_picture = m_current ? m_cache.load(id) : PlanPicture {};
    return m_current.has_value();
}

bool FloorPlanPage::step(Step step)
{
    if (m_ids.isEmpty())
        return false;
    // With nothing shown, at is -1: Prior gives max(-2, 0) = 0 and Next gives min(0, size - 1) =
    // 0, so both show the first map.
    const qsizetype at = m_current ? m_ids.indexOf(m_current->id) : -1;
    qsizetype to = 0;
    switch (step) {
    case Step::First:
        to = 0;
        break;
    case Step::Prior:
        to = std::max<qsizetype>(at - 1, 0);
        break;
    case Step::Next:
        to = std::min<qsizetype>(at + 1, m_ids.size() - 1);
        break;
    case Step::Last:
        to = m_ids.size() - 1;
        break;
    }
    // At either end Prior or Next stays on the same index and nothing is read.
    if (to == at)
        return false;
    return showMap(m_ids[to]);
}

bool FloorPlanPage::alarmAt(const QString& doorName)
{
    // Offline alarms are dropped; a waiting one stays as it was.
    if (!m_online)
        return false;
    if (m_cache.busy()) {
        m_waitingAlarm = doorName;
        return false;
    }
    m_waitingAlarm.clear();
    const QString map = m_store.mapOfDoor(doorName);
    if (map.isEmpty() || (m_current && m_current->id == map))
        return false;
    return showMap(map);
}

bool FloorPlanPage::catchUp()
{
    if (m_waitingAlarm.isEmpty() || m_cache.busy())
        return false;
    const QString door = std::exchange(m_waitingAlarm, QString());
    return alarmAt(door);
}

std::vector<int> FloorPlanPage::blinkingPoints(const DoorInAlarm& inAlarm) const
{
    std::vector<int> out;
    if (!m_online || !m_current || m_picture.image.isNull() || !inAlarm)
        return out;
    for (int i = 0; i < PointCount; ++i) {
        const MapPoint& p = m_current->points.points[i];
        // Free points are skipped, so a blank name never reaches the predicate.
        if (!p.isFree() && inAlarm(p.name.trimmed()))
            out.push_back(i);
    }
    return out;
}

} // namespace gv::client::floorplan
