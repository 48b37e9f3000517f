/*
 * Declares the "Configure Floor Plan" dialog and the three dialogs it opens. Callers run each
 * dialog through the window context, then read its result through accessors such as chosen(),
 * picked() or the two line edits. FloorPlanEditorWindow keeps the door point widgets in fixed
 * arrays sized by floorplan::PointCount, indexed like the map's point slots. Its public action
 * methods are the same ones its buttons call.
 */
#pragma once

#include "client/floorplan/FloorPlanEditor.h"
#include "common/widgets/WindowContext.h"

#include <QDialog>
#include <QImage>

#include <array>
#include <map>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTableWidget;

namespace gv::client {

// "Add Map Record" / "Update Map Record".
class MapRecordDialog : public QDialog {
    Q_OBJECT
public:
    // idEnabled false locks the tag name, which is how an existing record is updated.
    MapRecordDialog(
        const QString& title, const QString& id, const QString& description, bool idEnabled, QWidget* parent = nullptr);
    QLineEdit* tagName() const { return m_id; }
    QLineEdit* description() const { return m_desc; }

private:
    QLineEdit* m_id;
    QLineEdit* m_desc;
};

// "Select Door": the door table.
class SelectDoorDialog : public QDialog {
    Q_OBJECT
public:
    SelectDoorDialog(const QList<QStringList>& doors, QWidget* parent = nullptr);
    QTableWidget* grid() const { return m_grid; }
    QString chosen() const;

private:
    QTableWidget* m_grid;
};

// "Get Floor Plan File": a bitmap and the 782 x 424 frame dragged over it.
// "Browse .." opens its file dialog through the window context's runner.
class GetPlanFileDialog : public QDialog {
    Q_OBJECT
public:
    GetPlanFileDialog(const QImage& current, const ui::WindowContext& ui, QWidget* parent = nullptr);
    void browse();
    bool loadFile(const QString& path);
    void moveFrame(QPoint topLeft);
    QRect frame() const { return m_frame; }
    QImage picked() const;
    QLabel* sizeLabel() const { return m_size; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPicture();

    ui::WindowContext m_ui;
    QImage m_image;
    // The frame in picture coordinates, and the part picked() returns.
    QRect m_frame;
    // Where inside the frame mark the mouse was pressed.
    QPoint m_grab;
    QLabel* m_picture;
    QLabel* m_frameMark;
    QLabel* m_size;
    QPushButton* m_browse;
};

// "Configure Floor Plan": the map records, the plan with its door points
// (dragged with the mouse), the picture and the save. Binds to
// floorplan::FloorPlanEditor.
class FloorPlanEditorWindow : public QDialog {
    Q_OBJECT
public:
    FloorPlanEditorWindow(floorplan::FloorPlanEditor& editor, floorplan::MapStore& store,
        floorplan::IServerClock& clock, const ui::WindowContext& ui, QWidget* parent = nullptr);

    // Throws std::out_of_range for a caption that is not one of the constructor's captions,
    // ampersands included.
    QPushButton* button(const QString& caption) const { return m_buttons.at(caption); }
    QTableWidget* maps() const { return m_maps; }
    QLabel* pointIcon(int index) const { return m_icons[std::size_t(index)]; }
    QLabel* positionLabel() const { return m_position; }
    QLabel* planLabel() const { return m_plan; }

    void refresh(const QString& selectId = {});
    void addMapRecord();
    void modifyMapRecord();
    void deleteMapRecord();
    void getPlanFile();
    void addDoorPoint();
    void deletePoint();
    void savePlan();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showSelected();
    void drawPlan();
    int pointOf(QObject* widget) const;

    floorplan::FloorPlanEditor& m_editor;
    floorplan::MapStore& m_store;
    floorplan::IServerClock& m_clock;
    ui::WindowContext m_ui;
    QTableWidget* m_maps;
    QScrollArea* m_scroll;
    QLabel* m_plan;
    QLabel* m_position;
    // Slot i of both arrays shows point i of the current map.
    std::array<QLabel*, floorplan::PointCount> m_icons {};
    std::array<QLabel*, floorplan::PointCount> m_labels {};
    std::map<QString, QPushButton*> m_buttons;
    // The point slot being dragged, or -1 when there is no drag.
    int m_dragging = -1;
    // Offset of the press from the dragged point's position, in plan coordinates.
    QPoint m_grab;
    // True only while refresh rebuilds the grid.
    bool m_filling = false;
};

} // namespace gv::client
