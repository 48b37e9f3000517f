/*
 * Tests CompressStep: how its top message passes through an optional translator, and how run()
 * creates, replaces and expands one member of a zlb archive. It also checks the error text when
 * the member is missing or the archive is damaged.
 */
#include "ArchiveFixture.h"

#include "archive/CompressStep.h"

using namespace gv::archive;
using namespace gv::archive::test;

TEST_F(ArchiveTest, CompressStepMessagesPassThroughTheTranslator)
{
    // The translator turns "to" into "nach" and uppercases every other text it gets. The expected
    // messages show that archive and member names are not passed through it, and that the expand
    // message keeps its "to".
    const auto upper = [](const QString& s) { return s == "to" ? QStringLiteral("nach") : s.toUpper(); };
    const CompressStep compress({ CompressMode::Compress, "/w", "_FLRPLAN.zlb", "7.BMP", "", "" }, upper);
    EXPECT_EQ(compress.topMessage(), "COMPRESSING 7.BMP nach _FLRPLAN.zlb");
    const CompressStep expand({ CompressMode::Expand, "/w", "_FLRPLAN.zlb", "7.BMP", "map", "" }, upper);
    EXPECT_EQ(expand.topMessage(), "EXPANDING 7.BMP FROM _FLRPLAN.zlb to map");
    // With no translator the texts stay as they are, and the empty target text leaves a trailing
    // "to ".
    const CompressStep plain({ CompressMode::Expand, "/w", "A.zlb", "B", "", "" });
    EXPECT_EQ(plain.topMessage(), "Expanding B From A.zlb to ");
}

TEST_F(ArchiveTest, CompressStepCreatesReplacesAndExpands)
{
    file("FLRPLAN.BMP", randomBytes(3000, 1));
    CompressJob job { CompressMode::Compress, dir.path(), "_FLRPLAN.zlb", "FLRPLAN.BMP", "", "" };
    EXPECT_TRUE(CompressStep(job).run());
    // Different bytes under the same name, so the second run must replace the member, not add one;
    // the file count of 1 checks this.
    file("FLRPLAN.BMP", randomBytes(3000, 2));
    EXPECT_TRUE(CompressStep(job).run());
    TZLBArchive zlb;
    zlb.openArchive(dir.file("_FLRPLAN.zlb"));
    EXPECT_EQ(zlb.fileCount(), 1);

    job.mode = CompressMode::Expand;
    job.expandFolder = dir.file("program");
    int lastPercent = -1;
    CompressStep expand(job);
    // The callback keeps only the last percent it receives.
    EXPECT_TRUE(expand.run([&](const QString&, int p) { lastPercent = p; }));
    EXPECT_EQ(lastPercent, 0); // the closing report
    EXPECT_EQ(dir.read("program/FLRPLAN.BMP"), randomBytes(3000, 2));

    // A missing member or a damaged archive: not completed, and said why.
    job.memberName = "OTHER.BMP";
    CompressStep missing(job);
    EXPECT_FALSE(missing.run());
    EXPECT_EQ(missing.errorText(), "File not found in archive");
    QByteArray bytes = dir.read("_FLRPLAN.zlb");
    // Flipping the low bit of the first byte damages the archive.
    bytes[0] = char(bytes[0] ^ 1);
    file("_FLRPLAN.zlb", bytes);
    job = { CompressMode::Compress, dir.path(), "_FLRPLAN.zlb", "FLRPLAN.BMP", "", "" };
    CompressStep damaged(job);
    EXPECT_FALSE(damaged.run());
    EXPECT_EQ(damaged.errorText(), "The archive file appears to be corrupted");
    // The failed compress step left the damaged archive byte for byte as it was.
    EXPECT_EQ(dir.read("_FLRPLAN.zlb"), bytes);
}
