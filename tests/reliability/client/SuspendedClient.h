#pragma once

// A client that has suspended polling with "SOS" and ends before its "SOE",
// over the server core in the test; the suspending client is gvcli (a
// process that can be killed) or a link of this process.
#include "common/IniFile.h"
#include "server/core/tests/CoreFixture.h"

#include <QElapsedTimer>
#include <QProcess>

namespace gv::reliability {

using core::test::dailyRows;
using core::test::waitFor;

class SuspendedClientFixture : public core::test::CoreFixture {
protected:
    enum class End { Killed, Closed };

    // The server's log-out time; 0 leaves its default.
    explicit SuspendedClientFixture(int logOutSeconds) : m_logOutSeconds(logOutSeconds) {}

    void SetUp() override
    {
        CoreFixture::SetUp();
        if (m_logOutSeconds > 0)
            TIniFile(QDir(dir.path()).filePath(QStringLiteral("GVCSSVR.INI")))
                .writeInteger("Client", "LogOutTime", m_logOutSeconds);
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

    // A client on 127.0.0.3 sends "SOS" and ends (killed, or closed with its
    // disconnect byte); a card is swiped at bus 0 unit 1 meanwhile. Checks
    // that polling resumes within the bounds, the slot goes with "S1", and
    // the card is stored and reaches the observer once. The time from the
    // client's end to polls again, -1 when a step failed.
    qint64 endAfterOperationStart(End end, const char* card, qint64 atLeastMs, qint64 atMostMs)
    {
        qint64 resumedMs = -1;
        check(end, card, atLeastMs, atMostMs, resumedMs);
        return resumedMs;
    }

private:
    void check(End end, const char* card, qint64 atLeastMs, qint64 atMostMs, qint64& resumedMs)
    {
        QProcess cli;
        link::ClientLink* closing = nullptr;
        const int freedBefore = count(QStringLiteral("S1"), QStringLiteral("127.0.0.3"));
        if (end == End::Killed) {
            ASSERT_TRUE(startCli(cli)) << cli.readAllStandardError().constData();
            cli.write("command SOS\n");
        } else {
            closing = &client(3);
            ASSERT_TRUE(closing->logOn(QStringLiteral("Anna"), QStringLiteral("pw")).ok);
            closing->sendCommand(QStringLiteral("SOS"), {}, false);
        }
        ASSERT_TRUE(waitFor([&] { return core->comm().pollingSuspended(); }, 10000));

        QElapsedTimer gone;
        if (end == End::Killed) {
            cli.kill();
            ASSERT_TRUE(cli.waitForFinished(10000));
        } else {
            clients.pop_back();  // its destructor sends the disconnect byte
        }
        gone.start();
        // The controller keeps the card while nobody polls it.
        ASSERT_EQ(sim.execute(QStringLiteral("swipe 0 1 00 ") + QLatin1String(card)), u"ok");
        const std::int64_t frozen = polls(0, 1);

        ASSERT_TRUE(waitFor([&] { return !core->comm().pollingSuspended(); }, int(atMostMs) + 20000));
        resumedMs = gone.elapsed();
        EXPECT_GE(resumedMs, atLeastMs);
        EXPECT_LE(resumedMs, atMostMs);
        EXPECT_TRUE(waitFor([&] { return polls(0, 1) > frozen; }));
        EXPECT_TRUE(waitFor([&] { return count(QStringLiteral("S1"), QStringLiteral("127.0.0.3")) == freedBefore + 1; }))
            << "the slot was freed with \"S1\"";
        const QString row = QStringLiteral("C0:") + QLatin1String(card);
        EXPECT_TRUE(waitFor([&] { return received(*observer).contains(row); }));
        EXPECT_TRUE(waitFor([&] { return dailyRows(core->logFolder()).count(row) == 1; }))
            << "stored once: " << dailyRows(core->logFolder()).filter(u"C0:").join(u' ').toStdString();
        EXPECT_EQ(received(*observer).count(row), 1);
    }

    int m_logOutSeconds = 0;
};

}  // namespace gv::reliability
