/*
 * Shows two lists of names with buttons that move selected or all names between them, leaving the
 * list logic to m_logic. Each move asks the logic for a focus, refills both lists, places the
 * cursor, updates the buttons, then emits chosenChanged. A button is enabled only while the lists
 * are enabled and the logic allows a move from its side.
 */
#include "common/widgets/TransferLists.h"

#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace gv::ui {

using Side = ListTransfer::Side;

TransferLists::TransferLists(const QString& sourceCaption, const QString& destinationCaption, QWidget* parent)
    : QWidget(parent),
      m_sourceCaption(new QLabel(sourceCaption, this)),
      m_destinationCaption(new QLabel(destinationCaption, this)),
      m_source(new QListWidget(this)),
      m_destination(new QListWidget(this)),
      m_move(new QPushButton(QStringLiteral(">"), this)),
      m_moveAll(new QPushButton(QStringLiteral(">>"), this)),
      m_back(new QPushButton(QStringLiteral("<"), this)),
      m_backAll(new QPushButton(QStringLiteral("<<"), this))
{
    // Extended selection lets several names move in one click.
    for (QListWidget* l : {m_source, m_destination})
        l->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QPushButton* b : {m_move, m_moveAll, m_back, m_backAll}) {
        b->setFixedWidth(40);
        // Not auto-default, so Enter in the dialog does not press a move button.
        b->setAutoDefault(false);
    }
    connect(m_move, &QPushButton::clicked, this, [this] { moveSelected(Side::Source); });
    connect(m_moveAll, &QPushButton::clicked, this, [this] { moveAll(Side::Source); });
    connect(m_back, &QPushButton::clicked, this, [this] { moveSelected(Side::Destination); });
    connect(m_backAll, &QPushButton::clicked, this, [this] { moveAll(Side::Destination); });
    // A double click moves the selection from that list.
    connect(m_source, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(Side::Source); });
    connect(m_destination, &QListWidget::itemDoubleClicked, this, [this] { moveSelected(Side::Destination); });

    auto* buttons = new QVBoxLayout;
    buttons->addStretch();
    for (QPushButton* b : {m_move, m_moveAll, m_back, m_backAll})
        buttons->addWidget(b);
    buttons->addStretch();

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_sourceCaption, 0, 0);
    grid->addWidget(m_destinationCaption, 0, 2);
    grid->addWidget(m_source, 1, 0);
    grid->addLayout(buttons, 1, 1);
    grid->addWidget(m_destination, 1, 2);
    // Sets the initial enabled state for the still empty logic.
    updateButtons();
}

void TransferLists::setNames(const QStringList& source, const QStringList& destination)
{
    m_logic.setSource(source);
    m_logic.setDestination(destination);
    refill();
    updateButtons();
    Q_EMIT chosenChanged();
}

void TransferLists::setListsEnabled(bool enabled)
{
    m_enabled = enabled;
    m_source->setEnabled(enabled);
    m_destination->setEnabled(enabled);
    updateButtons();
}

QListWidget* TransferLists::listOf(Side side) const
{
    return side == Side::Source ? m_source : m_destination;
}

void TransferLists::moveSelected(Side from)
{
    QList<int> rows;
    // Collects the row of every selected item; nothing selected means no move.
    for (const QModelIndex& i : listOf(from)->selectionModel()->selectedIndexes())
        rows << i.row();
    if (rows.isEmpty())
        return;
    show(m_logic.move(from, rows));
}

void TransferLists::moveAll(Side from)
{
    // A move-all the logic refuses is ignored before the lists are touched.
    if (!m_logic.canMove(from))
        return;
    show(m_logic.moveAll(from));
}

void TransferLists::show(const ListTransfer::Focus& focus)
{
    refill();
    QListWidget* list = listOf(focus.side);
    // A negative row leaves the current row as the refill left it, but the list still takes focus.
    if (focus.row >= 0)
        list->setCurrentRow(focus.row);
    list->setFocus();
    updateButtons();
    Q_EMIT chosenChanged();
}

void TransferLists::refill()
{
    // Both lists are rebuilt from the logic, so widget rows match the logic's indexes for the next
    // move.
    m_source->clear();
    m_source->addItems(m_logic.source());
    m_destination->clear();
    m_destination->addItems(m_logic.destination());
}

void TransferLists::updateButtons()
{
    // Each move and move-all pair shares one condition per side.
    m_move->setEnabled(m_enabled && m_logic.canMove(Side::Source));
    m_moveAll->setEnabled(m_enabled && m_logic.canMove(Side::Source));
    m_back->setEnabled(m_enabled && m_logic.canMove(Side::Destination));
    m_backAll->setEnabled(m_enabled && m_logic.canMove(Side::Destination));
}

}  // namespace gv::ui
