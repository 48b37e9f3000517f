#pragma once

#include "attendance/rebuild/AutoRebuildSchedule.h"
#include "attendance/rebuild/RebuildProgress.h"
#include "attendance/rebuild/RebuildRequests.h"
#include "attendance/rebuild/RebuildWorker.h"
#include "common/Clock.h"
#include "common/DebugLog.h"
#include "common/model/ControllerTable.h"
#include "common/model/FileRecordSpill.h"
#include "common/model/TransRecord.h"
#include "common/model/TransStoreQueue.h"
#include "common/model/TransactionBuilder.h"
#include "controllers/CommSys.h"
#include "controllers/OnlineLineBuffer.h"
#include "language/TTSLEngine.h"
#include "link/server/ClientLinkServer.h"
#include "link/server/ClientManager.h"
#include "link/server/CommandExecutor.h"
#include "link/server/CommandThread.h"
#include "server/store/AutoExport.h"
#include "server/ServerInterfaces.h"
#include "server/feed/FeedQueue.h"
#include "server/feed/FeedServer.h"
#include "server/monitor/Monitor.h"
#include "server/session/ServerSession.h"
#include "server/settings/ServerSettings.h"
#include "server/store/StoreJournal.h"
#include "server/store/TransactionStore.h"
#include "server/core/QueuePollJournal.h"
#include "server/core/CoreBindings.h"
#include "server/core/CoreConfig.h"
#include "server/core/CoreServices.h"
#include "server/core/DbAdapters.h"
#include "server/core/RebuildBindings.h"
#include "server/core/SessionSource.h"
#include "server/core/TableReloader.h"

#include <QObject>
#include <QTime>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace gv {
class IMessageBoxes;
}
namespace gv::db {
class Database;
}

namespace gv::core {

// The running communication server without a user interface: owns and wires
// the store queue (with its spill file), the transaction builder, the
// communication module, the daily-file store, the feed, the client manager
// with its command thread, the monitor, the beeper and the operator session.
// Its timers run on the thread that created it, which must run a Qt event
// loop. Both front ends (window and headless) drive it the same way:
//
//   start()  -> "SI"         modules created, poll threads idle
//   login()  -> "SG"         database connected, tables created and seeded
//   activate(ports)          buses opened, polling, client links, timers
//   shutdown() -> "SH" .. "SJ", every queued record written
//
// Attendance rebuild requests from clients ("SR1".."SR4") and from the
// auto-rebuild schedule (ticked every minute once active) wait in
// rebuildRequests(); the rebuild worker runs them while an operator is
// logged on, with polling suspended, and stops before "SJ".
class TServerCore : public QObject {
    Q_OBJECT
public:
    using TransactionListener = std::function<void(const model::TOnlineTrans&)>;
    using MessageListener = std::function<void(const QString&)>;
    using BeeperListener = std::function<void(const server::TBeeper::Tick&)>;

    // The store queue's journal; records an older version left in its spill
    // file are taken over at the start.
    static constexpr const char* SpillFileName = "StoreQueue.jnl";
    static constexpr const char* OldSpillFileName = "StoreQueue.spl";

    TServerCore(ServerCoreConfig config, IMessageBoxes& boxes, const IClock& clock = SystemClock::instance(),
                QObject* parent = nullptr);
    ~TServerCore() override;
    TServerCore(const TServerCore&) = delete;
    TServerCore& operator=(const TServerCore&) = delete;

    // Creates the folders and the modules, records "SI". False (with the
    // reason) when the program folder cannot be used; a link that cannot be
    // opened is only reported to the message listener.
    bool start(QString* error = nullptr);
    // A successful log-in starts the rebuild worker (database open) and lets it run.
    server::LoginOutcome login(const QString& servId, const QString& userId, const QString& password);
    // The operator's logout (the session's rules); the rebuild worker waits
    // until the next log-in.
    server::LogoutOutcome logout(const server::PasswordPrompt& prompt);
    // After a successful log-in: opens the serial buses, writes the port
    // choice back, enables polling, opens the client links, starts the
    // timers, reloads controllers and doors and checks for duplicate cards.
    // False when the client links cannot be opened.
    bool activate(const BusPorts& ports, QString* error = nullptr);
    // Stops polling and the rebuild worker, records "SH" (unless the
    // session's exit did already), disconnects the clients, ends the
    // communication module ("SJ") and writes every queued record. True when
    // everything was written. Safe to call twice.
    bool shutdown();

