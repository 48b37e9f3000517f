/*
 * Tests TZLBArchive against the behaviour it promises: round trips at every compression level,
 * stored versus deflated members, case-insensitive lookup, saved paths, progress and replace
 * callbacks, and that a failed change leaves the archive file unchanged. Damage tests flip or cut
 * every byte, or change member bytes behind a recomputed file CRC, and expect one of the operator
 * messages defined below. The ArchiveFixture helpers write source files into a temporary folder
 * and pack them. Most checks then read through a separate TZLBArchive, so the results come from
 * the file on disk.
 */
#include "ArchiveFixture.h"

#include "testsupport/FileSizeLimit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace gv::archive;
using namespace gv::archive::test;

namespace {

// Reads one member into memory through extractToStream. An ArchiveError passes through, so
// raised() can catch its message.
QByteArray extracted(TZLBArchive& zlb, int index)
{
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    zlb.extractToStream(index, out);
    return out.data();
}

// A damaged file may produce either message, depending on where the damage lies, so the damage
// tests accept both.
const QString Corrupted = QStringLiteral("The archive file appears to be corrupted");
const QString BadList = QStringLiteral("Unable to read archive file list");

} // namespace

TEST_F(ArchiveTest, MembersThatDoNotShrinkAreStoredAndAllComeBackUnchanged)
{
    // 200,000 text bytes deflate well, 50,000 random bytes do not shrink and so must be stored,
    // and the empty array checks a zero-length member.
    const QByteArray text = textBytes(200'000), noise = randomBytes(50'000), none;
    const QString path = packed("a.zlb", { file("PLAN.TXT", text), file("FLRPLAN.BMP", noise), file("EMPTY", none) });

    // Both read paths, mapped and block-wise, must yield the same records and bytes.
    for (const bool mapped : { true, false }) {
        SCOPED_TRACE(mapped);
        TZLBArchive zlb;
        zlb.mapFiles = mapped;
        zlb.checkCRC = true;
        ASSERT_TRUE(zlb.openArchive(path));
        ASSERT_EQ(zlb.fileCount(), 3);
        const MemberRecord t = zlb.fileEntry(0), n = zlb.fileEntry(1), e = zlb.fileEntry(2);
        EXPECT_FALSE(t.stored);
        EXPECT_EQ(t.level, std::uint8_t(TFileCompressionLevel::fcDefault));
        // Repetitive text must shrink below a tenth of its size: here 200,000 bytes to under
        // 20,000.
        EXPECT_LT(t.storedSize, t.size / 10);
        EXPECT_TRUE(n.stored);
        // A stored member records level 0 whatever compressionLevel was set.
        EXPECT_EQ(n.level, 0);
        EXPECT_EQ(n.storedSize, n.size);
        EXPECT_TRUE(e.stored);
        EXPECT_EQ(e.size, 0u);
        EXPECT_EQ(extracted(zlb, 0), text);
        EXPECT_EQ(extracted(zlb, 1), noise);
        EXPECT_EQ(extracted(zlb, 2), none);
        // Members lie one after the other, the directory right behind them.
        EXPECT_EQ(n.offset, t.offset + t.storedSize);
        EXPECT_EQ(zlb.trailer().dirOffset, e.offset + e.storedSize);
        // Index 3 is one past the last of three members, and -1 is below the first.
        EXPECT_EQ(raised([&] { zlb.fileEntry(3); }), "Index out of bounds");
        EXPECT_EQ(raised([&] { zlb.fileEntry(-1); }), "Index out of bounds");
    }
}

