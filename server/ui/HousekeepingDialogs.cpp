/*
 * Builds the software setting dialogs and the SQL script window. SoftwareSettingWindow shows the
 * setting read by loadSoftwareSetting. Modify loads the setting again into an EditPcSettingDialog,
 * saves what that dialog returns, tells the onSaved callback and refreshes the labels. Database
 * errors from loading or saving are caught and shown in an error box with the server title.
 * SqlScriptWindow keeps the script in a text area and hands it, together with the message boxes,
 * to a fresh TSqlScript on Execute; Load and Save go through file dialogs.
 */
#include "server/ui/HousekeepingDialogs.h"

#include "common/MessageBoxes.h"
#include "common/db/DbError.h"
#include "server/ServerInterfaces.h"
#include "server/housekeeping/SqlScript.h"
#include "common/widgets/UiBits.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace gv::ui {
namespace {

const QString kTitle = QString::fromLatin1(server::kServerTitle);

}  // namespace

// An invalid stored export time shows as 00:00, so accepting without touching the field stores
// midnight.
EditPcSettingDialog::EditPcSettingDialog(const server::SoftwareSetting& s, QWidget* parent)
    : QDialog(parent), m_alarmType(new QComboBox(this)), m_autoExport(new QCheckBox(QStringLiteral("Auto Export"), this)),
      m_time(new QTimeEdit(s.exportTime.isValid() ? s.exportTime : QTime(0, 0), this))
{
    setWindowTitle(QStringLiteral("Edit PC Setting"));
    m_alarmType->addItems(server::alarmTypeNames());
    // A beep mode outside the list selects the first alarm type. For example, a stored 7 with
    // three names shows index 0, and saving then stores 0.
    m_alarmType->setCurrentIndex(s.beepMode >= 0 && s.beepMode < m_alarmType->count() ? s.beepMode : 0);
    m_autoExport->setChecked(s.autoExport);
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("PC Alarm Type"), m_alarmType);
    form->addRow(m_autoExport);
    form->addRow(QStringLiteral("Export Time"), m_time);
    form->addRow(okCancelButtons(this));
}

server::SoftwareSetting EditPcSettingDialog::setting() const
{
    server::SoftwareSetting s;
    // The combo index is stored as the beep mode, so the order of alarmTypeNames is the mapping
    // between numbers and names.
    s.beepMode = m_alarmType->currentIndex();
    s.autoExport = m_autoExport->isChecked();
    s.exportTime = m_time->time();
    return s;
}

SoftwareSettingWindow::SoftwareSettingWindow(db::Database& db, IMessageBoxes& boxes, IDialogRunner& dialogs,
                                             QWidget* parent)
    : QDialog(parent), m_db(db), m_boxes(boxes), m_dialogs(dialogs), m_alarmType(new QLabel(this)), m_export(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Software Setting"));
    m_alarmType->setProperty("tag", 99);
    m_export->setProperty("tag", 99);
    auto* buttons = new QDialogButtonBox(this);
    addButton(buttons, QStringLiteral("&Modify"), [this] { modify(); });
    addButton(buttons, QStringLiteral("&Close"), [this] { accept(); });
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("PC Alarm Type"), m_alarmType);
    form->addRow(QStringLiteral("Auto Export"), m_export);
    form->addRow(buttons);
    refresh();
}

void SoftwareSettingWindow::refresh()
{
    try {
        const server::SoftwareSetting s = server::loadSoftwareSetting(m_db);
        // QStringList::value returns an empty string for an index outside the list, so an unknown
        // mode leaves the label blank instead of failing.
        m_alarmType->setText(server::alarmTypeNames().value(s.beepMode));
        // For example, auto export on at 06:30 shows "Yes  06:30", while an invalid time shows
        // only "Yes" or "No".
        m_export->setText((s.autoExport ? QStringLiteral("Yes") : QStringLiteral("No")) +
                          (s.exportTime.isValid() ? s.exportTime.toString(QStringLiteral("  HH:mm")) : QString()));
    } catch (const db::DbError& e) {
        m_boxes.error(kTitle, e.message());
    }
}

void SoftwareSettingWindow::modify()
{
    try {
        // The dialog opens on a fresh load rather than on the labels, so it starts from what the
        // database holds now.
        EditPcSettingDialog d(server::loadSoftwareSetting(m_db), this);
        if (m_dialogs.run(d) == QDialog::Accepted) {
            // The setting is saved before onSaved is called, so if the save throws, the callback
            // is skipped.
            server::saveSoftwareSetting(m_db, d.setting());
            if (m_onSaved)
                m_onSaved(d.setting());
        }
    } catch (const db::DbError& e) {
        m_boxes.error(kTitle, e.message());
    }
    // The labels are refreshed after success, error or cancel alike, so they always show what the
    // database holds.
    refresh();
}

SqlScriptWindow::SqlScriptWindow(db::Database& db, IMessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), m_db(db), m_boxes(boxes), m_text(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("SQL Script Executer"));
    m_text->setProperty("tag", 99);
    auto* menu = new QMenuBar(this);
    menu->addAction(QStringLiteral("Execute"), this, [this] { execute(); });
    menu->addAction(QStringLiteral("Clear"), this, [this] { m_text->clear(); });
    menu->addAction(QStringLiteral("Load"), this, [this] {
        const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("Load"), {},
                                                          QString::fromLatin1(server::TSqlScript::FileFilter));
        QString text;
        // An empty path means the file dialog was cancelled. A failed load leaves the current text
        // as it was.
        if (!path.isEmpty() && server::TSqlScript::load(path, &text))
            m_text->setPlainText(text);
    });
    menu->addAction(QStringLiteral("Save"), this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save"), {},
                                                          QString::fromLatin1(server::TSqlScript::FileFilter));
        // An empty path means the dialog was cancelled, so nothing is written.
        if (!path.isEmpty())
            server::TSqlScript::save(path, m_text->toPlainText());
    });
    auto* layout = new QVBoxLayout(this);
    layout->setMenuBar(menu);
    layout->addWidget(m_text);
    resize(600, 400);
}

bool SqlScriptWindow::execute()
{
    // A new TSqlScript is made for each run; its result becomes this method's result.
    server::TSqlScript script;
    return script.execute(m_db, m_text->toPlainText(), m_boxes);
}

}  // namespace gv::ui
