#pragma once

#include "client/attendance/AttendanceViewRules.h"
#include "client/attendance/DailyAttendanceReport.h"
#include "client/attendance/LateComerReports.h"
#include "client/attendance/MonthlyAttendanceReport.h"
#include "client/OpenProgress.h"
#include "common/Clock.h"
#include "common/MessageBoxes.h"
#include "common/widgets/TableModel.h"
#include "common/widgets/WindowContext.h"
#include "reports/ReportViewer.h"

#include <QDialog>

#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTableView;

namespace gv::ui {
class RadioChoices;
}

namespace gv::client {

class TGardovaDB;

// What the attendance windows reach: the data module, the report preview,
// the message boxes and dialogs, the clock, the server's commands, the
// progress window (loading, exports; none: nothing shown) and the
// translation of texts set after a window was shown.
struct AttendanceServices {
    TGardovaDB& module;
    gv::reports::IReportViewer& viewer;
    ui::WindowContext ui;
    const IClock& clock;
    attendance::SendCommand send;
    IOpenProgress* progress = nullptr;
    TextTranslator translate = {};

    QString tr(const QString& text) const { return translate ? translate(text) : text; }
};

// The progress window shown from construction to destruction, its title
// translated; steps that would not move the bar are not repainted.
class ProgressShown {
public:
    ProgressShown(const AttendanceServices& s, const QString& title, const QString& text);
    ~ProgressShown();
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;
    void step(const QString& text, int position);

private:
    IOpenProgress* m_progress;
    int m_position = 0;
};

// The card, staff name, staff code and department groups with their
// "Don't Care" boxes, and the sort order, of both attendance reports.
class AttendanceCriteriaBox : public QWidget {
    Q_OBJECT
public:
    AttendanceCriteriaBox(TGardovaDB& module, QWidget* parent);
    attendance::AttendanceCriteria criteria() const;

    QCheckBox* cardDontCare() const { return m_dontCare[0]; }
    QCheckBox* departmentDontCare() const { return m_dontCare[3]; }
    QComboBox* cardFrom() const { return m_cardFrom; }
    QComboBox* cardTo() const { return m_cardTo; }
    QComboBox* department() const { return m_department; }
    QComboBox* sortOrder() const { return m_sort; }

private:
    QComboBox *m_cardFrom, *m_cardTo, *m_nameFrom, *m_nameTo, *m_codeFrom, *m_codeTo, *m_department, *m_sort;
    std::array<QCheckBox*, 4> m_dontCare{};
};

// "Time Attendance": the daily report and its CSV export.
class DailyAttendanceReportWindow : public QDialog {
    Q_OBJECT
public:
    DailyAttendanceReportWindow(AttendanceServices& s, QWidget* parent = nullptr);
    attendance::DailyCriteria criteria() const;
    bool prepare();
    void preview();
    std::optional<QString> exportCsv();

    AttendanceCriteriaBox* criteriaBox() const { return m_box; }
    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    QCheckBox* allTypes() const { return m_all; }
    QCheckBox* typeBox(attendance::DayType t) const { return m_types[std::size_t(t)]; }
    QPushButton* previewButton() const { return m_preview; }
    QPushButton* exportButton() const { return m_export; }

private:
    AttendanceServices& m_s;
    AttendanceCriteriaBox* m_box;
    QDateEdit *m_from, *m_to;
    QCheckBox* m_all;
    std::array<QCheckBox*, attendance::DayTypeCount> m_types{};
    QPushButton *m_prepare, *m_preview, *m_export;
    std::optional<attendance::TDailyAttendanceReport> m_prepared;
};

// "Monthly Time Attendance Report".
class MonthlyAttendanceReportWindow : public QDialog {
    Q_OBJECT
public:
    MonthlyAttendanceReportWindow(AttendanceServices& s, QWidget* parent = nullptr);
    attendance::MonthlyCriteria criteria() const;
    bool prepare();
    void preview();
    std::optional<QString> exportCsv();

