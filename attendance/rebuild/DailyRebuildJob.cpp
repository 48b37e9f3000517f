/*
 * Rebuilds the CCTIMECS day rows for each date of a request. It loads card holders, holidays,
 * shifts and leave once. For each day it then builds an empty row per card holder, folds that
 * day's swipes from the daily file into the rows, and finalizes them. It then carries over
 * operator-authorised entries from the rows about to be replaced, and deletes and reinserts the
 * day inside one transaction. Swipes found in a day's file but dated for another day are kept as
 * strays. After every day finishes without abort, the strays are applied as updates to rows
 * already stored. Progress goes to numbered lines of RebuildProgress, and the abort flag is polled
 * between stages and every ProgressStep rows.
 */
#include "attendance/rebuild/DailyRebuildJob.h"

#include "attendance/AttendanceFormats.h"
#include "attendance/DayRowUpdates.h"
#include "attendance/rebuild/AttendanceTables.h"
#include "attendance/rebuild/DaySwipes.h"
#include "attendance/rebuild/RebuildProgress.h"
#include "attendance/rebuild/RebuildSources.h"
#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/model/DailyFile.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace gv::attendance::rebuild {

namespace {

constexpr int ProgressStep = 500;  // rows between counter updates

// Operator entries of a day row that a rebuild carries over.
struct Authorised {
    QString ATIMEIN, ATIMEOUT, REASONTIMEIN, REASONTIMEOUT;
};

class DailyJob {
public:
    // m_shifts starts from an empty list only so that it can be built; load() replaces it.
    DailyJob(db::Database& db, const DailyRequest& request, const QString& logFolder, RebuildProgress& progress,
             const std::atomic<bool>& abort)
        : m_db(db), m_request(request), m_logFolder(logFolder), m_p(progress), m_abort(abort),
          m_shifts(std::vector<ShiftRow>{})
    {
    }

    DailyJobResult run();

private:
    bool aborted() const { return m_abort.load(); }
    void load();
    bool rebuildDay(QDate day);  // false when aborted
    std::vector<DayRow> emptyRows(QDate day, QHash<QString, qsizetype>& rowOf);
    void collect(const QString& dateText, std::vector<DayRow>& rows, const QHash<QString, qsizetype>& rowOf);
    void carryOver(const QString& dateText, std::vector<DayRow>& rows, const QHash<QString, qsizetype>& rowOf);
    void applyStrays();
    bool leaveOn(const QString& date, const QString& cardNo);

    db::Database& m_db;
    const DailyRequest m_request;
    const QString m_logFolder;
    RebuildProgress& m_p;
    const std::atomic<bool>& m_abort;

