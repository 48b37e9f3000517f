#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace gv {

// Two lists of names and the moves between them (">", ">>", "<", "<<"):
// the source list keeps its names sorted, the destination keeps the order
// in which they arrived.
class ListTransfer {
public:
    enum class Side { Source, Destination };

    // Where the focus and the selection go after a move: the list that lost
    // names, on the row where the first moved name was (or its last row);
    // row -1 when that list is now empty.
    struct Focus {
        Side side = Side::Source;
        int row = -1;
    };

    void setSource(const QStringList& names);
    void setDestination(const QStringList& names);
    const QStringList& source() const { return m_source; }
    const QStringList& destination() const { return m_destination; }
    const QStringList& list(Side side) const { return side == Side::Source ? m_source : m_destination; }

    // Moves the names at these rows of one list to the other; rows out of
    // range are ignored. None to move: the focus stays where it is asked.
    Focus move(Side from, QList<int> rows);
    Focus moveAll(Side from);

    // A move button works only while its source list has names.
    bool canMove(Side from) const { return !list(from).isEmpty(); }

private:
    QStringList& listRef(Side side) { return side == Side::Source ? m_source : m_destination; }

    QStringList m_source;
    QStringList m_destination;
};

}  // namespace gv
