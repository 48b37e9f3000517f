/*
 * Collects the cards of CUSERCS that a download sends, walking rows in I_CARDNO order. It can
 * start from a range's lower end via findNearest and stops past its upper end. It skips repeated
 * numbers, unsendable numbers and, when asked, access levels missing from CACCESS. It reports
 * skips and an empty result through IMessageBoxes, and expiry flags use the injected clock's date.
 */
#include "download/CardWalk.h"

#include "client/GardovaDB.h"
#include "common/Clock.h"
#include "common/MessageBoxes.h"
#include "common/db/Table.h"

#include <QSet>

namespace gv::download {

namespace {

QString withoutTrailingBlanks(const QString& s)
{
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// The codes of every door access level.
QSet<QString> accessLevels(client::TGardovaDB& module)
{
    db::Table levels(module.database(), module.tableName(QStringLiteral("CACCESS")));
    levels.setIndexName(QStringLiteral("I_ANAME"));
    levels.setFieldNames({QStringLiteral("T_NAME")});
    levels.open();
    QSet<QString> codes;
    // Level codes are trimmed here and card access is trimmed before lookup, so padding on either
    // side does not cause a miss.
    for (; !levels.eof(); levels.next())
        codes.insert(levels.fieldText(QStringLiteral("T_NAME")).trimmed());
    return codes;
}

}  // namespace

TCardWalk::TCardWalk(client::TGardovaDB& module, IMessageBoxes& boxes, const IClock& clock)
    : m_module(module), m_boxes(boxes), m_clock(clock)
{
}

QString TCardWalk::levelNotFound(const QString& card)
{
    return u'[' + card + QStringLiteral("] - ") + LevelNotFoundText;
}

std::vector<CardData> TCardWalk::collect(const Options& options)
{
    // CACCESS is read only when levels are checked; otherwise the empty set is never consulted.
    const QSet<QString> levels = options.checkAccessLevel ? accessLevels(m_module) : QSet<QString>();
    const QDate today = m_clock.now().date();

    db::Table users(m_module.database(), m_module.tableName(QStringLiteral("CUSERCS")));
    users.setIndexName(QStringLiteral("I_CARDNO"));
    users.setFieldNames({QStringLiteral("T_CARDNO"), QStringLiteral("T_ACCESS"), QStringLiteral("T_PIN"),
                         QStringLiteral("T_SDATE"), QStringLiteral("T_EDATE"), QStringLiteral("T_ACTIVE"),
                         QStringLiteral("T_FLRACC")});
    users.open();
    // findNearest only positions the walk, so the range checks below still drop rows outside from
    // and to.
    if (!options.range.all && !users.eof())
        users.findNearest({options.range.from});
    // Built once before the loop and handed to cardData for each row the loop reaches.
    const Fields row = fieldsOf(users);

    std::vector<CardData> cards;
    QString previous;
    bool first = true;
    for (; !users.eof(); users.next()) {
        const QString stored = withoutTrailingBlanks(users.fieldText(QStringLiteral("T_CARDNO")));
        if (!options.range.all) {
            // Past the end findNearest leaves the last row current.
            if (stored < options.range.from)
                continue;
            // Rows are in ascending text order, so the first number above to ends the walk.
            if (stored > options.range.to)
                break;
        }
        // Equal numbers are adjacent in index order. first stops an empty number on the first row
        // from counting as a repeat. previous is set before the card is checked, so a repeat of a
        // rejected row is skipped as well.
        const bool duplicate = !first && stored == previous;
        first = false;
        previous = stored;
        if (duplicate)
            continue;
        auto card = cardData(row, today, options.blanks);
        if (!card)
            continue;
        if (options.checkAccessLevel && !levels.contains(card->access.trimmed())) {
            // One box per rejected card, naming its stored number without trailing blanks.
            m_boxes.notice(Title, levelNotFound(stored));
            continue;
        }
        cards.push_back(std::move(*card));
    }
    // Also shown when rows existed but every one was skipped.
    if (cards.empty())
        m_boxes.notice(Title, NothingToSendText);
    return cards;
}

}  // namespace gv::download
