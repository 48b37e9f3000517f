/*
 * Runs the operator's session: log-in against a chosen data source, menu rights, password checks,
 * logout, exit and the clock-change check. Log-in drops the old connection, prepares the tables,
 * then checks the CSUSERCS row and loads the rights. Later password confirmations check the hash
 * cached at log-in or by changePassword. Events go to the transaction log as short codes and
 * errors to the message boxes, while each outcome tells the window what to do next.
 */
#include "server/session/ServerSession.h"

#include "common/Clock.h"
#include "common/MessageBoxes.h"
#include "common/db/DataSourceRegistry.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"
#include "common/db/Table.h"
#include "common/model/CodePageText.h"
#include "server/settings/ServerSettings.h"

#include <QDebug>

namespace gv::server {
namespace {

const QString kTitle = QString::fromLatin1(kServerTitle);

}  // namespace

// The clock-change watch takes its first baseline here, at construction.
TServerSession::TServerSession(QString programFolder, IMessageBoxes& boxes, ITransactionLog& log,
                               TServerSettings& settings, const IClock& clock)
    : m_folder(std::move(programFolder)), m_boxes(boxes), m_log(log), m_settings(settings), m_clock(clock),
      m_timeWatch(clock)
{
    // The default connector resolves the connection through the program folder's data source
    // registry. Its warnings pass through warnOnce, so each appears once per session.
    m_connect = [this](const db::Connection& c) {
        QStringList warnings;
        const db::DataSource source = db::DataSourceRegistry(m_folder).resolve(c.servId, c.dbEngine, &warnings);
        for (const QString& w : warnings)
            warnOnce(w);
        return std::make_unique<db::Database>(source);
    };
}

void TServerSession::warnOnce(const QString& text)
{
    // Texts already seen are kept for the session's lifetime. Without a sink, warnings go to
    // qWarning.
    if (m_warned.contains(text))
        return;
    m_warned << text;
    if (m_warn)
        m_warn(text);
    else
        qWarning().noquote() << text;
}

TServerSession::~TServerSession() = default;

const QStringList& TServerSession::tableSteps()
{
    static const QStringList steps{
        "1. Department Table",           "2. Job Title Table",           "3. Floor Zone Table",
        "4. Time Set Table",             "5. Card User Table",           "6. Controller Table",
        "7. Door Table",                 "8. System Parameter Table",    "9. Holiday Table",
        "10. Door Access Table",         "11. Floor Access Table",       "12. System User Table",
        "13. Menu Level Table",          "14. Menu Level Table",         "15. Time Attendance Setting Table",
        "16. Time Attendance Setting Table", "17. Time Zone Table",      "18. Site Table",
        "19. Shift Table"};
    return steps;
}

QStringList TServerSession::serverIds() const
{
    QStringList ids;
    for (const db::Connection& c : db::ConnectionList(db::ConnectionList::Kind::Server, m_folder).entries())
        ids << c.servId;
    return ids;
}

void TServerSession::error(const QString& text)
{
    m_boxes.error(kTitle, text);
}

QString TServerSession::userPanelText() const
{
    return tr(QStringLiteral("User")) + QStringLiteral(" : [%1]").arg(m_loggedIn ? m_op.userId : QString());
}

LoginOutcome TServerSession::login(const QString& servId, const QString& userIdIn, const QString& password)
{
    const QString userId = userIdIn.trimmed();
    // A blank ID and an ID the code page cannot hold both give BlankUserId, so the window asks
    // again.
    if (userId.isEmpty()) {
        error(QStringLiteral("Invalid User ID (Blank) !!"));
        return LoginOutcome::BlankUserId;
    }
    if (const QString refusal = model::codePageRefusal(userId); !refusal.isEmpty()) {
        error(refusal);  // it would reach the log and the INI file as '?'
        return LoginOutcome::BlankUserId;
    }

    // Connect anew at every log-in.
    m_db.reset();
    // The old connection is already gone here, so after a failed connect database() is nullptr. An
    // unknown servId is thrown as DbError and handled like any other connect failure.
    try {
        const db::ConnectionList list(db::ConnectionList::Kind::Server, m_folder);
        const auto entry = list.find(servId);
        if (!entry)
            throw db::DbError(QStringLiteral("no data source ") + servId);
        m_db = m_connect(*entry);
    } catch (const std::exception&) {
        m_db.reset();
        error(QString::fromLatin1(db::kConnectFailedText));
        return LoginOutcome::ConnectFailed;
    }

    try {
        const QStringList& steps = tableSteps();
        // Missing tables are created before empty ones are seeded. A DbError from any step here or
        // from checkUser gives DatabaseError.
        db::createMissingTables(*m_db);
        db::seedEmptyTables(*m_db);
        db::normaliseCodes(*m_db);
        db::securePasswordColumns(*m_db, m_policy);
        // Progress is reported only after the preparation has finished. The percent is 5 +
        // i*95/18, so step 1 shows 5, step 10 shows 52 and step 19 shows 100.
        for (int i = 0; i < steps.size(); ++i)
            if (m_progress)
                m_progress(steps[i], 5 + i * 95 / int(steps.size() - 1));
        return checkUser(userId, password);
    } catch (const db::DbError& e) {
        error(e.message());
        return LoginOutcome::DatabaseError;
    }
}

LoginOutcome TServerSession::checkUser(const QString& userId, const QString& password)
{
    db::Table users(*m_db, m_db->tableName(QStringLiteral("CSUSERCS")));
    users.setIndexName(QStringLiteral("I_USERID"));
    users.open();
    // The row found must carry exactly this ID once trimmed. Otherwise the user counts as unknown
    // and "S6" is logged.
    if (!users.findKey({userId}) || users.fieldText("T_USERID").trimmed() != userId) {
        m_log.addEvent(QStringLiteral("S6"), userId);
        error(QStringLiteral("Can not find User ID !!"));
        return LoginOutcome::UnknownUser;
    }
    db::StoredPassword stored;
    // The stored argument receives the hash that later confirmations are checked against.
    if (!db::verifyOperatorPassword(*m_db, users.fieldText("T_USERID"), password, m_policy, &stored)) {
        error(QStringLiteral("Incorrect password !!"));
        m_log.addEvent(QStringLiteral("S5"), userId);
        return LoginOutcome::WrongPassword;
    }
    // A correct password without T_REMOTE "Y" is refused with no log event.
    if (users.fieldText("T_REMOTE").trimmed() != u"Y") {
        error(QStringLiteral("Unauthorized Server Access !!"));
        return LoginOutcome::NoServerAccess;
    }

    m_op.userId = userId;
    m_op.name = users.fieldText("T_USERN").trimmed();
    m_op.passwordHash = stored.hash;
    m_op.menuKey = db::normaliseCode(users.fieldText("T_MENU").trimmed());
    m_loggedIn = true;
    m_log.addEvent(QStringLiteral("SG"), userId);
    // A menu key with no CMENUCS row gives an empty string, so every rights-controlled item is
    // off.
    m_rights = TMenuRights::fromServerMenu(readServerMenu(*m_db, m_op.menuKey).value_or(QString()));
    m_settings.saveUserId(userId);
    return LoginOutcome::LoggedIn;
}

bool TServerSession::confirmPassword(const QString& entered)
{
    // The check always fails, with the message, when nobody is logged in.
    if (m_loggedIn && db::hashMatches(m_op.passwordHash, db::withoutTrailingBlanks(entered)))
        return true;
    error(QStringLiteral("Wrong Password"));
    return false;
}

bool TServerSession::changePassword(const QString& password)
{
    if (!m_loggedIn || !m_db || !db::setOperatorPassword(*m_db, m_op.userId, password, m_policy))
        return false;
    // The hash is read back so that confirmPassword checks the new password. If the read gives
    // nothing, the old hash stays.
    if (const auto stored = db::readOperatorPassword(*m_db, m_op.userId))
        m_op.passwordHash = stored->hash;
    return true;
}

bool TServerSession::sqlScriptAllowed() const
{
    return m_loggedIn && m_sqlScriptEnabled && m_rights.allows(ServerMenuItem::SqlScript);
}

bool TServerSession::openSqlScript(const PasswordPrompt& prompt)
{
    if (!sqlScriptAllowed())
        return false;
    // A prompt that returns nothing means the operator cancelled: the result is false with no
    // message.
    const auto entered = prompt();
    return entered && confirmPassword(*entered);
}

LogoutOutcome TServerSession::logout(bool alarmPending, const PasswordPrompt& prompt)
{
    if (alarmPending) {
        error(QStringLiteral("Please acknowledge the alarm first !!"));
        return LogoutOutcome::AlarmPending;
    }
    const auto entered = prompt();
    if (!entered)
        return LogoutOutcome::Cancelled;
    if (!confirmPassword(*entered))
        return LogoutOutcome::WrongPassword;
    // "SH" is logged before m_op is cleared so that it still carries the user ID. The rights then
    // reset to all off.
    m_log.addEvent(QStringLiteral("SH"), m_op.userId);
    m_op = {};
    m_rights = {};
    m_loggedIn = false;
    return LogoutOutcome::LoggedOut;
}

ExitOutcome TServerSession::exitFromMenu(bool alarmPending, const PasswordPrompt& prompt, IPolling& polling,
                                         IStoreDrain& store)
{
    if (!m_boxes.ask(kTitle, QStringLiteral("Shut Down Gardova Server now?")))
        return ExitOutcome::NotConfirmed;
    return closeRequested(alarmPending, prompt, polling, store);
}

ExitOutcome TServerSession::closeRequested(bool alarmPending, const PasswordPrompt& prompt, IPolling& polling,
                                           IStoreDrain& store)
{
    if (alarmPending) {
        error(QStringLiteral("Please acknowledge the alarm first !!"));
        return ExitOutcome::AlarmPending;
    }
    const auto entered = prompt();
    if (!entered)
        return ExitOutcome::Cancelled;
    // A wrong password here is logged as "S5" with the clock's date and time, whereas logout logs
    // nothing for one.
    if (!confirmPassword(*entered)) {
        const QDateTime now = m_clock.now();
        model::TransInput in;
        in.code = QStringLiteral("S5");
        in.card = m_op.userId;
        in.date = now.toString(QStringLiteral("yyyy/MM/dd"));
        in.time = now.toString(QStringLiteral("hh:mm:ss"));
        m_log.add(in);
        return ExitOutcome::WrongPassword;
    }
    // Polling is switched off and stopped before the store is drained.
    polling.setPollingEnabled(false);
    polling.setPollingStarted(false);
    // Only the first confirmed exit records "SH", even if closing is requested again.
    if (!m_exitRecorded) {
        m_log.addEvent(QStringLiteral("SH"), m_op.userId);
        m_exitRecorded = true;
    }
    store.drain();
    return ExitOutcome::Close;
}

void TServerSession::shutdown(IClientManager& clients, IToneOutput& tones)
{
    tones.speakerOff();
    clients.disconnectAllClients();
}

bool TServerSession::checkClockChange()
{
    if (!m_timeWatch.check())
        return false;
    // The event carries the current operator's ID, which is empty when nobody is logged in.
    m_log.addEvent(QStringLiteral("Sx"), m_op.userId);
    return true;
}

}  // namespace gv::server
