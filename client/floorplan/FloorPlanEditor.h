#pragma once

#include "client/floorplan/MapStore.h"
#include "client/floorplan/PlanCache.h"
#include "client/floorplan/SavingNote.h"

#include <QImage>
#include <QString>

#include <optional>

namespace gv {
class IMessageBoxes;
}

namespace gv::client::floorplan {

// The rules of "Configure Floor Plan": map records, the picture of the map
// being edited, its door points and the save. Messages and questions go to
// the message boxes with the program's title.
class FloorPlanEditor {
public:
    FloorPlanEditor(MapStore& store, PlanCache& cache, IMessageBoxes& boxes, QString title);

    // Translates the texts the editor puts together ("Saving n", the
    // maximum of points); whole messages are translated by the boxes.
    void setTranslator(TextTranslator translate) { m_translate = std::move(translate); }
    // The "Saving n" note shown while a point is stored.
    void setSavingNote(ISavingNote* note) { m_note = note; }

    // Loads the map for editing (no point selected); false and no change
    // while other plan work holds the busy mark.
    bool selectMap(const QString& id);
    const std::optional<MapRow>& map() const { return m_map; }
    const QImage& picture() const { return m_picture; }
    int selected() const { return m_selected; }
    void selectPoint(int index) { m_selected = index; }

    // "Add Map Record": "" when added (and the map's stale local copy gone).
    QString addMap(const QString& id, const QString& description);
    bool updateDescription(const QString& description);
    // "Confirm clear this record?"; the row and the map's local files go.
    bool deleteMap();

    // A picture from "Get Floor Plan File"; refused when empty, asks before
    // replacing a shown plan. Shown at once, stored only by save().
    bool setPicture(const QImage& picture);

    // "Add Door Point To This Floor Plan", before "Select Door" is shown:
    // refused without doors (hasDoors) or without a free point.
    bool mayAddDoorPoint(bool hasDoors);
    // The same with the door chosen (empty: none chosen): the point is set
    // and stored at once, and selected.
    bool addDoorPoint(bool hasDoors, const QString& doorName);
    // Dragging: false (and no change) when the icon would leave the picture.
    bool movePoint(int index, int x, int y);
    // The button released: the point is stored, "Saving n" shown meanwhile.
    bool storePoint(int index);
    // "Delete Point From the Floor Plan".
    bool deletePoint();

    // "Save this map?", then the picture is saved with the server's time.
    bool save(IServerClock& clock);

private:
    void error(const QString& text) const;
    bool ask(const QString& text) const;

    MapStore& m_store;
    PlanCache& m_cache;
    IMessageBoxes& m_boxes;
    QString m_title;
    ISavingNote* m_note = nullptr;
    TextTranslator m_translate;
    std::optional<MapRow> m_map;
    QImage m_picture;
    int m_selected = -1;
};

} // namespace gv::client::floorplan