    AttendanceCriteriaBox* criteriaBox() const { return m_box; }
    ui::RadioChoices* reportType() const { return m_type; }
    ui::RadioChoices* reportFormat() const { return m_format; }
    QPushButton* previewButton() const { return m_preview; }

private:
    AttendanceServices& m_s;
    AttendanceCriteriaBox* m_box;
    ui::RadioChoices *m_type, *m_format;
    QPushButton *m_prepare, *m_preview, *m_export;
    std::optional<attendance::TMonthlyAttendanceReport> m_prepared;
};

// "Late Comer by Staff".
class LateComerByStaffWindow : public QDialog {
    Q_OBJECT
public:
    LateComerByStaffWindow(AttendanceServices& s, QWidget* parent = nullptr);
    bool prepare();
    void report();

    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    QRadioButton* byName() const { return m_byName; }
    QComboBox* cards() const { return m_cards; }
    QComboBox* names() const { return m_names; }
    QPushButton* reportButton() const { return m_report; }

private:
    AttendanceServices& m_s;
    QDateEdit *m_from, *m_to;
    QRadioButton *m_byCard, *m_byName;
    QComboBox *m_cards, *m_names;
    QPushButton *m_prepare, *m_report;
    std::optional<attendance::TLateComerByStaff> m_prepared;
};

// "Late Comer By Department (No.)" / "(%)".
class DeptLateComerWindow : public QDialog {
    Q_OBJECT
public:
    DeptLateComerWindow(AttendanceServices& s, bool percentage, QWidget* parent = nullptr);
    bool prepare();
    void report();

    QDateEdit* fromDate() const { return m_from; }
    QDateEdit* toDate() const { return m_to; }
    QPushButton* prepareButton() const { return m_prepare; }
    QPushButton* reportButton() const { return m_report; }

private:
    AttendanceServices& m_s;
    bool m_percentage;
    QDateEdit *m_from, *m_to;
    QLabel* m_message;
    QPushButton *m_prepare, *m_report;
    attendance::TDeptLateComers m_data;
};

// "View Monthly Time Attendance Transactions" over CMTIME.
class MonthlyAttendanceView : public QDialog {
    Q_OBJECT
public:
    MonthlyAttendanceView(AttendanceServices& s, attendance::MonthlyViewMode mode, QWidget* parent = nullptr);
    ~MonthlyAttendanceView() override;

    // A monthly rebuild was requested (the window's tag 1).
    bool rebuildRequested() const { return m_requested; }
    void requestRebuild();
    void refresh();
    std::optional<QString> exportDbf();

    QTableView* grid() const { return m_grid; }
    ui::TableModel& model() { return *m_model; }
    QPushButton* button(const QString& caption) const;
    QString fieldText(const QString& caption) const;

private:
    void showRow(int row);

    AttendanceServices& m_s;
    std::unique_ptr<ui::TableModel> m_model;
    QTableView* m_grid;
    std::vector<std::pair<QString, QLineEdit*>> m_fields;
    bool m_requested = false;
};

// "View Time Attendance" over CCTIMECS in one of the three modes.
class DailyAttendanceView : public QDialog {
    Q_OBJECT
public:
    DailyAttendanceView(AttendanceServices& s, attendance::DailyViewMode mode, QWidget* parent = nullptr);
    ~DailyAttendanceView() override;

    void setViewOrder(bool cardFirst);
    bool find();
    void editReason(bool timeIn);
    // The current row's authorised times ("Change Auth In/Out Time").
    void changeAuthorisedTimes();
    void refresh();
    std::optional<QString> exportDbf();
    void requestRebuild();
    void viewMonthly();
    // "Working Hours": the shift list, for viewing only.
    void viewWorkingHours();

    QTableView* grid() const { return m_grid; }
    ui::TableModel& model() { return *m_model; }
    QPushButton* button(const QString& caption) const;
    QString fieldText(const QString& caption) const;
    int currentRow() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;  // Enter in the grid

private:
    void showRow(int row);
    void select(int row);

    AttendanceServices& m_s;
    attendance::DailyViewMode m_mode;
    attendance::DailyViewButtons m_buttons;
    std::unique_ptr<ui::TableModel> m_model;
    QTableView* m_grid;
    QRadioButton *m_byDate, *m_byCard;
    std::vector<std::pair<QString, QLineEdit*>> m_fields;
};

}  // namespace gv::client
