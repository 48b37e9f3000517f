/*
 * Runs the department and job title lists through the same tests, since both are TTagList and
 * differ only in their table, their factory and the seed entry each test expects to be present.
 * The checks cover: refusal of blank and present names (after trimming and after the
 * twelve-character cut), changing only the description, a delete that asks first, and the list's
 * own no-record text when the table is empty.
 */
#include "config/Departments.h"
#include "config/JobTitles.h"
#include "config/tests/ConfigFixture71.h"

#include <gtest/gtest.h>

#include <functional>

namespace gv::config::test {
namespace {

using client::ClientTable;

class TagListTest : public ConfigTest {
protected:
    // One list under test: a label for failure messages, its table, a factory for a fresh list on
    // the fixture's module and boxes, and a name already in the table.
    struct Kind {
        const char* what;
        ClientTable table;
        std::function<std::unique_ptr<TTagList>()> make;
        QString seed;
    };
    std::vector<Kind> kinds()
    {
        return {{"departments", ClientTable::Depart,
                 [this] { return std::make_unique<TDepartments>(*module, boxes); },
                 QStringLiteral("EDP")},
                {"job titles", ClientTable::Job,
                 [this] { return std::make_unique<TJobTitles>(*module, boxes); },
                 QStringLiteral("SManager")}};
    }
};

TEST_P(TagListTest, AddRefusesBlankAndPresentNamesAndKeepsTheList)
{
    for (const Kind& k : kinds()) {
        auto list = k.make();
        const int before = module->table(k.table).recordCount();
        boxes.clear();
        // A name of only blanks is refused with the list's blank-name text.
        EXPECT_FALSE(list->add(QStringLiteral("   "), QStringLiteral("x"))) << k.what;
        EXPECT_EQ(lastError(), list->texts().blankNameText) << k.what;
        // The seed with blanks around it is trimmed and so collides with the stored seed; the
        // message shows the name inside brackets with a blank before the closing one.
        EXPECT_FALSE(list->add(u' ' + k.seed + u' ', QStringLiteral("x"))) << k.what;
        EXPECT_EQ(lastError(), u'[' + k.seed + QStringLiteral(" ] already exist in the list!")) << k.what;
        EXPECT_EQ(module->table(k.table).recordCount(), before) << k.what;

        // Names are looked up as they are stored: cut to twelve characters.
        ASSERT_TRUE(list->add(QStringLiteral("Engineering East"), QStringLiteral("Plant"))) << k.what;
        EXPECT_FALSE(list->add(QStringLiteral("Engineering West"), {})) << k.what;
        EXPECT_EQ(lastError(), QStringLiteral("[Engineering ] already exist in the list!")) << k.what;
        EXPECT_EQ(list->description(QStringLiteral("Engineering")), QStringLiteral("Plant")) << k.what;
    }
}

TEST_P(TagListTest, ModifyChangesOnlyTheDescriptionAndDeleteAsksFirst)
{
    for (const Kind& k : kinds()) {
        auto list = k.make();
        // Modify changes the description of an existing name and keeps the name.
        ASSERT_TRUE(list->modify(k.seed, QStringLiteral("Changed"))) << k.what;
        EXPECT_EQ(list->description(k.seed), QStringLiteral("Changed")) << k.what;

        // Answering no to the confirmation leaves the entry; the next answer, yes, removes it,
        // after which description returns nothing.
        boxes.answerNext(false);
        EXPECT_FALSE(list->remove(k.seed)) << k.what;
        EXPECT_EQ(boxes.last().text, list->texts().confirmDeleteText) << k.what;
        EXPECT_TRUE(list->description(k.seed)) << k.what;
        boxes.answerNext(true);
        EXPECT_TRUE(list->remove(k.seed)) << k.what;
        EXPECT_FALSE(list->description(k.seed)) << k.what;

        // An empty list refuses modify and delete with its own text.
        module->table(k.table).emptyTable();
        // mayModify, modify and remove are each checked against an empty table and must all give
        // the list's noRecordText.
        const struct {
            const char* action;
            std::function<bool()> act;
        } refusals[] = {{"may modify", [&] { return list->mayModify(); }},
                        {"modify", [&] { return list->modify(k.seed, {}); }},
                        {"delete", [&] { return list->remove(k.seed); }}};
        for (const auto& r : refusals) {
            boxes.clear();
            EXPECT_FALSE(r.act()) << k.what << ' ' << r.action;
            EXPECT_EQ(lastError(), list->texts().noRecordText) << k.what << ' ' << r.action;
        }
    }
}

GV_ON_BOTH_ENGINES(TagListTest);

}  // namespace
}  // namespace gv::config::test
