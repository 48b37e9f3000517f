#pragma once

#include "common/Clock.h"
#include "common/widgets/WindowContext.h"
#include "config/AccessLevels.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QDateEdit;
class QLineEdit;
class QSpinBox;
class QDialogButtonBox;
class QTableView;
class QTableWidget;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}
namespace gv::config {
class TTimeSetCache;
}

namespace gv::client {

class TGardovaDB;

// "Access Level": a new level's number (2..99) and description.
class AccessLevelDialog : public QDialog {
    Q_OBJECT
public:
    explicit AccessLevelDialog(QWidget* parent = nullptr);
    QSpinBox* numberBox() const { return m_number; }
    QLineEdit* descriptionEdit() const { return m_description; }

private:
    QSpinBox* m_number;
    QLineEdit* m_description;
};

// "Date Range": the end follows a later start; the range read back is limited
// to the last end date.
class DateRangeDialog : public QDialog {
    Q_OBJECT
public:
    // Blank or garbled dates start at today.
    DateRangeDialog(const config::DateRange& range, const QDate& today, QWidget* parent = nullptr);
    QDateEdit* fromEdit() const { return m_from; }
    QDateEdit* toEdit() const { return m_to; }
    config::DateRange range() const;

private:
    QDateEdit* m_from;
    QDateEdit* m_to;
};

// Runs a one-line text dialog with the description; null when cancelled.
std::optional<QString> askDescription(const ui::WindowContext& ui, const QString& text, QWidget* parent);

// A grid of doors (or lift panels) of a level, rebuilt from its rows.
QTableWidget* makeLevelDoorGrid(const QStringList& captions, QWidget* parent);
void fillLevelDoorGrid(QTableWidget* grid, const std::vector<config::LevelDoorRow>& rows);

// The CACCESS grid's model: "Access No", "Description", "Start Date", "End Date".
std::unique_ptr<ui::TableModel> makeAccessLevelModel(TGardovaDB& module);

// A level picker: the level grid and the door (or panel) grid of its current
// row, opened on a code; after OK the chosen level is the current row of its
// table. A double-click on the door grid only shows that door's zone.
class LevelPickerDialog : public QDialog {
    Q_OBJECT
public:
    using Rows = std::function<std::vector<config::LevelDoorRow>(const QString& code)>;
    using ShowDoor = std::function<void(const config::LevelDoorRow& door, QWidget* parent)>;

    LevelPickerDialog(const QString& caption, std::unique_ptr<ui::TableModel> model, const QStringList& doorCaptions,
                      Rows rows, ShowDoor showDoor, const QString& code, QWidget* parent = nullptr);
    ~LevelPickerDialog() override;

    QString selectedCode() const;
    QTableView* grid() const { return m_grid; }
    QTableWidget* doorGrid() const { return m_doors; }
    void showDoor(int doorRow);
    void accept() override;

private:
    void showDoors();

    std::unique_ptr<ui::TableModel> m_model;
    Rows m_rowsOf;
    ShowDoor m_showDoor;
    QTableView* m_grid;
    QTableWidget* m_doors;
    std::vector<config::LevelDoorRow> m_rows;
};

// "Select Accessibility": the door access levels; a door shows its time zone
// in "Select Time Zone" without Cancel.
std::unique_ptr<LevelPickerDialog> makeSelectAccessibilityWindow(TGardovaDB& module, const ui::WindowContext& ui,
                                                                 config::TTimeSetCache& cache, const QString& code,
                                                                 QWidget* parent = nullptr);

// "Door Accessibility": CACCESS in a list window with the door grid of the
// current level below; a double-click on a door picks its time zone.
class AccessLevelWindow {
public:
    AccessLevelWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& send,
                      config::TTimeSetCache& cache, QWidget* parent = nullptr,
                      const IClock& clock = SystemClock::instance());
    ~AccessLevelWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    QTableWidget* doorGrid() const { return m_doors; }
    int exec();

    // The door grid's double-click.
    void changeDoor(int doorRow);

private:
    QString currentCode() const;
    void showDoors();
    std::optional<QStringList> add();
    std::optional<QStringList> modify(int row);

    TGardovaDB& m_module;
    ui::WindowContext m_ui;
    const IClock& m_clock;
    config::TTimeSetCache& m_cache;
    config::TAccessLevels m_rules;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
    QTableWidget* m_doors = nullptr;
    std::vector<config::LevelDoorRow> m_rows;
};

}  // namespace gv::client
