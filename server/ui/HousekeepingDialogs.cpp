#include "server/ui/HousekeepingDialogs.h"

#include "common/MessageBoxes.h"
#include "common/db/DbError.h"
#include "server/ServerInterfaces.h"
#include "server/housekeeping/SqlScript.h"
#include "server/ui/DialogRunner.h"
#include "server/ui/UiBits.h"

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

QDialogButtonBox* okCancel(QDialog* d)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, d);
    QObject::connect(buttons, &QDialogButtonBox::accepted, d, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, d, &QDialog::reject);
    return buttons;
}

QDateEdit* dateEdit(const QDate& d, QWidget* parent)
{
    auto* e = new QDateEdit(d, parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

const QString kTitle = QString::fromLatin1(server::kServerTitle);

}  // namespace

DateRangeDialog::DateRangeDialog(const QString& title, const server::DateRange& range, QWidget* parent)
    : QDialog(parent), m_start(dateEdit(range.start, this)), m_end(dateEdit(range.end, this))
{
    setWindowTitle(title);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Start Date"), m_start);
    form->addRow(QStringLiteral("End Date"), m_end);
    form->addRow(okCancel(this));
}

server::DateRange DateRangeDialog::range() const
{
    return {m_start->date(), m_end->date()};
}

void DateRangeDialog::setRange(const server::DateRange& range)
{
    m_start->setDate(range.start);
    m_end->setDate(range.end);
}

ProgressLinesWindow::ProgressLinesWindow(const QString& title, QWidget* parent)
    : QDialog(parent), m_lines(new QListWidget(this))
{
    setWindowTitle(title);
    m_lines->setProperty("tag", 99);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lines);
    layout->addWidget(buttons);
    resize(520, 320);
}

void ProgressLinesWindow::addLine(const QString& line)
{
    m_lines->addItem(line);
    m_lines->scrollToBottom();
}

QStringList ProgressLinesWindow::lines() const
{
    QStringList out;
    for (int i = 0; i < m_lines->count(); ++i)
        out << m_lines->item(i)->text();
    return out;
}

EditPcSettingDialog::EditPcSettingDialog(const server::SoftwareSetting& s, QWidget* parent)
    : QDialog(parent), m_alarmType(new QComboBox(this)), m_autoExport(new QCheckBox(QStringLiteral("Auto Export"), this)),
      m_time(new QTimeEdit(s.exportTime.isValid() ? s.exportTime : QTime(0, 0), this))
{
    setWindowTitle(QStringLiteral("Edit PC Setting"));
    m_alarmType->addItems(server::alarmTypeNames());
    m_alarmType->setCurrentIndex(s.beepMode >= 0 && s.beepMode < m_alarmType->count() ? s.beepMode : 0);
    m_autoExport->setChecked(s.autoExport);
    m_time->setDisplayFormat(QStringLiteral("HH:mm"));
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("PC Alarm Type"), m_alarmType);
    form->addRow(m_autoExport);
    form->addRow(QStringLiteral("Export Time"), m_time);
    form->addRow(okCancel(this));
}

server::SoftwareSetting EditPcSettingDialog::setting() const
{
    server::SoftwareSetting s;
    s.beepMode = m_alarmType->currentIndex();
    s.autoExport = m_autoExport->isChecked();
    s.exportTime = m_time->time();
    return s;
}

SoftwareSettingWindow::SoftwareSettingWindow(db::Database& db, IMessageBoxes& boxes, QWidget* parent)
    : QDialog(parent), m_db(db), m_boxes(boxes), m_alarmType(new QLabel(this)), m_export(new QLabel(this))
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
        m_alarmType->setText(server::alarmTypeNames().value(s.beepMode));
        m_export->setText((s.autoExport ? QStringLiteral("Yes") : QStringLiteral("No")) +
                          (s.exportTime.isValid() ? s.exportTime.toString(QStringLiteral("  HH:mm")) : QString()));
    } catch (const db::DbError& e) {
        m_boxes.error(kTitle, e.message());
    }
}

void SoftwareSettingWindow::modify()
{
    try {
        EditPcSettingDialog d(server::loadSoftwareSetting(m_db), this);
        if (execDialog(d) == QDialog::Accepted) {
            server::saveSoftwareSetting(m_db, d.setting());
            if (m_onSaved)
                m_onSaved(d.setting());
        }
    } catch (const db::DbError& e) {
        m_boxes.error(kTitle, e.message());
    }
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
        if (!path.isEmpty() && server::TSqlScript::load(path, &text))
            m_text->setPlainText(text);
    });
    menu->addAction(QStringLiteral("Save"), this, [this] {
        const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("Save"), {},
                                                          QString::fromLatin1(server::TSqlScript::FileFilter));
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
    server::TSqlScript script;
    return script.execute(m_db, m_text->toPlainText(), m_boxes);
}

}  // namespace gv::ui
