#pragma once

#include "common/db/Schema.h"

#include <QByteArray>
#include <QHash>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace gv::db {

class Database;

// A shared table opened on an index and walked in index order, one current
// row at a time, with the row editing of a desktop database engine. Every value
// reaches SQL as a bound parameter; table, column and index names come only
// from the schema.
//
// Rows in index order: by the index columns, equal keys in insertion order.
// Navigation while a row is being edited or inserted posts it first.
class Table {
public:
    enum class State { Inactive, Browse, Edit, Insert };
    using Calculated = std::function<QString(const Table&)>;

    // The name is bare or "dbo."-prefixed in any letter case; unknown names throw.
    Table(Database& db, const QString& tableName);
    ~Table();
    Table(const Table&) = delete;
    Table& operator=(const Table&) = delete;

    const TableDef& definition() const { return *m_def; }
    Database& database() const { return m_db; }
    QString tableName() const { return m_sqlName; }

    // A named index of the table (any letter case), or "" for natural order.
    void setIndexName(const QString& name);
    QString indexName() const { return m_indexName; }
    // Order by these columns instead of a named index.
    void setIndexFieldNames(const QStringList& columns);
    QStringList keyColumns() const { return m_keys; }

    // Reads only these columns (plus the index columns), as a program that
    // needs a few columns of a wide table declares them; an empty list reads
    // all. Any column may still be written. Reading a column outside the list
    // throws DbError.
    void setFieldNames(const QStringList& columns);

    // A read-only column computed from the current row.
    void addCalculatedField(const QString& name, Calculated fn);

    void open();   // and go to the first row
    void close();  // posts a pending edit
    bool isOpen() const { return m_state != State::Inactive; }
    State state() const { return m_state; }
    void refresh();  // re-reads the current row, or goes to the first when it is gone

    void first();
    void next();
    void last();
    bool eof() const { return m_eof; }   // past the last row, or no rows
    bool hasRow() const { return m_row.has_value(); }
    bool isEmpty();
    int recordCount();

    // Character and calculated columns as text; binary columns as bytes.
    QString fieldText(const QString& name) const;
    QByteArray fieldBytes(const QString& name) const;
    // Cuts the value to the column's width. Only while editing or inserting.
    void setFieldText(const QString& name, const QString& value);
    void setFieldBytes(const QString& name, const QByteArray& value);

    // Exact key on the current index (a leading part of the key may be given).
    // Found: the row becomes current. Not found: the position is unchanged.
    bool findKey(const QStringList& values);
    // The first row whose key is at or after the values; past the end the
    // last row becomes current.
    void findNearest(const QStringList& values);

    // What a post or a delete did to the database.
    enum class Change { Inserted, Edited, Deleted };
    // Called after each post that wrote a row and after each delete, with the
    // row's values per column (a deleted row's as they were).
    using ChangeListener = std::function<void(const Table&, Change, const QStringList& values)>;
    void setChangeListener(ChangeListener listener) { m_changeListener = std::move(listener); }

    // --- Pages of rows, for grids that load rows as they scroll. None of
    // these moves the current row; they need the table open.
    struct PageRow {
        qint64 id = 0;
        QStringList values;  // per column; "" for binary columns and columns not read
    };
    // Up to count rows in index order after the given row, from the first row when null.
    std::vector<PageRow> pageAfter(const PageRow* after, int count);
    // Up to count rows in index order just before the given row, the last rows when null.
    std::vector<PageRow> pageBefore(const PageRow* before, int count);
    // Up to count rows in index order from the first whose key is at or after
    // the values (a leading part of the key may be given).
    std::vector<PageRow> pageFrom(const QStringList& keyValues, int count);
    // The row of that id becomes current; false (position unchanged) when it is gone.
    bool gotoId(qint64 id);
    qint64 currentId() const { return m_row ? m_row->id : 0; }

    void insert();
    void append() { insert(); }
    void edit();
    void post();
    void cancel();
    void remove();      // the current row; the next row (or the new last) becomes current
    void emptyTable();  // removes every row

private:
    struct Row {
        qint64 id = 0;
        QStringList values;  // per column; "" for binary columns
        mutable std::map<int, QByteArray> bytes;  // binary columns read so far
    };

    QSqlQuery& prepared(const QString& sql);
    void execOrThrow(QSqlQuery& q, const QString& sql);
    // The SELECT of the read columns with an optional condition, order and limit.
    QString selectSql(const QString& where, const QString& order, int limit) const;
    std::vector<Row> fetch(const QString& where, const QVariantList& binds, const QString& order, int limit);
    std::vector<Row> fetchSql(const QString& sql, const QVariantList& binds);
    QString orderBy(bool descending = false) const;
    const QString& updateSql();
    // The condition's binds, and its text unless where is null.
    void afterCondition(const Row& row, QString* where, QVariantList* binds, bool before = false) const;
    void nearestCondition(const QStringList& values, QString* where, QVariantList* binds) const;
    static std::vector<PageRow> pageRows(std::vector<Row> rows);
    enum class PageKind { First, After, Before, Last, From };
    // The SELECT of a page, built once per kind, number of key values and
    // limit; where() gives its condition when it is built.
    const QString& pageSql(PageKind kind, int keyValues, int limit, const std::function<QString()>& where);
    void setCurrent(std::optional<Row> row);
    // The first of a non-empty read-ahead batch becomes current, the rest wait.
    void setBatch(std::vector<Row> rows);
    void fillBuffer();
    void checkOpen() const;
    void checkBrowse();
    int columnOrThrow(const QString& name) const;
    void buildSelectList();

    Database& m_db;
    const TableDef* m_def;
    QString m_sqlName;
    QString m_indexName;
    QStringList m_keys;
    std::vector<int> m_keyCols;
    QString m_selectList;
    std::vector<int> m_charCols;  // column indexes of the character columns read
    std::vector<bool> m_read;     // per column: read from the database
    QStringList m_fieldNames;     // empty: all columns
    // Statements that a walk or a look-up repeats, built once: they depend
    // only on the field list and the index.
    QHash<int, QString> m_findSql;  // find key SELECT per number of key values
    // Page SELECTs per kind, number of key values and row limit (pageSql).
    QHash<qint64, QString> m_pageSql;
    QString m_orderBy;
    QString m_firstSql;
    QString m_byIdSql;
    QHash<QByteArray, QString> m_updateSql;  // UPDATE per set of changed columns
    mutable QHash<QString, int> m_columnIndex;  // column names as callers spell them
    std::vector<std::pair<QString, Calculated>> m_calculated;
    ChangeListener m_changeListener;

    State m_state = State::Inactive;
    std::optional<Row> m_row;
    std::deque<Row> m_ahead;   // the rows after the current one, in order
    bool m_aheadComplete = false;
    bool m_eof = true;

    Row m_edit;
    std::vector<bool> m_dirty;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_queries;
};

}  // namespace gv::db
