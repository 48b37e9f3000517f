// Cross-check with an independent reader: Python's dbfread (Debian
// python3-dbfread) must read back exactly what we wrote.

#include "common/Dbf.h"

#include "testsupport/TempDir.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

using namespace gv::dbf;

// Prints {"live": [[...], ...], "deleted": n}; every value as text in our
// own reading convention so that the comparison is exact.
const char* const kScript = R"(
import json, sys, datetime
from dbfread import DBF
t = DBF(sys.argv[1], encoding='cp1252', char_decode_errors='strict')
def text(f, v):
    if v is None: return ''
    if isinstance(v, bool): return 'T' if v else 'F'
    if isinstance(v, datetime.date): return v.strftime('%Y%m%d')
    if f.type == 'N': return ('%.' + str(f.decimal_count) + 'f') % v
    return v
rows = [[text(f, r[f.name]) for f in t.fields] for r in t]
print(json.dumps({'live': rows, 'deleted': len(list(t.deleted)),
                  'names': [f.name for f in t.fields], 'codepage': t.header.language_driver}))
)";

// ran tells "python could not be run or did not finish" apart from "ran but failed"; in the second
// case error holds the script's standard error.
struct ReaderResult {
    bool ran = false;
    QString error;
    QJsonObject json;
};

ReaderResult runDbfread(const QString& path)
{
    ReaderResult r;
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromLatin1(kScript), path});
    // waitForFinished returns false both on the 60 s timeout and when the process never started.
    // The kill and the short second wait reap a hung process before returning.
    if (!p.waitForFinished(60000)) {
        r.error = QStringLiteral("could not run /usr/bin/python3: %1").arg(p.errorString());
        p.kill();
        p.waitForFinished(5000);
        return r;
    }
    r.ran = true;
    // A crash or non-zero exit, for example from strict cp1252 decoding of a bad byte, is reported
    // with the script's standard error so the assertion shows the reason.
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        r.error = QString::fromUtf8(p.readAllStandardError());
        return r;
    }
    // Output that is not a JSON object yields an empty object, so the later comparisons fail
    // instead of the test crashing.
    r.json = QJsonDocument::fromJson(p.readAllStandardOutput()).object();
    return r;
}

// The reader is part of the suite's environment: its absence fails the
// test unless GV_ALLOW_SKIP_EXTERNAL is set.
bool readerAvailable(std::string* why)
{
    // A probe that only imports the module; any failure to start, time out or import counts as
    // unavailable.
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import dbfread")});
    if (p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    *why = "/usr/bin/python3 with dbfread (Debian python3-dbfread) is not available";
    return false;
}

// Flattens the script's "live" array into string rows. QJsonValue::toString gives an empty string
// for any non-string value.
QList<QStringList> liveRows(const QJsonObject& json)
{
    QList<QStringList> rows;
    for (const QJsonValue& r : json.value(QStringLiteral("live")).toArray()) {
        QStringList values;
        for (const QJsonValue& v : r.toArray())
            values.append(v.toString());
        rows.append(values);
    }
    return rows;
}

TEST(DbfIndependentReader, ReadsEveryValueWeWrote)
{
    std::string why;
    // Skips only when GV_ALLOW_SKIP_EXTERNAL is set; otherwise a missing reader fails the test.
    if (!readerAvailable(&why)) {
        if (qEnvironmentVariableIsSet("GV_ALLOW_SKIP_EXTERNAL"))
            GTEST_SKIP() << why;
        FAIL() << why;
    }
    gv::test::TempDir dir;
    const QString path = dir.file(QStringLiteral("X.DBF"));
    Table t = Table::create(path, {{QStringLiteral("NAME"), FieldType::Character, 12, 0},
                                   {QStringLiteral("AMOUNT"), FieldType::Numeric, 9, 2},
                                   {QStringLiteral("QTY"), FieldType::Numeric, 4, 0},
                                   {QStringLiteral("DAY"), FieldType::Date, 8, 0},
                                   {QStringLiteral("OK"), FieldType::Logical, 1, 0},
                                   {QStringLiteral("NOTE"), FieldType::Memo, 10, 0}});
    // Each row exercises a case: non-ASCII text, negative numbers, empty values, and values at or
    // over their width, including a 700-character memo.
    const QList<QStringList> rows = {
        {QString::fromUtf8("Café €5"), "12.34", "7", "20040309", "T", QString::fromUtf8("Grüße “quoted”")},
        {QString::fromUtf8("gone ß"), "-1.5", "-12", "19991231", "F", "deleted memo"},
        {QString::fromUtf8("Straße Ω"), "", "", "", "", ""},
        {"cut to twelve chars", "999999.99", "9999", "20240229", "?", QString(700, QLatin1Char('x'))},
    };
    QList<QStringList> expected;
    for (const QStringList& r : rows)
        t.append(r);
    // Row 1 is only marked, not removed, so the reader must count it as deleted and leave it out
    // of the live rows.
    t.markDeleted(1);
    t.flush();  // the reader opens the file while we hold it open

    // Ω has no Windows-1252 character and comes back as "?". The name is cut to its 12 bytes. A
    // "?" logical reads back as empty because the script turns None into "". The long memo must
    // survive whole.
    expected = {
        {QString::fromUtf8("Café €5"), "12.34", "7", "20040309", "T", QString::fromUtf8("Grüße “quoted”")},
        {QString::fromUtf8("Straße ?"), "", "", "", "", ""},
        {"cut to twelv", "999999.99", "9999", "20240229", "", QString(700, QLatin1Char('x'))},
    };
    ReaderResult r = runDbfread(path);
    ASSERT_TRUE(r.ran && r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(liveRows(r.json), expected);
    EXPECT_EQ(r.json.value(QStringLiteral("deleted")).toInt(), 1);
    // 0x57 is the driver byte the first file's tests pair with code page 1252, matching the
    // script's cp1252 decoding.
    EXPECT_EQ(r.json.value(QStringLiteral("codepage")).toInt(), 0x57);
    EXPECT_EQ(r.json.value(QStringLiteral("names")).toArray().size(), 6);

    // Packing drops the deleted record, so the reader then sees none deleted. The append gives
    // only two values, so the rest read as empty. AMOUNT has 2 decimals, so "0.5" is written as
    // "0.50".
    t.pack();
    t.append({QStringLiteral("after pack"), QStringLiteral("0.5")});
    // Closing before the second run ensures the packed and appended data are all on disk.
    t.close();
    expected.append({"after pack", "0.50", "", "", "", ""});
    r = runDbfread(path);
    ASSERT_TRUE(r.ran && r.error.isEmpty()) << r.error.toStdString();
    EXPECT_EQ(liveRows(r.json), expected);
    EXPECT_EQ(r.json.value(QStringLiteral("deleted")).toInt(), 0);
}

}  // namespace
