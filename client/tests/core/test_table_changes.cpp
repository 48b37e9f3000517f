// The data module's change notices reach a real server over the link.
#include "client/GardovaDB.h"
#include "client/TableChangeNotifier.h"
#include "server/core/tests/CoreFixture.h"

namespace gv::client {
namespace {

using core::test::waitFor;

class ClientTableChanges : public core::test::CoreFixture {};

TEST_F(ClientTableChanges, PostingATimeZoneMakesTheServerRecordDataChangedForItsTable)
{
    run(config());
    link::ClientLink& a = client(2);
    // Client 2 logs on as Tavrin, so notices sent over it carry that name.
    ASSERT_TRUE(a.logOn(QStringLiteral("Tavrin"), QStringLiteral("Ridara")).ok);

    gv::test::RecordingMessageBoxes clientBoxes;
    TGardovaDB module(dir.path(), clientBoxes);
    // Connects through the first entry of the connection list.
    ASSERT_TRUE(module.chooseEngineAndConnect(module.connectionList().entries().front()));
    LinkTableChangeNotifier notifier(a);
    module.setNotifier(&notifier);
    // Opening every table comes before the post; the count at the end shows that opening sent no
    // notice of its own.
    module.openAllTables();

    db::Table& tz = module.table(ClientTable::TimeZone);
    tz.insert();
    tz.setFieldText(QStringLiteral("T_NAME"), QStringLiteral("07"));
    tz.setFieldText(QStringLiteral("T_DESC"), QStringLiteral("Night shift"));
    tz.post();

    // Looks through what the client has taken off the link for an S3 event whose description names
    // the table in parentheses. The first such event decides, and it counts only if its name
    // field, trimmed, is Tavrin.
    const auto dataChanged = [&](const QString& table) {
        for (const auto& t : taken(a))
            if (t.code.str() == u"S3" && t.description.str().contains(QStringLiteral("(") + table + u')'))
                return t.name.str().trimmed() == u"Tavrin";
        return false;
    };
    ASSERT_TRUE(waitFor([&] { return dataChanged(QStringLiteral("CTZ")); }));
    // Opening the tables posted nothing: the seeded codes were already in form.
    int notices = 0;
    for (const auto& t : taken(a))
        notices += t.code.str() == u"S3";
    // Exactly one S3 notice came: the one for the time zone post.
    EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace gv::client
