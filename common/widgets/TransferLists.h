#pragma once

#include "common/ListTransfer.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QPushButton;

namespace gv::ui {

// Two lists side by side with ">", ">>", "<" and "<<" between them, over a
// ListTransfer: the left list (sorted, multiple selection) offers the names,
// the right one holds those chosen.
class TransferLists : public QWidget {
    Q_OBJECT
public:
    TransferLists(const QString& sourceCaption, const QString& destinationCaption, QWidget* parent = nullptr);

    void setNames(const QStringList& source, const QStringList& destination = {});
    QStringList chosen() const { return m_logic.destination(); }
    const ListTransfer& logic() const { return m_logic; }
    // Both lists and the buttons stop taking input (a window preset to one name).
    void setListsEnabled(bool enabled);

    QListWidget* sourceList() const { return m_source; }
    QListWidget* destinationList() const { return m_destination; }
    QPushButton* moveButton() const { return m_move; }
    QPushButton* moveAllButton() const { return m_moveAll; }
    QPushButton* backButton() const { return m_back; }
    QPushButton* backAllButton() const { return m_backAll; }

    void moveSelected(ListTransfer::Side from);
    void moveAll(ListTransfer::Side from);

Q_SIGNALS:
    void chosenChanged();

private:
    QListWidget* listOf(ListTransfer::Side side) const;
    void show(const ListTransfer::Focus& focus);
    void refill();
    void updateButtons();

    ListTransfer m_logic;
    bool m_enabled = true;
    QLabel* m_sourceCaption;
    QLabel* m_destinationCaption;
    QListWidget* m_source;
    QListWidget* m_destination;
    QPushButton* m_move;
    QPushButton* m_moveAll;
    QPushButton* m_back;
    QPushButton* m_backAll;
};

}  // namespace gv::ui
