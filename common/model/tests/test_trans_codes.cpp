/*
 * Checks the tables that map two-character transaction codes to a description and an alarm class.
 * The server table is checked against a character-range rule for classes, a 30-byte limit on
 * descriptions and uniqueness of codes. Lookup is checked to read only the first two characters
 * and to be case-sensitive, with unknown codes getting a fixed text and the Normal class. The
 * client table is compared row by row with the server table.
 */
#include "common/model/TransCodes.h"

#include <gtest/gtest.h>

#include <QSet>

using namespace gv::model;

namespace {

// The class rule written out as character ranges.
AlarmClass byRule(QChar kind, QChar c)
{
    // Inclusive on both ends, comparing by character code.
    auto in = [&](char a, char b) { return c >= QLatin1Char(a) && c <= QLatin1Char(b); };
    const QString s(c);
    // Codes starting with S use one set of ranges. Every other first character shares the second
    // set, so this rule does not tell other first letters apart.
    if (kind == u'S') {
        if (QStringLiteral("KRWmo").contains(c))
            return AlarmClass::Alarm;
        if (in('0', '9') || in('L', 'Q') || in('S', 'V') || in('a', 'l') || c == u'n' || in('p', 'x'))
            return AlarmClass::Warning;
        return AlarmClass::Normal;
    }
    if (QStringLiteral("6GKM").contains(c))
        return AlarmClass::Alarm;
    if (in('1', '5') || in('7', '9') || QStringLiteral("ADEHJfghj").contains(c) || in('P', 'T'))
        return AlarmClass::Warning;
    return AlarmClass::Normal;
}

}  // namespace

TEST(TransCodes, ServerTableHas117UniqueCodesWhoseClassesFollowTheRule)
{
    // ASSERT on the count stops the test before the per-row loop if the table size is wrong.
    const auto rows = TransCodeTable::server().rows();
    ASSERT_EQ(rows.size(), 117u);
    QSet<QString> seen;
    for (const TransCodeInfo& r : rows) {
        const QString code = QString::fromLatin1(r.code);
        SCOPED_TRACE(r.code);
        ASSERT_EQ(code.size(), 2);
        EXPECT_FALSE(seen.contains(code));
        seen.insert(code);
        // Descriptions may take at most 30 bytes, the width of the description column in the
        // online line.
        EXPECT_LE(qstrlen(r.description), 30u);
        EXPECT_EQ(r.alarmClass, byRule(code.at(0), code.at(1)));
        // The free function must give the same class as the table row, so the lookup path and the
        // table agree.
        EXPECT_EQ(alarmClass(code), r.alarmClass);
    }
}

TEST(TransCodes, LookupUsesFirstTwoCharactersAndIsCaseSensitive)
{
    // "CGx" matches as "CG" because only the first two characters count. Codes that are too short,
    // unknown or differently cased, such as "sk", get the unknown text and the Normal class.
    const struct {
        const char* code;
        const char* description;
        AlarmClass cls;
    } cases[] = {
        {"SL", "Controller Up", AlarmClass::Warning},
        {"Sl", "Authorised Server Access", AlarmClass::Warning},
        {"CG", "Door Forced Open", AlarmClass::Alarm},
        {"CGx", "Door Forced Open", AlarmClass::Alarm},
        {"S0", "Connection Establised", AlarmClass::Warning},
        {"Sz", "Trn Log (Auto-Export)", AlarmClass::Normal},
        {"C!", "Unknown Trans Code", AlarmClass::Normal},
        {"FG", "Unknown Trans Code", AlarmClass::Normal},
        {"S", "Unknown Trans Code", AlarmClass::Normal},
        {"", "Unknown Trans Code", AlarmClass::Normal},
        {"sk", "Unknown Trans Code", AlarmClass::Normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        const QString code = QString::fromLatin1(c.code);
        EXPECT_EQ(describeCode(code), QString::fromLatin1(c.description));
        EXPECT_EQ(alarmClass(code), c.cls);
    }
}

TEST(TransCodes, ClientCopyLacksSzAndRewordsSixRows)
{
    const TransCodeTable& client = TransCodeTable::client();
    const TransCodeTable& server = TransCodeTable::server();
    EXPECT_EQ(client.rows().size(), 116u);
    // Sz has no client row, so find returns null and describe falls back to the unknown text.
    EXPECT_EQ(client.find(u"Sz"), nullptr);
    int differing = 0;
    for (const TransCodeInfo& r : client.rows()) {
        const TransCodeInfo* s = server.find(QString::fromLatin1(r.code));
        ASSERT_NE(s, nullptr) << r.code;
        EXPECT_EQ(s->alarmClass, r.alarmClass);
        // Rows are compared by their description text, and the class must match on every row.
        if (qstrcmp(s->description, r.description) != 0)
            ++differing;
    }
    EXPECT_EQ(differing, 6);
    EXPECT_EQ(client.describe(u"Si"), QStringLiteral("Start Rebuild Trans"));
    EXPECT_EQ(client.describe(u"Sl"), QStringLiteral("Server Access Denied"));
    EXPECT_EQ(client.describe(u"Co"), QStringLiteral("Mains Normal"));
    EXPECT_EQ(client.describe(u"Sz"), QStringLiteral("Unknown Trans Code"));
}