TEST_F(ArchiveTest, EveryCompressionLevelRoundTripsAndIsRecorded)
{
    const QByteArray text = textBytes(30'000);
    const QString src = file("T.TXT", text);
    const struct {
        TFileCompressionLevel level;
        bool stored;
    } cases[] = { { TFileCompressionLevel::fcNone, true }, { TFileCompressionLevel::fcFastest, false },
        { TFileCompressionLevel::fcDefault, false }, { TFileCompressionLevel::fcMaximum, false } };
    // fcNone must store even compressible text and record level 0. The other levels deflate it and
    // record the level's integer value.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.level));
        // Each level gets its own archive, named from the enum's integer, so the cases never share
        // a file.
        const QString path = dir.file(QStringLiteral("l%1.zlb").arg(int(c.level)));
        TZLBArchive zlb;
        zlb.compressionLevel = c.level;
        zlb.createArchive(path);
        zlb.addFile(src);
        EXPECT_EQ(zlb.fileEntry(0).stored, c.stored);
        EXPECT_EQ(zlb.fileEntry(0).level, c.stored ? 0 : std::uint8_t(c.level));
        // A second object reads the file back, so the round trip does not rest on the writer's
        // in-memory records.
        TZLBArchive reader;
        reader.checkCRC = true;
        reader.openArchive(path);
        EXPECT_EQ(extracted(reader, 0), text);
    }
}

TEST_F(ArchiveTest, AnEmptyArchiveIsAnEmptyDirectoryStreamAndTheTrailer)
{
    const QString path = packed("e.zlb", { file("A.TXT", "abc") });
    TZLBArchive zlb;
    zlb.openArchive(path);
    // The lower-case name still matches because names compare without case; it removes the only
    // member.
    zlb.deleteFiles({ "a.txt" });
    EXPECT_EQ(zlb.fileCount(), 0);

    const QByteArray bytes = dir.read("e.zlb");
    // The raw file's last TrailerSize bytes are decoded. With no members the directory starts at
    // offset 0 and is still compressed, and directory plus trailer make up the whole file.
    const auto t = decodeTrailer(bytes.right(TrailerSize));
    ASSERT_TRUE(t);
    EXPECT_EQ(t->count, 0u);
    EXPECT_EQ(t->dirOffset, 0u);
    EXPECT_TRUE(t->dirCompressed);
    EXPECT_EQ(qsizetype(t->dirSize) + TrailerSize, bytes.size());
    TZLBArchive again;
    EXPECT_TRUE(again.openArchive(path));
    EXPECT_EQ(again.fileCount(), 0);
}

TEST_F(ArchiveTest, FindIgnoresCaseAndAddingTheSameNameTwiceIsRefused)
{
    const QString path = packed("f.zlb", { file("FLRPLAN.BMP", "old") });
    TZLBArchive zlb;
    zlb.openArchive(path);
    EXPECT_EQ(zlb.findFile("flrplan.bmp"), 0);
    // A full source path finds the member too, because without savePaths keyOf keeps only the file
    // part.
    EXPECT_EQ(zlb.findFile(dir.file("FlrPlan.Bmp")), 0);
    EXPECT_EQ(zlb.findFile("other.bmp"), -1);
    // addFile refuses a name that is already present, while replaceFile overwrites it.
    EXPECT_EQ(raised([&] { zlb.addFile(dir.file("FLRPLAN.BMP")); }), "File already exists");
}

TEST_F(ArchiveTest, CompressingTheSameMemberTwiceLeavesOneTheNewer)
{
    const QString src = file("FLRPLAN.BMP", "first version");
    const QString path = packed("r.zlb", { file("OTHER.TXT", "other"), src });
    // The source is rewritten on disk after packing, so the replaced member must hold the new 5000
    // bytes.
    file("FLRPLAN.BMP", textBytes(5000));
    TZLBArchive zlb;
    zlb.openArchive(path);
    zlb.replaceFile(src);
    ASSERT_EQ(zlb.fileCount(), 2);
    // The replaced member keeps its index 1, after OTHER.TXT.
    EXPECT_EQ(zlb.findFile("FLRPLAN.BMP"), 1);
    EXPECT_EQ(extracted(zlb, 1), textBytes(5000));
    EXPECT_EQ(extracted(zlb, 0), "other");
}

