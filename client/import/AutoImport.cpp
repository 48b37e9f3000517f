/*
 * Imports the fixed-column daily files. readLines splits a file into lines, the ImportLines
 * parsers turn each line into a record or a refusal, and each record is posted into the card-user
 * or leave table one row at a time. Two scope guards frame every import: BulkImport holds the data
 * module's bulk flag and sends one change notice at the end, and IndexSwitch opens the table on
 * the index that findKey searches and then restores the previous index. Lookups for free temporary
 * cards, a staff code's card, Saturday hours and holidays go through SQL queries rather than the
 * open table. importFile refuses to start either import while the module is unconnected.
 */
#include "client/import/AutoImport.h"

#include "client/GardovaDB.h"
#include "client/import/ImportLines.h"
#include "common/Clock.h"
#include "common/MessageBoxes.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/db/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace gv::client::import {

namespace {

// Stored dates in both tables are text in this form, year first, so comparing them as text matches
// date order.
const QString DateFormat = QStringLiteral("yyyy/MM/dd");

// Sets the bulk-import flag for its life; on the way out, however it is
// taken, clears it and sends one table-changed notice when rows were written.
class BulkImport {
public:
    // Keeps a reference to the caller's count, not a copy, so the destructor sees every row
    // written up to the moment the scope is left, including when an exception leaves it.
    BulkImport(TGardovaDB& module, ClientTable table, const int& written)
        : m_module(module), m_table(table), m_written(written)
    {
        m_module.setBulkImport(true);
    }
    // Any error from the notice is swallowed because a destructor must not throw, and this one may
    // run during unwinding.
    ~BulkImport()
    {
        m_module.setBulkImport(false);
        if (m_written > 0) {
            try {
                m_module.announceChange(m_table);
            } catch (const std::exception&) {
                // the rows stand; the notice is only a courtesy to the server
            }
        }
    }
    BulkImport(const BulkImport&) = delete;
    BulkImport& operator=(const BulkImport&) = delete;

private:
    TGardovaDB& m_module;
    ClientTable m_table;
    const int& m_written;
};

// Opens the data module's table on an index for its life and puts the
// table's own index back afterwards.
class IndexSwitch {
public:
    // Saves the current index name before switching, so the destructor can put it back. Opens the
    // table first when it is closed.
    IndexSwitch(db::Table& t, const QString& index) : m_table(t), m_saved(t.indexName())
    {
        if (!t.isOpen())
            t.open();
        t.setIndexName(index);
    }
    ~IndexSwitch()
    {
        try {
            // An exception between insert or edit and post leaves the table in a pending state.
            // Cancelling drops the half-filled row, so restoring the index and moving to the first
            // row do not act on it. All errors are swallowed because this runs during unwinding.
            if (m_table.state() != db::Table::State::Browse && m_table.isOpen())
                m_table.cancel();
            m_table.setIndexName(m_saved);
            m_table.first();
        } catch (const std::exception&) {
        }
    }
    IndexSwitch(const IndexSwitch&) = delete;
    IndexSwitch& operator=(const IndexSwitch&) = delete;

private:
    db::Table& m_table;
    QString m_saved;
};

// Pads a card number with trailing blanks to six characters, so "1234" becomes "1234" followed by
// two blanks. A longer number is kept whole, not cut.
QString padCard(const QString& cardNo)
{
    return cardNo.leftJustified(6, u' ');
}

}  // namespace

TAutoImport::TAutoImport(TGardovaDB& module, IMessageBoxes& boxes, const IClock& clock)
    : m_module(module), m_boxes(boxes), m_clock(clock)
{
}

QString TAutoImport::dailyFile(ImportKind kind, const QString& folder, QDate day)
{
    const QString name = (kind == ImportKind::CardUser ? QStringLiteral("E") : QStringLiteral("L")) +
                         day.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".txt");
    return QDir(folder).filePath(name);
}

ImportResult TAutoImport::importFile(ImportKind kind, const QString& path)
{
    // Returns ok false, nothing written, and the single not-connected line. No box is shown.
    if (!m_module.isConnected()) {
        ImportResult r;
        r.lines << NotConnectedText;
        return r;
    }
    return kind == ImportKind::CardUser ? importCardUsers(path) : importLeave(path);
}

