/*
 * Starts the client program and keeps every long-lived object on runClient's stack until the event
 * loop ends. It parses the command line, prepares the program folder, stops a second instance,
 * sets up language and message boxes, opens the database module and builds the server link
 * configuration. It then registers each menu path with the TWindowCatalogue as a lambda that opens
 * its window on demand. Next it shows the main window and runs the log-in loop. Only after the
 * first log-in succeeds does it build the live monitor and the floor-plan page, and fill the
 * std::function hooks that earlier windows call through.
 */
#include "client/ui/ClientProgram.h"

#include "client/AutoStartEntry.h"
#include "client/ClientSettings.h"
#include "client/GardovaDB.h"
#include "client/LoginSequence.h"
#include "client/LogoutSequence.h"
#include "client/MainMenu.h"
#include "client/PcSetting.h"
#include "client/ServerLink.h"
#include "client/ui/AttendanceEditorsMenu.h"
#include "client/ui/AutoImportWindow.h"
#include "client/PasswordChange.h"
#include "client/ui/AccessLevelWindow.h"
#include "client/ui/AntiPassbackWindow.h"
#include "client/ui/CardUserWindow.h"
#include "client/ui/ControllerListWindow.h"
#include "client/ui/DepartmentWindow.h"
#include "client/ui/DoorListWindow.h"
#include "client/ui/DoorSettingWindow.h"
#include "client/ui/FloorAccessWindow.h"
#include "client/ui/FloorZoneWindow.h"
#include "client/ui/GlobalDoorSettingWindow.h"
#include "client/ui/InterlockWindow.h"
#include "client/ui/JobTitleWindow.h"
#include "client/ui/SiteListWindow.h"
#include "client/ui/ChangePasswordDialog.h"
#include "client/ui/ChangePinWindow.h"
#include "client/ui/BeepToneOutput.h"
#include "client/ui/ClientMainWindow.h"
#include "archive/widgets/CompressFormRunner.h"
#include "client/ui/FloorPlanEditorWindow.h"
#include "client/ui/FloorPlanPanel.h"
#include "client/ui/SavingNoteWindow.h"
#include "client/ui/LiveMonitor.h"
#include "client/monitor/MonitorAdapters.h"
#include "client/ui/LoginWindow.h"
#include "client/ui/MenuGroupWindow.h"
#include "client/ui/OpenProgressWindow.h"
#include "client/ui/ReloadCardMemoryWindow.h"
#include "client/ui/AttendanceMenu.h"
#include "client/ui/ReportMenu.h"
#include "client/ui/SendDataWindow.h"
#include "client/ui/SingleInstance.h"
#include "client/ui/SoftwareSettingWindow.h"
#include "client/ui/SystemUserWindow.h"
#include "client/ui/HolidayWindow.h"
#include "client/ui/TimeSetWindow.h"
#include "client/ui/TimeZoneWindow.h"
#include "client/ui/TransmitParamWindow.h"
#include "client/ui/UpdateCardInfoWindow.h"
#include "common/CodePage.h"
#include "common/ExceptionGuard.h"
#include "config/CardUsers.h"
#include "config/ControllerNotices.h"
#include "config/TimeSetCache.h"
#include "common/FileModes.h"
#include "common/MessageBoxes.h"
#include "common/db/Database.h"
#include "common/widgets/GuardedApplication.h"
#include "common/widgets/PasswordDialog.h"
#include "common/widgets/QtMessagePresenter.h"
#include "common/widgets/WindowContext.h"
#include "download/ControllerRows.h"
#include "download/SendChannel.h"
#include "language/TTSLEngine.h"
#include "reports/widgets/ReportPreviewViewer.h"
#include "language/widgets/WindowTranslator.h"

#include <QAction>
#include <QCloseEvent>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QThread>

