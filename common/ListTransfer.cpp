/*
 * Moves names between a source list kept sorted and a destination list in arrival order, and
 * reports where the focus should land. move cleans up the rows, appends the picked names in row
 * order, removes them from the back so the earlier indices stay valid, and re-sorts the source
 * when it receives names.
 */
#include "common/ListTransfer.h"

#include <algorithm>

namespace gv {

namespace {

void sortNames(QStringList& names)
{
    // Compares without regard to case; std::sort is not stable, so names that differ only in case
    // may come in either order.
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });
}

}  // namespace

void ListTransfer::setSource(const QStringList& names)
{
    m_source = names;
    sortNames(m_source);
}

void ListTransfer::setDestination(const QStringList& names)
{
    m_destination = names;
}

ListTransfer::Focus ListTransfer::move(Side from, QList<int> rows)
{
    QStringList& src = listRef(from);
    QStringList& dst = listRef(from == Side::Source ? Side::Destination : Side::Source);
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    // Duplicates and out-of-range rows are dropped before any name moves.
    rows.erase(std::remove_if(rows.begin(), rows.end(), [&](int r) { return r < 0 || r >= src.size(); }), rows.end());
    if (rows.isEmpty())
        return {from, src.isEmpty() ? -1 : 0};

    for (int r : rows)
        dst << src.at(r);
    for (auto it = rows.crbegin(); it != rows.crend(); ++it)
        src.removeAt(*it);
    if (from == Side::Destination)
        sortNames(m_source);

    const int first = rows.front();
    // Moving rows {3, 4} out of 5 names leaves 3, so the focus goes to min(3, 2) = 2.
    return {from, src.isEmpty() ? -1 : std::min(first, int(src.size()) - 1)};
}

ListTransfer::Focus ListTransfer::moveAll(Side from)
{
    QList<int> rows;
    for (int i = 0; i < list(from).size(); ++i)
        rows << i;
    return move(from, rows);
}

}  // namespace gv
