/*
 * Tests TCardUsers against the fixture's client tables: how a typed card number is cleaned and
 * checked, what a stored user row holds, and what leaves the module as notice records (through
 * RecordingCardNotices) and as SendJob lines (through the fixture's sendData). Each test builds
 * its TCardUsers from the shared module, boxes, clock and recorders. It queues yes or no answers
 * on boxes before the call that asks, and clears boxes before a check so the following lastError
 * comparison concerns that call. Batch adds, sort and find choices, reading and changing by number
 * under another index, and the dBase export are covered too.
 */
#include "config/CardUsers.h"
#include "common/Dbf.h"
#include "config/tests/ConfigFixture71.h"
#include "testsupport/RecordingTones.h"
#include "testsupport/TempDir.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace gv::config::test {
namespace {

using client::ClientTable;
using download::SendOp;

// Records every send call with its wait flag, in call order, and returns answer, so a test can
// make notices look lost by setting answer to false.
class RecordingCardNotices final : public ICardUserNotices {
public:
    bool send(const QString& record, bool wait) override
    {
        sent.push_back({record, wait});
        return answer;
    }
    std::vector<std::pair<QString, bool>> sent;
    bool answer = true;
};

class CardUserTest : public ConfigTest {
protected:
    // Builds a fresh TCardUsers on each call. State lives in the shared module tables and
    // recorders, not in the object, so two TCardUsers built in one test see each other's changes.
    TCardUsers rules() { return TCardUsers(*module, boxes, clock, cardNotices, sendData); }
    // Starts from newCard's defaults so only the number and staff name differ from a default card.
    CardInput card(const QString& number)
    {
        CardInput c = TCardUsers(*module, boxes, clock, cardNotices, sendData).newCard();
        c.cardNo = number;
        c.staffName = QStringLiteral("Ann Lee");
        return c;
    }
    // Counts rows in the user table, so a refused add can be shown to leave it unchanged.
    int users() { return module->table(ClientTable::User).recordCount(); }

    RecordingCardNotices cardNotices;
};

TEST_P(CardUserTest, NewCardDefaultsRunToTheLatestEndDate)
{
    // Checks the defaults newCard fills in before the user edits anything: the far end date, the
    // access and department codes, the job title, the shift and the active flag.
    const CardInput c = rules().newCard();
    EXPECT_EQ(c.end, QDate(2099, 12, 31));
    EXPECT_EQ(c.start, QDate(2019, 6, 1));
    EXPECT_EQ(c.access, "01");
    EXPECT_EQ(c.department, "EDP");
    EXPECT_EQ(c.title, "SManager");
    EXPECT_EQ(c.shift, "Default");
    EXPECT_TRUE(c.active);
}

TEST_P(CardUserTest, AddStoresAnnouncesAndSendsFiveLinesPerController)
{
    // Two controllers; the second and third arguments are the bus and unit, which reappear as
    // "0102" and "0005" after each padded controller name in the expected lines.
    addController("Front", "01", "02", "1");
    addController("Lift", "00", "05", "9");
    TCardUsers r = rules();
    CardInput c = card(QStringLiteral(" 1002 0 "));  // blanks inside become "0"
    c.active = false;
    // With no floor access and an inactive, expired card, the test checks that these values are
    // stored and announced as they are rather than refused.
    c.floorAccess.clear();
    c.end = QDate(2019, 5, 31);  // already expired
    // Answers yes to the question asked during add; with yes a SendJob is queued, and with no (as
    // in the test near the end of this file) the add still succeeds.
    boxes.answerNext(true);
    ASSERT_TRUE(r.add(c));
    EXPECT_TRUE(r.changed());
    EXPECT_EQ(stored(ClientTable::User, "100200", "T_STAFFN").trimmed(), "Ann Lee");
    // The PIN column gets "0000" because the input leaves it at its default.
    EXPECT_EQ(stored(ClientTable::User, "100200", "T_PIN"), "0000");
    EXPECT_EQ(stored(ClientTable::User, "100200", "T_ACTIVE"), "N");
    EXPECT_EQ(stored(ClientTable::User, "100200", "T_EDATE").trimmed(), "2019/05/31");

    // The notice record is "A" plus the cleaned number, then name, title and department padded to
    // 35, 12 and 12 characters, then blanks for the remaining padded fields.
    const QString record = QStringLiteral("A100200") + QStringLiteral("Ann Lee").leftJustified(35) +
                           QStringLiteral("SManager").leftJustified(12) + QStringLiteral("EDP").leftJustified(12) +
                           QString(12 + 12 + 10 + 8, u' ');
    // One add produces five identical notices, none of which waits.
    ASSERT_EQ(cardNotices.sent.size(), 5u);
    for (const auto& [text, wait] : cardNotices.sent) {
        EXPECT_EQ(text, record);
        EXPECT_FALSE(wait);
    }
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].operation, SendOp::ActivateCard);
    // Each controller contributes five lines; only the first carries the controller prefix (name
    // padded to twelve, then bus and unit).
    EXPECT_EQ(sendData.jobs[0].lines,
              QStringList({"Front       0102" "10020001", "1002000000", "1002001", "1002001", "10020000",
                           "Lift        0005" "10020001", "1002000000", "1002001", "1002001", "10020000"}));
}

