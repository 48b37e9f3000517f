#pragma once

#include <QString>
#include <QStringList>

#include <initializer_list>
#include <span>

namespace gv::model {

// Widths count bytes of the installation's code page (common/CodePage.h): a
// line encodes to exactly the sum of the widths.

// Joins the values left-aligned, each padded with blanks or cut to its width
// ("%-Ns" that never overflows its column; a cut keeps whole characters).
// Missing values count as empty.
QString joinFixed(std::span<const QString> values, std::span<const int> widths);

// Cuts a line into fields by position and drops each field's trailing blanks
// (leading blanks are data). A line shorter than the layout yields empty
// trailing fields; characters beyond it are ignored.
QStringList splitFixed(QStringView line, std::span<const int> widths);

}  // namespace gv::model