    bool started() const { return m_started; }
    bool active() const { return m_active; }
    bool alarmPending() const { return m_monitor && m_monitor->alarmState(); }

    // Every transaction as the monitor takes it (core thread).
    void setTransactionListener(TransactionListener f) { m_onTransaction = std::move(f); }
    // Operational problems worth a log line (a bus that does not open). The
    // store's problems go to ERROR.LOG and an error box instead.
    void setMessageListener(MessageListener f) { m_onMessage = std::move(f); }
    // The beeper's tones; silent unless set. Must outlive the core.
    void setToneOutput(server::IToneOutput* tones);
    // Every beeper tick (once a second while active): the alarm panel's
    // colour and tone of that tick. Core thread.
    void setBeeperListener(BeeperListener f) { m_onBeeperTick = std::move(f); }
    const server::TBeeper::Tick& lastBeeperTick() const { return m_lastBeeperTick; }
    // How the duplicate card check runs, at activation and on a client's
    // "SCM" (core thread): by default with the message boxes only; the
    // window front end shows its "Reload Card User List" window.
    using DuplicateCheck = std::function<void(db::Database&)>;
    void setDuplicateCheck(DuplicateCheck f) { m_duplicateCheck = std::move(f); }
    // Told of each client's populate of the log-transaction table, on the
    // link's worker thread: the window front end shows its progress.
    void setPopulateObserver(CoreServices::PopulateObserver observer);
    // "Software Setting" changed the export time: used from the next tick.
    // Switching the export on or off takes effect at the next start.
    void setExportTime(const QTime& time);
    bool autoExportEnabled() const { return m_autoExport.has_value(); }
    QString autoExportTime() const { return m_autoExportTime; }

    // The timers' work, also callable directly.
    int processOnlineLines();
    int writeQueuedRecords();
    void secondTick();
    bool rebuildScheduleTick();

    const ServerCoreConfig& config() const { return m_config; }
    QString logFolder() const { return m_logFolder; }
    QString exportFolder() const { return m_exportFolder; }
    QString spillPath() const;
    const server::ServerIni& serverIni() const { return m_ini; }

    server::TServerSession& session() { return *m_session; }
    server::TMonitor& monitor() { return *m_monitor; }
    server::TBeeper& beeper() { return *m_beeper; }
    proto::TCommSys& comm() { return *m_comm; }
    link::ClientManager& clientManager() { return *m_manager; }
    link::ClientLinkServer& linkServer() { return *m_linkServer; }
    attendance::rebuild::RebuildRequests& rebuildRequests() { return m_rebuild; }
    const server::IRebuildStatus& rebuildStatus() const { return m_rebuild; }
    attendance::rebuild::RebuildProgress& rebuildProgress() { return *m_rebuildProgress; }
    attendance::rebuild::RebuildWorker& rebuildWorker() { return *m_rebuildWorker; }
    attendance::rebuild::AutoRebuildSchedule& autoRebuild() { return *m_autoRebuild; }
    TFeedServer* feedServer() { return m_feed.get(); }
    store::TTransactionStore& store() { return *m_store; }
    model::TransStoreQueue& storeQueue() { return *m_queue; }
    model::TransactionBuilder& builder() { return *m_builder; }
    server::ITransactionLog& transactionLog() { return *m_log; }
    server::IClientManager& clients() { return *m_clients; }
    server::IPolling& polling() { return *m_polling; }
    server::IStoreDrain& storeDrain() { return *m_drain; }
    TableReloader& reloader() { return *m_reloader; }
    model::DoorTable& doors() { return m_doors; }
    const SessionSource& dataSource() const { return m_source; }

private:
    void message(const QString& text);
    void post(std::function<void()> f);
    TDebugLog::ErrorHandler errorLogFailedBox();
    void openBuses(const BusPorts& ports);
    void readParameters();
    void checkDuplicateCards();
    void createRebuild(const std::function<QString(const QString&)>& tr);
    // The client allow-list and link key of the settings and options.
    void configureClientGuard(link::ClientManagerSettings& settings);
    void stopRebuild();
    void takeOverOldSpill();

