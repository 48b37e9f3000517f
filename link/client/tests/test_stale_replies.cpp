// The client against a server whose datagrams arrive late or twice: right
// after each answer, the answer to the previous poll (or command) comes
// again. Only the answer to the request outstanding may count, so every
// text reaches the online buffer once, in order.
#include "common/model/CodePageText.h"
#include "common/model/TransLines.h"
#include "link/client/ClientLink.h"
#include "link/client/tests/ScriptedLinkServer.h"
#include "testsupport/WaitFor.h"

#include <gtest/gtest.h>

namespace gv::link {
namespace {

TEST(StaleReplies, EveryTextOnceAndEveryCommandItsOwnAnswer)
{
    std::vector<QByteArray> texts;
    std::vector<model::TOnlineTrans> expected;
    for (int i = 0; i < 40; ++i) {
        model::TOnlineTrans t;
        t.date = "2026/03/14";
        t.time = QStringLiteral("08:%1:00").arg(i, 2, 10, QLatin1Char('0'));
        t.code = "C0";
        t.description = "Valid Entry Access";
        t.cardNo = QStringLiteral("%1").arg(1000 + i, 6, 10, QLatin1Char('0'));
        t.name = QStringLiteral("Holder %1").arg(i);
        texts.push_back(model::toCodePage(model::encodeClientText(t)));
        expected.push_back(model::decodeClientText(model::fromCodePage(texts.back())));
    }
    test::ScriptedLinkServer server;
    ASSERT_NE(server.base, 0);
    test::LinkScript script;
    script.texts = texts;
    script.repeatPrevious = true;
    server.start(script);
    ClientLinkConfig config = server.clientConfig();
    config.timings.stepMs = 10;
    config.timings.commandWaitSteps = 200;
    config.timings.pollWaitSteps = 50;
    ClientLink link(config);
    ASSERT_TRUE(link.startError().isEmpty());
    ASSERT_TRUE(link.logOn(QStringLiteral("Tavrin"), QStringLiteral("secret")).ok);

    // Each command answered with its own code: the previous answer, sent
    // again behind it, never stands in for it.
    for (const char* code : {"SQ1", "SQ2", "SQ3", "SQ4"}) {
        const CommandReply r = link.sendCommand(QString::fromLatin1(code), QString(), true);
        ASSERT_TRUE(r.received) << code;
        EXPECT_EQ(r.text, QString::fromLatin1(code));
    }

    ASSERT_TRUE(gv::test::waitFor([&] { return link.lastTransactionIndex() == int(texts.size()); }, 20000));
    EXPECT_GT(server.repeated.load(), int(texts.size()));
    std::vector<model::TOnlineTrans> got;
    for (model::TOnlineTrans t = link.takeNextTransaction(); !t.date.isEmpty(); t = link.takeNextTransaction())
        got.push_back(t);
    ASSERT_EQ(got.size(), expected.size()) << "every text once";
    EXPECT_TRUE(got == expected) << "in order";
}

}  // namespace
}  // namespace gv::link