bool TAutoImport::readLines(const QString& path, QList<QByteArray>* lines, ImportResult* result)
{
    QFile f(path);
    // A missing path, a directory and an unreadable file all give the same box and result line,
    // and ok stays false.
    if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly)) {
        const QString text = FileText + u' ' + path + u' ' + NotExistText;
        m_boxes.error(Title, text);
        result->lines << text;
        return false;
    }
    // Lines are split on LF only and a trailing CR is cut from each, so CRLF and LF files read
    // alike. For example, "a\r\nb\r\n" splits into "a", "b" and "", and the empty tail is dropped,
    // leaving two lines. Only one trailing empty line is dropped, so inner blank lines stay and
    // keep the line numbers right.
    const QByteArray all = f.readAll();
    *lines = all.split('\n');
    for (QByteArray& l : *lines)
        if (l.endsWith('\r'))
            l.chop(1);
    // A final line end leaves nothing after it.
    if (!lines->isEmpty() && lines->last().isEmpty())
        lines->removeLast();
    return true;
}

bool TAutoImport::cardExists(const QString& cardNo)
{
    // True when any row of CUSERCS has exactly this card number.
    db::Query q(m_module.database(), QStringLiteral("SELECT T_CARDNO FROM ") +
                                         m_module.tableName(QStringLiteral("CUSERCS")) +
                                         QStringLiteral(" WHERE T_CARDNO = ?"));
    q.bind(0, cardNo);
    q.open();
    return !q.eof();
}

// Probes E<counter> upward and returns the first unused number without advancing the counter. The
// next call therefore starts from the same number and moves past it only once that card is found
// in the table. For example, with E1 and E2 taken and counter 1, it returns E3 and leaves counter
// at 3.
QString TAutoImport::nextTemporaryCard(int* counter)
{
    while (cardExists(QStringLiteral("E%1").arg(*counter)))
        ++*counter;
    return QStringLiteral("E%1").arg(*counter);
}

ImportResult TAutoImport::importCardUsers(const QString& path)
{
    ImportResult result;
    QList<QByteArray> lines;
    if (!readLines(path, &lines, &result))
        return result;

    bool refused = false;
    {
        // Declared before the IndexSwitch, so it is destroyed after it. The pending row is
        // cancelled and the index restored before the flag is cleared and the notice sent.
        const BulkImport bulk(m_module, ClientTable::User, result.written);
        db::Table& t = m_module.table(ClientTable::User);
        const IndexSwitch byStaff(t, QStringLiteral("I_STAFFC"));
        const QDate today = m_clock.now().date();
        // Shared by every new person in this file, so each search for a free temporary card
        // resumes where the last one stopped rather than at E1.
        int counter = 1;
        try {
            for (int i = 0; i < lines.size(); ++i) {
                // Blank lines are skipped without a result line but are still counted, so i + 1 is
                // the line number in the file.
                if (lines[i].trimmed().isEmpty())
                    continue;
                const auto parsed = parseCardUserLine(lines[i]);
                // A refused line is reported and marks the result not ok, but the import goes on
                // with the next line.
                if (const auto* r = std::get_if<LineRefusal>(&parsed)) {
                    result.lines << lineRefusalText(i + 1, *r);
                    refused = true;
                    continue;
                }
                const CardUserLine& u = std::get<CardUserLine>(parsed);
                const auto setParticulars = [&] {
                    t.setFieldText(QStringLiteral("T_STAFFN"), u.staffName);
                    t.setFieldText(QStringLiteral("T_DEPART"), u.department);
                    t.setFieldText(QStringLiteral("T_TITLE"), u.title);
                    t.setFieldText(QStringLiteral("T_ICNO"), u.icNo);
                    t.setFieldText(QStringLiteral("T_DOB"), u.birth);
                    t.setFieldText(QStringLiteral("T_SEX"), u.sex);
                    t.setFieldText(QStringLiteral("T_ACTIVE"), u.active ? QStringLiteral("Y") : QStringLiteral("N"));
                };
                // Searches by staff code on I_STAFFC. A known person gets only the particulars
                // updated; card, access, dates and PIN stay as they are.
                if (t.findKey({u.staffCode})) {
                    t.edit();
                    setParticulars();
                    t.post();
                } else {
                    // A new person gets a temporary E card, access and floor access 01, validity
                    // from today for 18 years and PIN 0000. The leading E is what the leave import
                    // checks to skip people with no card number yet.
                    const QString card = nextTemporaryCard(&counter);
                    t.insert();
                    t.setFieldText(QStringLiteral("T_CARDNO"), card);
                    t.setFieldText(QStringLiteral("T_STAFFC"), u.staffCode);
                    t.setFieldText(QStringLiteral("T_ACCESS"), QStringLiteral("01"));
                    t.setFieldText(QStringLiteral("T_FLRACC"), QStringLiteral("01"));
                    setParticulars();
                    t.setFieldText(QStringLiteral("T_SDATE"), today.toString(DateFormat));
                    t.setFieldText(QStringLiteral("T_EDATE"), today.addYears(18).toString(DateFormat));
                    t.setFieldText(QStringLiteral("T_PIN"), QStringLiteral("0000"));
                    t.post();
                }
                ++result.written;
            }
        } catch (const db::DbError& e) {
            // A database error ends the loop. Rows posted before it stay written and are still
            // counted for the notice.
            result.lines << e.message();
            refused = true;
        }
    }
    // Runs after the guards' scope has closed, so the bulk flag is already cleared and the table
    // notice sent.
    if (result.written > 0 && m_cardUsersChanged)
        m_cardUsersChanged();
    result.ok = !refused;
    return result;
}