TEST_F(ArchiveTest, UpdateRecompressesNamedMembersInPlaceAndIgnoresOthers)
{
    QDir().mkpath(dir.file("maps/deep"));
    const QString a = file("maps/A.TXT", "a1"), b = file("maps/deep/B.TXT", "b1"), c = file("C.TXT", "c1");
    const QString path = packed("u.zlb", { a, b, c });
    file("maps/A.TXT", "a2");
    file("maps/deep/B.TXT", "b2");
    file("C.TXT", "c2");
    // NEW.TXT exists on disk but not in the archive, and updateFiles must not add it.
    file("NEW.TXT", "new");

    for (const bool recurse : { false, true }) {
        SCOPED_TRACE(recurse);
        TZLBArchive zlb;
        zlb.recursePaths = recurse;
        zlb.openArchive(path);
        // Without recursePaths the folder entry is dropped, so neither A.TXT nor B.TXT changes;
        // with it, both are recompressed. C.TXT is not named, so it stays c1 in both passes.
        zlb.updateFiles({ dir.file("maps"), dir.file("NEW.TXT") });
        ASSERT_EQ(zlb.fileCount(), 3);
        EXPECT_EQ(extracted(zlb, 0), recurse ? "a2" : "a1");
        EXPECT_EQ(extracted(zlb, 1), recurse ? "b2" : "b1");
        EXPECT_EQ(extracted(zlb, 2), "c1");
        EXPECT_EQ(zlb.findFile("NEW.TXT"), -1);
    }
}

TEST_F(ArchiveTest, SavedPathsKeyTheMembersAndExtractUnderTheDestination)
{
    QDir().mkpath(dir.file("maps"));
    const QString src = file("maps/FLRPLAN.BMP", "plan");
    TZLBArchive zlb;
    zlb.savePaths = true;
    zlb.createArchive(dir.file("p.zlb"));
    zlb.addFile(src);
    // The expected folder is the source folder with '\' separators. The test requires a leading
    // '\', which is the form an absolute path without a drive takes.
    const QString folder = QDir::toNativeSeparators(dir.file("maps/")).replace('/', '\\');
    EXPECT_EQ(zlb.fileEntry(0).folder, folder);
    EXPECT_TRUE(zlb.fileEntry(0).folder.startsWith('\\'));
    EXPECT_EQ(zlb.findFile(src.toLower()), 0);
    // With savePaths the key includes the folder, so the bare file name is not found.
    EXPECT_EQ(zlb.findFile("FLRPLAN.BMP"), -1);

    QStringList extractedPaths;
    zlb.onFileExtracted = [&](const QString& p) { extractedPaths << p; };
    zlb.extractWithPath = true;
    zlb.extractFile(dir.file("out"), zlb.fileEntry(0).fullName());
    // With extractWithPath the member's folder is appended under the destination, so the source's
    // absolute path reappears below out.
    const QString target = QDir::cleanPath(dir.file("out") + '/' + dir.file("maps/FLRPLAN.BMP"));
    EXPECT_EQ(extractedPaths, QStringList { target });
    EXPECT_EQ(dir.read(QDir(dir.path()).relativeFilePath(target)), "plan");

    zlb.extractWithPath = false;
    // Upper-casing the full name still matches, but the bare name does not, because the key
    // carries the folder.
    zlb.extractFile(dir.file("flat"), zlb.fileEntry(0).fullName().toUpper());
    EXPECT_EQ(dir.read("flat/FLRPLAN.BMP"), "plan");
    EXPECT_EQ(raised([&] { zlb.extractFile(dir.file("flat"), "FLRPLAN.BMP"); }), "File not found in archive");
}

