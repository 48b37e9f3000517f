#include "common/CsvLine.h"

#include "common/CodePage.h"

namespace gv {

QByteArray csvLine(const QStringList& values)
{
    QByteArray line;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            line += ',';
        QByteArray v = codepage::current().encode(values[i]);
        v.replace("\"", "\"\"");
        line += '"' + v + '"';
    }
    return line;
}

}  // namespace gv
