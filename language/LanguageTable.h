#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>
#include <vector>

namespace gv::dbf {
class Table;
}

namespace gv::lang {

// Language tables: dBASE files Languages/<name>.DBF with the character
// columns TAG_ID (English source text), MSG01 (display text), MSG02, MSG03
// (reserved), 60 bytes each. Every cell holds UTF-8 (the English sources are
// plain ASCII, which reads the same in any code page); a cell that is not
// valid UTF-8 is read as Windows-1252, as older tables were written.
// See docs/language-tables.md.

inline constexpr int CellWidth = 60;
inline const QString TagIdColumn = QStringLiteral("TAG_ID");
inline const QString Msg01Column = QStringLiteral("MSG01");
inline const QString Msg02Column = QStringLiteral("MSG02");
inline const QString Msg03Column = QStringLiteral("MSG03");

struct LanguageRow {
    LanguageRow() = default;
    LanguageRow(QString tag, QString display, QString reserved2 = {}, QString reserved3 = {})
        : tagId(std::move(tag)), msg01(std::move(display)), msg02(std::move(reserved2)), msg03(std::move(reserved3))
    {
    }

    QString tagId;
    QString msg01;
    QString msg02;
    QString msg03;
};

// UTF-8 of text, cut to at most width bytes without splitting a character,
// padded with blanks to width.
QByteArray encodeCell(const QString& text, int width = CellWidth);
// The cell's text without trailing blanks and NULs. Valid UTF-8 is decoded
// as such (a character cut short at the end of the cell is dropped), any
// other bytes as Windows-1252.
QString decodeCell(QByteArrayView bytes);

// Creates (replacing) a language table holding rows in order.
// Throws dbf::DbfError when the file cannot be written.
void writeLanguageTable(const QString& path, const std::vector<LanguageRow>& rows);
// Every row not marked deleted, in stored order, cells as decodeCell gives
// them. Throws dbf::DbfError for a missing or malformed file or one without
// TAG_ID and MSG01 columns; MSG02 and MSG03 may be absent.
std::vector<LanguageRow> readLanguageTable(const QString& path);
std::vector<LanguageRow> readLanguageTable(const dbf::Table& table);

}  // namespace gv::lang
