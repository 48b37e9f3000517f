// Archives checked against an independent reader and writer in Python that
// knows only docs/archive-format.md.
#include "ArchiveFixture.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

using namespace gv::archive;
using namespace gv::archive::test;

namespace {

// Result of one python3 run; exitCode stays -1 when the run timed out or did not exit normally.
struct PyRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

// Runs zlb_reader.py with the given arguments and waits up to 60 s. On a timeout it kills the
// process, waits up to 5 s more, and puts the reason in err.
PyRun python(const QStringList& args)
{
    QProcess p;
    p.start(
        QStringLiteral("python3"), QStringList { QStringLiteral(GV_SOURCE_DIR "/archive/tests/zlb_reader.py") } + args);
    PyRun r;
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished(5000);
        r.err = "python3 did not finish: " + p.errorString().toUtf8();
        return r;
    }
    // A crashed process has no meaningful exit code, so -1 marks it as a failure.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = p.readAllStandardOutput();
    r.err = p.readAllStandardError();
    return r;
}

// Lowercase hex SHA-256, the form compared against each member's "sha256" in Python's JSON.
QString sha(const QByteArray& b)
{
    return QString::fromLatin1(QCryptographicHash::hash(b, QCryptographicHash::Sha256).toHex());
}

} // namespace

// Writes archives at no compression and at maximum compression, then checks that the Python reader
// sees the same names, contents and stored flags.
TEST_F(ArchiveTest, PythonReadsWhatWeWrite)
{
    const QByteArray text = textBytes(120'000), noise = randomBytes(30'000), plan = "plan";
    QDir().mkpath(dir.file("maps"));
    const QString path = dir.file("ours.zlb");
    for (const auto level : { TFileCompressionLevel::fcNone, TFileCompressionLevel::fcMaximum }) {
        SCOPED_TRACE(int(level));
        // Removed first so each loop pass creates a fresh archive and does not add to the previous
        // one.
        QFile::remove(path);
        TZLBArchive zlb;
        zlb.compressionLevel = level;
        zlb.createArchive(path);
        zlb.addFile(file("TEXT.TXT", text));
        zlb.addFile(file("NOISE.BIN", noise));
        zlb.addFile(file("EMPTY", {}));
        // Set only before the last add, so only the maps file is expected to keep its folder, as a
        // backslash path.
        zlb.savePaths = true;
        zlb.addFile(file("maps/FLRPLAN.BMP", plan));

        const PyRun r = python({ "read", path });
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
        const QJsonObject doc = QJsonDocument::fromJson(r.out).object();
        EXPECT_EQ(doc["count"].toInt(), 4);
        EXPECT_TRUE(doc["dir_compressed"].toBool());
        const QJsonArray m = doc["members"].toArray();
        ASSERT_EQ(m.size(), 4);
        // Expected contents, in the order the members were added.
        const QByteArray datas[] = { text, noise, QByteArray(), plan };
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m[i]["name"].toString(), zlb.fileEntry(i).fullName());
            EXPECT_EQ(m[i]["sha256"].toString(), sha(datas[i]));
            EXPECT_EQ(m[i]["stored"].toBool(), zlb.fileEntry(i).stored);
        }
        EXPECT_EQ(m[0]["stored"].toBool(), level == TFileCompressionLevel::fcNone);
        // The level Python reports for the first member differs between the two compression
        // settings.
        EXPECT_EQ(m[0]["level"].toInt(), level == TFileCompressionLevel::fcNone ? 0 : 3);
        // The random-bytes member is expected to be stored at both levels.
        EXPECT_TRUE(m[1]["stored"].toBool());
        EXPECT_TRUE(m[3]["name"].toString().endsWith("\\maps\\FLRPLAN.BMP"));
    }
}

// Python writes archives in "z" mode, where the directory is compressed, and in "raw" mode. We
// open, verify and extract them, then change them and check that Python still reads the result.
TEST_F(ArchiveTest, WeReadWhatPythonWrites)
{
    const QByteArray text = textBytes(80'000), noise = randomBytes(9'000);
    const QString t = file("t.txt", text), n = file("n.bin", noise);
    for (const char* mode : { "z", "raw" }) {
        SCOPED_TRACE(mode);
        const QString path = dir.file(QStringLiteral("py_%1.zlb").arg(mode));
        // Each "name=path" argument adds the file at path under that member name; the second name
        // carries a backslash folder path.
        const PyRun r = python({ "write", path, mode, "DOOR.TXT=" + t, "\\maps\\FLRPLAN.BMP=" + n });
        ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();

        TZLBArchive zlb;
        // Set before openArchive so the open checks CRCs.
        zlb.checkCRC = true;
        ASSERT_TRUE(zlb.openArchive(path));
        EXPECT_EQ(zlb.trailer().dirCompressed, QByteArray(mode) == "z");
        ASSERT_EQ(zlb.fileCount(), 2);
        EXPECT_EQ(zlb.fileEntry(0).fullName(), "DOOR.TXT");
        EXPECT_FALSE(zlb.fileEntry(0).stored);
        EXPECT_EQ(zlb.fileEntry(1).fullName(), "\\maps\\FLRPLAN.BMP");
        EXPECT_TRUE(zlb.fileEntry(1).stored);
        EXPECT_NO_THROW(zlb.verifyMembers());

        const QString out = dir.file(QStringLiteral("out_%1").arg(mode));
        zlb.extractWithPath = true;
        // The lookups use other letter cases than the stored names, so member names match
        // case-insensitively. extractWithPath recreates the maps subfolder.
        zlb.extractFile(out, "door.txt");
        zlb.extractFile(out, "\\MAPS\\flrplan.bmp");
        EXPECT_EQ(dir.read(QStringLiteral("out_%1/DOOR.TXT").arg(mode)), text);
        EXPECT_EQ(dir.read(QStringLiteral("out_%1/maps/FLRPLAN.BMP").arg(mode)), noise);

        // And what we change from there Python still reads.
        zlb.addFile(file("NEW.TXT", "new"));
        // After the add and the delete, Python must list the maps member first, then NEW.TXT.
        zlb.deleteFiles({ "DOOR.TXT" });
        const PyRun back = python({ "read", path });
        ASSERT_EQ(back.exitCode, 0) << back.err.toStdString();
        const QJsonArray m = QJsonDocument::fromJson(back.out).object()["members"].toArray();
        ASSERT_EQ(m.size(), 2);
        EXPECT_EQ(m[0]["name"].toString(), "\\maps\\FLRPLAN.BMP");
        EXPECT_EQ(m[1]["sha256"].toString(), sha("new"));
    }
}
