/*
 * Joins and splits fixed-width lines whose column widths count bytes of the current code page.
 * With Windows-1252 every character is one byte, so both functions work on characters directly.
 * Any other code page goes through the CodePage object's fitting, byte lengths, encoding and
 * decoding.
 */
#include "common/model/FixedWidth.h"

#include "common/CodePage.h"

namespace gv::model {

QString joinFixed(std::span<const QString> values, std::span<const int> widths)
{
    int total = 0;
    for (int w : widths)
        total += w;
    const codepage::CodePage& cp = codepage::current();
    const bool singleByte = cp.isWindows1252();
    QString out;
    out.reserve(total);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const int w = widths[i];
        const QString v = i < values.size() ? values[i] : QString();
        // Fits v to w bytes of whole characters, then pads by the bytes still missing, so the
        // column is w bytes.
        if (!singleByte) {
            const QString f = cp.fitted(v, w);
            out.append(f);
            out.append(QString(w - cp.byteLength(f), u' '));
        } else if (v.size() >= w) {
            out.append(QStringView(v).left(w));
        } else {
            out.append(v);
            out.append(QString(w - v.size(), u' '));
        }
    }
    return out;
}

namespace {

// Only ' ' is dropped; other whitespace stays part of the field.
QString withoutTrailingBlanks(QStringView field)
{
    qsizetype n = field.size();
    while (n > 0 && field.at(n - 1) == u' ')
        --n;
    return field.left(n).toString();
}

}  // namespace

QStringList splitFixed(QStringView line, std::span<const int> widths)
{
    QStringList out;
    out.reserve(qsizetype(widths.size()));
    const codepage::CodePage& cp = codepage::current();
    if (!cp.isWindows1252()) {  // positions count bytes
        // The whole line is encoded once and fields are sliced by byte offset; a field that starts
        // beyond the end is empty.
        const QByteArray bytes = cp.encode(line);
        qsizetype pos = 0;
        for (int w : widths) {
            const QByteArrayView field = pos < bytes.size() ? QByteArrayView(bytes).sliced(pos).first(
                                                                  std::min<qsizetype>(w, bytes.size() - pos))
                                                            : QByteArrayView();
            out.append(withoutTrailingBlanks(cp.decode(field)));
            pos += w;
        }
        return out;
    }
    qsizetype pos = 0;
    for (int w : widths) {
        // mid clamps at the end, so a short line gives a shorter or empty field; e.g. widths {2,3}
        // on "ab c " give "ab" and "c".
        const QStringView field = pos < line.size() ? line.mid(pos, w) : QStringView();
        out.append(withoutTrailingBlanks(field));
        pos += w;
    }
    return out;
}

}  // namespace gv::model