    ServerCoreConfig m_config;
    IMessageBoxes& m_boxes;
    const IClock& m_clock;
    QString m_logFolder;
    QString m_exportFolder;
    server::ServerIni m_ini;
    TransactionListener m_onTransaction;
    MessageListener m_onMessage;

    std::unique_ptr<server::TServerSettings> m_settings;
    std::unique_ptr<lang::TTSLEngine> m_lang;
    std::unique_ptr<store::TStoreJournal> m_spill;
    std::unique_ptr<QueuePollJournal> m_pollJournal;
    std::unique_ptr<model::TransStoreQueue> m_queue;
    proto::OnlineLineBuffer m_online;
    model::ControllerTable m_controllers;
    model::DoorTable m_doors;
    SessionSource m_source;
    SessionCardDirectory m_cards;
    std::unique_ptr<model::TransactionBuilder> m_builder;
    std::unique_ptr<server::BuilderTransactionLog> m_log;
    std::unique_ptr<store::TTransactionStore> m_store;
    std::unique_ptr<proto::TCommSys> m_comm;
    std::unique_ptr<TableReloader> m_reloader;
    TFeedQueue m_feedQueue;
    std::unique_ptr<TFeedHistory> m_feedHistory;
    std::unique_ptr<TFeedServer> m_feed;
    DbSystemUsers m_users{m_source};
    attendance::rebuild::RebuildRequests m_rebuild;
    LinkRebuildRequests m_rebuildLink{m_rebuild};
    std::unique_ptr<CoreServices> m_services;
    CoreServices::PopulateObserver m_populateObserver;
    std::unique_ptr<link::ClientManager> m_manager;
    std::unique_ptr<link::CommandExecutor> m_executor;
    std::unique_ptr<link::CommandThread> m_commandThread;
    std::unique_ptr<link::ClientLinkServer> m_linkServer;
    std::unique_ptr<ClientsBinding> m_clients;
    std::unique_ptr<PollingBinding> m_polling;
    std::unique_ptr<StoreDrainBinding> m_drain;
    server::SilentToneOutput m_silent;
    server::IToneOutput* m_tones = &m_silent;
    std::unique_ptr<server::TMonitor> m_monitor;
    std::unique_ptr<server::TBeeper> m_beeper;
    std::unique_ptr<server::TServerSession> m_session;
    std::optional<store::TAutoExport> m_autoExport;
    QString m_autoExportTime;
    QDate m_lastExportDay;
    BeeperListener m_onBeeperTick;
    DuplicateCheck m_duplicateCheck;
    server::TBeeper::Tick m_lastBeeperTick;

    // The attendance rebuild; the worker goes before what it uses.
    std::unique_ptr<TDebugLog> m_errorLog;
    std::unique_ptr<attendance::rebuild::RebuildProgress> m_rebuildProgress;
    std::unique_ptr<SessionRebuildJobs> m_rebuildJobs;
    std::unique_ptr<CommPollControl> m_rebuildPolls;
    std::unique_ptr<attendance::rebuild::RebuildWorker> m_rebuildWorker;
    std::unique_ptr<attendance::rebuild::AutoRebuildSchedule> m_autoRebuild;

    QTimer m_onlineTimer;
    QTimer m_storeTimer;
    QTimer m_secondTimer;
    QTimer m_rebuildTimer;
    bool m_started = false;
    bool m_active = false;
    bool m_linkOpen = false;
    QString m_linkGuardError;  // an unreadable client allow-list or link key: the links stay closed
    bool m_shutDown = false;
    bool m_drained = false;
};

}  // namespace gv::core
