// The assembled server against the in-process simulator: card swipes to the
// daily file and the clients, controller commands from clients, polling
// suspension, and the shutdown records.
#include "CoreFixture.h"

#include "common/IniFile.h"
#include "controllers/CommandTable.h"
#include "testsupport/ScopedCodePage.h"

#include <QFile>
#include <QDirIterator>
#include <QFileInfo>
#include <QTcpSocket>

#include <sys/stat.h>

using namespace gv;
using namespace gv::core;
using namespace gv::core::test;

TEST_F(CoreFixture, ACardSwipeReachesTheDailyFileAndAConnectedClient)
{
    run(config());
    link::ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);

    // Reader 05 is the exit reader of door index 1.
    sim.execute(QStringLiteral("swipe 0 1 05 100003"));
    ASSERT_TRUE(waitFor([&] { return received(a).contains(u"C0:100003"); }));
    const auto& got = taken(a);
    // The name, controller and door come from the site data joined to the swipe, not from the
    // simulator.
    const auto swipe = std::find_if(got.begin(), got.end(), [](const auto& t) { return t.cardNo.str() == u"100003"; });
    EXPECT_EQ(swipe->name.str().trimmed(), u"Cato Dunmore");
    EXPECT_EQ(swipe->controllerName.str().trimmed(), u"Entrance");
    EXPECT_EQ(swipe->doorName.str().trimmed(), u"Entrance D2");

    // The same swipe on the other links.
    sim.execute(QStringLiteral("swipe 1 2 00 100004"));
    // Buses 1 and 2 carry the TCP and datagram units of the site, so all three link kinds are
    // covered.
    sim.execute(QStringLiteral("swipe 2 3 00 100005"));
    ASSERT_TRUE(waitFor([&] {
        const QStringList rows = dailyRows(core->logFolder());
        return rows.contains(u"C0:100003") && rows.contains(u"C0:100004") && rows.contains(u"C0:100005");
    })) << dailyRows(core->logFolder()).join(u' ').toStdString();
    const QStringList rows = dailyRows(core->logFolder());
    // SI is the first row and SG comes after it. The swipe must follow the log-in record.
    EXPECT_EQ(rows.value(0), u"SI:");
    ASSERT_GE(rows.indexOf(u"SG:"), 1);
    EXPECT_LT(rows.indexOf(u"SG:"), rows.indexOf(u"C0:100003"));
    // The client fetches at the link's pace, which may trail the store.
    EXPECT_TRUE(waitFor([&] { return received(a).contains(u"C0:100005"); }));
}

