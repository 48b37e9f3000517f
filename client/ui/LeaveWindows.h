#pragma once

#include "client/attendance_edit/AttendanceEditReports.h"
#include "client/attendance_edit/LeaveRecords.h"
#include "client/ui/TagListWindow.h"
#include "common/widgets/WindowContext.h"
#include "reports/ReportViewer.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gv {
class IClock;
}
namespace gv::ui {
class ListEditorWindow;
class RadioChoices;
class TableModel;
}

namespace gv::client {

class TGardovaDB;

// "Leave Type List".
class LeaveTypeWindow : public TagListWindow {
public:
    LeaveTypeWindow(TGardovaDB& module, const ui::WindowContext& ui, QWidget* parent = nullptr);
};

// "Get Date ": one date (1900-01-01 to 2099-12-31) under a caption and a label.
class GetDateDialog : public QDialog {
    Q_OBJECT
public:
    GetDateDialog(const QString& caption, const QString& label, const QDate& date, QWidget* parent = nullptr);
    QDateEdit* dateEdit() const { return m_date; }

private:
    QDateEdit* m_date;
};

// The leave editor: "Date", the card holder (read-only, chosen with
// "Select Card Holder"), "Leave Type", "On Paid" and "Full Day".
class LeaveEditorDialog : public QDialog {
    Q_OBJECT
public:
    // Answers the chosen card user's (card, name, department, title), or nothing.
    using PickCard = std::function<std::optional<QStringList>()>;
    // Answers the chosen leave type, or nothing.
    using PickType = std::function<std::optional<QString>()>;

    LeaveEditorDialog(const QString& caption, const attendance_edit::LeaveInput& input, bool adding, PickCard pickCard,
                      PickType pickType, QWidget* parent = nullptr);
    attendance_edit::LeaveInput input() const;
    QDateEdit* dateEdit() const { return m_date; }
    QPushButton* cardButton() const { return m_pickCard; }
    QPushButton* typeButton() const { return m_type; }
    QComboBox* paid() const { return m_paid; }
    QComboBox* full() const { return m_full; }

private:
    attendance_edit::LeaveInput m_input;
    QDateEdit* m_date;
    QLineEdit* m_card;
    QLineEdit* m_name;
    QLineEdit* m_dept;
    QLineEdit* m_job;
    QPushButton* m_pickCard;
    QPushButton* m_type;
    QComboBox* m_paid;
    QComboBox* m_full;
};

// "View Leave List": the leave records in "Card No/Date" or "Date/Card No"
// order; every change re-evaluates the day of the record.
class LeaveListWindow {
public:
    LeaveListWindow(TGardovaDB& module, const ui::WindowContext& ui, const IClock& clock, QWidget* parent = nullptr);
    ~LeaveListWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    ui::RadioChoices* order() const { return m_order; }
    attendance_edit::TLeaveRecords& rules() { return m_rules; }
    int exec();

private:
    std::optional<QStringList> edit(int row, bool adding);
    std::optional<QStringList> pickCard();
    std::optional<QString> pickType();
    void findRecord();
    attendance_edit::LeaveOrder currentOrder() const;

    TGardovaDB& m_module;
    ui::WindowContext m_ui;
    const IClock& m_clock;
    attendance_edit::TLeaveRecords m_rules;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
    ui::RadioChoices* m_order = nullptr;
};

// "Leave Report": the selection groups, each but "Date" with "Don't Care".
class LeaveReportWindow : public QDialog {
    Q_OBJECT
public:
    LeaveReportWindow(TGardovaDB& module, gv::reports::IReportViewer& viewer, const ui::WindowContext& ui,
                      const IClock& clock, QWidget* parent = nullptr);
    attendance_edit::LeaveReportSelection selection() const;
    QDateEdit* fromDate() const { return m_fromDate; }
    QDateEdit* toDate() const { return m_toDate; }
    // "OK": the preview, or "Record Not Found !!!".
    void run();

private:
    struct Group {
        QCheckBox* dontCare = nullptr;
        QComboBox* from = nullptr;
        QComboBox* to = nullptr;
    };
    Group makeRange(const QString& title, const QStringList& items, QWidget** box);

    TGardovaDB& m_module;
    gv::reports::IReportViewer& m_viewer;
    ui::WindowContext m_ui;
    const IClock& m_clock;
    Group m_cards;
    Group m_names;
    Group m_types;
    QCheckBox* m_deptDontCare = nullptr;
    QComboBox* m_dept = nullptr;
    QDateEdit* m_fromDate = nullptr;
    QDateEdit* m_toDate = nullptr;
};

}  // namespace gv::client
