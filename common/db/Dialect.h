#pragma once

#include "common/db/DataSource.h"

#include <QString>

namespace gv::db {

// The engine-specific pieces of SQL text. Everything else the layer writes is
// plain SQL that all four engines accept.
class Dialect {
public:
    explicit Dialect(Engine engine) : m_engine(engine) {}
    Engine engine() const { return m_engine; }

    // The hidden row identity every shared table carries (see docs/schema.md).
    static constexpr const char* kRowId = "GV_ROWID";

    QString charType(int width) const;
    QString blobType() const;
    QString rowIdColumn() const;     // the column definition of kRowId
    // "SELECT <cols> FROM <from> <tail>" limited to n rows.
    QString selectLimited(const QString& cols, const QString& from, const QString& tail, int n) const;
    // A statement with one bound parameter (the table name as the catalogue
    // spells it) whose first row tells whether the table exists.
    QString tableExistsSql() const;
    QString catalogueName(const QString& table) const;
    bool createIndexIfNotExists() const;

private:
    Engine m_engine;
};

}  // namespace gv::db