QString TAutoImport::cardOfStaff(const QString& staffCode, bool* known)
{
    // Ordering by card fixes the choice when a staff code has several cards: the lowest card
    // number as text is taken. The result is trimmed of surrounding blanks.
    db::Query q(m_module.database(), QStringLiteral("SELECT T_CARDNO FROM ") +
                                         m_module.tableName(QStringLiteral("CUSERCS")) +
                                         QStringLiteral(" WHERE T_STAFFC = ? ORDER BY T_CARDNO"));
    q.bind(0, staffCode);
    q.open();
    *known = !q.eof();
    return *known ? q.fieldText(QStringLiteral("T_CARDNO")).trimmed() : QString();
}

bool TAutoImport::saturdayIsWorking()
{
    // Reads only the first row of CCTASET. If there is no row, Saturday is not a working day.
    db::Query q(m_module.database(), QStringLiteral("SELECT T_SATS, T_SATE FROM ") +
                                         m_module.tableName(QStringLiteral("CCTASET")));
    q.open();
    if (q.eof())
        return false;
    // A time counts as set when it is neither blank nor "00:00". Either the Saturday start or the
    // Saturday end being set makes Saturday a working day.
    const auto set = [](const QString& v) { return !v.trimmed().isEmpty() && v.trimmed() != u"00:00"; };
    return set(q.fieldText(QStringLiteral("T_SATS"))) || set(q.fieldText(QStringLiteral("T_SATE")));
}

QSet<QString> TAutoImport::holidays()
{
    QSet<QString> days;
    // Both holiday tables are merged. Only the first four characters of each stored date are kept
    // and are matched against the leave day written as "MMdd", so a holiday matches by its first
    // four characters in every year.
    for (const char* table : {"CHOL1", "CHOL2"}) {
        db::Query q(m_module.database(), QStringLiteral("SELECT T_DATE FROM ") +
                                             m_module.tableName(QLatin1String(table)));
        for (q.open(); !q.eof(); q.next())
            days.insert(q.fieldText(QStringLiteral("T_DATE")).trimmed().left(4));
    }
    return days;
}