TEST_P(CardUserTest, AddRefusesBadAndPresentNumbers)
{
    // 100200 is already stored, so both the plain and the blank-spaced spelling of it hit the
    // duplicate message.
    addCard({QStringLiteral("100200")});
    TCardUsers r = rules();
    const struct {
        const char* typed;
        // Five and seven characters, a leading E, and a quote inside the number are refused as
        // invalid. " 1002 0" is cleaned to 100200 first and so is reported as present.
        QString message;
    } cases[] = {
        {"12345", TCardUsers::InvalidCardText},
        {"1234567", TCardUsers::InvalidCardText},
        {"E12345", TCardUsers::InvalidCardText},
        {"100200", QStringLiteral("100200 already in the user list!!")},
        {" 1002 0", QStringLiteral("100200 already in the user list!!")},
        {"10'2000", TCardUsers::InvalidCardText},
    };
    const int before = users();
    for (const auto& k : cases) {
        // Cleared per case so lastError compares against this case's message only.
        boxes.clear();
        EXPECT_FALSE(r.add(card(QString::fromLatin1(k.typed)))) << k.typed;
        EXPECT_EQ(lastError(), k.message) << k.typed;
    }
    // No refused input may add a row, announce anything or queue a download.
    EXPECT_EQ(users(), before);
    EXPECT_TRUE(cardNotices.sent.empty());
    EXPECT_TRUE(sendData.jobs.empty());
}

