#include "client/floorplan/FloorPlanPage.h"

namespace gv::client::floorplan {

QStringList FloorPlanPage::refreshMapList()
{
    m_ids = m_store.mapIds();
    if (m_ids.isEmpty()) {
        m_current.reset();
        m_picture = {};
    } else {
        showMap(m_ids.first());
    }
    return m_ids;
}

bool FloorPlanPage::showMap(const QString& id)
{
    m_current = m_store.read(id, 10);
    m_picture = m_current ? m_cache.load(id) : PlanPicture {};
    return m_current.has_value();
}

bool FloorPlanPage::alarmAt(const QString& doorName)
{
    if (!m_online)
        return false;
    const QString map = m_store.mapOfDoor(doorName);
    if (map.isEmpty() || (m_current && m_current->id == map))
        return false;
    return showMap(map);
}

std::vector<int> FloorPlanPage::blinkingPoints(const DoorInAlarm& inAlarm) const
{
    std::vector<int> out;
    if (!m_online || !m_current || m_picture.image.isNull() || !inAlarm)
        return out;
    for (int i = 0; i < PointCount; ++i) {
        const MapPoint& p = m_current->points.points[i];
        if (!p.isFree() && inAlarm(p.name.trimmed()))
            out.push_back(i);
    }
    return out;
}

} // namespace gv::client::floorplan
