#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace gv::dbf {

// dBASE III/IV table files (.DBF, with a .DBT beside it for memo columns).
// Character data is Windows-1252 on disk; QString in memory.

enum class FieldType : char { Character = 'C', Numeric = 'N', Date = 'D', Logical = 'L', Memo = 'M' };

struct Field {
    QString name;  // at most 10 characters, stored upper-case
    FieldType type = FieldType::Character;
    int width = 10;     // C: 1..254, N: 1..20, D: 8, L: 1, M: 10
    int decimals = 0;   // N only
};

class DbfError : public std::runtime_error {
public:
    explicit DbfError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// One row as text: values in field order. Character values lose their
// trailing blanks when read; Date values read and write as "yyyymmdd";
// Logical as "T"/"F"/"" ; Numeric as the trimmed number text; Memo as the
// memo text. Values longer than the field are cut to its width.
struct Row {
    QStringList values;
    bool deleted = false;
};

class Table {
public:
    enum class Mode { ReadOnly, ReadWrite };

    // Creates (replacing any existing file) an empty table with these fields.
    static Table create(const QString& path, const std::vector<Field>& fields);
    // Opens an existing table; throws DbfError on a missing, truncated or malformed file.
    static Table open(const QString& path, Mode mode = Mode::ReadOnly);

    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    ~Table();  // flushes and closes

    const QString& path() const;
    const std::vector<Field>& fields() const;
    int fieldIndex(const QString& name) const;  // without regard to case; -1 when absent
    std::uint32_t recordCount() const;          // including rows marked deleted

    Row read(std::uint32_t recNo) const;        // 0-based; throws DbfError when out of range
    QString value(std::uint32_t recNo, const QString& field) const;

    void append(const QStringList& values);     // missing trailing values are blank
    void update(std::uint32_t recNo, const QStringList& values);
    void setValue(std::uint32_t recNo, const QString& field, const QString& value);
    void markDeleted(std::uint32_t recNo, bool deleted = true);
    void pack();   // removes rows marked deleted
    void zap();    // removes every row
    void flush();  // header and data on disk
    void close();

private:
    struct Impl;
    explicit Table(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> d;
};

// Deletes a table's .DBF and its companion files (.MDX, .DBT); missing files are fine.
void removeTable(const QString& path);

}  // namespace gv::dbf
