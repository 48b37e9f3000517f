/*
 * Declares the selection dialogs of three reports: card holders, the transaction log and user door
 * accessibility. Each dialog keeps references to its data source, a report viewer and a clock,
 * plus its own copy of the window context, so the referenced objects must outlive the dialog.
 * Filters are Criterion values, each paired with a "Don't Care" box, and a filter counts only
 * while its box is unticked. The card-holder and door windows keep an optional prepared result
 * next to prepare() and preview(). The log window instead owns a preparation object and a timer of
 * its own.
 */
#pragma once

#include "client/reports/CardHolderSelection.h"
#include "client/reports/LogReportPreparation.h"
#include "client/reports/LogTransactionSelection.h"
#include "common/Clock.h"
#include "common/widgets/WindowContext.h"
#include "reports/ReportViewer.h"

#include <QCheckBox>
#include <QDialog>
#include <QTimer>

#include <optional>

// Forward declarations are enough here because these classes are only held through pointers or
// references.
class QComboBox;
class QDateEdit;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimeEdit;

namespace gv::db {
class Database;
}
namespace gv::link {
class ClientLink;
}
namespace gv::ui {
class RadioChoices;
}

namespace gv::client {

class TGardovaDB;

// One criterion of a selection window: its widgets and a "Don't Care" box
// (ticked at first) that shuts them.
class Criterion {
public:
    // A default Criterion has no box, so active() returns false for it.
    Criterion() = default;
    Criterion(QCheckBox* dontCare, QList<QWidget*> widgets);
    // A null box counts as inactive rather than faulting, so an unset criterion never filters.
    bool active() const { return m_dontCare && !m_dontCare->isChecked(); }
    QCheckBox* dontCare() const { return m_dontCare; }

private:
    QCheckBox* m_dontCare = nullptr;
};

// "Card Holder Report Selection".
class CardHolderReportWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Card Holder Report Selection");

    // The clock defaults to the process-wide system clock; passing another IClock controls the
    // time the window sees.
    CardHolderReportWindow(TGardovaDB& module, gv::reports::IReportViewer& viewer, const ui::WindowContext& ui,
                           const IClock& clock = SystemClock::instance(), QWidget* parent = nullptr);

    reports::CardHolderCriteria criteria() const;
    void prepare();
    void preview();
    // The path written, or nothing when the operator cancelled.
    std::optional<QString> exportCsv();

    QComboBox* cardFrom() const { return m_cardFrom; }
    QComboBox* cardTo() const { return m_cardTo; }
    QComboBox* department() const { return m_department; }
    QComboBox* sortOrder() const { return m_sort; }
    Criterion& cardCriterion() { return m_card; }
    Criterion& departmentCriterion() { return m_depart; }
    QPushButton* previewButton() const { return m_previewButton; }
    QPushButton* exportButton() const { return m_exportButton; }

private:
    TGardovaDB& m_module;
    gv::reports::IReportViewer& m_viewer;
    ui::WindowContext m_ui;
    const IClock& m_clock;
    // m_captions, m_misc and m_miscC all have four entries, so one index can address a caption,
    // its combo box and its criterion together.
    std::array<QString, 4> m_captions;
    QComboBox *m_cardFrom, *m_cardTo, *m_nameFrom, *m_nameTo, *m_department, *m_codeFrom, *m_codeTo, *m_job,
        *m_access, *m_sort;
    QDateEdit *m_validFrom, *m_validTo;
    // Value-initialized with {}, so each slot is null until something assigns it.
    std::array<QComboBox*, 4> m_misc{};
    Criterion m_card, m_name, m_depart, m_code, m_jobC, m_accessC, m_valid;
    std::array<Criterion, 4> m_miscC;
    QPushButton *m_prepareButton, *m_previewButton, *m_exportButton;
    std::optional<reports::TCardHolderSelection> m_prepared;
};

// "Transaction Log File Lister": "&Prepare" has the server fill CTRANSCS for
// the dates (a timer polls the report-ready value while the bar moves),
// then "&Report" previews and "Export" writes "TransData.csv".
class LogTransactionListerWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Transaction Log File Lister");

    // timeoutMs is in milliseconds and defaults to the preparation class's own DefaultTimeoutMs.
    LogTransactionListerWindow(TGardovaDB& module, reports::IReportPrepareLink& link,
                               gv::reports::IReportViewer& viewer, const ui::WindowContext& ui,
                               const IClock& clock = SystemClock::instance(), QWidget* parent = nullptr,
                               int timeoutMs = reports::TLogReportPreparation::DefaultTimeoutMs);

    reports::LogTransactionCriteria criteria() const;
    void prepare();
    void report();
    std::optional<QString> exportCsv();

    QDateEdit* fromDate() const { return m_fromDate; }
    QDateEdit* toDate() const { return m_toDate; }
    QTimeEdit* fromTime() const { return m_fromTime; }
    QTimeEdit* toTime() const { return m_toTime; }
    QListWidget* typeList() const { return m_types; }
    Criterion& typeCriterion() { return m_typeC; }
    QPushButton* prepareButton() const { return m_prepareButton; }
    QPushButton* reportButton() const { return m_reportButton; }
    QPushButton* exportButton() const { return m_exportButton; }
    QProgressBar* progress() const { return m_bar; }
    const reports::TLogReportPreparation& preparation() const { return m_prep; }

private:
    void tick();
    void updateButtons();
    void rangeChanged();

    TGardovaDB& m_module;
    gv::reports::IReportViewer& m_viewer;
    ui::WindowContext m_ui;
    const IClock& m_clock;
    // Held by value, so the preparation state lives and dies with the window.
    reports::TLogReportPreparation m_prep;
    // Owned by value; destroying the dialog destroys the timer and stops it.
    QTimer m_timer;
    QComboBox *m_cardFrom, *m_cardTo, *m_name, *m_job, *m_department, *m_controller, *m_door, *m_sort;
    QListWidget* m_types;
    Criterion m_cardC, m_nameC, m_jobC, m_departC, m_controllerC, m_doorC, m_typeC;
    QDateEdit *m_fromDate, *m_toDate;
    QTimeEdit *m_fromTime, *m_toTime;
    ui::RadioChoices* m_format;
    QProgressBar* m_bar;
    QPushButton *m_prepareButton, *m_reportButton, *m_exportButton;
};

// "User Door Accessibility".
class UserDoorAccessibilityWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("User Door Accessibility");

    // Unlike the other two windows, this one takes a db::Database rather than the client module.
    UserDoorAccessibilityWindow(db::Database& db, gv::reports::IReportViewer& viewer, const ui::WindowContext& ui,
                                const IClock& clock = SystemClock::instance(), QWidget* parent = nullptr);
    QComboBox* levels() const { return m_levels; }
    QPushButton* previewButton() const { return m_previewButton; }
    void prepare();
    void preview();

private:
    db::Database& m_db;
    gv::reports::IReportViewer& m_viewer;
    ui::WindowContext m_ui;
    const IClock& m_clock;
    QComboBox* m_levels;
    QPushButton* m_previewButton;
    std::optional<QString> m_prepared;
};

}  // namespace gv::client
