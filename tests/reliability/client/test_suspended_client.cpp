// A client that has suspended polling with "SOS" and ends before its "SOE":
// the server resumes polling when the client's slot goes (at once when the
// client says goodbye, at the log-out time when it was killed), and the
// events the controllers made meanwhile are collected once.
#include "common/IniFile.h"
#include "server/core/tests/CoreFixture.h"

#include <QElapsedTimer>
#include <QProcess>

#include <iostream>

namespace gv::reliability {
namespace {

using core::test::dailyRows;
using core::test::waitFor;

constexpr int LogOutSeconds = 3;

class SuspendedClient : public core::test::CoreFixture {
protected:
    void SetUp() override
    {
        CoreFixture::SetUp();
        TIniFile(QDir(dir.path()).filePath(QStringLiteral("GVCSSVR.INI")))
            .writeInteger("Client", "LogOutTime", LogOutSeconds);
        run(config());
        observer = &client(2);
        ASSERT_TRUE(observer->logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);
    }

    // gvcli watching on 127.0.0.3 and taking commands from its input.
    bool startCli(QProcess& cli)
    {
        const QString ports = QStringLiteral("%1,%2,%3,%4")
                                  .arg(core->linkServer().commandPort())
                                  .arg(core->linkServer().transactionPort())
                                  .arg(linkConfig.clientCommandPort)
                                  .arg(linkConfig.clientTransactionPort);
        cli.setProcessChannelMode(QProcess::SeparateChannels);
        cli.start(QStringLiteral(GVCLI_PATH), {"-s", "127.0.0.1", "-l", "127.0.0.3", "--ports", ports, "--workstation",
                                               "WS3", "-u", "Anna", "-p", "pw", "watch", "--commands"});
        if (!cli.waitForStarted())
            return false;
        // Logged on: its own "SG" has reached the observer.
        return waitFor([&] { return seen(QStringLiteral("SG"), QStringLiteral("127.0.0.3")); }, 30000);
    }

    int count(const QString& code, const QString& address)
    {
        int n = 0;
        for (const model::TOnlineTrans& t : taken(*observer))
            n += t.code.str() == code && t.ipAddress.str().trimmed() == address;
        return n;
    }
    bool seen(const QString& code, const QString& address) { return count(code, address) > 0; }

    link::ClientLink* observer = nullptr;
};

TEST_F(SuspendedClient, PollingResumesWhenTheSuspendingClientIsGoneAndNoEventIsLost)
{
    enum class End { Killed, Closed };
    struct Case {
        const char* name;
        End end;
        qint64 atLeastMs, atMostMs;  // from the client's end to polls again
        const char* card;
    };
    const Case cases[] = {
        {"gvcli killed (SIGKILL) after SOS", End::Killed, (LogOutSeconds - 1) * 1000, (LogOutSeconds + 3) * 1000,
         "100021"},
        {"client closed after SOS (disconnect byte)", End::Closed, 0, 1500, "100022"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QProcess cli;
        link::ClientLink* closing = nullptr;
        const int freedBefore = count(QStringLiteral("S1"), QStringLiteral("127.0.0.3"));
        if (c.end == End::Killed) {
            ASSERT_TRUE(startCli(cli)) << cli.readAllStandardError().constData();
            cli.write("command SOS\n");
        } else {
            closing = &client(3);
            ASSERT_TRUE(closing->logOn(QStringLiteral("Anna"), QStringLiteral("pw")).ok);
            closing->sendCommand(QStringLiteral("SOS"), {}, false);
        }
        ASSERT_TRUE(waitFor([&] { return core->comm().pollingSuspended(); }, 10000));

        QElapsedTimer gone;
        if (c.end == End::Killed) {
            cli.kill();
            ASSERT_TRUE(cli.waitForFinished(10000));
        } else {
            clients.pop_back();  // its destructor sends the disconnect byte
        }
        gone.start();
        // The controller keeps the card while nobody polls it.
        ASSERT_EQ(sim.execute(QStringLiteral("swipe 0 1 00 ") + QLatin1String(c.card)), u"ok");
        const std::int64_t frozen = polls(0, 1);

        ASSERT_TRUE(waitFor([&] { return !core->comm().pollingSuspended(); }, 20000));
        const qint64 resumedMs = gone.elapsed();
        EXPECT_GE(resumedMs, c.atLeastMs);
        EXPECT_LE(resumedMs, c.atMostMs);
        EXPECT_TRUE(waitFor([&] { return polls(0, 1) > frozen; }));
        EXPECT_TRUE(waitFor([&] { return count(QStringLiteral("S1"), QStringLiteral("127.0.0.3")) == freedBefore + 1; }))
            << "the slot was freed with \"S1\"";
        const QString row = QStringLiteral("C0:") + QLatin1String(c.card);
        EXPECT_TRUE(waitFor([&] { return received(*observer).contains(row); }));
        EXPECT_TRUE(waitFor([&] { return dailyRows(core->logFolder()).count(row) == 1; }))
            << "stored once: " << dailyRows(core->logFolder()).filter(u"C0:").join(u' ').toStdString();
        EXPECT_EQ(received(*observer).count(row), 1);
        std::cout << c.name << ": polling resumed " << resumedMs << " ms after the client's end (LogOutTime "
                  << LogOutSeconds << " s); the card made meanwhile stored once" << std::endl;
    }
}

}  // namespace
}  // namespace gv::reliability
