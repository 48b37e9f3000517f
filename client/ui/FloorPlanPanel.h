#pragma once

#include "client/floorplan/FloorPlanPage.h"
#include "common/MessageBoxes.h"

#include <QTimer>
#include <QWidget>

#include <array>

class QComboBox;
class QLabel;
class QScrollArea;
class QToolButton;

namespace gv::client {

// The main window's "Floor Plan" page: the "Map ID" list, the description
// and the plan with its door points; points whose door is in alarm play
// their two frames every 800 ms. Binds to floorplan::FloorPlanPage.
class FloorPlanPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int BlinkMs = 800;

    explicit FloorPlanPanel(floorplan::FloorPlanPage& page, QWidget* parent = nullptr);

    // The page joins the main window after that was translated: its captions,
    // and those set later, go through the translation given here.
    void setTranslator(TextTranslator translate);

    // Which doors are in alarm (the door status table).
    void setDoorInAlarm(floorplan::FloorPlanPage::DoorInAlarm f) { m_inAlarm = std::move(f); }

    // After log-in and after the configuration window: the list and the first map.
    void refreshMaps();
    void showMap(const QString& id);
    // Draws the shown plan again (after an alarm acknowledgement).
    void redraw();
    // A new alarm at the door (jumps to its plan while online).
    void alarmAt(const QString& doorName);

    QComboBox* mapList() const { return m_maps; }
    QToolButton* navigator(floorplan::FloorPlanPage::Step step) const { return m_nav[std::size_t(step)]; }
    QLabel* pointIcon(int index) const { return m_icons[std::size_t(index)]; }
    QLabel* pointLabel(int index) const { return m_labels[std::size_t(index)]; }
    QLabel* planLabel() const { return m_plan; }
    QLabel* mapIdLabel() const { return m_mapIdLabel; }
    QLabel* descriptionLabel() const { return m_description; }
    // The frame each point shows now: 0 normal, 1 alarm.
    int frameOf(int index) const { return m_frames[std::size_t(index)]; }
    bool blinking() const { return m_blink.isActive(); }

Q_SIGNALS:
    // A point was double-clicked: the door pop-up of that door.
    void pointActivated(const QString& doorName);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void blinkTick();
    void placePoints();
    QString tr(const QString& text) const { return m_translate ? m_translate(text) : text; }

    floorplan::FloorPlanPage& m_page;
    floorplan::FloorPlanPage::DoorInAlarm m_inAlarm;
    TextTranslator m_translate;
    QLabel* m_mapIdLabel;
    QComboBox* m_maps;
    QLabel* m_description;
    std::array<QToolButton*, 4> m_nav {};
    QScrollArea* m_scroll;
    QLabel* m_plan;
    std::array<QLabel*, floorplan::PointCount> m_icons {};
    std::array<QLabel*, floorplan::PointCount> m_labels {};
    std::array<int, floorplan::PointCount> m_frames {};
    std::vector<int> m_blinking;
    QTimer m_blink;
    bool m_filling = false;
};

} // namespace gv::client