ImportResult TAutoImport::importLeave(const QString& path)
{
    ImportResult result;
    QList<QByteArray> lines;
    if (!readLines(path, &lines, &result))
        return result;

    // Set up outside the try, so the flag is cleared and the notice sent on every return. This
    // includes the early returns for a declined question or reversed dates, counting whatever was
    // written before them.
    const BulkImport bulk(m_module, ClientTable::Leave, result.written);
    try {
        const bool saturday = saturdayIsWorking();
        const QSet<QString> holidayDays = holidays();
        db::Table& t = m_module.table(ClientTable::Leave);
        // Declared inside the try, so on a database error it is destroyed before the catch adds
        // the message. Its destruction cancels a pending row and restores the index.
        const IndexSwitch byCardAndDate(t, QStringLiteral("I_CARDNOANDDATE"));
        bool refused = false;
        for (int i = 0; i < lines.size(); ++i) {
            if (lines[i].trimmed().isEmpty())
                continue;
            const auto parsed = parseLeaveLine(lines[i]);
            if (const auto* r = std::get_if<LineRefusal>(&parsed)) {
                result.lines << lineRefusalText(i + 1, *r);
                refused = true;
                continue;
            }
            const LeaveLine& l = std::get<LeaveLine>(parsed);
            bool known = false;
            const QString card = cardOfStaff(l.staffCode, &known);
            // An unknown staff code is reported and the operator is asked what to do. Declining
            // ends the import with ok false; continuing marks the result refused and goes on to
            // the next line.
            if (!known || card.isEmpty()) {
                result.lines << lineRefusalText(
                    i + 1, {QStringLiteral("unknown staff code \"%1\"").arg(l.staffCode.trimmed())});
                if (!m_boxes.ask(InvalidStaffTitle,
                                 InvalidStaffText + u' ' + l.staffCode.trimmed() + u' ' + IsInvalidText, ContinueText))
                    return result;
                refused = true;
                continue;
            }
            // A card still starting with E is a temporary one from the card-user import. The line
            // is reported but not refused, so it leaves ok unchanged.
            if (card.startsWith(u'E')) {
                result.lines << QStringLiteral("Line %1 skipped: %2 has no card number yet").arg(i + 1).arg(card);
                continue;
            }
            // Reversed dates stop the whole import with an error box, unlike the other refusals,
            // and leave ok false.
            if (l.last < l.first) {
                m_boxes.error(Title, LeaveDateErrorText);
                result.lines << lineRefusalText(i + 1, {LeaveDateErrorText});
                return result;
            }
            // daysTo counts the days between the two dates, so a span of up to 366 calendar days
            // inclusive is allowed. A whole leap year is 365 days apart and is accepted; one day
            // more is refused.
            if (l.first.daysTo(l.last) >= MaxLeaveDays) {
                result.lines << lineRefusalText(i + 1, {QStringLiteral("leave of more than %1 days").arg(MaxLeaveDays)});
                refused = true;
                continue;
            }
            // Each day of the span is decided on its own. A day counts when the line posts leave,
            // the day is not a holiday, and it is Monday to Friday or a working Saturday. A
            // counted day is updated or inserted, a stored day that does not count is deleted, and
            // an absent day that does not count is left alone. For example, posting Friday to
            // Monday with Saturday off writes Friday and Monday and deletes any stored Saturday or
            // Sunday.
            for (QDate day = l.first; day <= l.last; day = day.addDays(1)) {
                const int weekday = day.dayOfWeek();  // 1 Monday .. 7 Sunday
                const bool holiday = holidayDays.contains(day.toString(QStringLiteral("MMdd")));
                const bool counts = l.post && !holiday && (weekday <= 5 || (weekday == 6 && saturday));
                const QString date = day.toString(DateFormat);
                const bool present = t.findKey({card, date});
                if (present && counts) {
                    t.edit();
                } else if (present) {
                    // A deletion counts as written for the notice, but it must skip the field
                    // setting and post below, hence the continue.
                    t.remove();
                    ++result.written;
                    continue;
                } else if (counts) {
                    t.insert();
                    // A new row carries two combined keys: the padded card followed by the date,
                    // and the date followed by the padded card. Card "12" gives "12" and four
                    // blanks, then the date.
                    t.setFieldText(QStringLiteral("T_INDEX"), padCard(card) + date);
                    t.setFieldText(QStringLiteral("T_INDEX2"), date + padCard(card));
                    t.setFieldText(QStringLiteral("T_CARDNO"), card);
                    t.setFieldText(QStringLiteral("T_DATE"), date);
                } else {
                    continue;
                }
                // Reached only for an edited or inserted row. Both take the line's particulars and
                // are posted.
                t.setFieldText(QStringLiteral("T_NAME"), l.name);
                t.setFieldText(QStringLiteral("T_DEPT"), l.department);
                t.setFieldText(QStringLiteral("T_JOB"), l.title);
                t.setFieldText(QStringLiteral("T_TYPE"), l.type);
                t.setFieldText(QStringLiteral("T_PAID"), l.paid);
                t.setFieldText(QStringLiteral("T_FULL"), l.full);
                t.post();
                ++result.written;
            }
        }
        // ok is set only here, after the loop, so every early return leaves it false.
        result.ok = !refused;
    } catch (const db::DbError& e) {
        result.lines << e.message();
        result.ok = false;
    }
    return result;
}

}  // namespace gv::client::import
