#pragma once

#include "common/widgets/WindowContext.h"
#include "config/TimeZones.h"

#include <QDialog>
#include <QGroupBox>

#include <array>
#include <memory>
#include <optional>

class QComboBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTableView;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}
namespace gv::config {
class TTimeSetCache;
}

namespace gv::client {

class TGardovaDB;

// "Time Set Setting": one row per day with its time-set code and description.
class TimeZonePanel : public QGroupBox {
    Q_OBJECT
public:
    explicit TimeZonePanel(QWidget* parent = nullptr);
    void showRows(const std::array<config::TimeZoneDayRow, 9>& rows);
    QLineEdit* codeEdit(int day) const { return m_codes[day]; }
    QLineEdit* descriptionEdit(int day) const { return m_descriptions[day]; }

private:
    std::array<QLineEdit*, 9> m_codes{};
    std::array<QLineEdit*, 9> m_descriptions{};
};

// The CTZ grid's model: "Tz No", "Description", "Sun" .. "Hol2".
std::unique_ptr<ui::TableModel> makeTimeZoneModel(TGardovaDB& module);
// Keeps the panel on the grid's current row.
void bindTimeZonePanel(QTableView* grid, ui::TableModel& model, TimeZonePanel* panel, config::TTimeSetCache& cache);

// "Add Time Zone" / "Edit Time Zone": code, description and a time set per
// day, each with its description beside it.
class TimeZoneDialog : public QDialog {
    Q_OBJECT
public:
    TimeZoneDialog(const config::TimeZoneInput& input, bool adding, const QStringList& dayCodes,
                   config::TTimeSetCache& cache, QWidget* parent = nullptr);
    config::TimeZoneInput input() const;

    QSpinBox* codeBox() const { return m_code; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QComboBox* dayBox(int day) const { return m_days[day]; }
    QLabel* dayDescription(int day) const { return m_dayTexts[day]; }

private:
    QSpinBox* m_code;
    QLineEdit* m_description;
    std::array<QComboBox*, 9> m_days{};
    std::array<QLabel*, 9> m_dayTexts{};
};

// "Time Zone Setting": CTZ in a list window with the day panel below;
// TTimeZones posts each change and sends it.
class TimeZoneWindow {
public:
    TimeZoneWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& send,
                   config::TTimeSetCache& cache, QWidget* parent = nullptr);
    ~TimeZoneWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    TimeZonePanel* panel() const { return m_panel; }
    int exec();

private:
    std::optional<QStringList> edit(int row, bool adding);

    ui::WindowContext m_ui;
    config::TTimeSetCache& m_cache;
    config::TTimeZones m_rules;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
    TimeZonePanel* m_panel = nullptr;
};

// "Select Time Zone": the time-zone grid and the day panel, opened on a code;
// after OK the chosen zone is the current row of CTZ. A caller that only
// shows a zone hides Cancel.
class SelectTimeZoneWindow : public QDialog {
    Q_OBJECT
public:
    SelectTimeZoneWindow(TGardovaDB& module, config::TTimeSetCache& cache, const QString& code,
                         QWidget* parent = nullptr);
    ~SelectTimeZoneWindow() override;

    void hideCancel();
    QString selectedCode() const;
    QTableView* grid() const { return m_grid; }
    TimeZonePanel* panel() const { return m_panel; }
    void accept() override;

private:
    TGardovaDB& m_module;
    std::unique_ptr<ui::TableModel> m_model;
    QTableView* m_grid;
    TimeZonePanel* m_panel;
    QDialogButtonBox* m_buttons;
};

}  // namespace gv::client
