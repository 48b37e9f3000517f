/*
 * Builds and runs the server. start() creates, in dependency order, the settings, error log, store
 * journal and queue, transaction builder, daily-file store, controller link, feed socket, client
 * manager with its command thread, monitor, session and rebuild worker. login() publishes the
 * session's data source to the shared source, the card directory and the rebuild worker.
 * activate() opens the buses and client links and starts the remaining timers. Timers on the
 * object's thread move online lines and queued records, worker threads reach that thread only
 * through post(), and shutdown() ends with draining the store.
 */
#include "server/core/ServerCore.h"

#include "common/CodePage.h"
#include "common/FileModes.h"
#include "common/IniFile.h"
#include "common/MessageBoxes.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Table.h"
#include "common/model/TransLines.h"
#include "link/proto/LinkAuth.h"
#include "controllers/CommandTable.h"
#include "server/housekeeping/DuplicateCards.h"
#include "server/store/LogFiles.h"
#include "server/settings/SoftwareSetting.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>

#include <algorithm>
#include <chrono>
#include <thread>

namespace gv::core {

// Only folder paths and timer intervals are set here. The online and store timers start in
// start(), the second and rebuild timers in activate().
TServerCore::TServerCore(ServerCoreConfig config, IMessageBoxes& boxes, const IClock& clock, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_boxes(boxes), m_clock(clock)
{
    const QDir folder(m_config.programFolder);
    m_logFolder = folder.filePath(QStringLiteral("Log"));
    m_exportFolder = folder.filePath(QStringLiteral("Export"));
    m_onlineTimer.setInterval(m_config.onlineIntervalMs);
    m_storeTimer.setInterval(m_config.storeIntervalMs);
    m_secondTimer.setInterval(m_config.secondIntervalMs);
    connect(&m_onlineTimer, &QTimer::timeout, this, [this] { processOnlineLines(); });
    connect(&m_storeTimer, &QTimer::timeout, this, [this] { writeQueuedRecords(); });
    connect(&m_secondTimer, &QTimer::timeout, this, [this] { secondTick(); });
    m_rebuildTimer.setInterval(m_config.rebuildScheduleIntervalMs);
    connect(&m_rebuildTimer, &QTimer::timeout, this, [this] { rebuildScheduleTick(); });
}

TServerCore::~TServerCore()
{
    // A core that was never shut down explicitly still shuts down and drains here; shutdown() does
    // nothing when not started or already done.
    shutdown();
}

QString TServerCore::spillPath() const
{
    return QDir(m_config.programFolder).filePath(QString::fromLatin1(SpillFileName));
}

// Records an older version left in its spill file go into the journal, with
// the note of the batch it was writing; the old file is then removed.
void TServerCore::takeOverOldSpill()
{
    const QString old = QDir(m_config.programFolder).filePath(QString::fromLatin1(OldSpillFileName));
    // The old file is taken over only into a journal that is open and empty, so records already in
    // the new journal are never mixed with the old file's. Otherwise the old file is left in
    // place.
    if (!QFileInfo::exists(old) || !m_spill->isOpen() || m_spill->size() > 0)
        return;
    model::FileRecordSpill spill(old);
    std::deque<model::TTransRecord> records;
    // The whole old file is read, from offset zero to its size. If it cannot be opened or read, it
    // is left untouched.
    if (!spill.isOpen() || !spill.read(0, spill.size(), records))
        return;
    // All old records go in as one group and the old mark is carried over. The old file is removed
    // only once both succeed.
    if (!m_spill->appendGroup(std::vector<model::TTransRecord>(records.begin(), records.end()), {}, {}) ||
        !m_spill->setMark(spill.mark()))
        return;
    QFile::remove(old);
}

void TServerCore::setToneOutput(server::IToneOutput* tones)
{
    // A null output falls back to the silent one, so m_tones is never null. The monitor and beeper
    // are given the object it points to when start() runs.
    m_tones = tones ? tones : &m_silent;
}

void TServerCore::message(const QString& text)
{
    // Without a handler, messages go to Qt's warning output.
    if (m_onMessage)
        m_onMessage(text);
    else
        qWarning().noquote() << text;
}

void TServerCore::post(std::function<void()> f)
{
    // A queued invocation: f runs later on this object's thread from its event loop, even when
    // called on that thread. The caller never waits for it.
    QMetaObject::invokeMethod(this, std::move(f), Qt::QueuedConnection);
}

TDebugLog::ErrorHandler TServerCore::errorLogFailedBox()
{
    // ERROR.LOG is written on worker threads; the box shows on the main thread.
    return [this](const QString& title, const QString& message) {
        // The title and message are copied into the posted closure, because the box shows after
        // the caller has returned.
        post([this, title, message] { m_boxes.error(title, message); });
    };
}

bool TServerCore::start(QString* error)
{
    // A second call succeeds without doing anything.
    if (m_started)
        return true;
    const QDir folder(m_config.programFolder);
    // Only an empty program folder, or a Log or Export folder that cannot be made, fails the
    // start. Later failures are told through message(), and the start still succeeds.
    if (m_config.programFolder.isEmpty() || !makePrivateFolder(m_logFolder) || !makePrivateFolder(m_exportFolder)) {
        if (error)
            *error = QStringLiteral("cannot use the program folder %1").arg(m_config.programFolder);
        return false;
    }

    m_settings = std::make_unique<server::TServerSettings>(m_config.programFolder);
    // A code page that cannot be applied is reported, and the start goes on with the server ini.
    if (QString why; !codepage::applySetting(m_settings->tavrinIniPath(), &why))
        message(why);
    m_ini = m_settings->loadServerIni();
    // The iteration count is raised to kMinIterations when the ini asks for fewer. The same policy
    // is used for client log-ons and for the session.
    const db::PasswordPolicy passwords{m_ini.keepPlainPasswords,
                                       std::max(m_ini.passwordIterations, db::PasswordPolicy::kMinIterations)};
    m_users.setPasswordPolicy(passwords);
    m_lang = std::make_unique<lang::TTSLEngine>(m_config.programFolder, lang::ProgramKind::Server);
    const auto tr = m_lang->translator();

    // ERROR.LOG sits in the program folder itself, not in Log; the communication module is given
    // the same path below.
    m_errorLog = std::make_unique<TDebugLog>(folder.filePath(QStringLiteral("ERROR.LOG")), m_clock, errorLogFailedBox());

    // Every queued record is kept in the journal until it is in its daily
    // file; records an earlier run left there are written first. A poll
    // reply's events go in with the unit's next number, and each unit is
    // asked first for the number the journal kept.
    m_spill = std::make_unique<store::TStoreJournal>(spillPath());
    if (!m_spill->isOpen())
        message(QStringLiteral("Store journal %1: %2").arg(spillPath(), m_spill->errorString()));
    else if (m_spill->droppedAtOpen() > 0)
        message(QStringLiteral("Store journal %1: %2 bytes of an unfinished last write dropped")
                    .arg(spillPath())
                    .arg(m_spill->droppedAtOpen()));
    takeOverOldSpill();
    // When the journal did not open, the queue runs without one, and no poll journal is installed
    // below.
    m_queue = std::make_unique<model::TransStoreQueue>(model::TransStoreQueue::DefaultCapacity,
                                                       m_spill->isOpen() ? m_spill.get() : nullptr);
    // The builder works on the core's own tables and on the session card directory, which finds
    // nothing until login() installs the database one.
    m_builder = std::make_unique<model::TransactionBuilder>(m_controllers, m_doors, m_cards, *m_queue, m_online,
                                                            m_clock);
    m_builder->setTranslator(tr);
    m_builder->setCommandNames(proto::commandNameOfLetter);
    m_log = std::make_unique<server::BuilderTransactionLog>(*m_builder);
    m_store = std::make_unique<store::TTransactionStore>(m_logFolder, *m_queue);
    m_store->setTranslator(tr);
    // Told once per failure and per damaged file moved aside: a line in
    // ERROR.LOG and an error box, shown after the tick (a box waits for its
    // operator; headless it is a line on standard error).
    m_store->setErrorHandler([this](const QString& e) {
        const QString text = QStringLiteral("Daily file: ") + e;
        m_errorLog->append(text);
        post([this, text] { m_boxes.error(QString::fromLatin1(server::kServerTitle), text); });
    });
    // The store's fallback day is today's date from the clock.
    m_store->setFallbackDay([this] { return m_clock.now().date(); });

    // The communication module: "SI".
    proto::CommSettings base;
    base.errorLogPath = folder.filePath(QStringLiteral("ERROR.LOG"));
    base.errorLogFailed = errorLogFailedBox();
    TIniFile tavrin(folder.filePath(QString::fromLatin1(server::TavrinIni::fileName)));
    proto::CommSettings comm = proto::readCommSettings(tavrin, base);
    // Each configured value replaces the one read from the ini, but only when it is set.
    if (m_config.collectorPort)
        comm.tcpPort = *m_config.collectorPort;
    if (m_config.datagramLocalPorts)
        comm.datagramLocalPorts = *m_config.datagramLocalPorts;
    if (m_config.datagramBindAddress)
        comm.datagramBindAddress = *m_config.datagramBindAddress;
    if (m_config.datagramRemotePort)
        comm.datagramRemotePort = *m_config.datagramRemotePort;
    if (m_config.timings)
        comm.timings = *m_config.timings;
    m_comm = std::make_unique<proto::TCommSys>(comm, m_controllers, *m_builder, m_clock);
    m_comm->setErrorHandler([this](const QString& e) { message(QStringLiteral("Controller link: ") + e); });
    if (m_spill->isOpen()) {
        m_pollJournal = std::make_unique<QueuePollJournal>(*m_queue);
        m_comm->setPollJournal(m_pollJournal.get());
        // The notes already in the journal give each unit's next sequence number, so polling
        // resumes from the last committed reply.
        m_comm->setResumeSequences(QueuePollJournal::resumeSequences(m_spill->notes()));
    }
    QString why;
    // A link that does not start is reported, and the start goes on without it.
    if (!m_comm->start(&why))
        message(QStringLiteral("Datagram link not open: ") + why);
    m_reloader = std::make_unique<TableReloader>(m_source, *m_comm, *m_builder, m_doors);
    m_reloader->setErrorHandler([this](const QString& e) { message(QStringLiteral("Reload: ") + e); });

    // The feed socket.
    if (m_config.feedPort >= 0) {
        // A configured address wins over the ini one. A null address or an unreadable allow-list
        // leaves the feed closed.
        const QHostAddress address = m_config.feedAddress.value_or(QHostAddress(m_ini.feedAddress));
        QString allowError;
        const auto allowed = parseAllowList(m_config.feedAllow.value_or(m_ini.feedAllow), &allowError);
        if (address.isNull()) {
            message(QStringLiteral("Transaction feed: not an address: %1").arg(m_ini.feedAddress));
        } else if (!allowed) {
            // An unreadable allow-list leaves the feed closed rather than open to all.
            message(QStringLiteral("Transaction feed: allow-list: ") + allowError);
        } else {
            m_feed = std::make_unique<TFeedServer>(m_feedQueue);
            m_feed->setAllowList(*allowed);
            m_feedHistory = std::make_unique<TFeedHistory>(m_logFolder);
            m_feed->setHistory(m_feedHistory.get());
            // Of the feed's log lines, only refusals become messages.
            connect(m_feed.get(), &TFeedServer::logLine, this, [this](const QString& line) {
                if (line.startsWith(QLatin1String("Refused ")))
                    message(QStringLiteral("Transaction feed: ") + line);
            });
            // A negative feed port leaves the feed off altogether. A port that cannot be opened is
            // reported, and the feed object is kept.
            if (!m_feed->start(quint16(m_config.feedPort), address))
                message(QStringLiteral("Transaction feed: port %1 cannot be opened").arg(m_config.feedPort));
        }
    }

    // The client manager, its command thread and its sockets (opened at activation).
    CoreServices::Actions actions;
    // These actions run the reloads and the duplicate check on this object; CoreServices gets
    // post() so that they run on this thread.
    actions.reloadControllers = [this] { m_reloader->reloadControllers(); };
    actions.reloadDoors = [this] { m_reloader->reloadDoors(); };
    actions.duplicateCardCheck = [this] { checkDuplicateCards(); };
    m_services = std::make_unique<CoreServices>(
        m_source, *m_comm, *m_builder, m_doors, m_logFolder, m_clock,
        [this](std::function<void()> f) { post(std::move(f)); }, std::move(actions));
    // An observer set before start() is handed on here; a later setPopulateObserver() passes it on
    // directly.
    m_services->setPopulateObserver(m_populateObserver);
    // Client and command events go straight into the builder.
    const auto events = [this](const model::TransInput& in) { m_builder->add(in); };
    link::ClientManagerSettings clientSettings;
    clientSettings.logOutTime = m_ini.logOutTime;
    clientSettings.suspendLimit = m_ini.suspendLimit;
    clientSettings.forgedLimit = m_ini.forgedLimit;
    clientSettings.commandQueueCapacity = m_config.commandQueueCapacity;
    // An unreadable allow-list or key file does not fail the start. It is kept in
    // m_linkGuardError, and activate() then refuses to open the links.
    configureClientGuard(clientSettings);
    clientSettings.serverFolder = QDir::toNativeSeparators(m_config.programFolder);
    m_manager = std::make_unique<link::ClientManager>(std::move(clientSettings), events, m_users, *m_services,
                                                      m_rebuildLink, m_comm.get(), m_clock);
    // Command waits block the command thread with a plain sleep.
    m_executor = std::make_unique<link::CommandExecutor>(*m_comm, events, m_ini.commandTimeOut, [](int ms) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    });
    m_commandThread = std::make_unique<link::CommandThread>(*m_manager, *m_executor);
    // The command thread runs from the start, while the client sockets open only in activate().
    m_commandThread->start();
    m_linkServer = std::make_unique<link::ClientLinkServer>(*m_manager, m_config.link);
    m_clients = std::make_unique<ClientsBinding>(*m_manager, *m_linkServer);
    m_polling = std::make_unique<PollingBinding>(*m_comm);
    m_drain = std::make_unique<StoreDrainBinding>(*m_store);

    m_monitor = std::make_unique<server::TMonitor>(*m_clients, m_doors, *m_reloader, m_feedQueue, *m_tones, *m_log);
    m_monitor->setTranslator(tr);
    m_beeper = std::make_unique<server::TBeeper>(*m_tones);
    m_session = std::make_unique<server::TServerSession>(m_config.programFolder, m_boxes, *m_log, *m_settings,
                                                         m_clock);
    m_session->setTranslator(tr);
    m_session->setPasswordPolicy(passwords);
    m_session->setSqlScriptEnabled(m_ini.sqlScript);
    m_session->setWarningSink([this](const QString& w) { message(w); });
    createRebuild(tr);
    // The client manager's error lines go to ERROR.LOG.
    m_manager->setErrorLog([log = m_errorLog.get()](const QString& line) { log->append(line); });

    // Lines and records flow from the start ("SI" is written at once).
    m_onlineTimer.start();
    m_storeTimer.start();
    m_started = true;
    return true;
}

server::LoginOutcome TServerCore::login(const QString& servId, const QString& userId, const QString& password)
{
    // Only a successful log-on with an open database changes anything here; every other outcome is
    // passed back untouched.
    const server::LoginOutcome outcome = m_session->login(servId, userId, password);
    if (outcome == server::LoginOutcome::LoggedIn && m_session->database()) {
        const db::DataSource source = m_session->database()->source();
        // The shared source is what CoreServices, DbSystemUsers and SessionRebuildJobs read on
        // their own threads.
        m_source.set(source);
        {
            // The card directory is swapped under the builder's lock, because the builder reads it
            // only while holding that lock.
            std::lock_guard lock(m_builder->lock());
            m_cards.install(std::make_unique<store::DbCardHolderDirectory>(source));
        }
        // The rebuild worker is started and set running at each successful log-on.
        m_rebuildWorker->start();
        m_rebuildWorker->setRunning(true);
    }
    return outcome;
}

server::LogoutOutcome TServerCore::logout(const server::PasswordPrompt& prompt)
{
    const server::LogoutOutcome outcome = m_session->logout(m_monitor->alarmState(), prompt);
    // Logging out only pauses the rebuild worker. The data source and card directory stay
    // installed until the next log-on replaces them.
    if (outcome == server::LogoutOutcome::LoggedOut)
        m_rebuildWorker->setRunning(false);
    return outcome;
}

void TServerCore::configureClientGuard(link::ClientManagerSettings& settings)
{
    // The error is cleared first, so an earlier error does not outlive a readable setting.
    m_linkGuardError.clear();
    QString allowError;
    const auto allowed = parseAllowList(m_config.clientAllow.value_or(m_ini.clientAllow), &allowError);
    // A readable allow-list goes into the settings; an unreadable one is kept as the guard error.
    if (allowed)
        settings.allowed = *allowed;
    else
        m_linkGuardError = QStringLiteral("allow-list: ") + allowError;
    const QString keyFile = m_config.linkKeyFile.value_or(m_ini.linkKeyFile);
    // With no key file configured, no link key is set.
    if (keyFile.isEmpty())
        return;
    // A relative name is one in the program folder.
    const link::LinkKeyFile key = link::loadLinkKey(QDir(m_config.programFolder).absoluteFilePath(keyFile));
    // A warning is reported, but the key is still used.
    if (!key.warning.isEmpty())
        message(key.warning);
    if (key.key.isEmpty()) {
        // An unreadable key file is both reported and kept, so activate() refuses the links.
        m_linkGuardError = key.error;
        message(QStringLiteral("Client links: ") + key.error);
        return;
    }
    settings.linkKey = key.key;
}

void TServerCore::createRebuild(const std::function<QString(const QString&)>& tr)
{
    const QDir folder(m_config.programFolder);
    // The worker and the automatic schedule both work on m_rebuild. The schedule reads the file
    // named by TavrinIni::fileName.
    m_rebuildProgress = std::make_unique<attendance::rebuild::RebuildProgress>(tr);
    m_rebuildJobs = std::make_unique<SessionRebuildJobs>(m_source, m_logFolder);
    m_rebuildPolls = std::make_unique<CommPollControl>(*m_comm);
    // Both sinks are called on the worker thread.
    const auto errorLine = [log = m_errorLog.get()](const QString& line) { log->append(line); };
    // A job failure shows as an error box posted to this thread.
    const auto jobFailed = [this](const QString& error) {
        post([this, error] { m_boxes.error(QString::fromLatin1(server::kServerTitle), error); });
    };
    m_rebuildWorker = std::make_unique<attendance::rebuild::RebuildWorker>(
        m_rebuild, *m_rebuildProgress, *m_rebuildJobs, *m_rebuildPolls, *m_log, errorLine, jobFailed);
    m_autoRebuild = std::make_unique<attendance::rebuild::AutoRebuildSchedule>(
        folder.filePath(QString::fromLatin1(server::TavrinIni::fileName)), m_rebuild, *m_log, m_clock, tr);
}

void TServerCore::stopRebuild()
{
    // The schedule timer stops first, so no scheduled tick runs while the worker stops.
    m_rebuildTimer.stop();
    if (m_rebuildWorker) {
        m_rebuildWorker->setRunning(false);
        m_rebuildWorker->stop();  // a running job is aborted and ends with its "St"/"Sv"
    }
}

bool TServerCore::rebuildScheduleTick()
{
    // Answers false before createRebuild() has run.
    return m_autoRebuild && m_autoRebuild->tick();
}

void TServerCore::openBuses(const BusPorts& ports)
{
    server::TavrinIni ini = m_settings->loadPorts();
    // Each entry's position is its bus number. A port for which comNumber() gives a number is
    // opened by that number, anything else as a trimmed device path. Blank entries are skipped.
    for (int bus = 0; bus < int(ports.port.size()); ++bus) {
        const QString& port = ports.port[std::size_t(bus)];
        if (port.trimmed().isEmpty())
            continue;
        const auto com = comNumber(port);
        const bool open = com ? m_comm->openSerialBus(bus, true, ports.baud, *com)
                              : m_comm->openSerialBusPath(bus, port.trimmed(), ports.baud);
        if (!open)
            message(QStringLiteral("Bus %1: port %2 cannot be opened").arg(bus).arg(port));
        // Only the COM numbers of buses 0 and 1 go to the ini, and they are saved even when the
        // port did not open. A path leaves the ini value unchanged.
        if (com && bus == 0)
            ini.bus1 = *com;
        if (com && bus == 1)
            ini.bus2 = *com;
    }
    m_settings->savePorts(ini);

    // The bus-0 choice is kept in the parameter row (T_PORT, one digit).
    const auto com0 = comNumber(ports.port[0]);
    db::Database* db = m_session->database();
    // If bus 0 is given by path, or there is no database, the parameter row is left alone.
    if (!com0 || !db)
        return;
    try {
        db::Table t(*db, db->tableName(QStringLiteral("CPARAMCS")));
        t.open();
        // An existing row is edited; an empty table gets no new row.
        if (t.hasRow()) {
            t.edit();
            t.setFieldText("T_PORT", QString::number(*com0));
            t.post();
        }
    } catch (const db::DbError& e) {
        message(QStringLiteral("Parameter table: ") + e.message());
    }
}

void TServerCore::readParameters()
{
    db::Database* db = m_session->database();
    // Without a database, the beep mode and automatic export stay as they were.
    if (!db)
        return;
    try {
        const server::SoftwareSetting s = server::loadSoftwareSetting(*db);
        m_beeper->setMode(s.beepMode);
        // An export time of 7:05 is kept as "07:05". When automatic export is off or the time is
        // invalid, the schedule is cleared.
        if (s.autoExport && s.exportTime.isValid()) {
            m_autoExportTime = s.exportTime.toString(QStringLiteral("HH:mm"));
            m_autoExport.emplace(QStringLiteral("1"), m_autoExportTime);
        } else {
            m_autoExport.reset();
            m_autoExportTime.clear();
        }
    } catch (const db::DbError& e) {
        // A database error while loading leaves the previous settings in place.
        message(QStringLiteral("Parameter table: ") + e.message());
    }
}

void TServerCore::setPopulateObserver(CoreServices::PopulateObserver observer)
{
    m_populateObserver = std::move(observer);
    if (m_services)
        m_services->setPopulateObserver(m_populateObserver);
}

void TServerCore::setExportTime(const QTime& time)
{
    // Ignored while automatic export is off, or for an invalid time.
    if (!m_autoExport || !time.isValid())
        return;
    m_autoExportTime = time.toString(QStringLiteral("HH:mm"));
    m_autoExport.emplace(QStringLiteral("1"), m_autoExportTime);
    // A day exported already is not exported again at the new time.
    if (m_lastExportDay.isValid())
        m_autoExport->done(m_lastExportDay);
}

void TServerCore::checkDuplicateCards()
{
    // Without a database, no check is made.
    if (db::Database* db = m_session->database()) {
        try {
            // m_duplicateCheck, when set, replaces the default check, which is given the message
            // boxes.
            if (m_duplicateCheck)
                m_duplicateCheck(*db);
            else
                server::checkDuplicateCards(*db, m_boxes);
        } catch (const db::DbError& e) {
            message(QStringLiteral("Duplicate card check: ") + e.message());
        }
    }
}

bool TServerCore::activate(const BusPorts& ports, QString* error)
{
    // Needs a started core and a logged-in session; a second call on an active core succeeds at
    // once.
    if (!m_started || !m_session->loggedIn()) {
        if (error)
            *error = QStringLiteral("not logged in");
        return false;
    }
    if (m_active)
        return true;
    // The buses open and polling is enabled before the link checks. A refused activation therefore
    // returns false with them already running; m_active stays false, and a later call runs every
    // step again.
    openBuses(ports);
    readParameters();
    m_comm->setPollingEnabled(true);
    QString why;
    // A client setting that cannot be read keeps the links closed rather than open to all.
    if (!m_linkGuardError.isEmpty()) {
        if (error)
            *error = QStringLiteral("client links: ") + m_linkGuardError;
        return false;
    }
    if (!m_linkServer->start(&why)) {
        if (error)
            *error = QStringLiteral("client links: ") + why;
        return false;
    }
    // Recorded so that shutdown() stops the link server only when it was started.
    m_linkOpen = true;
    // With the links open, the network is reset and the controller and door tables are loaded
    // before the duplicate check and the timers.
    m_comm->resetNetwork();
    m_reloader->reloadControllers();
    m_reloader->reloadDoors();
    checkDuplicateCards();
    m_secondTimer.start();
    m_rebuildTimer.start();
    m_active = true;
    return true;
}

int TServerCore::processOnlineLines()
{
    if (!m_monitor)
        return 0;
    // The monitor pulls lines through this callback. Each line taken is also decoded and handed to
    // m_onTransaction when that is set. Before start() nothing is read and zero is returned.
    return m_monitor->onlineTimerTick([this]() -> std::optional<QString> {
        auto line = m_online.takeLine();
        if (line && m_onTransaction)
            m_onTransaction(model::decodeOnlineLine(*line));
        return line;
    });
}

int TServerCore::writeQueuedRecords()
{
    // Returns zero before start().
    return m_store ? m_store->tick() : 0;
}

void TServerCore::secondTick()
{
    // Nothing runs before activation.
    if (!m_active)
        return;
    // The beeper's result is kept and is also handed to m_onBeeperTick.
    m_lastBeeperTick = m_beeper->tick(m_monitor->alarmState());
    if (m_onBeeperTick)
        m_onBeeperTick(m_lastBeeperTick);
    m_session->checkClockChange();
    if (m_autoExport) {
        // An invalid date means that no export is due.
        const QDate day = m_autoExport->due(m_clock.now());
        if (day.isValid()) {
            try {
                store::exportDay(store::TLogFiles(m_logFolder, m_exportFolder), day,
                                 [this] { m_log->addEvent(QStringLiteral("Sz")); });
            } catch (const std::exception& e) {
                // A failed export is reported, yet the day is still marked done, so it is not
                // tried again every second.
                message(QStringLiteral("Automatic export: ") + QString::fromLocal8Bit(e.what()));
            }
            m_autoExport->done(day);
            // The day is kept so that a new time in setExportTime() does not export it again.
            m_lastExportDay = day;
        }
    }
}

bool TServerCore::shutdown()
{
    // Runs once. Later calls, and calls before start(), return what the first drain gave.
    if (!m_started || m_shutDown)
        return m_drained;
    m_shutDown = true;
    m_onlineTimer.stop();
    m_storeTimer.stop();
    m_secondTimer.stop();
    // The timers and the rebuild stop first, so nothing new starts while the rest closes down.
    stopRebuild();

    m_comm->setPollingEnabled(false);
    // The window's exit recorded "SH" already.
    if (!m_session->exitRecorded())
        m_log->addEvent(QStringLiteral("SH"),
                        m_session->loggedIn() ? m_session->currentOperator().userId : QString());
    processOnlineLines();  // the clients still see "SH"
    // Records queued so far go to their files before the client links close.
    writeQueuedRecords();
    if (m_linkOpen)
        m_linkServer->stop();  // drops every client ("S1")
    m_commandThread->stop();
    if (m_feed)
        m_feed->stop();
    // "SJ" after the last poll; then every queued record goes to its file.
    m_comm->shutdown([this] {
        processOnlineLines();
        m_queue->close();
        m_drained = m_store->drain();
    });
    // Lines queued by the shutdown itself still reach the monitor.
    processOnlineLines();
    m_active = false;
    return m_drained;
}

}  // namespace gv::core
