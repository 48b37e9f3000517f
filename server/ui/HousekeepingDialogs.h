#pragma once

#include "common/widgets/DateRangeDialog.h"
#include "common/widgets/DialogRunner.h"
#include "common/widgets/ProgressLinesWindow.h"
#include "server/housekeeping/Housekeeping.h"
#include "server/settings/SoftwareSetting.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QTimeEdit;

namespace gv {
class IMessageBoxes;
}
namespace gv::db {
class Database;
}

namespace gv::ui {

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

    SoftwareSettingWindow(db::Database& db, IMessageBoxes& boxes, IDialogRunner& dialogs, QWidget* parent = nullptr);
    // Told each setting "Edit PC Setting" stored.
    void setOnSaved(Saved f) { m_onSaved = std::move(f); }
    void refresh();
    void modify();
    QLabel* alarmTypeLabel() const { return m_alarmType; }
    QLabel* exportLabel() const { return m_export; }

private:
    db::Database& m_db;
    IMessageBoxes& m_boxes;
    IDialogRunner& m_dialogs;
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
