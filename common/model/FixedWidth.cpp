#include "common/model/FixedWidth.h"

namespace gv::model {

QString joinFixed(std::span<const QString> values, std::span<const int> widths)
{
    int total = 0;
    for (int w : widths)
        total += w;
    QString out;
    out.reserve(total);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const int w = widths[i];
        const QString v = i < values.size() ? values[i] : QString();
        if (v.size() >= w) {
            out.append(QStringView(v).left(w));
        } else {
            out.append(v);
            out.append(QString(w - v.size(), u' '));
        }
    }
    return out;
}

QStringList splitFixed(QStringView line, std::span<const int> widths)
{
    QStringList out;
    out.reserve(qsizetype(widths.size()));
    qsizetype pos = 0;
    for (int w : widths) {
        const QStringView field = pos < line.size() ? line.mid(pos, w) : QStringView();
        qsizetype n = field.size();
        while (n > 0 && field.at(n - 1) == u' ')
            --n;
        out.append(field.left(n).toString());
        pos += w;
    }
    return out;
}

}  // namespace gv::model