TEST_F(ArchiveTest, ReplaceHandlerDecidesAboutExistingFiles)
{
    const QString path = packed("h.zlb", { file("A.TXT", "archived") });
    file("out/A.TXT", "local");
    TZLBArchive zlb;
    zlb.openArchive(path);
    QStringList asked;
    // Returning false keeps the local file. The handler receives the full path of the target.
    zlb.onReplaceFile = [&](const QString& t) {
        asked << t;
        return false;
    };
    zlb.extractFile(dir.file("out"), "A.TXT");
    EXPECT_EQ(dir.read("out/A.TXT"), "local");
    zlb.onReplaceFile = [](const QString&) { return true; };
    zlb.extractFile(dir.file("out"), "A.TXT");
    EXPECT_EQ(dir.read("out/A.TXT"), "archived");
    // Only the first handler records its calls, so this single entry shows it was asked once, with
    // out/A.TXT.
    EXPECT_EQ(asked, QStringList { dir.file("out/A.TXT") });
}

TEST_F(ArchiveTest, ProgressNamesEachStepAndEndsWithTheArchiveName)
{
    const QString src = file("BIG.TXT", textBytes(3'000'000));
    TZLBArchive zlb;
    QList<std::pair<QString, int>> seen;
    zlb.onProgress = [&](const QString& m, int p) { seen.append({ m, p }); };
    const QString path = dir.file("g.zlb");
    zlb.createArchive(path);
    zlb.addFile(src);
    ASSERT_FALSE(seen.isEmpty());
    // The step message must appear at 0 and at 100 percent, and the registry message at 0.
    EXPECT_EQ(seen.first(), std::make_pair("Updating " + src, 0));
    EXPECT_TRUE(seen.contains(std::make_pair("Updating " + src, 100)));
    EXPECT_TRUE(seen.contains(std::make_pair(QStringLiteral("Writing archive registry"), 0)));
    // The final report names the archive at 0 percent, after the directory has been written.
    EXPECT_EQ(seen.last(), std::make_pair(path, 0));
    for (const auto& [m, p] : seen)
        EXPECT_TRUE(p >= 0 && p <= 100) << p;

    seen.clear();
    extracted(zlb, 0);
    // Extraction reports the member by its file name alone and again ends with the archive path.
    EXPECT_TRUE(seen.contains(std::make_pair(QStringLiteral("Extracting BIG.TXT"), 100)));
    EXPECT_EQ(seen.last(), std::make_pair(path, 0));
}

TEST_F(ArchiveTest, OperationsNeedAnOpenArchive)
{
    TZLBArchive zlb;
    // An empty name returns false instead of raising.
    EXPECT_FALSE(zlb.openArchive(""));
    const QString none = "No archive is currently open";
    EXPECT_EQ(raised([&] { zlb.addFile(file("A", "a")); }), none);
    EXPECT_EQ(raised([&] { zlb.deleteFiles({ "A" }); }), none);
    EXPECT_EQ(raised([&] { zlb.updateFiles({ "A" }); }), none);
    EXPECT_EQ(raised([&] { zlb.extractFile(dir.path(), "A"); }), none);
    EXPECT_EQ(raised([&] { zlb.openArchive(dir.file("missing.zlb")); }), "Archive file not found");
    // A new archive takes files but has nothing to read or delete yet.
    zlb.createArchive(dir.file("n.zlb"));
    // createArchive writes nothing until the first file is added.
    EXPECT_FALSE(QFileInfo::exists(dir.file("n.zlb")));
    // A new archive still refuses deleteFiles with the not-open message.
    EXPECT_EQ(raised([&] { zlb.deleteFiles({ "A" }); }), none);
    EXPECT_EQ(raised([&] { zlb.createArchive(file("exists.zlb", "x")); }), "File already exists");
}

