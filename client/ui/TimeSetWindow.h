#pragma once

#include "common/widgets/WindowContext.h"
#include "config/TimeSets.h"

#include <QDialog>

#include <array>
#include <memory>
#include <optional>

class QLineEdit;
class QPushButton;
class QSpinBox;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}
namespace gv::config {
class TTimeSetCache;
}

namespace gv::client {

class TGardovaDB;

// "Change Time Set Interval": from and to, hours and minutes; the end never
// lies before the start.
class TimeSetIntervalDialog : public QDialog {
    Q_OBJECT
public:
    explicit TimeSetIntervalDialog(const config::TimeSetInterval& interval, QWidget* parent = nullptr);
    const config::TimeSetInterval& interval() const { return m_interval; }

    QSpinBox* fromHoursBox() const { return m_boxes[0]; }
    QSpinBox* fromMinutesBox() const { return m_boxes[1]; }
    QSpinBox* toHoursBox() const { return m_boxes[2]; }
    QSpinBox* toMinutesBox() const { return m_boxes[3]; }

private:
    void changed(int box, int value);
    void showInterval();

    config::TimeSetInterval m_interval;
    std::array<QSpinBox*, 4> m_boxes{};
};

// "Add Time Set List" / "Edit Time Set List": code, description and three
// intervals, each changed through "Change Time Set Interval".
class TimeSetDialog : public QDialog {
    Q_OBJECT
public:
    TimeSetDialog(const config::TimeSetInput& input, bool adding, const ui::WindowContext& ui,
                  QWidget* parent = nullptr);
    config::TimeSetInput input() const;

    QSpinBox* codeBox() const { return m_code; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QLineEdit* timeEdit(int i) const { return m_times[i]; }  // start 1, end 1, start 2 ...
    QPushButton* modifyButton(int group) const { return m_modify[group]; }
    // What a group's "Modify" does.
    void changeInterval(int group);

private:
    ui::WindowContext m_ui;
    QSpinBox* m_code;
    QLineEdit* m_description;
    std::array<QLineEdit*, 6> m_times{};
    std::array<QPushButton*, 3> m_modify{};
};

// "View Time Set List": CTIMESET in a list window; TTimeSets posts each
// change and sends it.
class TimeSetWindow {
public:
    TimeSetWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& send,
                  config::TTimeSetCache& cache, QWidget* parent = nullptr);
    ~TimeSetWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    int exec();

private:
    std::optional<QStringList> edit(int row, bool adding);

    ui::WindowContext m_ui;
    config::TTimeSets m_rules;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
};

}  // namespace gv::client
