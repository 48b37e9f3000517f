#include "common/model/TextChecks.h"

namespace gv::model {

bool isDigits(const QString& text, int minChars)
{
    const qsizetype n = minChars < 0 ? text.size() : minChars;
    if (text.size() < n || text.trimmed().isEmpty())
        return false;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c < u'0' || c > u'9')
            return false;
    }
    return true;
}

int hexByte(QStringView text)
{
    auto nibble = [&](qsizetype i) {
        if (i >= text.size())
            return 0;
        const char16_t c = text.at(i).unicode();
        if (c >= u'0' && c <= u'9')
            return int(c - u'0');
        if (c >= u'A' && c <= u'F')
            return int(c - u'A' + 10);
        return 0;
    };
    return nibble(0) * 16 + nibble(1);
}

std::optional<int> digitsValue(const QString& text)
{
    if (text.isEmpty() || text.size() > 9 || !isDigits(text))
        return std::nullopt;
    return text.toInt();
}

}  // namespace gv::model