TEST_P(CardUserTest, ExpiryFlagFollowsTodayAndAMissingLevelSkipsEachController)
{
    addController("Front", "01", "02", "1");
    addController("Back", "01", "03", "1");
    // The trailing comment gives the stored validity range; the expiry flag is the last character
    // of the third line.
    addCard({QStringLiteral("100300")});  // 2019/01/01 .. 2019/12/31
    addCard({QStringLiteral("100400"), QStringLiteral("77")});
    TCardUsers r = rules();
    // With the fixture's clock before the end date the flag is 0. Moving the clock to 2020/01/01,
    // a day past 2019/12/31, turns it to 1.
    EXPECT_EQ(r.cardLines("100300", SendOp::UpdateCardGroup).value(2), "1003000");
    clock.set(QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    EXPECT_EQ(r.cardLines("100300", SendOp::UpdateCardGroup).value(2), "1003001");

    boxes.clear();
    // Card 100400 has access level 77, which has no setting. Building update lines gives nothing
    // and shows one message per controller: two controllers, two messages.
    EXPECT_TRUE(r.cardLines("100400", SendOp::UpdateCardGroup).isEmpty());
    EXPECT_EQ(boxTexts(), QStringList(2, "[100400] - Access Level Setting Not Found!!"));
    // A delete still reaches every controller (in the controller table's order).
    EXPECT_EQ(r.cardLines("100400", SendOp::DeleteCardList),
              QStringList({"Back        0103100400", "Front       0102100400"}));
}

TEST_P(CardUserTest, ModifyRenumbersOnlyTemporaryCards)
{
    addController("Front", "01", "02", "1");
    addCard({QStringLiteral("E7")});
    addCard({QStringLiteral("E8")});
    addCard({QStringLiteral("100500")});
    TCardUsers r = rules();

    // A temporary card takes a real number and is sent as a new card.
    CardInput c = *r.read("E7");
    // Renaming E7 to E8 (present), 12345 (wrong length) or 100500 (present) is refused each time.
    for (const char* bad : {"E8", "12345", "100500"}) {
        boxes.clear();
        c.cardNo = QString::fromLatin1(bad);
        EXPECT_FALSE(r.modify("E7", c)) << bad;
        EXPECT_FALSE(lastError().isEmpty()) << bad;
    }
    EXPECT_EQ(boxes.shown().back().text, "100500 already in the user list!!");
    c.cardNo = QStringLiteral("100200");
    boxes.answerNext(true);
    // The E7 row is removed and a 100200 row keeps the old name NAMEE7; the change goes out as an
    // ActivateCard job and a notice starting "E100200NAMEE7".
    ASSERT_TRUE(r.modify("E7", c));
    EXPECT_EQ(stored(ClientTable::User, "E7", "T_CARDNO"), "<missing>");
    EXPECT_EQ(stored(ClientTable::User, "100200", "T_STAFFN").trimmed(), "NAMEE7");
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].operation, SendOp::ActivateCard);
    EXPECT_EQ(sendData.jobs[0].lines.value(0), "Front       0102" "10020001");
    EXPECT_TRUE(cardNotices.sent.back().first.startsWith("E100200NAMEE7"));

    // A real number stays; the change goes out as an update.
    c = *r.read("100500");
    // For a card with a real number the typed new number is ignored: the row stays under 100500
    // and no 999999 row appears.
    c.cardNo = QStringLiteral("999999");
    c.staffName = QStringLiteral("Changed");
    boxes.answerNext(true);
    ASSERT_TRUE(r.modify("100500", c));
    EXPECT_EQ(stored(ClientTable::User, "100500", "T_STAFFN").trimmed(), "Changed");
    EXPECT_EQ(stored(ClientTable::User, "999999", "T_CARDNO"), "<missing>");
    EXPECT_EQ(sendData.jobs.back().operation, SendOp::UpdateCardGroup);

    // Answering No sends nothing; an "E" card is never sent.
    boxes.answerNext(false);
    // Answering no still saves and returns true but queues no job.
    ASSERT_TRUE(r.modify("100500", c));
    c = *r.read("E8");
    c.cardNo = QStringLiteral("E8");
    boxes.answerNext(true);
    // Modifying E8 while keeping an E number fails, so the job count stays at the two queued
    // above.
    EXPECT_FALSE(r.modify("E8", c));
    EXPECT_EQ(sendData.jobs.size(), 2u);
}

TEST_P(CardUserTest, DeleteNeedsBothAnswersAndRemovesFromControllers)
{
    addController("Front", "01", "02", "1");
    addCard({QStringLiteral("100600")});
    TCardUsers r = rules();
    // Delete asks two questions. A first no stops at once; a yes followed by a no also refuses.
    // Neither case changes the row or queues a job.
    for (const bool first : {false, true}) {
        boxes.answerNext(first);
        if (first)
            boxes.answerNext(false);
        EXPECT_FALSE(r.remove("100600"));
    }
    EXPECT_EQ(stored(ClientTable::User, "100600", "T_ACCESS"), "01");
    EXPECT_TRUE(sendData.jobs.empty());

    boxes.clear();
    boxes.answerNext(true);
    boxes.answerNext(true);
    // With two yeses the row goes, one DeleteCardList line per controller is queued, and five "D"
    // notices are sent.
    ASSERT_TRUE(r.remove("100600"));
    EXPECT_EQ(boxTexts(), QStringList({TCardUsers::ConfirmDeleteText, TCardUsers::AskDeleteFromControllersText}));
    EXPECT_EQ(stored(ClientTable::User, "100600", "T_ACCESS"), "<missing>");
    ASSERT_EQ(sendData.jobs.size(), 1u);
    EXPECT_EQ(sendData.jobs[0].operation, SendOp::DeleteCardList);
    EXPECT_EQ(sendData.jobs[0].lines, QStringList{"Front       0102100600"});
    EXPECT_EQ(cardNotices.sent, (std::vector<std::pair<QString, bool>>(5, {"D100600", false})));

    // On an empty table remove refuses with NoRecordText before asking anything.
    module->table(ClientTable::User).emptyTable();
    boxes.clear();
    EXPECT_FALSE(r.remove("100600"));
    EXPECT_EQ(lastError(), TCardUsers::NoRecordText);
}

