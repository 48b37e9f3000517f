#pragma once

#include "server/housekeeping/Housekeeping.h"
#include "server/settings/SoftwareSetting.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QTimeEdit;

namespace gv {
class IMessageBoxes;
}
namespace gv::db {
class Database;
}

namespace gv::ui {

// "Purge Daily Transaction Records" / "Erase Attendance Records": a start and an end date.
class DateRangeDialog : public QDialog {
    Q_OBJECT
public:
    DateRangeDialog(const QString& title, const server::DateRange& range, QWidget* parent = nullptr);
    server::DateRange range() const;
    void setRange(const server::DateRange& range);
    QDateEdit* startEdit() const { return m_start; }
    QDateEdit* endEdit() const { return m_end; }

private:
    QDateEdit* m_start;
    QDateEdit* m_end;
};

// A window that lists progress lines while a housekeeping action runs
// ("Erase Transaction Files", "Deleting Time Attendance Data").
class ProgressLinesWindow : public QDialog {
    Q_OBJECT
public:
    explicit ProgressLinesWindow(const QString& title, QWidget* parent = nullptr);
    void addLine(const QString& line);
    QStringList lines() const;

private:
    QListWidget* m_lines;
};

// "Edit PC Setting": alarm type, "Auto Export" and the export time.
class EditPcSettingDialog : public QDialog {
    Q_OBJECT
public:
    explicit EditPcSettingDialog(const server::SoftwareSetting& s, QWidget* parent = nullptr);
    server::SoftwareSetting setting() const;
    QComboBox* alarmTypeBox() const { return m_alarmType; }
    QCheckBox* autoExportBox() const { return m_autoExport; }
    QTimeEdit* exportTimeEdit() const { return m_time; }

private:
    QComboBox* m_alarmType;
    QCheckBox* m_autoExport;
    QTimeEdit* m_time;
};

// "Software Setting": shows the parameter row's alarm type and export; "&Modify" edits them.
class SoftwareSettingWindow : public QDialog {
    Q_OBJECT
public:
    using Saved = std::function<void(const server::SoftwareSetting&)>;

    SoftwareSettingWindow(db::Database& db, IMessageBoxes& boxes, QWidget* parent = nullptr);
    // Told each setting "Edit PC Setting" stored.
    void setOnSaved(Saved f) { m_onSaved = std::move(f); }
    void refresh();
    void modify();
    QLabel* alarmTypeLabel() const { return m_alarmType; }
    QLabel* exportLabel() const { return m_export; }

private:
    db::Database& m_db;
    IMessageBoxes& m_boxes;
    QLabel* m_alarmType;
    QLabel* m_export;
    Saved m_onSaved;
};

// "SQL Script Executer": a text area with Execute, Clear, Load and Save.
class SqlScriptWindow : public QDialog {
    Q_OBJECT
public:
    SqlScriptWindow(db::Database& db, IMessageBoxes& boxes, QWidget* parent = nullptr);
    QPlainTextEdit* editor() const { return m_text; }
    bool execute();

private:
    db::Database& m_db;
    IMessageBoxes& m_boxes;
    QPlainTextEdit* m_text;
};

}  // namespace gv::ui
