/*
 * Holds the editing state of one map (its row, the picture on screen and the selected point) and
 * sends every change through MapStore for rows and PlanCache for pictures. A new picture stays in
 * memory until save(), while point changes are written at once through storePoint(). A false
 * return means nothing was changed or the operator said no.
 */
#include "client/floorplan/FloorPlanEditor.h"

#include "common/MessageBoxes.h"

namespace gv::client::floorplan {

FloorPlanEditor::FloorPlanEditor(MapStore& store, PlanCache& cache, IMessageBoxes& boxes, QString title) :
    m_store(store), m_cache(cache), m_boxes(boxes), m_title(std::move(title))
{
}

void FloorPlanEditor::error(const QString& text) const
{
    m_boxes.error(m_title, text);
}

bool FloorPlanEditor::ask(const QString& text) const
{
    return m_boxes.ask(m_title, text);
}

bool FloorPlanEditor::selectMap(const QString& id)
{
    // Checked before anything is cleared, so a refused selection keeps the previous map, picture
    // and selection.
    if (m_cache.busy())
        return false;
    m_selected = -1;
    m_map = m_store.read(id, 1);
    // Only the image is kept, so a plan that cannot be fetched leaves an empty picture with the
    // map still selected.
    m_picture = m_map ? m_cache.load(id).image : QImage();
    return m_map.has_value();
}

QString FloorPlanEditor::addMap(const QString& id, const QString& description)
{
    const QString refusal = m_store.addMap(id, description);
    // Local files under a new id may belong to an earlier map of that name, so they are dropped
    // once the row exists.
    if (refusal.isEmpty())
        m_cache.forget(id);
    return refusal;
}

bool FloorPlanEditor::updateDescription(const QString& description)
{
    if (!m_map || !m_store.updateDescription(m_map->id, description))
        return false;
    m_map->description = description;
    return true;
}

bool FloorPlanEditor::deleteMap()
{
    if (!m_map || !ask(QStringLiteral("Confirm clear this record?")))
        return false;
    m_store.deleteMap(m_map->id);
    // The map's local picture and stamp files go too, and all local state is reset so no later
    // call works on the deleted row.
    m_cache.forget(m_map->id);
    m_map.reset();
    m_picture = QImage();
    m_selected = -1;
    return true;
}

bool FloorPlanEditor::setPicture(const QImage& picture)
{
    if (!m_map) {
        error(QStringLiteral("Map not defined!"));
        return false;
    }
    if (picture.isNull()) {
        error(QStringLiteral("Floor Plan not defined!"));
        return false;
    }
    if (!m_picture.isNull() && !ask(QStringLiteral("Clear the current map?")))
        return false;
    m_picture = picture;
    return true;
}

bool FloorPlanEditor::mayAddDoorPoint(bool hasDoors)
{
    if (!m_map)
        return false;
    if (!hasDoors) {
        error(QStringLiteral("No Door defined yet !!"));
        return false;
    }
    if (m_map->points.firstFree() < 0) {
        // Built here with the editor's translator, so both text parts are translated.
        error(tooManyPointsText(m_translate));
        return false;
    }
    return true;
}

bool FloorPlanEditor::addDoorPoint(bool hasDoors, const QString& doorName)
{
    if (!mayAddDoorPoint(hasDoors))
        return false;
    // A blank name means no door was chosen: false without a message.
    if (doorName.trimmed().isEmpty())
        return false;
    QString refusal;
    const int index = m_map->points.addDoor(doorName, &refusal);
    if (index < 0) {
        error(refusal);
        return false;
    }
    m_selected = index;
    return storePoint(index);
}

bool FloorPlanEditor::movePoint(int index, int x, int y)
{
    return m_map && !m_picture.isNull() && m_map->points.move(index, x, y, m_picture.size());
}

bool FloorPlanEditor::storePoint(int index)
{
    if (!m_map || index < 0 || index >= PointCount)
        return false;
    // While the row is written the busy mark stops any plan load, such as an alarm jump, from
    // starting; the note's number is 1-based, so index 0 shows as point 1.
    const BusyMark::Hold hold(m_cache.busyMark());
    const SavingNoteShown note(m_note, savingText(index + 1, m_translate));
    return m_store.storePoints(m_map->id, m_map->description, m_map->points, index);
}

bool FloorPlanEditor::deletePoint()
{
    if (!m_map || m_selected < 0 || m_map->points.points[m_selected].isFree()) {
        error(QStringLiteral("No point has been selected!"));
        return false;
    }
    if (!ask(QStringLiteral("Confirm remove this point from the floor plan?")))
        return false;
    // Clearing empties the name, so the point's columns are stored blank; the selection is dropped
    // whether or not the store succeeds.
    m_map->points.clear(m_selected);
    const bool stored = storePoint(m_selected);
    m_selected = -1;
    return stored;
}

bool FloorPlanEditor::save(IServerClock& clock)
{
    if (!m_map || !ask(QStringLiteral("Save this map?")))
        return false;
    const QString refusal = m_cache.save(m_map->id, m_picture, clock);
    if (!refusal.isEmpty()) {
        error(refusal);
        return false;
    }
    // storePlan wrote the server stamp into LDATE; reading the row again keeps the editor's copy
    // in step.
    m_map->ldate = m_store.read(m_map->id)->ldate;
    return true;
}

} // namespace gv::client::floorplan
