#pragma once

#include "attendance/WorkingHours.h"
#include "client/attendance_edit/Shifts.h"
#include "common/widgets/WindowContext.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTimeEdit;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}

namespace gv::client {

class TGardovaDB;

// "Time" (one time of day) or the interval dialog (start and end) of a
// shift editor's button.
class TimeDialog : public QDialog {
    Q_OBJECT
public:
    // With end: the interval dialog; without: "Time".
    TimeDialog(const QString& start, const std::optional<QString>& end, QWidget* parent = nullptr);
    QTimeEdit* startEdit() const { return m_start; }
    QTimeEdit* endEdit() const { return m_end; }

private:
    QTimeEdit* m_start;
    QTimeEdit* m_end = nullptr;
};

// "Edit Working Shift Hours": description, a day button and a minimum
// button per day kind, and the out-grace time. The times live in the
// dialog's row; the buttons only show them.
class ShiftEditorDialog : public QDialog {
    Q_OBJECT
public:
    ShiftEditorDialog(const gv::attendance::ShiftRow& row, const ui::WindowContext& ui, QWidget* parent = nullptr);
    gv::attendance::ShiftRow row() const;
    QPushButton* dayButton(gv::attendance::DayKind k) const { return m_day[static_cast<int>(k)]; }
    QPushButton* minButton(gv::attendance::DayKind k) const { return m_min[static_cast<int>(k)]; }
    QLineEdit* description() const { return m_desc; }
    QSpinBox* grace() const { return m_grace; }

private:
    void showButtons();

    ui::WindowContext m_ui;
    gv::attendance::ShiftRow m_row;
    QLineEdit* m_desc;
    QSpinBox* m_grace;
    std::array<QPushButton*, gv::attendance::DayKindCount> m_day{};
    std::array<QPushButton*, gv::attendance::DayKindCount> m_min{};
};

// "Working Shift Hours": the shift grid and, for its current row, the
// group "Define Working Hour". Normal, as a picker (returns the chosen
// shift) or for viewing only.
class ShiftListWindow {
public:
    enum class Mode { Edit, Pick, View };

    ShiftListWindow(TGardovaDB& module, const ui::WindowContext& ui, Mode mode, QWidget* parent = nullptr);
    ~ShiftListWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    // Pick mode: the shift chosen after OK or a double-click.
    std::optional<QString> chosen() const { return m_chosen; }
    void positionOn(const QString& name);
    int exec();
    // The panel's texts for a day kind: start, end, minimum; and the grace.
    QStringList panelTexts(gv::attendance::DayKind k) const;
    QString panelGrace() const;

    // The editor of a shift, run through the dialog runner: the edited row
    // or nothing when cancelled.
    using EditShift = std::function<std::optional<gv::attendance::ShiftRow>(const gv::attendance::ShiftRow&)>;
    void setEditShift(EditShift e) { m_editShift = std::move(e); }

private:
    std::optional<QStringList> add();
    std::optional<QStringList> modify(int row);
    bool editShift(const QString& name);
    void showPanel();
    QString currentName() const;

    ui::WindowContext m_ui;
    attendance_edit::TShifts m_rules;
    Mode m_mode;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
    std::array<std::array<QLabel*, 3>, gv::attendance::DayKindCount> m_panel{};
    QLabel* m_grace = nullptr;
    std::optional<QString> m_chosen;
    EditShift m_editShift;
};

}  // namespace gv::client
