/*
 * Checks case-insensitive file lookup in a folder. existingFileNoCase yields the stored entry's
 * path when a name matches ignoring case, or nothing otherwise. findFileNoCase and
 * resolvePathNoCase give the same stored path when one exists, and otherwise the path as asked,
 * ready to be created. Matching is on the whole name, so a prefix such as "CServer.DB" finds
 * nothing.
 */
#include "common/FileLookup.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace gv {
namespace {

struct LookupCase {
    const char* stored;  // file in the folder; empty: none
    const char* asked;
    const char* found;   // expected entry name; empty: nothing found
};

class FileLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(FileLookup, FindsTheStoredNameWhateverTheCase)
{
    const LookupCase c = GetParam();
    test::TempDir dir;
    // An empty stored name writes no file, giving the empty-folder case.
    if (*c.stored)
        dir.write(QString::fromLatin1(c.stored), "x");
    const QString asked = QString::fromLatin1(c.asked);
    const auto existing = existingFileNoCase(dir.path(), asked);
    if (*c.found) {
        ASSERT_TRUE(existing.has_value());
        EXPECT_EQ(*existing, dir.file(QString::fromLatin1(c.found)));
        EXPECT_EQ(findFileNoCase(dir.path(), asked), *existing);
        // resolvePathNoCase takes the full path rather than a folder and a name, yet must reach
        // the same entry.
        EXPECT_EQ(resolvePathNoCase(dir.file(asked)), *existing);
    } else {
        EXPECT_FALSE(existing.has_value());
        // Nothing there: the name as given, to be created.
        EXPECT_EQ(findFileNoCase(dir.path(), asked), dir.file(asked));
        EXPECT_EQ(resolvePathNoCase(dir.file(asked)), dir.file(asked));
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, FileLookup,
                         ::testing::Values(LookupCase{"CServer.DBF", "CServer.DBF", "CServer.DBF"},
                                           LookupCase{"cserver.dbf", "CServer.DBF", "cserver.dbf"},
                                           LookupCase{"TR20040309.dbf", "Tr20040309.DBF", "TR20040309.dbf"},
                                           LookupCase{".Hidden.TXT", ".hidden.txt", ".Hidden.TXT"},
                                           LookupCase{"CServer.DBF", "CServer.DB", ""},
                                           LookupCase{"", "GVCSSVR.INI", ""}));

TEST(FileLookupFolder, AMissingFolderOrEmptyNameFindsNothing)
{
    test::TempDir dir;
    EXPECT_FALSE(existingFileNoCase(dir.file(QStringLiteral("nope")), QStringLiteral("a.txt")).has_value());
    // An empty name must not match any entry, nor the folder itself.
    EXPECT_FALSE(existingFileNoCase(dir.path(), QString()).has_value());
}

}  // namespace
}  // namespace gv
