/*
 * Turns a caught exception into text and passes it to the installed report, falling back to a Qt
 * warning.
 */
#include "common/ExceptionGuard.h"

#include "common/MessageBoxes.h"

#include <QtGlobal>

namespace gv {

QString ExceptionGuard::messageOf(std::exception_ptr e)
{
    try {
        // A null pointer skips the rethrow and gives "Unknown exception".
        if (e)
            std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return QString::fromUtf8(x.what());
    } catch (...) {
    }
    return QStringLiteral("Unknown exception");
}

void ExceptionGuard::report(const QString& message) noexcept
{
    try {
        if (m_report)
            m_report(message);
        else
            qWarning("%s", qUtf8Printable(message));
    } catch (...) {
        qWarning("%s", qUtf8Printable(message));
    }
}

ExceptionGuard::Report errorBoxReport(IMessageBoxes& boxes, const QString& title)
{
    // boxes is held by reference and must outlive the report.
    return [&boxes, title](const QString& message) { boxes.error(title, message); };
}

}  // namespace gv