TEST_F(ArchiveTest, EveryFlippedByteAndEveryTruncationIsReportedAsDamaged)
{
    const QString path = packed("d.zlb", { file("A.TXT", textBytes(300)), file("B.BIN", randomBytes(64)) });
    const QByteArray good = dir.read("d.zlb");
    // Each byte of the file is flipped in turn. Mapped and block reads alternate from byte to
    // byte, so both read paths meet damage throughout the file.
    for (qsizetype i = 0; i < good.size(); ++i) {
        QByteArray bad = good;
        bad[i] = char(bad[i] ^ 0x01);
        const QString bent = file("bent.zlb", bad);
        TZLBArchive zlb;
        zlb.mapFiles = i % 2 == 0;
        const QString m = raised([&] { zlb.openArchive(bent); });
        EXPECT_TRUE(m == Corrupted || m == BadList) << "byte " << i << ": '" << m.toStdString() << "'";
        // A failed open leaves the object closed.
        EXPECT_FALSE(zlb.isOpen());
    }
    // Every proper prefix, from empty up to one byte short, must also be reported as damaged.
    for (qsizetype n = 0; n < good.size(); ++n) {
        const QString cut = file("cut.zlb", good.left(n));
        TZLBArchive zlb;
        const QString m = raised([&] { zlb.openArchive(cut); });
        EXPECT_TRUE(m == Corrupted || m == BadList) << "length " << n << ": '" << m.toStdString() << "'";
    }
}

TEST_F(ArchiveTest, DamagedMemberDataBehindAValidFileCrcIsCaught)
{
    // Member bytes changed and the file CRC made to match again: only the
    // member's own CRC or its zlib stream can tell.
    const QString path = packed("m.zlb", { file("N.BIN", randomBytes(4000)), file("T.TXT", textBytes(4000)) });
    TZLBArchive probe;
    probe.openArchive(path);
    const MemberRecord stored = probe.fileEntry(0), deflated = probe.fileEntry(1);
    probe.closeArchive();
    QByteArray bytes = dir.read("m.zlb");
    // XOR 0x40 changes one byte inside each member: byte 100 of the stored random member, and the
    // middle byte of the deflated text member. fixCrc then makes the file CRC match again, so the
    // open succeeds.
    bytes[stored.offset + 100] = char(bytes[stored.offset + 100] ^ 0x40);
    bytes[deflated.offset + deflated.storedSize / 2] = char(bytes[deflated.offset + deflated.storedSize / 2] ^ 0x40);
    fixCrc(bytes);
    const QString bent = file("m2.zlb", bytes);

    for (const bool mapped : { true, false }) {
        SCOPED_TRACE(mapped);
        TZLBArchive zlb;
        zlb.mapFiles = mapped;
        ASSERT_TRUE(zlb.openArchive(bent));
        QBuffer sink;
        sink.open(QIODevice::WriteOnly);
        EXPECT_TRUE(zlb.extractToStream(0, sink)); // without checkCRC the bytes pass
        zlb.checkCRC = true;
        EXPECT_EQ(raised([&] { extracted(zlb, 0); }), "File (0) failed CRC check");
        const QString m = raised([&] { extracted(zlb, 1); });
        // A changed deflate byte may break the zlib stream or decode to wrong bytes, so either
        // message is accepted.
        EXPECT_TRUE(m == "File (1) is corrupt" || m == "File (1) failed CRC check") << m.toStdString();
        EXPECT_FALSE(raised([&] { zlb.verifyMembers(); }).isEmpty());
        // A failed extraction leaves no half-written file behind.
        EXPECT_FALSE(raised([&] { zlb.extractFile(dir.file("x"), "N.BIN"); }).isEmpty());
        EXPECT_FALSE(QFileInfo::exists(dir.file("x/N.BIN")));
    }
}

