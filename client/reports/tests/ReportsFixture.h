#pragma once

#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "reports/Report.h"
#include "reports/ReportDocument.h"
#include "reports/ReportPdf.h"
#include "testsupport/EngineFixture.h"
#include "testsupport/PdfText.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QStringList>

#include <map>
#include <vector>

namespace gv::client::reports::test {

// Every shared table on a fresh database, and rows put in by column name.
class ReportsTest : public db::test::EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        if (IsSkipped())
            return;
        db::createMissingTables(db());
    }

    void insert(const QString& table, const std::map<QString, QString>& values)
    {
        QStringList columns, marks;
        for (const auto& [c, v] : values) {
            columns << c;
            marks << QStringLiteral("?");
        }
        db::Query q(db(), QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                              .arg(db().tableName(table), columns.join(u','), marks.join(u',')));
        int i = 0;
        for (const auto& [c, v] : values)
            q.bind(i++, v);
        q.execute();
    }

    // Every line of the report as its band and cells.
    static std::vector<gv::reports::Line> linesOf(const gv::reports::Report& r)
    {
        std::vector<gv::reports::Line> out;
        while (auto l = r.lines->next())
            out.push_back(*l);
        return out;
    }
};

// The rows of a CSV file as Python's csv module reads them, one value list per row.
inline std::vector<QStringList> readCsvWithPython(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("python3"),
            {QStringLiteral("-c"),
             QStringLiteral("import csv,json,sys\n"
                            "with open(sys.argv[1], newline='', encoding='cp1252') as f:\n"
                            "    print(json.dumps(list(csv.reader(f, strict=True))))\n"),
             path});
    p.waitForFinished(30000);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::vector<QStringList> rows;
    for (const QJsonValue& row : QJsonDocument::fromJson(p.readAllStandardOutput()).array()) {
        QStringList values;
        for (const QJsonValue& v : row.toArray())
            values << v.toString();
        rows.push_back(values);
    }
    return rows;
}

// Lays the report out, writes it as a PDF at path and answers the text
// pdftotext reads from it (empty when the PDF could not be read).
inline QString pdfTextOf(gv::reports::Report report, const QString& path)
{
    gv::reports::ReportDocument doc(std::move(report));
    gv::reports::exportPdf(doc, path);
    return gv::test::pdfText(path);
}

}  // namespace gv::client::reports::test
