/*
 * Presents one schema table as a cursor that walks rows in key order using keyset paging. Each
 * read asks for up to 64 rows after the current (keys, row id) tuple and keeps the ones not yet
 * visited in m_ahead. Only the text columns in the field list (all of them when the list is empty)
 * and the key columns are selected. Binary columns are loaded per row only when asked for. open
 * moves from Inactive to Browse; edit and insert move to Edit or Insert, and post or cancel move
 * back, while any walk or find first posts a pending edit. Prepared queries are cached by SQL
 * text, and the page calls read rows without moving the cursor.
 */
#include "common/db/Table.h"

#include "common/db/Database.h"
#include "common/db/DbError.h"

#include <QSqlError>

#include <algorithm>

namespace gv::db {

namespace {

// A fetch that returns fewer than this many rows shows that nothing lies beyond it, so no further
// read is needed.
constexpr int kBatch = 64;  // rows read ahead while walking

QString rowId()
{
    return QLatin1String(Dialect::kRowId);
}

}  // namespace

Table::Table(Database& db, const QString& tableName) : m_db(db), m_def(&requireTable(tableName))
{
    m_sqlName = m_db.tableName(m_def->name);
    buildSelectList();
}

void Table::buildSelectList()
{
    // With no field list every column starts as read; otherwise every column starts unread and
    // only the listed ones are marked.
    m_read.assign(m_def->columns.size(), m_fieldNames.isEmpty());
    for (const QString& f : m_fieldNames)
        m_read[static_cast<size_t>(columnOrThrow(f))] = true;
    // Key columns are always read, because afterCondition and nearestCondition take their values
    // from the current row.
    for (int k : m_keyCols)
        m_read[static_cast<size_t>(k)] = true;
    m_charCols.clear();
    // The row id is always result column 0. fetchSql maps result column k + 1 to the column index
    // m_charCols[k], so this list and m_charCols must be built in the same order.
    QStringList cols{rowId()};
    for (size_t i = 0; i < m_def->columns.size(); ++i) {
        if (m_read[i] && m_def->columns[i].kind == ColumnKind::Char) {
            m_charCols.push_back(static_cast<int>(i));
            cols << m_def->columns[i].name;
        }
    }
    m_selectList = cols.join(QStringLiteral(", "));
    // The cached SQL texts embed the select list and the order, so they are rebuilt here. The find
    // and page caches are cleared so that they are rebuilt lazily.
    m_orderBy = orderBy();
    m_firstSql = selectSql(QString(), m_orderBy, kBatch);
    m_byIdSql = selectSql(rowId() + QStringLiteral(" = ?"), QString(), 1);
    m_findSql.clear();
    m_pageSql.clear();
}

void Table::setFieldNames(const QStringList& columns)
{
    // Every name is checked before anything changes, so a bad name throws and leaves the field
    // list as it was.
    for (const QString& c : columns)
        columnOrThrow(c);
    if (isOpen())
        checkBrowse();
    m_fieldNames = columns;
    buildSelectList();
    // Re-reads the current row, or the first row if it is gone, so the newly listed columns have
    // values.
    if (isOpen())
        refresh();
}

Table::~Table() = default;

// ---------------------------------------------------------------- set-up

void Table::setIndexName(const QString& name)
{
    // A blank name clears the keys, so rows are then ordered by row id only.
    if (name.trimmed().isEmpty()) {
        setIndexFieldNames({});
        return;
    }
    const IndexDef* ix = m_def->index(name);
    if (!ix)
        throw DbError(QStringLiteral("Index \"%1\" not found in table %2").arg(name, m_def->name));
    setIndexFieldNames(ix->columns);
    // Set after setIndexFieldNames, which clears it.
    m_indexName = ix->name;
}

void Table::setIndexFieldNames(const QStringList& columns)
{
    std::vector<int> cols;
    QStringList names;
    for (const QString& c : columns) {
        const int i = columnOrThrow(c);
        // Only text columns can be keys, because rows keep only text values in values, and the key
        // comparisons read them from there.
        if (m_def->columns[static_cast<size_t>(i)].kind != ColumnKind::Char)
            throw DbError(QStringLiteral("Column %1 cannot be a key").arg(c));
        cols.push_back(i);
        names << m_def->columns[static_cast<size_t>(i)].name;
    }
    if (isOpen())
        checkBrowse();
    m_keyCols = std::move(cols);
    m_keys = names;
    m_indexName.clear();
    buildSelectList();
    // The walk goes on from the current row in the new order.
    m_ahead.clear();
    m_aheadComplete = false;
}

void Table::addCalculatedField(const QString& name, Calculated fn)
{
    m_calculated.emplace_back(name, std::move(fn));
}

int Table::columnOrThrow(const QString& name) const
{
    // Resolved names are cached per table object, so later lookups skip the schema search.
    const auto cached = m_columnIndex.constFind(name);
    if (cached != m_columnIndex.constEnd())
        return *cached;
    const int i = m_def->columnIndex(name);
    if (i < 0)
        throw DbError(QStringLiteral("Field \"%1\" not found in table %2").arg(name, m_def->name));
    m_columnIndex.insert(name, i);
    return i;
}

// ---------------------------------------------------------------- SQL helpers

QSqlQuery& Table::prepared(const QString& sql)
{
    // One forward-only prepared query per distinct SQL text. The returned reference stays valid
    // until the entry is removed, either by a failed execution or by close.
    auto it = m_queries.find(sql);
    if (it == m_queries.end()) {
        auto q = std::make_shared<QSqlQuery>(m_db.connection());
        q->setForwardOnly(true);
        if (!q->prepare(sql))
            throw DbError(q->lastError().text().trimmed());
        it = m_queries.insert(sql, q);
    }
    return **it;
}

void Table::execOrThrow(QSqlQuery& q, const QString& sql)
{
    if (!q.exec()) {
        const QString msg = q.lastError().text().trimmed();
        m_queries.remove(sql);  // a failed statement may be unusable on some drivers
        throw DbError(msg);
    }
}

QString Table::orderBy(bool descending) const
{
    QStringList parts;
    const QString dir = descending ? QStringLiteral(" DESC") : QString();
    for (int c : m_keyCols)
        parts << m_def->columns[static_cast<size_t>(c)].name + dir;
    // The row id always ends the order, so two rows with equal keys still have a fixed order; the
    // tuple comparison in afterCondition depends on this.
    parts << rowId() + dir;
    return QStringLiteral("ORDER BY ") + parts.join(QStringLiteral(", "));
}

QString Table::selectSql(const QString& where, const QString& order, int limit) const
{
    // With where "T_NAME = ?" the tail becomes "WHERE T_NAME = ? ORDER BY …". With no where it is
    // just the order clause.
    const QString tail = (where.isEmpty() ? QString() : QStringLiteral("WHERE ") + where + QLatin1Char(' ')) + order;
    return m_db.dialect().selectLimited(m_selectList, m_sqlName, tail, limit);
}

std::vector<Table::Row> Table::fetch(const QString& where, const QVariantList& binds, const QString& order, int limit)
{
    return fetchSql(selectSql(where, order, limit), binds);
}

std::vector<Table::Row> Table::fetchSql(const QString& sql, const QVariantList& binds)
{
    QSqlQuery& q = prepared(sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds[i]);
    execOrThrow(q, sql);
    std::vector<Row> rows;
    // Values are sized to every column of the table. Columns that are not read, and binary ones,
    // stay null strings.
    const qsizetype n = static_cast<qsizetype>(m_def->columns.size());
    while (q.next()) {
        Row r;
        r.id = q.value(0).toLongLong();
        r.values.resize(n);
        for (size_t k = 0; k < m_charCols.size(); ++k)
            r.values[m_charCols[k]] = q.value(static_cast<int>(k) + 1).toString();
        rows.push_back(std::move(r));
    }
    q.finish();
    return rows;
}

// Rows after (or before) `row` in index order: the key sequence (keys, row
// id) compared as a tuple, spelled out so that every engine accepts it.
void Table::afterCondition(const Row& row, QString* where, QVariantList* binds, bool before) const
{
    // Worked example with keys (A, B) and a row holding a, b, id: the binds are a, a, a, b, a, b,
    // id. The where is A >= ? AND ((A > ?) OR (A = ? AND B > ?) OR (A = ? AND B = ? AND rowid >
    // ?)).
    QStringList names;
    QVariantList values;
    for (int c : m_keyCols) {
        names << m_def->columns[static_cast<size_t>(c)].name;
        values << row.values[c];
    }
    names << rowId();
    values << row.id;

    // The leading range lets the engine seek on the index.
    *binds << values[0];
    // The binds are built even when where is null, so callers with cached SQL get them without
    // building the text again. Their order must match the placeholders the text below produces.
    for (int i = 0; i < names.size(); ++i)
        for (int j = 0; j <= i; ++j)
            *binds << values[j];
    if (!where)
        return;
    const QString beyond = before ? QStringLiteral(" < ?") : QStringLiteral(" > ?");
    QStringList alternatives;
    for (int i = 0; i < names.size(); ++i) {
        QStringList terms;
        for (int j = 0; j < i; ++j)
            terms << names[j] + QStringLiteral(" = ?");
        terms << names[i] + beyond;
        alternatives << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    *where = names[0] + (before ? QStringLiteral(" <= ? AND (") : QStringLiteral(" >= ? AND (")) +
             alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// Any jump to a new current row makes the read-ahead buffer stale, so it is dropped and the next
// walk step fetches again.
void Table::setCurrent(std::optional<Row> row)
{
    m_row = std::move(row);
    m_eof = !m_row.has_value();
    m_ahead.clear();
    m_aheadComplete = false;
}

void Table::setBatch(std::vector<Row> rows)
{
    // rows must not be empty (front is taken); every caller checks this first. A short batch marks
    // the walk complete.
    const bool complete = rows.size() < static_cast<size_t>(kBatch);
    setCurrent(std::move(rows.front()));
    for (size_t i = 1; i < rows.size(); ++i)
        m_ahead.push_back(std::move(rows[i]));
    m_aheadComplete = complete;
}

// Needs a current row: the next batch starts strictly after its key tuple, in m_orderBy order.
void Table::fillBuffer()
{
    QString where;
    QVariantList binds;
    afterCondition(*m_row, &where, &binds);
    std::vector<Row> rows = fetch(where, binds, m_orderBy, kBatch);
    m_aheadComplete = rows.size() < static_cast<size_t>(kBatch);
    for (Row& r : rows)
        m_ahead.push_back(std::move(r));
}

void Table::checkOpen() const
{
    if (m_state == State::Inactive)
        throw DbError(QStringLiteral("Table %1 is not open").arg(m_def->name));
}

void Table::checkBrowse()
{
    checkOpen();
    // A pending edit is posted before any move, so a move can throw the post's error.
    if (m_state == State::Edit || m_state == State::Insert)
        post();
}

// ---------------------------------------------------------------- open, walk

void Table::open()
{
    // Browse is set first because first calls checkBrowse, which throws on an inactive table.
    m_state = State::Browse;
    first();
}

void Table::close()
{
    if (m_state == State::Edit || m_state == State::Insert)
        post();
    m_state = State::Inactive;
    m_row.reset();
    m_ahead.clear();
    m_eof = true;
    // Clearing the cache frees every prepared query; references from prepared are not valid after
    // this.
    m_queries.clear();
}

void Table::refresh()
{
    checkBrowse();
    if (m_row) {
        // Re-reads the current row by its id. If it was deleted meanwhile, the cursor falls back
        // to the first row.
        std::vector<Row> rows = fetchSql(m_byIdSql, {m_row->id});
        if (!rows.empty()) {
            setCurrent(std::move(rows.front()));
            return;
        }
    }
    first();
}

void Table::first()
{
    checkBrowse();
    std::vector<Row> rows = fetchSql(m_firstSql, {});
    if (rows.empty()) {
        setCurrent(std::nullopt);
        return;
    }
    setBatch(std::move(rows));
}

void Table::next()
{
    checkBrowse();
    // Without a current row, next only reports eof and reads nothing.
    if (!m_row) {
        m_eof = true;
        return;
    }
    // The buffer is refilled only when it is empty and the last fetch was full.
    if (m_ahead.empty() && !m_aheadComplete)
        fillBuffer();
    if (m_ahead.empty()) {
        m_eof = true;  // the last row stays current
        m_aheadComplete = true;
        return;
    }
    m_row = std::move(m_ahead.front());
    m_ahead.pop_front();
    m_eof = false;
}

void Table::last()
{
    checkBrowse();
    // Takes the single row at the end of the descending order. Marking the walk complete makes a
    // following next report eof without a query.
    std::vector<Row> rows = fetch(QString(), {}, orderBy(true), 1);
    setCurrent(rows.empty() ? std::nullopt : std::optional<Row>(std::move(rows.front())));
    m_aheadComplete = true;
}

bool Table::isEmpty()
{
    checkOpen();
    // Any one row at all, in no particular order, is enough to decide.
    return fetch(QString(), {}, QString(), 1).empty();
}

int Table::recordCount()
{
    checkOpen();
    // Counts every row of the table, whatever the field list or the cursor position.
    const QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + m_sqlName;
    QSqlQuery& q = prepared(sql);
    execOrThrow(q, sql);
    const int n = q.next() ? q.value(0).toInt() : 0;
    q.finish();
    return n;
}

// ---------------------------------------------------------------- fields

QString Table::fieldText(const QString& name) const
{
    // Calculated fields win over columns, match names without regard to case, and are evaluated on
    // each call.
    for (const auto& [calcName, fn] : m_calculated)
        if (calcName.compare(name, Qt::CaseInsensitive) == 0)
            return fn(*this);
    const int i = columnOrThrow(name);
    if (m_def->columns[static_cast<size_t>(i)].kind != ColumnKind::Char)
        throw DbError(QStringLiteral("Field %1 is binary").arg(name));
    // While editing, the edit buffer answers even for columns outside the field list. edit copies
    // the current row's values, so those columns are null strings unless they were set.
    if (m_state == State::Edit || m_state == State::Insert)
        return m_edit.values[i];
    // In Browse state an unread column throws rather than give a blank that looks like real data.
    if (!m_read[static_cast<size_t>(i)])
        throw DbError(QStringLiteral("Field %1 is not in the field list of %2").arg(name, m_def->name));
    return m_row ? m_row->values[i] : QString();
}

QByteArray Table::fieldBytes(const QString& name) const
{
    const int i = columnOrThrow(name);
    const ColumnDef& col = m_def->columns[static_cast<size_t>(i)];
    // Text columns are returned as their UTF-8 bytes.
    if (col.kind != ColumnKind::Binary)
        return fieldText(name).toUtf8();
    const bool editing = m_state == State::Edit || m_state == State::Insert;
    // Bytes set during this edit win. An inserted row with no bytes set gives an empty array, with
    // no query.
    if (editing && m_dirty[static_cast<size_t>(i)])
        return m_edit.bytes[i];
    if (!m_row || (editing && m_state == State::Insert))
        return QByteArray();
    auto it = m_row->bytes.find(i);
    if (it != m_row->bytes.end())
        return it->second;
    // Pictures and memos are read only when asked for.
    auto* self = const_cast<Table*>(this);
    const QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(col.name, m_sqlName, rowId());
    QSqlQuery& q = self->prepared(sql);
    q.bindValue(0, m_row->id);
    self->execOrThrow(q, sql);
    QByteArray bytes = q.next() ? q.value(0).toByteArray() : QByteArray();
    q.finish();
    m_row->bytes[i] = bytes;
    return bytes;
}

void Table::setFieldText(const QString& name, const QString& value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("Table %1 is not in edit or insert mode").arg(m_def->name));
    const int i = columnOrThrow(name);
    const ColumnDef& col = m_def->columns[static_cast<size_t>(i)];
    if (col.kind == ColumnKind::Binary) {
        setFieldBytes(name, value.toUtf8());
        return;
    }
    // Text is cut to the column's width: "abc" in a two-character column is stored as "ab". Binary
    // columns are passed on to setFieldBytes.
    m_edit.values[i] = value.left(col.width);
    m_dirty[static_cast<size_t>(i)] = true;
}

void Table::setFieldBytes(const QString& name, const QByteArray& value)
{
    if (m_state != State::Edit && m_state != State::Insert)
        throw DbError(QStringLiteral("Table %1 is not in edit or insert mode").arg(m_def->name));
    const int i = columnOrThrow(name);
    if (m_def->columns[static_cast<size_t>(i)].kind != ColumnKind::Binary) {
        setFieldText(name, QString::fromUtf8(value));
        return;
    }
    m_edit.bytes[i] = value;
    m_dirty[static_cast<size_t>(i)] = true;
}

// ---------------------------------------------------------------- find

bool Table::findKey(const QStringList& values)
{
    checkBrowse();
    // From one value up to as many values as there are key columns, matched against the leading
    // keys.
    if (values.isEmpty() || values.size() > static_cast<int>(m_keyCols.size()))
        throw DbError(QStringLiteral("Find key on %1: %2 values for %3 key columns")
                          .arg(m_def->name)
                          .arg(values.size())
                          .arg(m_keyCols.size()));
    QVariantList binds;
    for (int i = 0; i < values.size(); ++i)
        binds << values[i].left(m_def->columns[static_cast<size_t>(m_keyCols[static_cast<size_t>(i)])].width);
    // One SQL text is cached for each count of values, since only the binds change between calls.
    auto sql = m_findSql.find(static_cast<int>(values.size()));
    if (sql == m_findSql.end()) {
        QStringList terms;
        for (int i = 0; i < values.size(); ++i)
            terms << m_def->columns[static_cast<size_t>(m_keyCols[static_cast<size_t>(i)])].name + QStringLiteral(" = ?");
        sql = m_findSql.insert(static_cast<int>(values.size()),
                               selectSql(terms.join(QStringLiteral(" AND ")), m_orderBy, 1));
    }
    std::vector<Row> rows = fetchSql(*sql, binds);
    if (rows.empty())
        return false;
    // The first row in key order that matches becomes current. The buffer is empty afterwards, so
    // next fetches the rows that follow.
    setCurrent(std::move(rows.front()));
    return true;
}

void Table::findNearest(const QStringList& values)
{
    checkBrowse();
    if (values.isEmpty() || values.size() > static_cast<int>(m_keyCols.size()))
        throw DbError(QStringLiteral("Find nearest on %1: %2 values for %3 key columns")
                          .arg(m_def->name)
                          .arg(values.size())
                          .arg(m_keyCols.size()));
    QString where;
    QVariantList binds;
    nearestCondition(values, &where, &binds);
    // If no row is at or after the values, the last row becomes current (none on an empty table).
    std::vector<Row> rows = fetch(where, binds, m_orderBy, kBatch);
    if (rows.empty()) {
        last();
        return;
    }
    setBatch(std::move(rows));
}

// The rows whose key prefix is at or after the values, as a tuple.
void Table::nearestCondition(const QStringList& values, QString* where, QVariantList* binds) const
{
    // Worked example with keys (A, B) and values (x, y): the binds are x, x, x, y. The where is A
    // >= ? AND ((A > ?) OR (A = ? AND B >= ?)). Only the final prefix uses >=, so an exact match
    // is included.
    const int n = static_cast<int>(values.size());
    const auto column = [this](int j) -> const ColumnDef& {
        return m_def->columns[static_cast<size_t>(m_keyCols[static_cast<size_t>(j)])];
    };
    // The leading range lets the engine seek on the index.
    *binds << values.front().left(column(0).width);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j <= i; ++j)
            *binds << values[j].left(column(j).width);
    if (!where)
        return;
    QStringList alternatives;
    for (int i = 0; i < n; ++i) {
        QStringList terms;
        for (int j = 0; j <= i; ++j) {
            const bool lastTerm = j == i;
            const QString op = !lastTerm ? QStringLiteral(" = ?") : (i == n - 1 ? QStringLiteral(" >= ?") : QStringLiteral(" > ?"));
            terms << column(j).name + op;
        }
        alternatives << QLatin1Char('(') + terms.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    }
    *where = column(0).name + QStringLiteral(" >= ? AND (") + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// ---------------------------------------------------------------- pages

std::vector<Table::PageRow> Table::pageRows(std::vector<Row> rows)
{
    // Keeps only the id and the text values; any cached bytes are dropped.
    std::vector<PageRow> out;
    out.reserve(rows.size());
    for (Row& r : rows)
        out.push_back({r.id, std::move(r.values)});
    return out;
}

const QString& Table::pageSql(PageKind kind, int keyValues, int limit, const std::function<QString()>& where)
{
    // Packs the limit, the count of key values and the kind into one cache key: limit 20, two
    // values and kind k give (20 << 16) | (2 << 4) | k.
    const qint64 key = (qint64(limit) << 16) | (qint64(keyValues) << 4) | qint64(kind);
    auto it = m_pageSql.find(key);
    if (it == m_pageSql.end()) {
        const bool descending = kind == PageKind::Before || kind == PageKind::Last;
        // where is called only when the key is not cached, because the text depends on the count
        // of values and not on the values themselves.
        it = m_pageSql.insert(key, selectSql(where ? where() : QString(), descending ? orderBy(true) : m_orderBy, limit));
    }
    return *it;
}

std::vector<Table::PageRow> Table::pageAfter(const PageRow* after, int count)
{
    checkOpen();
    if (count <= 0)
        return {};
    // With no anchor row, the first page in key order is returned.
    if (!after)
        return pageRows(fetchSql(pageSql(PageKind::First, 0, count, {}), {}));
    const Row row{after->id, after->values, {}};
    QVariantList binds;
    // Only the binds are needed here; the text comes from the cache, or from the callback on a
    // miss.
    afterCondition(row, nullptr, &binds);
    const QString& sql = pageSql(PageKind::After, 0, count, [&] {
        QString where;
        QVariantList unused;
        afterCondition(row, &where, &unused);
        return where;
    });
    return pageRows(fetchSql(sql, binds));
}

std::vector<Table::PageRow> Table::pageBefore(const PageRow* before, int count)
{
    checkOpen();
    if (count <= 0)
        return {};
    QVariantList binds;
    std::function<QString()> where;
    // With no anchor row, the last page is read in descending order.
    const Row row = before ? Row{before->id, before->values, {}} : Row{};
    if (before) {
        afterCondition(row, nullptr, &binds, true);
        where = [&] {
            QString w;
            QVariantList unused;
            afterCondition(row, &w, &unused, true);
            return w;
        };
    }
    std::vector<PageRow> rows =
        pageRows(fetchSql(pageSql(before ? PageKind::Before : PageKind::Last, 0, count, where), binds));
    // The descending fetch is turned back into ascending order: rows read as 9, 8, 7 are returned
    // as 7, 8, 9.
    std::reverse(rows.begin(), rows.end());
    return rows;
}

std::vector<Table::PageRow> Table::pageFrom(const QStringList& keyValues, int count)
{
    checkOpen();
    if (keyValues.isEmpty() || keyValues.size() > static_cast<int>(m_keyCols.size()))
        throw DbError(QStringLiteral("Page from a key on %1: %2 values for %3 key columns")
                          .arg(m_def->name)
                          .arg(keyValues.size())
                          .arg(m_keyCols.size()));
    if (count <= 0)
        return {};
    QVariantList binds;
    nearestCondition(keyValues, nullptr, &binds);
    const QString& sql = pageSql(PageKind::From, int(keyValues.size()), count, [&] {
        QString where;
        QVariantList unused;
        nearestCondition(keyValues, &where, &unused);
        return where;
    });
    return pageRows(fetchSql(sql, binds));
}

bool Table::gotoId(qint64 id)
{
    checkBrowse();
    // An unknown id returns false and leaves the cursor where it was.
    std::vector<Row> rows = fetchSql(m_byIdSql, {id});
    if (rows.empty())
        return false;
    setCurrent(std::move(rows.front()));
    return true;
}

// ---------------------------------------------------------------- editing

void Table::insert()
{
    checkBrowse();
    // Every column starts as a null string and none is dirty, so posting at once inserts default
    // values.
    m_edit = Row{};
    for (size_t i = 0; i < m_def->columns.size(); ++i)
        m_edit.values << QString();
    m_dirty.assign(m_def->columns.size(), false);
    m_state = State::Insert;
}

void Table::edit()
{
    checkBrowse();
    if (!m_row)
        throw DbError(QStringLiteral("Table %1 has no current row to edit").arg(m_def->name));
    // Only the text values are copied. fieldBytes falls back to the current row for binary columns
    // not set in this edit.
    m_edit = Row{m_row->id, m_row->values, {}};
    m_dirty.assign(m_def->columns.size(), false);
    m_state = State::Edit;
}

void Table::cancel()
{
    // Nothing has been written, so dropping the state discards the edit buffer.
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
}

void Table::post()
{
    checkOpen();
    if (m_state != State::Edit && m_state != State::Insert)
        return;
    QStringList names;
    QVariantList binds;
    for (size_t i = 0; i < m_def->columns.size(); ++i) {
        // Only columns set during the edit are written. On insert, the columns not set take the
        // table's defaults.
        if (!m_dirty[i])
            continue;
        const ColumnDef& col = m_def->columns[i];
        names << col.name;
        if (col.kind == ColumnKind::Binary) {
            const QByteArray& b = m_edit.bytes[static_cast<int>(i)];
            // A null byte array is bound as a typed null.
            binds << (b.isNull() ? QVariant(QMetaType(QMetaType::QByteArray)) : QVariant(b));
        } else {
            // A cleared text is stored as an empty text, never as NULL.
            const QString& v = m_edit.values[static_cast<int>(i)];
            binds << (v.isNull() ? QVariant(QString(0, QChar())) : QVariant(v));
        }
    }
    const Engine engine = m_db.engine();
    const bool inserting = m_state == State::Insert;
    const bool writes = inserting || !names.isEmpty();
    if (m_state == State::Insert) {
        QString sql;
        if (names.isEmpty()) {
            sql = QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(m_sqlName);
        } else {
            QStringList marks;
            for (int i = 0; i < names.size(); ++i)
                marks << QStringLiteral("?");
            sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(m_sqlName, names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
        }
        // PostgreSQL and Firebird return the new row id through RETURNING; the other engines read
        // it from lastInsertId.
        const bool returning = engine == Engine::PostgreSQL || engine == Engine::Firebird;
        if (returning)
            sql += QStringLiteral(" RETURNING ") + rowId();
        QSqlQuery& q = prepared(sql);
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        execOrThrow(q, sql);
        qint64 id = 0;
        if (returning)
            id = q.next() ? q.value(0).toLongLong() : 0;
        else
            id = q.lastInsertId().toLongLong();
        q.finish();
        m_edit.id = id;
    } else if (!names.isEmpty()) {
        const QString& sql = updateSql();
        QSqlQuery& q = prepared(sql);
        for (int i = 0; i < binds.size(); ++i)
            q.bindValue(i, binds[i]);
        // The row id is bound after the SET values, in the position of the final placeholder.
        q.bindValue(static_cast<int>(binds.size()), m_edit.id);
        execOrThrow(q, sql);
        const int affected = q.numRowsAffected();
        q.finish();
        // No affected rows means the row id no longer exists. The state goes back to Browse first,
        // so the failed edit is dropped and does not stay pending.
        if (affected == 0) {
            m_state = State::Browse;
            throw DbError(QStringLiteral("Record in %1 was deleted by another user").arg(m_def->name));
        }
    }
    // The posted row gets the bytes set in this edit, plus the old row's cached bytes for the
    // other columns (emplace does not overwrite).
    Row posted{m_edit.id, m_edit.values, {}};
    for (const auto& [i, b] : m_edit.bytes)
        posted.bytes[i] = b;
    if (m_state == State::Edit && m_row)
        for (const auto& [i, b] : m_row->bytes)
            posted.bytes.emplace(i, b);
    m_state = State::Browse;
    // Copied before setCurrent moves the row away.
    const QStringList values = posted.values;
    setCurrent(std::move(posted));
    // An edit that changed nothing skips the listener, but the current row is still replaced and
    // the read-ahead dropped.
    if (writes && m_changeListener)
        m_changeListener(*this, inserting ? Change::Inserted : Change::Edited, values);
}

// The UPDATE of the changed columns, in column order.
const QString& Table::updateSql()
{
    // A mask such as "0101" for four columns with the second and fourth changed. One UPDATE text
    // is cached per mask.
    QByteArray changed(static_cast<qsizetype>(m_dirty.size()), '0');
    for (size_t i = 0; i < m_dirty.size(); ++i)
        if (m_dirty[i])
            changed[static_cast<qsizetype>(i)] = '1';
    auto it = m_updateSql.find(changed);
    if (it == m_updateSql.end()) {
        QStringList sets;
        for (size_t i = 0; i < m_dirty.size(); ++i)
            if (m_dirty[i])
                sets << m_def->columns[i].name + QStringLiteral(" = ?");
        it = m_updateSql.insert(changed, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                                             .arg(m_sqlName, sets.join(QStringLiteral(", ")), rowId()));
    }
    return *it;
}

void Table::remove()
{
    checkBrowse();
    if (!m_row)
        throw DbError(QStringLiteral("Table %1 has no current row to delete").arg(m_def->name));
    const QString sql = QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(m_sqlName, rowId());
    QSqlQuery& q = prepared(sql);
    q.bindValue(0, m_row->id);
    execOrThrow(q, sql);
    q.finish();
    const QStringList removed = m_row->values;
    // The following row becomes current; after the last one, the new last.
    if (m_ahead.empty() && !m_aheadComplete)
        fillBuffer();
    if (!m_ahead.empty()) {
        Row next = std::move(m_ahead.front());
        m_ahead.pop_front();
        m_row = std::move(next);
        m_eof = false;
    } else {
        // With nothing after it, the new last row becomes current; on a now empty table there is
        // none.
        last();
    }
    if (m_changeListener)
        m_changeListener(*this, Change::Deleted, removed);
}

void Table::emptyTable()
{
    // A pending edit is dropped, not posted, and no change listener is called.
    if (m_state == State::Edit || m_state == State::Insert)
        m_state = State::Browse;
    const QString sql = QStringLiteral("DELETE FROM ") + m_sqlName;
    QSqlQuery& q = prepared(sql);
    execOrThrow(q, sql);
    q.finish();
    setCurrent(std::nullopt);
}

}  // namespace gv::db
