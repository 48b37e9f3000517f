/*
 * Adapts the common text checks to the model's call forms.
 */
#include "common/model/TextChecks.h"

#include "common/TextChecks.h"

namespace gv::model {

bool isDigits(const QString& text, int minChars)
{
    return text::leadingDigits(text, minChars < 0 ? int(text.size()) : minChars);
}

int hexByte(QStringView text)
{
    return text::hexByte(text.left(2).toString());
}

std::optional<int> digitsValue(const QString& text)
{
    // More than nine characters is refused, so toInt stays at or below 999,999,999 and fits an
    // int.
    if (text.size() > 9 || !isDigits(text))
        return std::nullopt;
    return text.toInt();
}

}  // namespace gv::model
