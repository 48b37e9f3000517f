/*
 * Tests the zlb command tool, both in-process through runZlbTool and as the built program. It
 * covers add, list, extract and check, and which exit status and error text each failure gives.
 */
#include "ArchiveFixture.h"

#include "archive/ZlbTool.h"

#include <QProcess>
#include <QTextStream>

using namespace gv::archive;
using namespace gv::archive::test;

namespace {

struct Outcome {
    int status;
    QString out;
    QString err;
};

// Runs the tool in-process, collecting its output and error streams as strings.
Outcome tool(const QStringList& args)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int status = runZlbTool(args, o, e);
    return { status, out, err };
}

} // namespace

TEST_F(ArchiveTest, ZlbCommandsAddListExtractAndCheck)
{
    const QString a = dir.file("t.zlb");
    const QString one = file("ONE.TXT", textBytes(5000)), two = file("TWO.BIN", randomBytes(700));
    EXPECT_EQ(tool({ "add", a, one, two }).status, 0);
    file("ONE.TXT", "changed");
    // Adding an existing name replaces the member, so the listing still has two lines.
    EXPECT_EQ(tool({ "add", a, one }).status, 0); // replaces

    const Outcome list = tool({ "list", a });
    EXPECT_EQ(list.status, 0);
    EXPECT_TRUE(list.out.contains("ONE.TXT"));
    EXPECT_TRUE(list.out.contains("TWO.BIN"));
    EXPECT_EQ(list.out.count('\n'), 2);

    EXPECT_EQ(tool({ "check", a }).status, 0);
    EXPECT_EQ(tool({ "extract", a, dir.file("x") }).status, 0);
    EXPECT_EQ(dir.read("x/ONE.TXT"), "changed");
    EXPECT_EQ(dir.read("x/TWO.BIN"), randomBytes(700));
}

TEST_F(ArchiveTest, ZlbExitStatusIsZeroOnlyForASoundArchive)
{
    const QString good = packed("g.zlb", { file("A.TXT", textBytes(2000)) });
    QByteArray bytes = dir.read("g.zlb");
    QByteArray flipped = bytes;
    // Flipping one bit at offset 10 makes the archive fail the whole-file check.
    flipped[10] = char(flipped[10] ^ 0x10);
    QByteArray memberOnly = flipped; // file CRC made valid again
    // After the file CRC is recomputed, only the member's data is bad, and check reports it as
    // "File (0)".
    fixCrc(memberOnly);
    const QString bad = file("bad.zlb", flipped), inner = file("inner.zlb", memberOnly);
    // Only the first 20 bytes: a truncated archive.
    const QString shortFile = file("short.zlb", bytes.left(20));

    // Status 1 is for archive and file errors; status 2 is for a wrong command or wrong arguments,
    // with usage text.
    const struct {
        QStringList args;
        int status;
        const char* err;
    } cases[] = {
        { { "check", good }, 0, "" },
        { { "check", bad }, 1, "The archive file appears to be corrupted" },
        { { "list", bad }, 1, "The archive file appears to be corrupted" },
        { { "check", inner }, 1, "File (0)" },
        { { "check", shortFile }, 1, "The archive file appears to be corrupted" },
        { { "check", dir.file("none.zlb") }, 1, "Archive file not found" },
        { { "add", good, dir.file("nothing") }, 1, "Unable to open file" },
        { { "check" }, 2, "usage" },
        { { "frob", good }, 2, "usage" },
        { { "extract", good }, 2, "usage" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Outcome o = tool(c.args);
        EXPECT_EQ(o.status, c.status);
        EXPECT_TRUE(o.err.contains(c.err)) << o.err.toStdString();
        // The error stream is empty exactly when the status is 0.
        EXPECT_EQ(o.err.isEmpty(), c.status == 0);
    }
    // No command, failing or not, changed the good archive.
    EXPECT_EQ(dir.read("g.zlb"), bytes);

    // The program itself passes the status on.
    for (const auto& [archive, status] : { std::pair { good, 0 }, std::pair { bad, 1 } }) {
        QProcess p;
        // The built program must return the same status through its exit code.
        p.start(QStringLiteral(GVZLB_PATH), { "check", archive });
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode(), status);
        EXPECT_EQ(p.readAllStandardError().isEmpty(), status == 0);
    }
}