TEST_F(ArchiveTest, ParentAndDrivePartsAreRefusedOnAddAndOnExtract)
{
    QDir().mkpath(dir.file("sub"));
    const QString path = packed("s.zlb", { file("OK.TXT", "ok") });
    const QByteArray before = dir.read("s.zlb");
    TZLBArchive zlb;
    zlb.openArchive(path);
    // These three source names each hold a '..' part, in '/' and '\' forms. Each must be refused.
    for (const QString& name :
        { dir.path() + "/sub/../OK2.TXT", QStringLiteral("../OK.TXT"), QStringLiteral("sub\\..\\x") }) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(raised([&] { zlb.addFile(name); }).startsWith("Invalid member name")) << name.toStdString();
    }
    // The refused adds leave the archive identical byte for byte.
    EXPECT_EQ(dir.read("s.zlb"), before);

    const struct {
        const char* fileName;
        const char* folder;
    } evil[] = { { "..", "" }, { "EVIL.TXT", "\\..\\..\\" }, { "EVIL.TXT", "..\\" }, { "C:EVIL.TXT", "" },
        { "EVIL.TXT", "C:\\x\\" }, { "a/EVIL.TXT", "" }, { "", "" }, { "EVIL.TXT", "x\\..\\..\\" } };
    // These handcrafted records skip the writer's name checks. Each one, whether it holds a parent
    // part, a drive, a '/' in the file part or an empty name, must be refused both on extract and
    // by verifyMembers.
    for (const auto& e : evil) {
        SCOPED_TRACE(std::string(e.folder) + e.fileName);
        MemberRecord r;
        r.fileName = e.fileName;
        r.folder = e.folder;
        const QString crafted = file("evil.zlb", craftArchive({ { r, "pwned" } }));
        // The destination is cleared each round, so a file left by an earlier case cannot hide one
        // written now.
        QDir(dir.file("dest/inner")).removeRecursively();
        TZLBArchive reader;
        reader.extractWithPath = true;
        ASSERT_TRUE(reader.openArchive(crafted));
        EXPECT_TRUE(raised([&] {
            reader.extractFile(dir.file("dest/inner"), r.fullName());
        }).startsWith("Invalid member name"));
        EXPECT_FALSE(raised([&] { reader.verifyMembers(); }).isEmpty());
        // The places a '..' escape would reach must stay empty.
        EXPECT_FALSE(QFileInfo::exists(dir.file("dest/EVIL.TXT")));
        EXPECT_FALSE(QFileInfo::exists(dir.file("EVIL.TXT")));
    }
}

TEST_F(ArchiveTest, AFailedAddOrUpdateIsReportedAndLeavesTheArchiveByteIdentical)
{
    const QString path = packed("k.zlb", { file("A.TXT", textBytes(1000)) });
    const QByteArray before = dir.read("k.zlb");
    const QString big = file("BIG.BIN", randomBytes(200'000));
    const auto unchanged = [&] {
        EXPECT_EQ(dir.read("k.zlb"), before);
        // No temporary file is left beside the archive: only k.zlb itself matches k.zlb*.
        EXPECT_EQ(QDir(dir.path()).entryList({ "k.zlb*" }, QDir::Files), QStringList { "k.zlb" });
    };

    const QByteArray newA = randomBytes(150'000);
    TZLBArchive zlb;
    zlb.openArchive(path);
    EXPECT_EQ(
        raised([&] { zlb.addFile(dir.file("MISSING.TXT")); }), "Unable to open file (" + dir.file("MISSING.TXT") + ")");
    unchanged();
    file("A.TXT", newA); // the update's new source
    {
        // The disk fills up while the new archive is written.
        gv::test::FileSizeLimit limit(100'000);
        ASSERT_TRUE(limit.set());
        // 200,000 random bytes do not shrink, so writing them passes the 100,000-byte limit and
        // the rewrite fails.
        EXPECT_TRUE(raised([&] { zlb.addFile(big); }).startsWith("Unable to write file"));
        unchanged();
        // The update's new A.TXT holds 150,000 random bytes and also exceeds the limit.
        EXPECT_TRUE(raised([&] { zlb.updateFiles({ dir.file("A.TXT") }); }).startsWith("Unable to write file"));
        unchanged();
    }
    // The component still has the old archive open and in use.
    EXPECT_EQ(zlb.fileCount(), 1);
    // With the limit lifted, the same object adds the file, which shows that the failed rewrites
    // left it usable.
    zlb.addFile(big);
    EXPECT_EQ(zlb.fileCount(), 2);
}
