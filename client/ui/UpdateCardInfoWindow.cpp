/*
 * Lets the user send card-user data for a range of cards to the controllers in the chosen list.
 * CardPickDialog shows the user table's card number, name and staff code, opening that table first
 * when it is closed, and returns the trimmed card number of the chosen row. UpdateCardInfoWindow
 * adds From and To edits, one picker button for each and an All Cards box to the base window's
 * field area. A picked card is applied by reading all three fields into a CardRangeFields,
 * updating it with pickFrom or pickTo, and writing the whole struct back, so that helper may
 * adjust any of the fields. send hands the TUpdateCardInfo plan the chosen controllers, the
 * selected card setting and the range derived from the fields at that moment, and keeps the
 * outcome.
 */
#include "client/ui/UpdateCardInfoWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/widgets/RadioChoices.h"
#include "common/widgets/TableModel.h"
#include "common/widgets/TransferLists.h"
#include "common/widgets/UiBits.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace gv::client {

// ------------------------------------------------------------ CardPickDialog

CardPickDialog::CardPickDialog(TGardovaDB& module, QWidget* parent) : QDialog(parent)
{
    setWindowTitle(Caption);
    // The table must be open before the model is built over it, so a closed user table is opened
    // here first.
    db::Table& users = module.table(ClientTable::User);
    if (!users.isOpen())
        module.openTable(ClientTable::User);
    m_model = std::make_unique<ui::TableModel>(
        users, std::vector<ui::ModelColumn>{{QStringLiteral("T_CARDNO"), QStringLiteral("Card No"), 8, {}},
                                            {QStringLiteral("T_STAFFN"), QStringLiteral("Name"), 0, {}},
                                            {QStringLiteral("T_STAFFC"), QStringLiteral("Staff Code"), 0, {}}});
    m_grid = ui::makeGrid(m_model.get(), this);
    // Selecting the first row lets OK return a card without a click; with an empty table nothing
    // is selected and card() returns empty.
    if (m_model->rowCount() > 0)
        m_grid->selectRow(0);
    // A double-click also makes the clicked row current, so accept() takes that row.
    connect(m_grid, &QTableView::doubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_grid);
    layout->addWidget(ui::okCancelButtons(this));
    resize(480, 360);
}

CardPickDialog::~CardPickDialog() = default;

QString CardPickDialog::card() const
{
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    // A selected row is preferred, with the current index as fallback; with neither, the index is
    // invalid and the result is an empty string.
    const QModelIndex i = rows.isEmpty() ? m_grid->currentIndex() : rows.front();
    // Surrounding spaces are trimmed off the stored card number so they do not reach the range
    // edits.
    return i.isValid() ? m_model->text(i.row(), QStringLiteral("T_CARDNO")).trimmed() : QString();
}

// ------------------------------------------------------ UpdateCardInfoWindow

UpdateCardInfoWindow::UpdateCardInfoWindow(TGardovaDB& module, download::ISendData& sendData,
                                           const ui::WindowContext& ui, const IClock& clock, QWidget* parent)
    : DownloadWindow(Caption, QStringLiteral("Controller to be Sent to:"), QStringLiteral("Select Card Setting"),
                     download::cardSettingCaptions(), 3, module, ui, parent),
      m_plan(module, sendData, ui.boxes(), clock),
      m_from(new QLineEdit(this)),
      m_to(new QLineEdit(this)),
      m_pickFrom(new QPushButton(QStringLiteral("Select Card .."), this)),
      m_pickTo(new QPushButton(QStringLiteral("Select Card .."), this)),
      m_all(new QCheckBox(QStringLiteral("All Cards"), this))
{
    // Both edits take at most CardDigits characters, and the validator allows only digits and
    // spaces, up to six. Each edit is sized to the width of seven zeros plus a small margin.
    for (QLineEdit* e : {m_from, m_to}) {
        e->setMaxLength(download::CardDigits);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9 ]{0,6}")), e));
        e->setFixedWidth(e->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    }
    for (QPushButton* b : {m_pickFrom, m_pickTo})
        b->setAutoDefault(false);
    // The edits and the box start from a default CardRangeFields.
    showRange({});
    connect(m_pickFrom, &QPushButton::clicked, this, &UpdateCardInfoWindow::pickFrom);
    connect(m_pickTo, &QPushButton::clicked, this, &UpdateCardInfoWindow::pickTo);
    // A checked All Cards disables the range edits and both pickers, and unchecking enables them
    // again.
    connect(m_all, &QCheckBox::toggled, this, [this](bool all) {
        for (QWidget* w : std::initializer_list<QWidget*>{m_from, m_to, m_pickFrom, m_pickTo})
            w->setEnabled(!all);
    });

    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("From"), this));
    row->addWidget(m_from);
    row->addWidget(m_pickFrom);
    row->addSpacing(16);
    row->addWidget(new QLabel(QStringLiteral("To"), this));
    row->addWidget(m_to);
    row->addWidget(m_pickTo);
    row->addSpacing(16);
    row->addWidget(m_all);
    row->addStretch();
    fieldArea()->addLayout(row);
}

download::CardRangeFields UpdateCardInfoWindow::rangeFields() const
{
    return {m_from->text(), m_to->text(), m_all->isChecked()};
}

void UpdateCardInfoWindow::showRange(const download::CardRangeFields& fields)
{
    m_from->setText(fields.from);
    m_to->setText(fields.to);
    m_all->setChecked(fields.allCards);
}

QString UpdateCardInfoWindow::pickCard()
{
    // The dialog is run through m_ui.exec rather than exec(), so a scripted context can answer it.
    CardPickDialog dialog(m_module, this);
    // Cancel gives an empty string, and so does OK with no row; pickFrom and pickTo treat both
    // cases as no change.
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return {};
    return dialog.card();
}

void UpdateCardInfoWindow::pickFrom()
{
    const QString card = pickCard();
    // An empty pick leaves all three fields as they were.
    if (card.isEmpty())
        return;
    download::CardRangeFields f = rangeFields();
    f.pickFrom(card);
    showRange(f);
}

void UpdateCardInfoWindow::pickTo()
{
    const QString card = pickCard();
    if (card.isEmpty())
        return;
    download::CardRangeFields f = rangeFields();
    f.pickTo(card);
    showRange(f);
}

void UpdateCardInfoWindow::send()
{
    // The range is derived from what the fields hold at send time, not from the last pick.
    m_outcome = m_plan.send(lists()->chosen(), download::CardSetting(choices()->current()), rangeFields().range());
}

}  // namespace gv::client
