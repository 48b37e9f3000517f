/*
 * Drives one log-in attempt. It reads the saved settings, fills the dialog with the
 * connection-list rows and repeats the dialog until it gets a non-blank user id or a cancel, then
 * logs on at the server whose address the chosen row gives. Only the first log-in of a run
 * connects the database and opens every table; later ones reuse the data source kept from it.
 * Every return goes through finish, so the settings are written whatever the outcome.
 */
#include "client/LoginSequence.h"

#include "client/ClientSettings.h"
#include "client/GardovaDB.h"
#include "client/ServerLink.h"
#include "common/db/DbError.h"

namespace gv::client {

TLoginSequence::TLoginSequence(TGardovaDB& module, IServerLinks& links, ILoginDialog& dialog, IMessageBoxes& boxes,
                               IOpenProgress* progress, TextTranslator translator)
    : m_module(module), m_links(links), m_dialog(dialog), m_boxes(boxes), m_progress(progress),
      m_tr(std::move(translator))
{
}

// Compares after trimming. An empty answer, or one starting "Connection Error", means the server
// was not reached; any text not listed counts as a refusal.
LoginOutcome TLoginSequence::outcomeOf(const QString& serverAnswer)
{
    const QString a = serverAnswer.trimmed();
    if (a == u"Wrong Password!")
        return LoginOutcome::WrongPassword;
    if (a == u"Already Logged On!")
        return LoginOutcome::AlreadyLoggedOn;
    if (a == u"User Not Found!")
        return LoginOutcome::UnknownUser;
    if (a.isEmpty() || a.startsWith(u"Connection Error"))
        return LoginOutcome::Unreachable;
    return LoginOutcome::Refused;
}

QString TLoginSequence::statusText() const
{
    if (!m_user.loggedIn)
        return QString();
    return tr(QStringLiteral("User")) + QStringLiteral(" : [%1]").arg(m_user.userId);
}

LoginResult TLoginSequence::run()
{
    const QString folder = m_module.programFolder();
    ClientSettings settings = ClientSettings::read(folder);
    const bool first = m_module.firstConnect();

    LoginDialogRequest request;
    request.userId = settings.userId;
    for (const db::Connection& c : m_module.connectionList().entries())
        request.dataSources << c.servId;
    // Later log-ins show the data source kept from the first one and cannot change it.
    request.dataSource = first ? settings.dataSourceName : m_dataSource;
    request.canChooseDataSource = first;

    std::optional<LoginEntry> entry;
    // An id of only spaces shows a notice and asks again with the typed id kept; the id goes into
    // the settings before this check, so even a blank one is saved.
    for (;;) {
        entry = m_dialog.ask(request);
        if (!entry)
            return finish({LoginOutcome::Cancelled, {}}, settings);
        settings.userId = entry->userId;
        request.userId = entry->userId;
        if (!entry->userId.trimmed().isEmpty())
            break;
        m_boxes.notice(Title, BlankUserText);
    }

    // Only the first log-in of a run chooses the data source.
    const QString dataSource = first ? entry->dataSource.trimmed() : m_dataSource;
    const std::optional<db::Connection> row = m_module.connectionList().find(dataSource);
    // A data source with no row gives an empty address, and the log-on is still sent to it.
    const QString address = row ? row->ipAddr.trimmed() : QString();
    settings.serverAddress = address;
    settings.dataSourceName = dataSource;

    const link::CommandReply reply = m_links.linkTo(address).logOn(entry->userId, entry->password);
    if (!reply.ok) {
        QString text = reply.text;
        // With no text from the link, the untranslated message reads "Connection Error : <address>
        // IP Address", which outcomeOf maps to Unreachable.
        if (text.isEmpty())
            text = tr(QStringLiteral("Connection Error :")) + u' ' + address + u' ' + tr(QStringLiteral("IP Address"));
        m_boxes.error(Title, text);
        // Tables a former log-in opened stay open for the next attempt.
        if (first)
            m_module.closeAllTables();
        return finish({outcomeOf(reply.text.isEmpty() ? text : reply.text), text}, settings);
    }

    if (first) {
        if (!m_module.chooseEngineAndConnect(*row))
            return finish({LoginOutcome::DatabaseFailed, TGardovaDB::ConnectFailedText}, settings);
        // If a table fails to open, every table is closed again, so a retry starts with none open;
        // m_dataSource is set only after all of them opened.
        try {
            m_module.openAllTables(m_progress);
        } catch (const db::DbError& e) {
            m_boxes.error(Title, e.message());
            m_module.closeAllTables();
            return finish({LoginOutcome::DatabaseFailed, e.message()}, settings);
        }
        m_dataSource = dataSource;
    }
    // Later log-ins also read the user from the database, on the connection the first log-in made.
    m_user = loadLoggedUser(m_module.database(), entry->userId);
    m_user.loggedIn = true;
    m_user.dataSource = m_dataSource;
    m_module.setLoggedInUserId(m_user.userId);
    return finish({LoginOutcome::LoggedIn, reply.text}, settings);
}

// Runs on every outcome, including cancel and failures, so the last typed id and data source are
// remembered.
LoginResult TLoginSequence::finish(LoginResult result, const ClientSettings& settings)
{
    settings.writeAfterLogin(m_module.programFolder());
    return result;
}

}  // namespace gv::client
