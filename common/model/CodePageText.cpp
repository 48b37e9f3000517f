/*
 * Routes every conversion, width measure and fit check through codepage::current(), so all callers
 * follow the installation's one code-page setting.
 */
#include "common/model/CodePageText.h"

#include "common/CodePage.h"

namespace gv::model {

QByteArray toCodePage(const QString& text)
{
    return codepage::current().encode(text);
}

QByteArray toCodePage(const QString& text, qsizetype maxBytes)
{
    return codepage::current().encode(text, maxBytes);
}

QString fromCodePage(QByteArrayView bytes)
{
    return codepage::current().decode(bytes);
}

QString fitToWidth(const QString& text, qsizetype widthBytes)
{
    return codepage::current().fitted(text, widthBytes);
}

qsizetype codePageWidth(QStringView text)
{
    return codepage::current().byteLength(text);
}

bool textFitsCodePage(QStringView text)
{
    return codepage::current().fits(text);
}

QString codePageRefusal(QStringView text)
{
    const codepage::CodePage& cp = codepage::current();
    // misfits gives the characters that have no form in the page. The message quotes them with the
    // page's name.
    const QString bad = cp.misfits(text);
    if (bad.isEmpty())
        return {};
    return QStringLiteral("The characters \"%1\" cannot be stored in code page %2.").arg(bad, cp.name());
}

}  // namespace gv::model
