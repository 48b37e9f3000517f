/*
 * Checks that a card holder made by the automatic import is handled by the card editor like any
 * other. It is read under its temporary number E1, given a real number, stored with its staff code
 * and end date, and queued for exactly one ActivateCard job.
 */
#include "client/import/AutoImport.h"
#include "client/import/tests/ImportFixture.h"
#include "config/CardUsers.h"
#include "config/tests/ConfigFixture71.h"

#include <gtest/gtest.h>

namespace gv::client::import::test {
namespace {

// Card notices that only record each record sent and always report success.
class SilentCardNotices final : public config::ICardUserNotices {
public:
    bool send(const QString& record, bool) override
    {
        sent << record;
        return true;
    }
    QStringList sent;
};

class ImportedCards : public config::test::ConfigTest {};

// An imported card holder is an ordinary card user to the card editor: it
// reads, takes its real number and goes to the controllers only then.
TEST_P(ImportedCards, TheCardEditorGivesAnImportedCardItsRealNumber)
{
    addController("Front", "01", "02", "1");
    gv::test::TempDir files;
    const QString path = files.write("E20190601.txt", userLine("S200", "Bo Tan", "", "A") + "\r\n");
    TAutoImport importer(*module, boxes, clock);
    ASSERT_TRUE(importer.importCardUsers(path).ok);

    SilentCardNotices cardNotices;
    config::TCardUsers cards(*module, boxes, clock, cardNotices, sendData);
    EXPECT_TRUE(config::TCardUsers::cardNoEditable("E1"));
    std::optional<config::CardInput> c = cards.read("E1");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->staffCode, "S200");
    // The file date 2019/06/01 plus 18 years gives the end date.
    EXPECT_EQ(c->end, QDate(2037, 6, 1));
    c->cardNo = "100200";
    // This queues a Yes for the question modify is expected to ask.
    boxes.answerNext(true);
    ASSERT_TRUE(cards.modify("E1", *c));
    EXPECT_EQ(stored(ClientTable::User, "100200", "T_STAFFC"), "S200");
    EXPECT_EQ(stored(ClientTable::User, "100200", "T_EDATE"), "2037/06/01");
    // The new real number produces one ActivateCard job.
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].operation, download::SendOp::ActivateCard);
}

GV_ON_BOTH_ENGINES(ImportedCards);

}  // namespace
}  // namespace gv::client::import::test
