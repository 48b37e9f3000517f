/*
 * Turns each message box into one log line "[title] kind: text", shows CRLF breaks as " / " and
 * always returns false.
 */
#include "server/app/ConsoleBoxes.h"

namespace gv::app {

bool ConsolePresenter::present(const MessageRequest& r)
{
    // Indexed by the numeric value of r.kind, so the order here must follow the order of that
    // enum.
    static const char* const kinds[] = {"question (answered No)", "error", "notice"};
    QString text = r.text;
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" / "));
    m_write(QStringLiteral("[%1] %2: %3").arg(r.title, QString::fromLatin1(kinds[int(r.kind)]), text));
    return false;
}

}  // namespace gv::app