TEST_P(CardUserTest, BatchAddSkipsPresentNumbersAndResendsALostNotice)
{
    addCard({QStringLiteral("000011")});
    TCardUsers r = rules();
    gv::test::RecordingTones tones;
    r.setTones(&tones);
    // Every notice reports failure here, so each new card's notice is sent once with wait and then
    // once more without.
    cardNotices.answer = false;
    QStringList shown;
    // Numbers are padded to six digits, 10 to 12 gives 000010..000012. 000011 is already stored
    // and is skipped, so two cards are added and reported to the callback, and 000011 keeps its
    // old name.
    EXPECT_EQ(r.batchAdd(10, 12, [&](const QString& n) { shown << n; }), 2);
    EXPECT_EQ(shown, QStringList({"000010", "000012"}));
    EXPECT_EQ(stored(ClientTable::User, "000010", "T_STAFFC").trimmed(), "STAFF000010");
    EXPECT_EQ(stored(ClientTable::User, "000012", "T_TITLE").trimmed(), "MD");
    EXPECT_EQ(stored(ClientTable::User, "000011", "T_STAFFN").trimmed(), "NAME000011");
    ASSERT_EQ(cardNotices.sent.size(), 4u);
    EXPECT_TRUE(cardNotices.sent[0].second);
    EXPECT_FALSE(cardNotices.sent[1].second);
    EXPECT_EQ(cardNotices.sent[0].first, cardNotices.sent[1].first);
    // One system beep per card whose notice failed: two cards, two beeps.
    EXPECT_EQ(tones.systemBeeps, 2);
    cardNotices.answer = true;
    // With notices answered each card sends a single notice and no beep; batch adds never queue a
    // download job.
    EXPECT_EQ(r.batchAdd(13, 13), 1);
    EXPECT_EQ(cardNotices.sent.size(), 5u) << "an answered notice goes once";
    EXPECT_EQ(tones.systemBeeps, 2);
    EXPECT_TRUE(sendData.jobs.empty());
    // A start above the end adds nothing.
    EXPECT_EQ(r.batchAdd(20, 19), 0);
}

TEST_P(CardUserTest, ChoicesFollowTheCaptionsAndFindMovesToTheNearestRow)
{
    db::Table& param = module->table(ClientTable::Param);
    param.first();
    param.edit();
    // Captions are trimmed, and a caption that is only blanks leaves its field out: Locker and
    // Floor appear, field 2 does not.
    param.setFieldText("T_USERDEF1", " Locker ");
    param.setFieldText("T_USERDEF2", "  ");
    param.setFieldText("T_USERDEF3", "Floor");
    param.post();
    TCardUsers r = rules();
    const auto captions = r.userDefinedCaptions();
    QStringList sorts;
    for (const CardUserChoice& c : TCardUsers::sortChoices(captions))
        sorts << c.caption + u'=' + c.index;
    EXPECT_EQ(sorts, QStringList({"by Card No=I_CARDNO", "by Staff Code=I_STAFFC", "by Staff Name=I_STAFFN",
                                  "by Department=I_DEPART", "by Job Title=I_TITLE", "by Locker=I_USERDEFINE1",
                                  "by Floor=I_USERDEFINE3"}));
    const auto finds = TCardUsers::findChoices(captions);
    // Find offers five choices, the last being the Floor caption with a capital "By".
    ASSERT_EQ(finds.size(), 5u);
    EXPECT_EQ(finds[4].caption, "By Floor");

    addCard({QStringLiteral("100100")});
    addCard({QStringLiteral("100300")});
    const QStringList keys{"T_CARDNO"};
    boxes.clear();
    EXPECT_EQ(r.find(finds[1], "NAME100300", keys), QStringList{"100300"});
    // Blanks inside a typed number become "0" as they do in add, and an exact hit shows no
    // message.
    EXPECT_EQ(r.find(finds[0], "1001 0", keys), QStringList{"100100"});  // blanks as "0"
    EXPECT_TRUE(boxes.shown().empty());
    // A missing 100200 moves to the nearest following row, 100300, and shows NotFoundText.
    EXPECT_EQ(r.find(finds[0], "100200", keys), QStringList{"100300"});
    EXPECT_EQ(boxes.last().text, TCardUsers::NotFoundText);
    // A search value beyond every row lands on the last row.
    EXPECT_EQ(r.find(finds[2], "ZZZ", keys), QStringList{"100300"});  // past the end: the last row

    // A list sorted by name still reads and changes cards by number.
    module->table(ClientTable::User).setIndexName("I_STAFFN");
    EXPECT_EQ(r.read("100100")->staffName, "NAME100100");
    CardInput c = *r.read("100300");
    c.staffName = "AAA";
    boxes.answerNext(false);
    ASSERT_TRUE(r.modify("100300", c));
    EXPECT_EQ(r.read("100300")->staffName, "AAA");
    EXPECT_EQ(r.read("100100")->staffName, "NAME100100");
}