TEST_F(CoreFixture, TavrinIniChoosesTheCodePageOfTheDailyFiles)
{
    // The code page is process-wide, so it is held in a scoped guard for the length of the test.
    const gv::test::ScopedCodePage restore(u"1252");
    // The INI is written before the core runs, so its CodePage setting is read at start-up.
    ASSERT_TRUE(TIniFile(dir.file(QStringLiteral("Tavrin.ini"))).writeString("Main", "CodePage", "Big5"));
    run(config());
    EXPECT_EQ(codepage::current().number(), 950);
    ASSERT_TRUE(waitFor([&] { return dailyRows(core->logFolder()).contains(u"SG:"); }));
    // A daily file exists once the SG record is written. Its language driver byte must match the
    // code page from the INI.
    const QStringList files = QDir(core->logFolder()).entryList({QStringLiteral("Tr*.DBF")}, QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    EXPECT_EQ(dbf::Table::open(QDir(core->logFolder()).filePath(files[0])).languageDriver(), 0x78);
}

TEST_F(CoreFixture, PulseDoorCommandsFromTwoClientsReachTheSimulatorAndEveryClientSeesTheOutcome)
{
    run(config());
    link::ClientLink& a = client(2);
    link::ClientLink& b = client(3);
    ASSERT_TRUE(a.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
    ASSERT_TRUE(b.logOn(QStringLiteral("Anna"), QStringLiteral("pw")).ok);
    // Each case gives the sending client, the bus and unit, the O0 data, whether the unit is down,
    // and the expected outcome letter.
    const struct {
        const char* name;
        link::ClientLink* sender;
        int bus, unit;
        const char* data;
        bool down;
        char outcome;
    } cases[] = {
        {"serial unit acknowledges", &a, 0, 1, "1", false, 'F'},
        {"TCP unit acknowledges", &b, 1, 2, "2", false, 'F'},
        {"datagram unit that is down", &a, 2, 3, "0", true, 'E'},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The datagram unit is marked down in the simulator first, so its outcome is 'E' instead
        // of 'F'.
        if (k.down)
            sim.execute(QStringLiteral("down %1 %2").arg(k.bus).arg(k.unit));
        // The table lookup gives the letter and detail text. The expected "D" record and the
        // outcome record are built the same way the server builds them.
        const proto::CommandEntry* entry = proto::findCommand(u"O0", QString::fromLatin1(k.data));
        ASSERT_NE(entry, nullptr);
        const QString detail = proto::commandDetail(*entry, QString::fromLatin1(k.data));
        const QString sent = QStringLiteral("D%1:%2").arg(QLatin1Char(entry->letter)).arg(detail);
        const QString outcome = QStringLiteral("%1%2:%3").arg(QLatin1Char(k.outcome)).arg(QLatin1Char(entry->letter)).arg(detail);
        ASSERT_TRUE(k.sender->queueControllerCommand(k.bus, k.unit, QStringLiteral("O0"), QString::fromLatin1(k.data)));
        // Both clients, not only the sender, must see the sent record before its outcome.
        // lastIndexOf picks the newest of any repeated lines.
        for (link::ClientLink* c : {&a, &b}) {
            ASSERT_TRUE(waitFor([&] { return received(*c).contains(outcome); })) << received(*c).join(u' ').toStdString();
            const QStringList got = received(*c);
            EXPECT_LT(got.lastIndexOf(sent), got.lastIndexOf(outcome));
        }
        // A unit that is down receives nothing, so only acknowledged units are checked in the
        // simulator's log.
        if (!k.down) {
            const QString log = sim.execute(QStringLiteral("received %1 %2 O0").arg(k.bus).arg(k.unit));
            EXPECT_TRUE(log.contains(QString::fromLatin1(k.data))) << log.toStdString();
        }
    }
    // Each pulse is recorded as "S7" first.
    EXPECT_EQ(received(a).filter(QStringLiteral("S7:")).size(), 3);
}

TEST_F(CoreFixture, OperationStartSuspendsPollingUntilOperationEnd)
{
    run(config());
    link::ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
    // At least three polls show that polling on bus 0 unit 1 is running before it is suspended.
    ASSERT_TRUE(waitFor([&] { return polls(0, 1) >= 3; }));

    // The final false sends without waiting for a reply. The suspension is observed through
    // pollingSuspended instead.
    a.sendCommand(QStringLiteral("SOS"), {}, false);
    ASSERT_TRUE(waitFor([&] { return core->comm().pollingSuspended(); }));
    proto::ExchangeRequest req;
    req.command = "50";
    req.data = "1";
    // Once a command has had the exchange, no poll is in flight any more.
    ASSERT_EQ(core->comm().exchange(0, 1, req).result, proto::ExchangeResult::Valid);
    // The count is taken after the first exchange, when no poll is in flight. Ten more exchanges
    // must leave it unchanged, so exchanges do not count as polls.
    const std::int64_t frozen = polls(0, 1);
    for (int i = 0; i < 10; ++i)
        ASSERT_EQ(core->comm().exchange(0, 1, req).result, proto::ExchangeResult::Valid);
    EXPECT_EQ(polls(0, 1), frozen);

    a.sendCommand(QStringLiteral("SOE"), {}, false);
    // After SOE the poll count must rise above the frozen value, showing that polling came back.
    EXPECT_TRUE(waitFor([&] { return polls(0, 1) > frozen; }));
    EXPECT_FALSE(core->comm().pollingSuspended());
}

TEST_F(CoreFixture, AClientSuspensionEndsAtItsLimitWithALineInTheErrorLog)
{
    // A suspend limit of 1 in the [Client] section ends the suspension without any SOE.
    dir.write(QStringLiteral("GVCSSVR.INI"), "[Client]\r\nSuspendLimit=1\r\n");
    run(config());
    link::ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
    a.sendCommand(QStringLiteral("SOS"), {}, false);
    ASSERT_TRUE(waitFor([&] { return core->comm().pollingSuspended(); }));
    // No "SOE" comes: the limit ends it and says so in ERROR.LOG.
    const auto errorLog = [&] {
        QFile log(QDir(dir.path()).filePath(QStringLiteral("ERROR.LOG")));
        return log.open(QIODevice::ReadOnly) ? log.readAll() : QByteArray();
    };
    // Up to 10 s is allowed. ERROR.LOG must name the address of the client that suspended.
    EXPECT_TRUE(waitFor([&] { return !core->comm().pollingSuspended() && errorLog().contains("127.0.0.2"); }, 10000))
        << errorLog().constData();
}

TEST_F(CoreFixture, APopulateFillsTheLogTableBesideTheLinksAndTellsTheClients)
{
    run(config());
    link::ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
    sim.execute(QStringLiteral("swipe 0 1 00 100009"));
    // The swipe must be in the daily file before the populate, or there is nothing for the
    // populate to copy.
    ASSERT_TRUE(waitFor([&] { return dailyRows(core->logFolder()).contains(u"C0:100009"); }));

    const QDate today = QDate::currentDate();
    // The range text is the from date, two spaces, the to date, each as yyyyMMdd, then "*[]".
    const auto range = [](const QDate& from, const QDate& to) {
        return from.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral("  ") + to.toString(QStringLiteral("yyyyMMdd"))
               + QStringLiteral("*[]");
    };
    // A range that starts tomorrow is refused at once.
    EXPECT_EQ(a.sendCommand(QStringLiteral("SPT"), range(today.addDays(1), today.addDays(2)), true).text, u"0");
    // A refused range leaves no report marked ready.
    EXPECT_FALSE(a.isReportReady());

    // Three days back up to today covers today's swipe. Exactly one row for the card shows it is
    // copied once.
    a.sendCommand(QStringLiteral("SPT"), range(today.addDays(-3), today), false);
    ASSERT_TRUE(waitFor([&] { return a.isReportReady(); }));
    db::Database db(db::DataSourceRegistry(dir.path()).resolve(QStringLiteral("GvcsServer")));
    db::Query q(db, QStringLiteral("SELECT COUNT(*) FROM CTRANSCS WHERE CARDNO = ?"));
    q.bind(0, QStringLiteral("100009"));
    q.open();
    ASSERT_FALSE(q.eof());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST_F(CoreFixture, ShutdownRecordsShThenSjAndWritesEveryQueuedRecord)
{
    ServerCoreConfig c = config();
    c.storeIntervalMs = 3600 * 1000;  // nothing is written before the shutdown
    run(c);
    link::ClientLink& a = client(2);
    ASSERT_TRUE(a.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
    sim.execute(QStringLiteral("swipe 0 1 00 100007"));
    ASSERT_TRUE(waitFor([&] { return received(a).contains(u"C0:100007"); }));
    // With an hour's interval, nothing is written before the shutdown, so the shutdown alone must
    // write the whole queue.
    EXPECT_GE(core->storeQueue().size(), 4u);  // SI, SG, S0, C0 at least
    EXPECT_TRUE(dailyRows(core->logFolder()).isEmpty());

    // The shutdown writes the queued records, then SH and SJ, and leaves both the queue and the
    // journal empty.
    EXPECT_TRUE(core->shutdown());
    EXPECT_EQ(core->storeQueue().size(), 0u);
    // The journal on disk must be empty too; records left in it would be written again at the next
    // start.
    EXPECT_EQ(store::TStoreJournal(core->spillPath()).size(), 0u) << "nothing left in the journal";
    const QStringList rows = dailyRows(core->logFolder());
    EXPECT_EQ(rows.value(0), u"SI:");
    EXPECT_TRUE(rows.contains(u"C0:100007"));
    ASSERT_TRUE(rows.contains(u"SH:")) << rows.join(u' ').toStdString();
    EXPECT_EQ(rows.last(), u"SJ:");
    EXPECT_LT(rows.indexOf(u"SH:"), rows.indexOf(u"SJ:"));
    // The client heard "SH" and was then dropped.
    EXPECT_TRUE(waitFor([&] { return a.isDroppedByServer(); }, 5000));
    EXPECT_TRUE(core->shutdown()) << "a second call changes nothing";
}

// Everything a fresh server makes in its program folder is for its own
// account only, whatever umask it was started with.
TEST(CoreFiles, AFreshProgramFolderAndItsFilesAreOwnerOnly)
{
    // A 022 umask would leave new files readable by group and others. The guard restores the old
    // umask when the test ends.
    struct UmaskGuard {
        mode_t old = ::umask(022);
        ~UmaskGuard() { ::umask(old); }
    } permissive;
    gv::test::TempDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("site"));
    {
        gv::test::RecordingMessageBoxes boxes;
        ServerCoreConfig c;
        c.programFolder = folder;
        c.link.bindAddress = QStringLiteral("127.0.0.1");
        c.link.commandPort = 0;
        c.link.transactionPort = 0;
        c.feedPort = -1;
        c.datagramLocalPorts = std::vector<int>{0};
        c.datagramBindAddress = QStringLiteral("127.0.0.1");
        // The ports are 0, so the listeners pick free ones, and the feed port is -1.
        TServerCore core(c, boxes);
        ASSERT_TRUE(core.start());
        ASSERT_EQ(core.login(QStringLiteral("GvcsServer"), QStringLiteral("Tavrin"), QStringLiteral("Ridara")),
                  server::LoginOutcome::LoggedIn);
        // Writing the queue before the shutdown makes sure a daily file exists under Log to be
        // checked.
        core.writeQueuedRecords();
        ASSERT_TRUE(core.shutdown());
    }
    QStringList seen, open;
    // Each path is recorded relative to the folder. Any group or other bit puts it in the open
    // list with its mode in four octal digits, for example 0644.
    const auto check = [&](const QString& path) {
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << path.toStdString();
        const QString rel = QDir(folder).relativeFilePath(path);
        seen << rel;
        if (st.st_mode & 077)
            open << QStringLiteral("%1 %2").arg(rel).arg(st.st_mode & 0777, 4, 8, QLatin1Char('0'));
    };
    // The folder itself is checked too. Hidden entries are included in the walk below.
    check(folder);
    for (QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();)
        check(it.next());
    // The ones that matter are there: the database, the INI files, the connection list, a daily file.
    for (const char* must : {"Gardova.db", "GVCSSVR.INI", "CServer.DBF", "Log", "Export", "StoreQueue.jnl"})
        EXPECT_TRUE(seen.contains(QLatin1String(must))) << must << ": " << seen.join(u' ').toStdString();
    // Daily files are matched by their relative path under Log.
    EXPECT_FALSE(seen.filter(QStringLiteral("Log/Tr")).isEmpty()) << seen.join(u' ').toStdString();
    EXPECT_TRUE(open.isEmpty()) << open.join(u", ").toStdString();
}

// The feed's address and allow-list come from "GVCSSVR.INI" unless the options
// set them; a client outside the list is closed at once and reported.
TEST(CoreFeed, AddressAndAllowListFromTheIniOrTheOptions)
{
    const struct {
        const char* name;
        const char* ini;
        std::optional<QHostAddress> address;
        std::optional<QString> allow;
    } rows[] = {
        {"ini", "[Feed]\r\nAddress=127.0.0.1\r\nAllow=127.0.0.9, 127.0.1.0/24\r\n", {}, {}},
        {"options over the ini", "[Feed]\r\nAddress=0.0.0.0\r\nAllow=\r\n", QHostAddress(QHostAddress::LocalHost),
         QStringLiteral("127.0.0.9")},
    };
    // In the first row the INI alone sets the address and the list. In the second row the options
    // override an INI that would bind every address with an empty list.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        gv::test::TempDir dir;
        dir.write(QStringLiteral("GVCSSVR.INI"), row.ini);
        gv::test::RecordingMessageBoxes boxes;
        ServerCoreConfig c;
        c.programFolder = dir.path();
        c.link.bindAddress = QStringLiteral("127.0.0.1");
        c.link.commandPort = 0;
        c.link.transactionPort = 0;
        // Port 0 makes the feed pick a free port, which is read back through port().
        c.feedPort = 0;
        c.feedAddress = row.address;
        c.feedAllow = row.allow;
        c.datagramLocalPorts = std::vector<int>{0};
        c.datagramBindAddress = QStringLiteral("127.0.0.1");
        TServerCore core(c, boxes);
        QStringList messages;
        core.setMessageListener([&](const QString& m) { messages << m; });
        ASSERT_TRUE(core.start());
        ASSERT_NE(core.feedServer(), nullptr);
        ASSERT_TRUE(core.feedServer()->isActive());
        const quint16 port = core.feedServer()->port();

        QTcpSocket elsewhere;
        elsewhere.connectToHost(QHostAddress(QStringLiteral("127.0.0.5")), port);
        EXPECT_FALSE(elsewhere.waitForConnected(5000));

        // Binding the socket to a chosen source address makes the server see that address as the
        // peer. "P" is sent only if the connection stayed open.
        const auto ask = [&](const char* from, QTcpSocket& s, QByteArray& got) {
            QObject::connect(&s, &QTcpSocket::readyRead, [&] { got += s.readAll(); });
            EXPECT_TRUE(s.bind(QHostAddress(QString::fromLatin1(from)), 0));
            s.connectToHost(QHostAddress::LocalHost, port);
            // A refused client may be closed before it is seen connected.
            EXPECT_TRUE(waitFor([&] { return s.state() == QAbstractSocket::ConnectedState || s.error() != -1; }, 5000));
            if (s.state() == QAbstractSocket::ConnectedState)
                s.write("P");
        };
        QTcpSocket stranger, listed;
        QByteArray fromStranger, fromListed;
        ask("127.0.0.3", stranger, fromStranger);
        ask("127.0.0.9", listed, fromListed);
        // "XX" or the line of a start-up record.
        EXPECT_TRUE(waitFor([&] { return fromListed.size() >= 2; }, 5000));
        EXPECT_TRUE(waitFor([&] { return stranger.state() == QAbstractSocket::UnconnectedState; }, 5000));
        EXPECT_TRUE(fromStranger.isEmpty());
        // The refusal is reported through the message listener with the peer's address.
        EXPECT_TRUE(messages.contains(u"Transaction feed: Refused 127.0.0.3")) << messages.join(u'|').toStdString();
        ASSERT_TRUE(core.shutdown());
    }
}

TEST_F(CoreFixture, TheLinkKeyAndAllowListOfTheIniGuardTheClientLinks)
{
    // The key is 32 bytes, stored as hex with a newline in an owner-only file.
    const QByteArray key = QByteArray(32, '\x3C');
    QFile::setPermissions(dir.write(QStringLiteral("link.key"), key.toHex() + "\n"),
                          QFile::ReadOwner | QFile::WriteOwner);
    dir.write(QStringLiteral("GVCSSVR.INI"), "[Client]\r\nLinkKeyFile=link.key\r\nAllow=127.0.0.2, 127.0.0.4\r\n");
    run(config());
    link::ClientLink& keyed = client(2, key);
    ASSERT_TRUE(keyed.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
    // A 64-character SSC reply shows that the keyed link answers commands.
    EXPECT_EQ(keyed.sendCommand(QStringLiteral("SSC"), {}, true).text.size(), 64);
    // The log-in comes back over the sealed transaction link.
    EXPECT_TRUE(waitFor([&] {
        const auto& got = taken(keyed);
        return std::any_of(got.begin(), got.end(), [](const model::TOnlineTrans& t) { return t.code.str() == u"SG"; });
    }));

    // Client 4 is on the allow-list but has no key, so it gets a refusal that says why.
    const link::CommandReply plain = client(4, {}, 40).logOn(QStringLiteral("Anna"), QStringLiteral("pw"));
    EXPECT_FALSE(plain.ok);
    EXPECT_TRUE(plain.text.contains(u"requires a link key")) << plain.text.toStdString();
    // Not on the allow-list: not even the connect byte is answered.
    const link::CommandReply stranger = client(3, key, 40).logOn(QStringLiteral("Anna"), QStringLiteral("pw"));
    EXPECT_FALSE(stranger.ok);
    EXPECT_TRUE(stranger.text.startsWith(u"Connection Error")) << stranger.text.toStdString();
    // The unlisted client never got a slot in the client manager.
    EXPECT_FALSE(core->clientManager().findSlot(QStringLiteral("127.0.0.3")));
}

TEST_F(CoreFixture, AnUnreadableLinkKeyFileKeepsTheClientLinksClosed)
{
    dir.write(QStringLiteral("GVCSSVR.INI"), "[Client]\r\nLinkKeyFile=missing.key\r\n");
    core = std::make_unique<TServerCore>(config(), boxes);
    QString error;
    // Start and log-in still succeed with the key file missing. Only activation fails.
    ASSERT_TRUE(core->start(&error)) << error.toStdString();
    ASSERT_EQ(core->login(QStringLiteral("GvcsServer"), QStringLiteral("Tavrin"), QStringLiteral("Ridara")),
              server::LoginOutcome::LoggedIn);
    EXPECT_FALSE(core->activate(BusPorts{}, &error));
    // The error names the key file that could not be read.
    EXPECT_TRUE(error.contains(u"missing.key")) << error.toStdString();
}

// Records an older version left in its spill file are written once by the
// first start with the journal; the old file is gone afterwards.
TEST(CoreFiles, AnOlderSpillFileIsTakenOverAndWrittenOnce)
{
    gv::test::TempDir dir;
    const QString folder = QDir(dir.path()).filePath(QStringLiteral("site"));
    ASSERT_TRUE(QDir().mkpath(folder));
    // The old spill file is placed in the program folder under the name the core takes over.
    const QString old = QDir(folder).filePath(QString::fromLatin1(TServerCore::OldSpillFileName));
    {
        // The spill is closed at the end of this scope, before any core starts.
        model::FileRecordSpill spill(old);
        for (const char* card : {"000101", "000102", "000103"}) {
            model::TTransRecord r;
            r.date = QStringLiteral("2026/12/13");
            r.time = QStringLiteral("08:00:00");
            r.code = "C0";
            r.cardNo = QString::fromLatin1(card);
            ASSERT_TRUE(spill.append(r));
        }
    }
    // Two starts: the first takes the records over, and the second must not write them again.
    for (int start = 0; start < 2; ++start) {
        gv::test::RecordingMessageBoxes boxes;
        ServerCoreConfig c;
        c.programFolder = folder;
        c.link.bindAddress = QStringLiteral("127.0.0.1");
        c.link.commandPort = 0;
        c.link.transactionPort = 0;
        c.feedPort = -1;
        c.datagramLocalPorts = std::vector<int>{0};
        c.datagramBindAddress = QStringLiteral("127.0.0.1");
        TServerCore core(c, boxes);
        ASSERT_TRUE(core.start());
        ASSERT_TRUE(core.shutdown());
    }
    // The old file is gone after the takeover, and each card appears exactly once in the daily
    // rows.
    EXPECT_FALSE(QFileInfo::exists(old));
    const QStringList rows = dailyRows(QDir(folder).filePath(QStringLiteral("Log")));
    for (const char* card : {"000101", "000102", "000103"})
        EXPECT_EQ(rows.count(QStringLiteral("C0:") + QString::fromLatin1(card)), 1) << card;
}
