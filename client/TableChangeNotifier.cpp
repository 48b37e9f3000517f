/*
 * Sends the Command code over the client link with the table name as its data and wait set to
 * false, so it does not wait for an answer.
 */
#include "client/TableChangeNotifier.h"

#include "link/client/ClientLink.h"

namespace gv::client {

void LinkTableChangeNotifier::tableChanged(const QString& tableName)
{
    m_link.sendCommand(QLatin1String(Command), tableName, false);
}

}  // namespace gv::client
