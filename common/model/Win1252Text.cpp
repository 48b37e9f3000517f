#include "common/model/Win1252Text.h"

#include "common/Win1252.h"

namespace gv::model {

QByteArray toWin1252(const QString& text)
{
    return win1252::encode(text);
}

QString fromWin1252(QByteArrayView bytes)
{
    return win1252::decode(bytes);
}

QString toWin1252Repertoire(const QString& text)
{
    // Fast path: ASCII and the Latin-1 letters need no change.
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!(u < 0x80 || (u >= 0xA0 && u <= 0xFF)))
            return fromWin1252(toWin1252(text));
    }
    return text;
}

}  // namespace gv::model
