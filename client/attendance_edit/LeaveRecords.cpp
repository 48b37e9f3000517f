/*
 * Stores, reads and deletes leave records in the leave table, writing both composite keys (padded
 * card then date, and date then padded card) so that either list order finds a record. Every add,
 * modify or remove that succeeds is followed by a re-evaluation of that card's attendance day
 * through DayReevaluation. A failure there is shown in a message box, unless the day simply has no
 * attendance row. The table-based methods share the leave table's cursor and current index, so
 * modify and remove search in whatever order find last set.
 */
#include "client/attendance_edit/LeaveRecords.h"

#include "client/GardovaDB.h"
#include "common/Clock.h"
#include "common/MessageBoxes.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/Table.h"

namespace gv::client::attendance_edit {

namespace {

// The single date text used for T_DATE, for both keys and for the day handed to the re-evaluation;
// 9 March 2004 becomes "2004/03/09".
const QString DateFormat = QStringLiteral("yyyy/MM/dd");

QString card6(const QString& cardNo)
{
    // Trims, then pads with blanks to at least six characters, so "  42" becomes "42    " and the
    // key for card 42 on 2004/03/09 is "42    2004/03/09"; longer numbers are not cut.
    return cardNo.trimmed().leftJustified(6, u' ');
}

}  // namespace

TLeaveRecords::TLeaveRecords(TGardovaDB& module, IMessageBoxes& boxes, const IClock& clock)
    : m_module(module), m_boxes(boxes), m_clock(clock), m_days(module)
{
}

QString TLeaveRecords::choiceOrFirst(const QStringList& choices, const QString& stored)
{
    // Compares the trimmed stored text, so a stored "Y" against {"Paid", "UnPaid"} reads as
    // "Paid"; an empty choice list gives an empty string.
    return choices.contains(stored.trimmed()) ? stored.trimmed() : choices.value(0);
}

QString TLeaveRecords::indexOf(LeaveOrder order)
{
    // Any order other than CardDate maps to the date-first index.
    return order == LeaveOrder::CardDate ? QStringLiteral("I_MNAME") : QStringLiteral("I_MDATE");
}

QString TLeaveRecords::searchKey(LeaveOrder order, const QString& cardNo, const QDate& date)
{
    const QString d = date.toString(DateFormat);
    // For card "100100" on 2004/03/09 this gives "1001002004/03/09" in card order and
    // "2004/03/09100100" in date order, matching T_INDEX and T_INDEX2.
    return order == LeaveOrder::CardDate ? card6(cardNo) + d : d + card6(cardNo);
}

LeaveInput TLeaveRecords::newRecord()
{
    LeaveInput in;
    // Today comes from the injected clock; the type is the alphabetically first leave type and
    // stays empty when there is none, while card, paid and full keep LeaveInput's defaults.
    in.date = m_clock.now().date();
    db::Query q(m_module.database(), QStringLiteral("SELECT T_NAME FROM %1 ORDER BY T_NAME")
                                         .arg(m_module.tableName(QStringLiteral("CLTYPECS"))));
    q.open();
    if (!q.eof())
        in.type = q.fieldText(QStringLiteral("T_NAME")).trimmed();
    return in;
}

bool TLeaveRecords::exists(const QString& cardNo, const QString& date)
{
    // Takes the date as text that is already formatted and queries by SQL, so the answer does not
    // depend on the table's current index or cursor.
    db::Query q(m_module.database(), QStringLiteral("SELECT T_CARDNO FROM %1 WHERE T_CARDNO = ? AND T_DATE = ?")
                                         .arg(m_module.tableName(QStringLiteral("CLEAVECS"))));
    q.bind(0, cardNo.trimmed());
    q.bind(1, date);
    q.open();
    return !q.eof();
}

std::optional<LeaveInput> TLeaveRecords::read(const QString& cardNo, const QDate& date)
{
    db::Query q(m_module.database(), QStringLiteral("SELECT * FROM %1 WHERE T_CARDNO = ? AND T_DATE = ?")
                                         .arg(m_module.tableName(QStringLiteral("CLEAVECS"))));
    q.bind(0, cardNo.trimmed());
    q.bind(1, date.toString(DateFormat));
    q.open();
    // No matching row gives nullopt; otherwise the returned date is the argument, not a value
    // re-parsed from the row.
    if (q.eof())
        return std::nullopt;
    LeaveInput in;
    in.date = date;
    in.cardNo = q.fieldText(QStringLiteral("T_CARDNO")).trimmed();
    in.name = q.fieldText(QStringLiteral("T_NAME")).trimmed();
    in.department = q.fieldText(QStringLiteral("T_DEPT")).trimmed();
    in.title = q.fieldText(QStringLiteral("T_JOB")).trimmed();
    in.type = q.fieldText(QStringLiteral("T_TYPE")).trimmed();
    in.paid = choiceOrFirst(paidChoices(), q.fieldText(QStringLiteral("T_PAID")));
    in.full = choiceOrFirst(fullChoices(), q.fieldText(QStringLiteral("T_FULL")));
    return in;
}

void TLeaveRecords::write(const LeaveInput& in)
{
    // Fills the table's current record only: the caller must call insert or edit before and post
    // after, as add and modify do.
    db::Table& t = m_module.table(ClientTable::Leave);
    const QString date = in.date.toString(DateFormat);
    t.setFieldText(QStringLiteral("T_INDEX"), card6(in.cardNo) + date);
    t.setFieldText(QStringLiteral("T_INDEX2"), date + card6(in.cardNo));
    t.setFieldText(QStringLiteral("T_DATE"), date);
    t.setFieldText(QStringLiteral("T_CARDNO"), in.cardNo.trimmed());
    t.setFieldText(QStringLiteral("T_NAME"), in.name);
    t.setFieldText(QStringLiteral("T_DEPT"), in.department);
    t.setFieldText(QStringLiteral("T_JOB"), in.title);
    t.setFieldText(QStringLiteral("T_TYPE"), in.type);
    t.setFieldText(QStringLiteral("T_PAID"), in.paid);
    t.setFieldText(QStringLiteral("T_FULL"), in.full);
}

void TLeaveRecords::reevaluate(const QString& cardNo, const QDate& date)
{
    QString error;
    // An empty error text means the day has no attendance row, which is not worth a message; only
    // real evaluation failures reach the user.
    if (!m_days.reevaluate(date.toString(DateFormat), cardNo, &error) && !error.isEmpty())
        m_boxes.error(Title, error);
}

bool TLeaveRecords::add(const LeaveInput& in)
{
    const QString card = in.cardNo.trimmed();
    // "000000" is the card a new record starts with, so it is refused just like a blank card.
    if (card.isEmpty() || card == u"000000") {
        m_boxes.error(Title, InvalidCardText);
        return false;
    }
    if (!in.date.isValid() || in.date < FirstDate || in.date > LastDate) {
        m_boxes.error(Title, QStringLiteral("Invalid date!"));
        return false;
    }
    // The duplicate check runs before insert, which keeps the rule of one record per card and day.
    if (exists(card, in.date.toString(DateFormat))) {
        m_boxes.error(Title, ExistText);
        return false;
    }
    db::Table& t = m_module.table(ClientTable::Leave);
    t.insert();
    write(in);
    t.post();
    // Runs after post, so the day is evaluated with this leave record now stored.
    reevaluate(card, in.date);
    return true;
}

bool TLeaveRecords::modify(const LeaveInput& in)
{
    db::Table& t = m_module.table(ClientTable::Leave);
    // Builds the key in the order the table currently uses; when no record matches, false comes
    // back with no message and nothing is written.
    if (!t.findKey({searchKey(t.indexName() == indexOf(LeaveOrder::DateCard) ? LeaveOrder::DateCard
                                                                               : LeaveOrder::CardDate,
                              in.cardNo, in.date)}))
        return false;
    t.edit();
    write(in);
    t.post();
    reevaluate(in.cardNo, in.date);
    return true;
}

bool TLeaveRecords::remove(const QString& cardNo, const QDate& date)
{
    db::Table& t = m_module.table(ClientTable::Leave);
    const LeaveOrder order = t.indexName() == indexOf(LeaveOrder::DateCard) ? LeaveOrder::DateCard
                                                                             : LeaveOrder::CardDate;
    if (!t.findKey({searchKey(order, cardNo, date)}))
        return false;
    // The confirmation is asked only once the record has been found; a "no" returns false and
    // leaves the record in place.
    if (!m_boxes.ask(Title, ConfirmDeleteText))
        return false;
    t.remove();
    // Runs after the delete, so the day is evaluated as having no leave record.
    reevaluate(cardNo, date);
    return true;
}

bool TLeaveRecords::find(LeaveOrder order, const QString& cardNo, const QDate& date)
{
    db::Table& t = m_module.table(ClientTable::Leave);
    // Switching the index here also changes the order in which later modify and remove calls build
    // their keys.
    if (t.indexName() != indexOf(order))
        t.setIndexName(indexOf(order));
    const QString key = searchKey(order, cardNo, date);
    if (t.findKey({key}))
        return true;
    m_boxes.error(Title, NotFoundText);
    // On a miss the cursor still moves to the nearest key, but the result stays false.
    t.findNearest({key});
    return false;
}

}  // namespace gv::client::attendance_edit