TEST_P(CardUserTest, ExportWritesTheListInItsOrderToADbaseTable)
{
    TCardUsers r = rules();
    gv::test::TempDir out;
    const QString path = out.path() + "/cards.dbf";
    boxes.clear();
    // An empty user table exports nothing and reports NoExportRowsText.
    EXPECT_FALSE(r.exportTo(path));
    EXPECT_EQ(lastError(), TCardUsers::NoExportRowsText);

    addCard({QStringLiteral("100300")});
    addCard({QStringLiteral("100100"), QStringLiteral("05")});
    db::Table& users = module->table(ClientTable::User);
    users.edit();  // the current row (100100): a name that sorts last
    users.setFieldText("T_STAFFN", QString(35, u'x'));
    users.post();
    // Export follows the table's current index, so name order puts 100300 ("NAME100300") before
    // the row renamed to all x.
    users.setIndexName("I_STAFFN");
    QStringList steps;
    ASSERT_TRUE(r.exportTo(path, [&](const QString& s) { steps << s; }));
    // The callback gets one progress text per row, counted against the total.
    EXPECT_EQ(steps, QStringList({"Processing -> 1/2", "Processing -> 2/2"}));
    dbf::Table t = dbf::Table::open(path);
    ASSERT_EQ(t.recordCount(), 2u);
    // The dBase table has eighteen columns; the reader test below lists their names and widths.
    EXPECT_EQ(t.fields().size(), 18u);
    EXPECT_EQ(t.value(0, "F_CARDNO"), "100300");  // "NAME100300" before "xxx..."
    EXPECT_EQ(t.value(1, "F_NAME"), QString(35, u'x'));
    EXPECT_EQ(t.value(1, "F_DRACC"), "05");
    EXPECT_EQ(t.value(1, "F_EDATE"), "2019/12/31");
}

// An independent reader (Python's dbfread, Debian python3-dbfread) sees the
// export's columns with their names and widths, and the rows as written.
TEST_P(CardUserTest, ExportReadsBackInAnotherDbaseReader)
{
    TCardUsers r = rules();
    CardInput c = card(QStringLiteral("100200"));
    // A name with both quote characters checks that text is written and read back unchanged.
    c.staffName = QStringLiteral("O'Hara \"Jo\"");
    boxes.answerNext(false);
    ASSERT_TRUE(r.add(c));
    gv::test::TempDir out;
    const QString path = out.path() + "/cards.dbf";
    ASSERT_TRUE(r.exportTo(path));

    // Prints one line of field name, type and length, then one "cardno|name" line per row, for
    // comparison against the expected strings.
    const char* script = R"(
import sys
from dbfread import DBF
t = DBF(sys.argv[1], encoding='cp1252')
print(';'.join('%s %s %d' % (f.name, f.type, f.length) for f in t.fields))
for row in t:
    print(row['F_CARDNO'] + '|' + row['F_NAME'])
)";
    QProcess p;
    // Needs python3 at that path with the dbfread module; otherwise the exit code check fails and
    // prints stderr.
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    ASSERT_TRUE(p.waitForFinished(60000)) << p.errorString().toStdString();
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(u'\n');
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "F_CARDNO C 6;F_STAFF C 15;F_NAME C 35;F_DRACC C 2;F_FLRACC C 2;F_DEPT C 12;F_JOB C 12;"
                        "F_ICNO C 14;F_SEX C 1;F_VEHICLE C 20;F_ACTIVE C 1;F_BIRTHDAY C 10;F_SDATE C 10;"
                        "F_EDATE C 10;F_MISC1 C 20;F_MISC2 C 20;F_MISC3 C 20;F_MISC4 C 20");
    EXPECT_EQ(lines[1], "100200|O'Hara \"Jo\"");
}

GV_ON_BOTH_ENGINES(CardUserTest);

}  // namespace
}  // namespace gv::config::test
