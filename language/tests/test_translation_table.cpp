/*
 * Tests TranslationTable lookups. Tags and display texts are trimmed on both sides, and tags are
 * cut to 60 characters. The text looked up is matched exactly, case-sensitive and untrimmed. The
 * first row with a tag wins even when its display is blank, and a blank display returns the input.
 * Texts longer than 60 characters are never translated.
 */
#include "language/TranslationTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace gv::lang;

namespace {

// Exactly the cut length for tags and looked-up texts.
const QString Sixty(60, 'a');

struct TranslateCase {
    const char* name;
    std::vector<LanguageRow> rows;
    QString text;
    QString expected;
};

class TranslationTableCases : public ::testing::TestWithParam<TranslateCase> {};

TEST_P(TranslationTableCases, Translates)
{
    const TranslateCase& c = GetParam();
    EXPECT_EQ(TranslationTable(c.rows).translate(c.text), c.expected);
}

// For example "LongTagCutToSixty": a 61-character tag is stored as its first 60 characters, so the
// 60-character text matches it, while the 61-character text itself does not.
INSTANTIATE_TEST_SUITE_P(Cases, TranslationTableCases,
    ::testing::Values(
        TranslateCase{"Found", {{"Close", "Schliessen"}}, "Close", "Schliessen"},
        TranslateCase{"NotFound", {{"Close", "Schliessen"}}, "Open", "Open"},
        TranslateCase{"BlankMsg01StaysEnglish", {{"Close", "   "}}, "Close", "Close"},
        TranslateCase{"TagTrailingBlanksStillMatch", {{"Close   ", "Zu"}}, "Close", "Zu"},
        TranslateCase{"TagLeadingBlanksStillMatch", {{"  Close", "Zu"}}, "Close", "Zu"},
        TranslateCase{"DisplayTrimmed", {{"Close", "  Zu  "}}, "Close", "Zu"},
        TranslateCase{"CaseSensitive", {{"close", "klein"}, {"Close", "Gross"}}, "Close", "Gross"},
        TranslateCase{"CaseSensitiveOther", {{"close", "klein"}, {"Close", "Gross"}}, "close", "klein"},
        TranslateCase{"NoCaseFolding", {{"close", "klein"}}, "CLOSE", "CLOSE"},
        TranslateCase{"FirstMatchWins", {{"Yes", "Ja"}, {"Yes", "Oui"}}, "Yes", "Ja"},
        TranslateCase{"FirstMatchBlankWins", {{"Yes", ""}, {"Yes", "Oui"}}, "Yes", "Yes"},
        TranslateCase{"TextTrailingBlankNever", {{"Close", "Zu"}}, "Close ", "Close "},
        TranslateCase{"TextLeadingBlankNever", {{"Close", "Zu"}}, " Close", " Close"},
        TranslateCase{"SixtyCharsTranslated", {{Sixty, "x"}}, Sixty, "x"},
        TranslateCase{"LongerThanSixtyNever", {{Sixty + "b", "x"}}, Sixty + "b", Sixty + "b"},
        TranslateCase{"LongTagCutToSixty", {{Sixty + "b", "x"}}, Sixty, "x"},
        TranslateCase{"EmptyText", {{"", "x"}}, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// More rows than the old fixed arrays (4,000 / 3,500) are all kept.
TEST(TranslationTable, KeepsEveryRowOfALargeTable)
{
    std::vector<LanguageRow> rows;
    for (int i = 0; i < 10'000; ++i)
        rows.push_back({QString("Text %1").arg(i), QString("T%1").arg(i)});
    const TranslationTable table(rows);
    // entryCount counts every row. The first and last keys both resolve, so none was lost.
    EXPECT_EQ(table.entryCount(), 10'000);
    EXPECT_EQ(table.translate("Text 0"), "T0");
    EXPECT_EQ(table.translate("Text 9999"), "T9999");
}

TEST(EntryText, CutsSixtyCharactersWithoutSplittingSurrogates)
{
    const QString wide = QString::fromUcs4(U"\U00020000");  // one character, two UTF-16 units
    QString text;
    for (int i = 0; i < 61; ++i)
        text += wide;
    const QString cut = entryText(text);
    // 61 characters of two UTF-16 units each are cut to 60 characters, which is 120 units, and the
    // cut ends after a complete pair.
    EXPECT_EQ(cut.size(), 120);
    EXPECT_TRUE(cut.back().isLowSurrogate());
}

}  // namespace
