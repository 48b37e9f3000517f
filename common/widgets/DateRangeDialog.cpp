/*
 * Implements the two-date dialog. Each date is a day/month/year editor with a popup calendar;
 * range() reads both editors back and setRange writes them.
 */
#include "common/widgets/DateRangeDialog.h"

#include "common/widgets/UiBits.h"

#include <QDateEdit>
#include <QFormLayout>

namespace gv::ui {
namespace {

// Shared builder, so both editors look the same and accept dates in the same format.
QDateEdit* dateEdit(const QDate& d, QWidget* parent)
{
    auto* e = new QDateEdit(d, parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    return e;
}

}  // namespace

DateRangeDialog::DateRangeDialog(const QString& title, const DateRange& range, QWidget* parent)
    : QDialog(parent), m_start(dateEdit(range.start, this)), m_end(dateEdit(range.end, this))
{
    setWindowTitle(title);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Start Date"), m_start);
    form->addRow(QStringLiteral("End Date"), m_end);
    form->addRow(okCancelButtons(this));
}

DateRange DateRangeDialog::range() const
{
    return {m_start->date(), m_end->date()};
}

void DateRangeDialog::setRange(const DateRange& range)
{
    m_start->setDate(range.start);
    m_end->setDate(range.end);
}

}  // namespace gv::ui
