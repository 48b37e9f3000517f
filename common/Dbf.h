#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <vector>

namespace gv {
class IClock;
}

namespace gv::codepage {
class CodePage;
}

namespace gv::dbf {

// dBASE III/IV table files (.DBF, with a .DBT beside it for memo columns).
// Character data is in one code page on disk (the one the header's
// language-driver byte names; a new table takes the installation's, see
// common/CodePage.h); QString in memory. Widths count bytes.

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

// The bytes are not a table we can read (as opposed to a file that cannot be
// opened or written at all).
class DbfFormatError : public DbfError {
public:
    using DbfError::DbfError;
};

// Header constants we write (see docs/dbase-files.md).
inline constexpr std::uint8_t kVersion = 0x03;          // dBASE III/IV, no memo
inline constexpr std::uint8_t kVersionWithMemo = 0x83;  // dBASE III with .DBT
inline constexpr std::uint8_t kLanguageDriver1252 = 0x57;  // others: CodePage::languageDriver()

// One row as text: values in field order. Character values lose their
// trailing blanks when read; Date values read and write as "yyyymmdd";
// Logical as "T"/"F"/"" ; Numeric as the trimmed number text; Memo as the
// memo text. Character values longer than the field are cut to its width.
// On writing, an empty value leaves the field blank (Logical "?"); a Numeric
// value is formatted to the field's decimals, Logical accepts T/F/Y/N/?.
// A value that is not a number, a valid date or a logical, or a number too
// wide for its field, throws DbfError: cutting it would store another value.
struct Row {
    QStringList values;
    bool deleted = false;
};

class Table {
public:
    enum class Mode { ReadOnly, ReadWrite };

    // Creates (replacing any existing file) an empty table with these fields.
    static Table create(const QString& path, const std::vector<Field>& fields);
    // Opens an existing table; throws DbfError on a missing file or one that
    // cannot be opened, DbfFormatError on a truncated or malformed one.
    // A header record count larger than the file holds is cut to the whole
    // records present (headerRecordCount() keeps the declared figure).
    static Table open(const QString& path, Mode mode = Mode::ReadOnly);
    // Read-only table over bytes in memory (memo: the .DBT contents, if any).
    static Table openBytes(const QByteArray& dbf, const QByteArray& memo = {});

    Table(Table&&) noexcept;
    Table& operator=(Table&&) noexcept;
    ~Table();  // flushes and closes

    const QString& path() const;
    const std::vector<Field>& fields() const;
    int fieldIndex(const QString& name) const;  // without regard to case; -1 when absent
    std::uint32_t recordCount() const;          // including rows marked deleted
    std::uint32_t headerRecordCount() const;    // as the header said when opened
    int recordLength() const;                   // bytes, deletion flag included
    std::uint8_t languageDriver() const;
    const codepage::CodePage& codePage() const;  // of C and M values
    QDate lastUpdate() const;                   // header date (as of open or last write)

    // The date written into the header; the system clock unless set.
    void setClock(const IClock* clock);

    Row read(std::uint32_t recNo) const;        // 0-based; throws DbfError when out of range
    QString value(std::uint32_t recNo, const QString& field) const;
    bool isDeleted(std::uint32_t recNo) const;
    // The record as stored (deletion flag first); valid until the next call on this table.
    QByteArrayView recordBytes(std::uint32_t recNo) const;

    // Appended records are buffered and reach the file, together with the
    // header's record count, when the buffer fills, on flush() or close(),
    // and before any other operation on the table. The file is valid at every
    // moment: records are written before the count that covers them.
    void append(const QStringList& values);     // missing trailing values are blank
    // Appends a record of already encoded field bytes, recordLength() - 1 of
    // them (no deletion flag); for bulk writers. Memo columns are not checked.
    void appendRecord(QByteArrayView fieldBytes);
    void update(std::uint32_t recNo, const QStringList& values);
    void setValue(std::uint32_t recNo, const QString& field, const QString& value);
    void markDeleted(std::uint32_t recNo, bool deleted = true);
    void pack();   // removes rows marked deleted (rewrites the file, then replaces it)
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
