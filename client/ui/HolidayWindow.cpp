/*
 * Edits one holiday table, chosen by which, in a ListEditorWindow whose Add, Modify and Delete go
 * through THolidays. Add asks for month, day and description. Modify changes only the description
 * of the stored date. Delete removes by the row's T_DATE. Each handler returns nullopt when
 * nothing changed, otherwise a key list. Add's key is month then day, each through number2, the
 * same form modify reads back from T_DATE. Closing the list window calls close on the rules.
 */
#include "client/ui/HolidayWindow.h"

#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "common/widgets/UiBits.h"
#include "download/Lines.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace gv::client {

namespace {

// Maximum length of the description edit in both dialogs.
constexpr int kDescriptionWidth = 30;

}  // namespace

HolidayDateDialog::HolidayDateDialog(QWidget* parent)
    : QDialog(parent), m_month(new QSpinBox(this)), m_day(new QSpinBox(this)), m_description(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Holiday Date"));
    // The day spin box allows 31 for any month. This dialog does not check the month and day as a
    // pair before add receives them.
    m_month->setRange(1, 12);
    m_day->setRange(1, 31);
    m_description->setMaxLength(kDescriptionWidth);
    auto* date = new QHBoxLayout;
    date->addWidget(new QLabel(QStringLiteral("Month"), this));
    date->addWidget(m_month);
    date->addWidget(new QLabel(QStringLiteral("/"), this));
    date->addWidget(new QLabel(QStringLiteral("Day"), this));
    date->addWidget(m_day);
    auto* form = new QFormLayout(this);
    form->addRow(date);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(ui::okCancelButtons(this));
}

// Only the description can be edited, so the date of an existing holiday cannot be changed through
// this dialog.
HolidayDescriptionDialog::HolidayDescriptionDialog(const QString& description, QWidget* parent)
    : QDialog(parent), m_description(new QLineEdit(description, this))
{
    setWindowTitle(QStringLiteral("Holiday Description"));
    m_description->setMaxLength(kDescriptionWidth);
    auto* form = new QFormLayout(this);
    form->addRow(m_description);
    form->addRow(ui::okCancelButtons(this));
}

HolidayWindow::HolidayWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& send,
                             ClientTable which, QWidget* parent)
    : m_ui(ui), m_rules(module, ui.boxes(), send, which)
{
    m_model = std::make_unique<ui::TableModel>(
        module.table(which),
        std::vector<ui::ModelColumn>{
            {QStringLiteral("DateStr"), QStringLiteral("Date"), 5,
             [](const ui::TableModelRow& r) {
                 const QString d = r.text(QStringLiteral("T_DATE"));
                 // Shows characters 2–3, a slash, then characters 0–1. A stored "1225" displays as
                 // "25/12".
                 return d.mid(2, 2) + u'/' + d.mid(0, 2);
             }},
            {QStringLiteral("T_DESC"), QStringLiteral("Description"), 30, {}}});
    m_window = std::make_unique<ui::ListEditorWindow>(m_rules.caption(), *m_model, m_ui, parent);
    m_window->setHandler(ui::ListEditor::Action::Add, [this](int) { return add(); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return modify(row); });
    // Delete passes the row's stored T_DATE to remove. No selected row, or a refused remove, gives
    // nullopt, and success gives an empty list.
    m_window->setHandler(ui::ListEditor::Action::Delete, [this](int row) -> std::optional<QStringList> {
        if (row < 0 || !m_rules.remove(m_model->text(row, QStringLiteral("T_DATE"))))
            return std::nullopt;
        return QStringList{};
    });
    // Runs m_rules.close() whenever the list window finishes, whether it was closed or rejected.
    QObject::connect(m_window.get(), &QDialog::finished, m_window.get(), [this] { m_rules.close(); });
}

HolidayWindow::~HolidayWindow() = default;

int HolidayWindow::exec()
{
    return m_ui.exec(*m_window);
}

std::optional<QStringList> HolidayWindow::add()
{
    // mayAdd is checked before any dialog opens, so a refused add shows nothing.
    if (!m_rules.mayAdd())
        return std::nullopt;
    HolidayDateDialog dialog(m_window.get());
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    const int month = dialog.monthBox()->value();
    const int day = dialog.dayBox()->value();
    if (!m_rules.add(month, day, dialog.descriptionEdit()->text()))
        return std::nullopt;
    return QStringList{download::lines::number2(month) + download::lines::number2(day)};
}

std::optional<QStringList> HolidayWindow::modify(int row)
{
    if (row < 0)
        return std::nullopt;
    const QString date = m_model->text(row, QStringLiteral("T_DATE"));
    // The dialog starts from the stored description, not from the grid text. A date that THolidays
    // no longer knows stops here.
    const auto stored = m_rules.descriptionOf(date);
    if (!stored)
        return std::nullopt;
    HolidayDescriptionDialog dialog(*stored, m_window.get());
    // A cancelled dialog and a refused modifyDescription both leave the row unchanged.
    if (m_ui.exec(dialog) != QDialog::Accepted || !m_rules.modifyDescription(date, dialog.descriptionEdit()->text()))
        return std::nullopt;
    return QStringList{date};
}

}  // namespace gv::client