    std::vector<CardHolder> m_holders;
    QSet<QString> m_holderCards;
    ShiftTable m_shifts;
    HolidayLists m_holidays;
    LeaveDays m_leave;
    std::vector<CardSwipes> m_strays;
    DailyJobResult m_result;
};

DailyJobResult DailyJob::run()
{
    // load() itself does not poll abort, so the flag is checked once it returns.
    load();
    if (aborted()) {
        m_result.aborted = true;
        return m_result;
    }
    const DayRange& range = m_request.range;
    m_p.set(1, m_p.tr(text::RebuildingEmpty));
    m_p.set(2, m_p.tr(text::From) + u' ' + formatCompactDate(range.from) + u' ' + m_p.tr(text::To) + u' ' +
                   formatCompactDate(range.to));
    m_p.set(5, m_p.tr(text::Searching));
    // An empty range visits no day. Each day commits on its own, so the days already done stay
    // written when a later day aborts.
    for (QDate day = range.from; !range.isEmpty() && day <= range.to; day = nextDay(day)) {
        if (aborted() || !rebuildDay(day)) {
            m_result.aborted = true;
            break;
        }
    }
    // Strays are applied only when every day completed.
    if (!m_result.aborted)
        applyStrays();
    m_p.set(3, m_p.tr(text::Retrieving));
    // The written count fills both numbers of "Updating N of N".
    m_p.set(4, m_p.tr(text::Updating) + QStringLiteral(" %1 ").arg(m_result.rowsWritten) + m_p.tr(text::Of) +
                   QStringLiteral(" %1").arg(m_result.rowsWritten));
    m_p.set(5, QString::number(m_result.rowsDeleted) + u' ' + m_p.tr(text::RowsAffected));
    return m_result;
}

void DailyJob::load()
{
    m_p.clear();
    m_p.set(1, m_p.tr(text::LoadingCardHolders));
    m_holders = loadCardHolders(m_db, [this](int count, const QString& card) {
        // Updates the lines at counts 1, 501, 1001 and so on.
        if (count % ProgressStep == 1) {
            m_p.set(3, card);
            m_p.set(4, QString::number(count));
        }
    });
    m_p.set(4, QString::number(m_holders.size()));
    for (const CardHolder& h : m_holders)
        m_holderCards.insert(h.T_CARDNO.trimmed());
    m_p.set(1, m_p.tr(text::LoadingHolidays));
    m_holidays = loadHolidays(m_db);
    m_shifts = loadShifts(m_db);
    m_leave = loadLeaveDays(m_db, m_request.range);
}

bool DailyJob::rebuildDay(QDate day)
{
    const QString dateText = formatDate(day);
    m_p.set(5, m_p.tr(text::Processing) + u' ' + dateText);
    m_p.set(1, m_p.tr(text::RebuildingEmpty));
    QHash<QString, qsizetype> rowOf;
    // rowOf maps a card number to the index of its row in rows.
    std::vector<DayRow> rows = emptyRows(day, rowOf);
    if (aborted())
        return false;

    m_p.set(1, m_p.tr(text::Collecting));
    m_p.set(3, m_p.tr(text::SearchingShort));
    collect(dateText, rows, rowOf);
    if (aborted())
        return false;

    for (DayRow& row : rows)
        finalizeDayRow(row);

    // carryOver has to run before the DELETE because it reads the authorised entries from the rows
    // that are about to be deleted.
    db::Transaction tx(m_db);
    carryOver(dateText, rows, rowOf);
    db::Query del(m_db, QStringLiteral("DELETE FROM %1 WHERE T_DATE = ?").arg(m_db.tableName(QStringLiteral("CCTIMECS"))));
    del.bind(0, dateText);
    m_result.rowsDeleted += del.execute();
    insertRows(m_db, QStringLiteral("CCTIMECS"), dayRowColumns(), rows);
    tx.commit();

    m_result.rowsWritten += int(rows.size());
    ++m_result.daysDone;
    return true;
}

std::vector<DayRow> DailyJob::emptyRows(QDate day, QHash<QString, qsizetype>& rowOf)
{
    const QString dateText = formatDate(day);
    const QString adding = m_p.tr(text::Adding);
    std::vector<DayRow> rows;
    rows.reserve(m_holders.size());
    rowOf.reserve(qsizetype(m_holders.size()));
    int counter = 0;
    for (const CardHolder& h : m_holders) {
        const QString card = h.T_CARDNO.trimmed();
        if (card.startsWith(u'E'))  // temporary number of an imported card holder: no card yet
            continue;
        rows.push_back(newDayRow(day, h, m_shifts, m_holidays, m_leave.contains(dateText, card)));
        if (!rowOf.contains(rows.back().CARDNO))  // the first of equal card numbers, as a key search finds it
            rowOf.insert(rows.back().CARDNO, qsizetype(rows.size() - 1));
        // Abort is polled every 500 rows. A break leaves a partial list, but rebuildDay then sees
        // aborted() and never writes it.
        if (++counter % ProgressStep == 0) {
            m_p.set(4, adding + QStringLiteral(" %1").arg(counter));
            if (aborted())
                break;
        }
    }
    m_p.set(4, adding + QStringLiteral(" %1").arg(counter));
    return rows;
}

void DailyJob::collect(const QString& dateText, std::vector<DayRow>& rows, const QHash<QString, qsizetype>& rowOf)
{
    const QString path = store::dailyFilePath(m_logFolder, *parseDate(dateText));
    if (!QFileInfo::exists(path))
        return;  // no file: the day has no swipes
    const QString updating = m_p.tr(text::Updating);
    int counter = 0;
    for (CardSwipes& group : readDaySwipes(path, &m_abort)) {
        // A group dated for another day is kept for applyStrays.
        if (group.date != dateText) {
            m_strays.push_back(std::move(group));
            continue;
        }
        const auto it = rowOf.constFind(group.cardNo);
        // Covers cards that have no holder, and holders whose number starts with 'E', which
        // emptyRows skipped.
        if (it == rowOf.constEnd())
            continue;  // no day row for the card
        DayRow& row = rows[std::size_t(it.value())];
        // Capture starts from the row's current TIMEIN and TIMEOUT, so several groups for one card
        // build on each other.
        const DayCapture capture = captureSwipes(
            m_request.mode, CapturedTimes{timeMinutes(row.TIMEIN), timeMinutes(row.TIMEOUT)}, group.swipes);
        // A capture that changes nothing is not counted as applied.
        if (!capture.changed)
            continue;
        applyCapture(row, capture, m_shifts, m_holidays, m_leave.contains(dateText, group.cardNo),
                     m_holderCards.contains(group.cardNo));
        ++m_result.swipesApplied;
        if (++counter % ProgressStep == 0)
            m_p.set(4, updating + QStringLiteral(" %1").arg(counter));
    }
    m_p.set(4, updating + QStringLiteral(" %1").arg(counter));
}

void DailyJob::carryOver(const QString& dateText, std::vector<DayRow>& rows, const QHash<QString, qsizetype>& rowOf)
{
    // Picks only rows with an authorised time other than '' or '00:00', or with a non-empty
    // reason. Ordering by GV_ROWID together with the done set keeps the earliest such row per
    // card.
    db::Query q(m_db, QStringLiteral("SELECT CARDNO, ATIMEIN, ATIMEOUT, REASONTIMEIN, REASONTIMEOUT FROM %1 "
                                     "WHERE T_DATE = ? AND (ATIMEIN NOT IN ('', '00:00') OR "
                                     "ATIMEOUT NOT IN ('', '00:00') OR REASONTIMEIN <> '' OR REASONTIMEOUT <> '') "
                                     "ORDER BY GV_ROWID")
                          .arg(m_db.tableName(QStringLiteral("CCTIMECS"))));
    q.bind(0, dateText);
    QSet<QString> done;
    for (q.open(); !q.eof(); q.next()) {
        const QString card = q.value(0).toString().trimmed();
        const auto it = rowOf.constFind(card);
        if (it == rowOf.constEnd() || done.contains(card))
            continue;
        done.insert(card);
        DayRow& row = rows[std::size_t(it.value())];
        const Authorised a{q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                           q.value(4).toString()};
        // Reasons are copied even when neither authorised time parses.
        row.REASONTIMEIN = a.REASONTIMEIN;
        row.REASONTIMEOUT = a.REASONTIMEOUT;
        const int in = timeMinutes(a.ATIMEIN);
        const int out = timeMinutes(a.ATIMEOUT);
        // The row is re-evaluated only when at least one authorised time parses.
        if (in != NoTime || out != NoTime)
            reevaluateDayRow(row, formatTime(in), formatTime(out), m_shifts, m_holidays,
                             m_leave.contains(dateText, card));
    }
}

bool DailyJob::leaveOn(const QString& date, const QString& cardNo)
{
    // Inside the requested range, the preloaded leave is used. Outside it, CLEAVECS is queried on
    // each call, because m_leave covers only the range.
    if (const std::optional<QDate> day = parseDate(date); day && m_request.range.contains(*day))
        return m_leave.contains(date, cardNo);
    db::Query q(m_db, QStringLiteral("SELECT T_CARDNO FROM %1 WHERE T_DATE = ? AND T_CARDNO = ?")
                          .arg(m_db.tableName(QStringLiteral("CLEAVECS"))));
    q.bind(0, date);
    q.bind(1, cardNo);
    q.open();
    // Any matching leave row means the card holder is on leave that day.
    return !q.eof();
}

void DailyJob::applyStrays()
{
    if (m_strays.empty())
        return;
    const QString table = m_db.tableName(QStringLiteral("CCTIMECS"));
    QStringList columns;
    for (const auto& column : dayRowColumns())
        columns << column.first;
    // The update binds by position, so the values array below has to list the same 15 members in
    // this same order.
    const QStringList changed{"TIMEIN",  "TIMEOUT", "T_SHIFT", "STATUS", "STATSTR", "EARLYIN", "EARLYOUT", "LATEIN",
                              "LATEOUT", "ICOMP",   "ABSENT",  "NONWORK", "OT",     "WORKEDH", "OTH"};
    QStringList assignments;
    for (const QString& c : changed)
        assignments << c + QStringLiteral(" = ?");

    db::Transaction tx(m_db);
    // GV_ROWID comes first; readDayRow reads by name, so its position does not matter. When a card
    // has several rows for a date, the first by GV_ROWID is taken.
    db::Query select(m_db, QStringLiteral("SELECT GV_ROWID, %1 FROM %2 WHERE T_DATE = ? AND CARDNO = ? ORDER BY GV_ROWID")
                               .arg(columns.join(u','), table));
    db::Query update(m_db, QStringLiteral("UPDATE %1 SET %2 WHERE GV_ROWID = ?").arg(table, assignments.join(u',')));
    for (const CardSwipes& group : m_strays) {
        select.bind(0, group.date);
        select.bind(1, group.cardNo);
        select.open();
        // A stray for a date and card with no stored row is dropped.
        if (select.eof())
            continue;
        DayRow row = readDayRow(select);
        const QVariant id = select.value(0);
        // Closed before the next group binds and reopens the same query.
        select.close();
        const DayCapture capture =
            captureSwipes(m_request.mode, CapturedTimes{timeMinutes(row.TIMEIN), timeMinutes(row.TIMEOUT)},
                          group.swipes);
        if (!capture.changed)
            continue;
        applyCapture(row, capture, m_shifts, m_holidays, leaveOn(group.date, group.cardNo),
                     m_holderCards.contains(group.cardNo));
        // Only rows dated inside the requested range are finalized; rows of other dates are
        // updated without finalizing.
        if (const std::optional<QDate> day = parseDate(row.T_DATE); day && m_request.range.contains(*day))
            finalizeDayRow(row);
        const DayRow* r = &row;
        const QString* values[] = {&r->TIMEIN,  &r->TIMEOUT,  &r->T_SHIFT, &r->STATUS, &r->STATSTR,
                                   &r->EARLYIN, &r->EARLYOUT, &r->LATEIN,  &r->LATEOUT, &r->ICOMP,
                                   &r->ABSENT,  &r->NONWORK,  &r->OT,      &r->WORKEDH, &r->OTH};
        int position = 0;
        for (const QString* v : values)
            update.bind(position++, v->isNull() ? QStringLiteral("") : *v);
        // The row id takes position 15, after the 15 SET values.
        update.bind(position, id);
        update.execute();
        ++m_result.swipesApplied;
    }
    // All stray updates commit together in this one transaction.
    tx.commit();
}

}  // namespace

DailyJobResult runDailyJob(db::Database& db, const DailyRequest& request, const QString& logFolder,
                           RebuildProgress& progress, const std::atomic<bool>& abort)
{
    DailyJob job(db, request, logFolder, progress, abort);
    return job.run();
}

}  // namespace gv::attendance::rebuild