namespace gv::client {
namespace {

const QString kTitle = QStringLiteral("Gardova Client");

// Supplies the password that the log-out and exit sequences ask for, through a modal dialog;
// Cancel yields nullopt.
class PasswordEntry final : public IPasswordEntry {
public:
    explicit PasswordEntry(const ui::WindowContext& ui) : m_ui(ui) {}
    std::optional<QString> ask() override
    {
        ui::PasswordDialog d;
        if (m_ui.exec(d) != QDialog::Accepted)
            return std::nullopt;
        return d.password();
    }

private:
    const ui::WindowContext& m_ui;
};

// Closing the window is an exit: it needs the user's password.
class ExitFilter final : public QObject {
public:
    explicit ExitFilter(std::function<bool()> mayClose) : m_mayClose(std::move(mayClose)) {}
    // A Close that mayClose refuses is ignored and consumed, so the window stays open. After one
    // approved Close, later Close events pass without asking again.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Close && !m_closing) {
            if (!m_mayClose()) {
                event->ignore();
                return true;
            }
            m_closing = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> m_mayClose;
    bool m_closing = false;
};

// Default for --folder: GV_CLIENT_FOLDER when it is set and not empty, otherwise the current
// folder.
QString defaultFolder()
{
    const QString env = qEnvironmentVariable("GV_CLIENT_FOLDER");
    return env.isEmpty() ? QDir::currentPath() : env;
}

}  // namespace

int runClient(int& argc, char** argv)
{
    // Called first, before the application object exists and before the program folder or any
    // other file is made.
    useOwnerOnlyFileModes();
    ui::TGuardedWidgetApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Gardova CS Client"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Gardova management client."));
    p.addHelpOption();
    const QCommandLineOption folderOption(QStringLiteral("folder"),
                                          QStringLiteral("Program folder (default $GV_CLIENT_FOLDER, else the current folder)."),
                                          QStringLiteral("dir"), defaultFolder());
    const QCommandLineOption localOption(QStringLiteral("local-address"),
                                         QStringLiteral("Local address of the client's links (several clients on one machine)."),
                                         QStringLiteral("addr"), QStringLiteral("0.0.0.0"));
    const QCommandLineOption portsOption(QStringLiteral("client-ports"),
                                         QStringLiteral("Client command and transaction ports, e.g. 4010,4489."),
                                         QStringLiteral("cmd,trans"));
    const QCommandLineOption keyOption(QStringLiteral("link-key-file"),
                                       QStringLiteral("The installation's link key file (default [LinkKeyFile] Data of GVMSodbc.ini)."),
                                       QStringLiteral("file"));
    p.addOptions({folderOption, localOption, portsOption, keyOption});
    p.process(app);
    // A relative --folder is resolved once against the current folder, and only the absolute path
    // is used from here on.
    const QString folder = QDir(p.value(folderOption)).absolutePath();

    QtMessagePresenter presenter;
    BeepSound sound;
    MessageBoxes boxes(presenter, &sound);
    const ScopedExceptionReport exceptions(app, errorBoxReport(boxes, kTitle));
    // Without the program folder the run ends with exit code 1.
    if (!makePrivateFolder(folder)) {
        boxes.error(kTitle, QStringLiteral("Cannot create the program folder ") + folder);
        return 1;
    }

    // A second start in the same folder returns 0 at once. listen lets such starts ask this
    // instance to raise its window, through raiseRequested below.
    SingleInstance instance(folder);
    if (instance.otherInstanceRunning())
        return 0;
    instance.listen();

    // A code-page setting that cannot be applied is reported, but the start goes on.
    if (QString why; !codepage::applyFolderSetting(folder, &why))
        boxes.error(kTitle, why);
    lang::TTSLEngine language(folder, lang::ProgramKind::Client);
    lang::WindowTranslationFilter translation(language);
    // Installed on the application, so windows of every kind pass through the translation filter.
    app.installEventFilter(&translation);
    boxes.setTranslator(language.translator());
    const ui::WindowContext ui(boxes, kTitle);

    TGardovaDB module(folder, boxes);
    const ClientSettings settings = ClientSettings::read(folder);
    link::ClientLinkConfig linkConfig;
    linkConfig.localAddress = p.value(localOption);
    // Server ports are read from the settings file as text; toUInt yields 0 for text that is not a
    // number.
    linkConfig.serverCommandPort = std::uint16_t(settings.commandPort.toUInt());
    linkConfig.serverTransactionPort = std::uint16_t(settings.pollPort.toUInt());
    // --client-ports needs exactly two comma-separated parts, e.g. "4010,4489" gives command port
    // 4010 and transaction port 4489. Any other count of parts is ignored and the config keeps its
    // own values.
    if (p.isSet(portsOption)) {
        const QStringList ports = p.value(portsOption).split(u',');
        if (ports.size() == 2) {
            linkConfig.clientCommandPort = std::uint16_t(ports[0].toUInt());
            linkConfig.clientTransactionPort = std::uint16_t(ports[1].toUInt());
        }
    }
    // The --link-key-file option wins over the settings file, and a relative name is resolved in
    // the program folder. An empty key after loading ends the run with exit code 1. A warning is
    // shown but does not stop the start. With no key file at all, linkKey is left unset.
    if (const QString keyFile = p.isSet(keyOption) ? p.value(keyOption) : settings.linkKeyFile; !keyFile.isEmpty()) {
        const link::LinkKeyFile key = link::loadLinkKey(QDir(folder).absoluteFilePath(keyFile));
        if (key.key.isEmpty()) {
            boxes.error(kTitle, key.error);
            return 1;
        }
        if (!key.warning.isEmpty())
            boxes.notice(kTitle, key.warning);
        linkConfig.linkKey = key.key;
    }
    ClientLinkProvider links(linkConfig);
    module.setNotifier(&links);
    // While the tables load, the link's poll thread leaves the online buffer alone.
    module.setLoadingListener([&links](bool loading) {
        // links.link() is null until a log-in connects, so nothing is marked busy before then. The
        // listener is replaced after the first log-in by one that also informs the monitor.
        if (link::ClientLink* l = links.link())
            l->setBusy(loading);
    });

    LoginWindow loginWindow(module.connectionList(), ui);
    OpenProgressWindow openProgress;
    TLoginSequence login(module, links, loginWindow, boxes, &openProgress, language.translator());
    PasswordEntry passwordEntry(ui);

    TWindowCatalogue catalogue;
    ClientMainWindow window(catalogue, boxes);
    // A request from another start restores the window from minimized and brings it to the front.
    QObject::connect(&instance, &SingleInstance::raiseRequested, &window, [&window] {
        window.showNormal();
        window.raise();
        window.activateWindow();
    });

    // Runs after every successful log-in, so the menus, status text and caption follow the user
    // who just logged in.
    const auto afterLogin = [&] {
        window.applyRights(enabledMenuItems(login.user().rights));
        window.setLoggedIn(true);
        window.setUserText(login.statusText());
        window.setCompany(loadPcSetting(module.database()).company);
    };
    // Each attempt first enables every menu, so applyRights starts from a full set. With mayGiveUp
    // true, the first failed attempt returns false. With false, it repeats until someone logs in,
    // as after Log Out.
    const auto loginLoop = [&](bool mayGiveUp) {
        for (;;) {
            window.enableAllMenus();
            const LoginResult r = login.run();
            if (r.outcome == LoginOutcome::LoggedIn) {
                afterLogin();
                return true;
            }
            if (mayGiveUp)
                return false;
        }
    };

    // These hooks stay empty until the live monitor exists after the first log-in, and every
    // caller tests them before calling.
    std::function<void()> doorsChanged;       // security on or off went out
    std::function<void(bool)> monitorRunning;  // the live monitor stops at a log-out, starts again after the log-in
    std::function<void()> reloadCardMemory;    // the card-cache reload window
    std::function<void()> cardUsersChanged;    // the main window's card-user lists
    // Null until the live monitor's tone output is built; the card user window picks up whatever
    // it holds when it opens.
    IToneOutput* tones = nullptr;              // the live monitor's tone output
    std::function<bool()> alarmPending;        // an alarm not yet cleared by "ST" holds the log-out and exit
    // The send-data window over the logged-in link, for the span of one use.
    const auto withSendData = [&](const std::function<void(download::ISendData&)>& use) {
        // Without a connected link an error is shown and use is never called. The channel and form
        // exist only for the span of use, so the ISendData it receives must not be kept. The
        // settings are read from the folder again on every use.
        link::ClientLink* l = links.link();
        if (!l) {
            boxes.error(kTitle, QStringLiteral("Not connected to the server."));
            return;
        }
        download::LinkSendChannel channel(*l);
        TSendDataForm form(channel, SystemClock::instance(), boxes, &window);
        form.setSettings(download::sendSettingsFor(ClientSettings::read(folder)));
        form.setTranslator(language.translator());
        const db::DataSource source = module.database().source();
        form.setControllerRows([source] { return download::readControllerRows(source); });
        // The form is the connection's context, so the connection ends with the form; a door list
        // change reaches the live monitor once doorsChanged is set.
        QObject::connect(&form, &TSendDataForm::doorListChanged, &form, [&] {
            if (doorsChanged)
                doorsChanged();
        });
        use(form);
    };

    catalogue.add(QStringLiteral("System/Software Setting"), [&] {
        SoftwareSettingWindow w(module.database(), folder, ui, {}, &window);
        ui.exec(w);
        // The saved setting is read back after the window closes, to apply the auto-start entry
        // and the company caption; an auto-start change that fails is shown as an error.
        const PcSetting s = loadPcSetting(module.database());
        const AutoStartEntry entry(AutoStartEntry::defaultFolder(), QCoreApplication::applicationFilePath(), folder);
        if (const QString why = entry.apply(s.autoStart); !why.isEmpty())
            ui.error(why);
        window.setCompany(s.company);
    });
    catalogue.add(QStringLiteral("Data/Software User/Software User List"), [&] {
        SystemUserWindow users(module, ui, &window);
        users.exec();
    });
    catalogue.add(QStringLiteral("Data/Software User/Command Accessibility"), [&] {
        // The menu group editor shows the captions of the live menu actions with the & mnemonic
        // marks removed, and falls back to menuCaption for a path that has no action.
        MenuGroupWindow groups(module, ui, &window, [&window](const QString& path) {
            const QAction* a = window.menuAction(path);
            return a ? a->text().remove(u'&') : menuCaption(path);
        });
        groups.exec();
    });
    catalogue.add(QStringLiteral("Tools/Change Password"), [&] {
        TPasswordChange change(module, login.user().userId, boxes);
        ChangePasswordDialog dialog(change, &window);
        ui.exec(dialog);
    });
    catalogue.add(QStringLiteral("Tools/Change Pin"), [&] {
        withSendData([&](download::ISendData& send) {
            // Each saved pin goes out as one SetCardPinList job that carries the pin lines.
            ChangePinWindow pins(module, ui, [&send](const QStringList& lines) {
                send.run({download::SendOp::SetCardPinList, 0, 0, lines, {}});
            }, &window);
            // The window is shown only when there is at least one card user.
            if (pins.canOpen())
                pins.exec();
        });
    });
    catalogue.add(QStringLiteral("Download/Reload Settings to Controller"), [&] {
        withSendData([&](download::ISendData& send) {
            TransmitParamWindow w(module, send, ui, SystemClock::instance(), &window);
            ui.exec(w);
        });
    });
    // A controller of the main window's list: only that one.
    catalogue.addTargeted(QStringLiteral("Download/Reload Settings to Controller"), [&](const QString& name) {
        withSendData([&](download::ISendData& send) {
            TransmitParamWindow w(module, send, ui, SystemClock::instance(), &window);
            // The window is narrowed to the named controller before it is shown.
            w.presetController(name);
            ui.exec(w);
        });
    });
    // One time-set cache lives for the whole run and is shared by Time Set, Time Zone, the
    // time-zone picker and Door Accessibility.
    config::TTimeSetCache timeSetCache(module);
    catalogue.add(QStringLiteral("Data/Time Setting/Time Set"), [&] {
        withSendData([&](download::ISendData& send) {
            TimeSetWindow w(module, ui, send, timeSetCache, &window);
            w.exec();
        });
    });
    catalogue.add(QStringLiteral("Data/Time Setting/Time Zone"), [&] {
        withSendData([&](download::ISendData& send) {
            TimeZoneWindow w(module, ui, send, timeSetCache, &window);
            w.exec();
        });
    });
    // "Select Time Zone" for the door and global settings editors.
    const TimeZonePicker pickTimeZone = [&](QWidget* parent, const QString& current) -> std::optional<int> {
        SelectTimeZoneWindow picker(module, timeSetCache, current, parent);
        // Cancel or an empty selection gives nullopt; otherwise the code is returned as an int,
        // e.g. "03" gives 3, and toInt gives 0 for a code that is not a number.
        if (ui.exec(picker) != QDialog::Accepted || picker.selectedCode().isEmpty())
            return std::nullopt;
        return picker.selectedCode().toInt();
    };
    // "SRC"/"SRD" over the logged-in link.
    const auto withNotices = [&](const std::function<void(config::IControllerNotices&)>& use) {
        // Same link check as withSendData; the notices object exists only while use runs.
        link::ClientLink* l = links.link();
        if (!l) {
            boxes.error(kTitle, QStringLiteral("Not connected to the server."));
            return;
        }
        config::LinkControllerNotices notices(module, *l);
        use(notices);
    };
    catalogue.add(QStringLiteral("System/Device/Site Setting"), [&] {
        SiteListWindow w(module, ui, &window);
        w.exec();
    });
    catalogue.add(QStringLiteral("System/Device/Controller"), [&] {
        withNotices([&](config::IControllerNotices& notices) {
            ControllerListWindow w(module, ui, notices, &window);
            w.exec();
        });
    });
    catalogue.add(QStringLiteral("System/Device/Door"), [&] {
        // The door list needs both the notices and the send-data window, so the two scopes are
        // nested and either can stop it with its not-connected error.
        withNotices([&](config::IControllerNotices& notices) {
            withSendData([&](download::ISendData& send) {
                DoorListWindow w(module, ui, send, notices, &window);
                w.exec();
            });
        });
    });
    catalogue.add(QStringLiteral("System/Access Setting/Interlocking"), [&] {
        withSendData([&](download::ISendData& send) {
            InterlockWindow w(module, ui, send, &window);
            w.exec();
        });
    });
    catalogue.add(QStringLiteral("System/Access Setting/Anti-Passback Zone Code"), [&] {
        withSendData([&](download::ISendData& send) {
            AntiPassbackWindow w(module, ui, send, &window);
            w.exec();
        });
    });
    catalogue.add(QStringLiteral("Data/Door Setting/Individual Door Setting"), [&] {
        withSendData([&](download::ISendData& send) {
            DoorSettingWindow w(module, ui, send, &window);
            w.setTimeZonePicker(pickTimeZone);
            w.exec();
        });
    });
    // A door of the main window's door list: its settings editor alone.
    catalogue.addTargeted(QStringLiteral("Data/Door Setting/Individual Door Setting"), [&](const QString& door) {
        withSendData([&](download::ISendData& send) {
            DoorSettingWindow w(module, ui, send, &window);
            w.setTimeZonePicker(pickTimeZone);
            // editDoor opens the editor on that one door; the full window's exec is not run.
            w.editDoor(door);
        });
    });
    catalogue.add(QStringLiteral("Data/Door Setting/Global Door Setting"), [&] {
        withSendData([&](download::ISendData& send) {
            GlobalDoorSettingWindow w(module, ui, send, &window);
            w.setTimeZonePicker(pickTimeZone);
            ui.exec(w);
        });
    });
    catalogue.add(QStringLiteral("Data/Card Users/Department"), [&] {
        DepartmentWindow w(module, ui, &window);
        w.exec();
    });
    catalogue.add(QStringLiteral("Data/Card Users/Job Title"), [&] {
        JobTitleWindow w(module, ui, &window);
        w.exec();
    });
    catalogue.add(QStringLiteral("Data/Card Users/Card User List"), [&] {
        // The card user window needs the link for its notices as well as the link behind
        // withSendData.
        link::ClientLink* l = links.link();
        if (!l) {
            boxes.error(kTitle, QStringLiteral("Not connected to the server."));
            return;
        }
        config::LinkCardUserNotices notices(*l);
        withSendData([&](download::ISendData& send) {
            CardUserWindow w(module, ui, SystemClock::instance(), notices, send, &window);
            // tones is null until the live monitor is built; the rules get whatever it holds at
            // this moment.
            w.rules().setTones(tones);
            // Both callbacks read their hook only when they run, so they reach the live monitor
            // once it exists.
            w.setReloadCards([&] {
                if (reloadCardMemory)
                    reloadCardMemory();
            });
            w.setCardsChanged([&] {
                if (cardUsersChanged)
                    cardUsersChanged();
            });
            w.exec();
        });
    });
    catalogue.add(QStringLiteral("Data/Card Users/Door Accessibility"), [&] {
        withSendData([&](download::ISendData& send) {
            AccessLevelWindow w(module, ui, send, timeSetCache, &window);
            w.exec();
        });
    });
    catalogue.add(QStringLiteral("Data/Card Users/Floor Zone"), [&] {
        withSendData([&](download::ISendData& send) {
            FloorZoneWindow w(module, ui, send, &window);
            w.exec();
        });
    });
    catalogue.add(QStringLiteral("Data/Card Users/Floor Accessibility"), [&] {
        withSendData([&](download::ISendData& send) {
            FloorAccessWindow w(module, ui, send, &window);
            w.exec();
        });
    });
    // Both holiday menus open the same window and differ only in the table it edits.
    const auto openHolidays = [&](ClientTable which) {
        withSendData([&](download::ISendData& send) {
            HolidayWindow w(module, ui, send, which, &window);
            w.exec();
        });
    };
    catalogue.add(QStringLiteral("Data/Time Setting/Holiday Dates/Type I"),
                  [&] { openHolidays(ClientTable::Holiday1); });
    catalogue.add(QStringLiteral("Data/Time Setting/Holiday Dates/Type II"),
                  [&] { openHolidays(ClientTable::Holiday2); });
    // Report menu: listings and selections go to the preview.
    gv::reports::ReportPreviewViewer reportViewer(&window, ui, language.translator());
    // Report items get the link through a function, so each run uses the link current at that
    // time.
    addReportMenu(catalogue, module, [&links] { return links.link(); }, reportViewer, ui, &window);
    // The import window lives from start to exit: its schedule timers run meanwhile.
    AutoImportWindow importWindow(module, ui, SystemClock::instance(), &window);
    // Imports that change card users refresh the main window's lists through the same hook the
    // card user window uses.
    importWindow.importer().setCardUsersChanged([&] {
        if (cardUsersChanged)
            cardUsersChanged();
    });
    addAttendanceEditors(catalogue, module, importWindow, reportViewer, ui, SystemClock::instance(), &window);
    addAttendanceMenu(
        catalogue, module,
        [&links](const QString& code, const QString& data, bool wait) {
            link::ClientLink* l = links.link();
            return l ? l->sendCommand(code, data, wait) : link::CommandReply{};
        },
        reportViewer, ui, &openProgress, language.translator(), &window);
    catalogue.add(QStringLiteral("Report/Open Saved Report"), [&] {
        gv::reports::openSavedReport(&window, ui, gv::reports::chooseSavedReport(&window, ui));
    });
    catalogue.add(QStringLiteral("Download/Update Card List in Controller"), [&] {
        withSendData([&](download::ISendData& send) {
            UpdateCardInfoWindow w(module, send, ui, SystemClock::instance(), &window);
            ui.exec(w);
        });
    });
    catalogue.add(QStringLiteral("Help/About"), [&] {
        QMessageBox::about(&window, QStringLiteral("About"),
                           QStringLiteral("Gardova CS Client\nAccess control and time attendance."));
    });
    catalogue.add(QStringLiteral("Quit/Log Out"), [&] {
        // Does nothing when no link is connected.
        if (!links.link())
            return;
        // The server address is read from the settings at the moment of the log-out.
        IServerLink& link = links.linkTo(ClientSettings::read(folder).serverAddress);
        TLogoutSequence logout(module, link, passwordEntry, boxes, {}, [](int ms) { QThread::msleep(ulong(ms)); });
        TLoggedUser& user = login.user();
        // alarmPending is asked only when it is set. After LoggedOut, the monitor stops, hot keys
        // go off and the user text is cleared. loginLoop(false) then repeats until someone logs
        // in, and the monitor restarts. Failed ends the event loop with exit code 1. Any other
        // outcome leaves the session as it is.
        switch (logout.logOut(alarmPending && alarmPending(), user)) {
        case LogoutOutcome::LoggedOut:
            if (monitorRunning)
                monitorRunning(false);
            window.setLoggedIn(false);
            window.setUserText(QString());
            loginLoop(false);
            if (monitorRunning)
                monitorRunning(true);
            break;
        case LogoutOutcome::Failed: QCoreApplication::exit(1); break;
        default: break;
        }
    });
    // Exit only asks the window to close; the exit filter decides whether the close goes through.
    catalogue.add(QStringLiteral("Quit/Exit"), [&] { window.close(); });
    // The window closes without asking when nobody is logged in or no link is connected; otherwise
    // it closes only when the exit sequence answers ExitOutcome::Close.
    ExitFilter exitFilter([&] {
        if (!login.user().loggedIn || !links.link())
            return true;
        IServerLink& link = links.linkTo(ClientSettings::read(folder).serverAddress);
        TLogoutSequence logout(module, link, passwordEntry, boxes);
        return logout.exit(alarmPending && alarmPending(), login.user()) == ExitOutcome::Close;
    });
    window.installEventFilter(&exitFilter);

    window.show();
    if (!loginLoop(true))
        return 1;  // the first log-in of a run must succeed

    // The live monitor over the link the first log-in made. Door commands
    // run through the send-data window that sendData.setRun names.
    SendDataHook sendData([&ui](const QString& why) { ui.notice(why); });
    // A door command job runs through a fresh send-data window; done stays false when there is no
    // link, so the job reports not done.
    sendData.setRun([&](const download::SendJob& job) {
        bool done = false;
        withSendData([&](download::ISendData& send) { done = send.run(job); });
        return done;
    });
    BeepToneOutput toneOutput;
    // From here on, card user windows get a real tone output.
    tones = &toneOutput;
    ClientLinkMonitor monitorLink(*links.link());
    DataModuleMonitorTables monitorTables(module);
    TClientMonitor monitor(monitorLink, monitorTables, toneOutput);
    TDoorCommands doorCommands(sendData, monitorTables);
    TOnlinePhoto onlinePhoto(monitorTables, folder);
    LiveMonitor live(window, monitor, monitorTables, doorCommands, onlinePhoto, catalogue, ui, folder);
    live.setTranslator(language.translator());
    // The hooks declared before the log-in now point at the live monitor, so windows opened from
    // here on refresh it.
    doorsChanged = [&live] { live.refreshDoorList(); };
    reloadCardMemory = [&live] { live.reloadCards(); };
    alarmPending = [&monitor] { return monitor.alarmPending(); };
    cardUsersChanged = [&live] { live.refreshCardUsers(); };
    monitorRunning = [&live](bool run) { run ? live.start() : live.stop(); };
    live.setReloadCards([&] {
        // Each reload builds a cache port over the current link; the port can ask whether the
        // monitor is running.
        LinkCardCachePort port(links.link(), [&monitor] { return monitor.running(); });
        ReloadCardMemoryWindow reload(module, port, &window);
        reload.exec();
    });
    live.setLocateCardHolder([&] {
        TCardLocator locator(module.database());
        live.locateCardHolder(locator);
    });
    using DoorCommand = TDoorCommands::Command;
    // These door commands act through the live monitor, which reaches the controllers through
    // doorCommands and the send-data hook above.
    catalogue.add(QStringLiteral("Download/Security On"), [&] { live.menuDoorCommand(DoorCommand::SecurityOn); });
    catalogue.add(QStringLiteral("Download/Security Off"), [&] { live.menuDoorCommand(DoorCommand::SecurityOff); });
    catalogue.add(QStringLiteral("Download/Pulse Door Open"), [&] { live.menuDoorCommand(DoorCommand::PulseOpen); });
    // Replaces the first loading listener: while tables load, the link is marked busy and the
    // monitor is told too.
    module.setLoadingListener([&links, &monitor](bool loading) {
        if (link::ClientLink* l = links.link())
            l->setBusy(loading);
        monitor.setLoading(loading);
    });
    // The "Floor Plan" page: the plans of the map table, kept expanded in the program folder.
    // Plans are expanded and compressed in the "Compress/Expand" window.
    floorplan::MapStore mapStore(module.database());
    mapStore.setTranslator(language.translator());
    archive::CompressFormRunner compressRunner(ui.dialogs(), language.translator(), &window);
    floorplan::PlanCache planCache(mapStore, folder, compressRunner);
    floorplan::FloorPlanPage floorPage(mapStore, planCache);
    FloorPlanPanel floorPanel(floorPage);
    floorPanel.setTranslator(language.translator());
    window.pages()->addTab(&floorPanel, language.translateText(QStringLiteral("Floor Plan")));
    live.setFloorPlan(&floorPanel);
    // monitorRunning is set again so that a restart after a log-in also reloads the floor plans.
    monitorRunning = [&live, &floorPanel](bool run) {
        run ? live.start() : live.stop();
        if (run)
            floorPanel.refreshMaps();
    };
    // The plans are loaded once here, before the monitor first starts.
    floorPanel.refreshMaps();
    catalogue.add(QStringLiteral("Data/Floor Plan"), [&] {
        link::ClientLink* l = links.link();
        // Without a link the Floor Plan item does nothing.
        if (!l)
            return;
        // The editor takes its clock from the server over the link; the saving note is parented to
        // the editor window.
        floorplan::LinkServerClock clock(*l);
        floorplan::FloorPlanEditor editor(mapStore, planCache, boxes, kTitle);
        FloorPlanEditorWindow w(editor, mapStore, clock, ui, &window);
        SavingNoteWindow savingNote(&w);
        editor.setTranslator(language.translator());
        editor.setSavingNote(&savingNote);
        ui.exec(w);
        // After the editor closes, the page reloads its maps so that saved edits appear.
        floorPanel.refreshMaps();
    });
    // The monitor starts only now, after every hook it may call is in place.
    live.start();
    // Every object above lives until the event loop returns, and its result becomes the program's
    // exit code.
    return app.exec();
}

}  // namespace gv::client
