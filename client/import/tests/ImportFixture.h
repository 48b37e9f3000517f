/*
 * Test helpers for the automatic import. Two builders pad fields into the fixed columns of
 * card-user and leave lines. ImportTest opens the user and leave tables, then builds the importer,
 * and releases the importer before the base teardown runs. Tests seed card rows with addCard,
 * write CRLF-ended files into a temporary folder with file, and read the posted days back with
 * leaveDates.
 */
#pragma once

#include "client/import/AutoImport.h"
#include "client/tests/ClientFixture.h"
#include "common/db/Table.h"

namespace gv::client::import::test {

// A card-user line of the daily file, fields padded into their columns.
inline QByteArray userLine(const QString& staff, const QString& name, const QString& dob, const QString& status,
                           const QString& sex = QStringLiteral("M"))
{
    // The widths add up to 11+50+10+8+3+11+10+1+1 = 105 characters, the full length quoted by the
    // short-line test. Truncation is on, so an overlong value is cut and cannot push later fields
    // out of their columns. Sex and status are appended unpadded, so each must be one character to
    // keep the total at 105.
    return (staff.leftJustified(11, u' ', true) + name.leftJustified(50, u' ', true) +
            QStringLiteral("SALES").leftJustified(10) + QStringLiteral("CLERK").leftJustified(8) +
            QStringLiteral("IC-") + staff.leftJustified(11, u' ', true) + dob.leftJustified(10, u' ', true) + sex +
            status)
        .toLatin1();
}

// A leave line: staff, first and last day (dd/mm/yyyy), type and the three flags.
inline QByteArray leaveLine(const QString& staff, const QString& first, const QString& last,
                            const QString& action = QStringLiteral("P"), const QString& type = QStringLiteral("AL"))
{
    // The widths add up to 11+50+10+8+10+10+4+2+1 = 106 characters. "PF" fills the first two flags
    // and the action is the last character, so a one-letter action keeps the line at 106.
    return (staff.leftJustified(11, u' ', true) + QStringLiteral("Ann Lee").leftJustified(50) +
            QStringLiteral("SALES").leftJustified(10) + QStringLiteral("CLERK").leftJustified(8) +
            first.leftJustified(10, u' ', true) + last.leftJustified(10, u' ', true) + type.leftJustified(4) +
            QStringLiteral("PF") + action)
        .toLatin1();
}

// Base fixture for the import tests. The importer is built on the base fixture's module, boxes and
// clock.
class ImportTest : public client::test::GardovaDBTest {
protected:
    void SetUp() override
    {
        GardovaDBTest::SetUp();
        // If the base fixture skipped the test, no tables are opened and no importer exists.
        if (IsSkipped())
            return;
        module->openTable(ClientTable::User);
        module->openTable(ClientTable::Leave);
        import = std::make_unique<TAutoImport>(*module, boxes, clock);
    }
    // The importer is built on the module, so it is released before the base teardown.
    void TearDown() override
    {
        import.reset();
        GardovaDBTest::TearDown();
    }

    // A minimal active card-user row, enough for staff-code look-ups by the leave import.
    void addCard(const QString& card, const QString& staff)
    {
        addRow(ClientTable::User, {{"T_CARDNO", card}, {"T_STAFFC", staff}, {"T_STAFFN", "Name " + staff},
                                   {"T_ACTIVE", "Y"}});
    }
    QString file(const QString& name, const QList<QByteArray>& lines)
    {
        QByteArray all;
        // Every line ends in CRLF, the last one included.
        for (const QByteArray& l : lines)
            all += l + "\r\n";
        return files.write(name, all);
    }
    // Leave dates of a card, in order.
    QStringList leaveDates(const QString& card)
    {
        QStringList dates;
        db::Table& t = module->table(ClientTable::Leave);
        for (t.first(); !t.eof(); t.next())
            if (t.fieldText("T_CARDNO").trimmed() == card)
                dates << t.fieldText("T_DATE");
        // The dates are "yyyy/mm/dd" text, so sorting them as strings puts them in calendar order.
        dates.sort();
        return dates;
    }

    gv::test::TempDir files;
    std::unique_ptr<TAutoImport> import;
};

}  // namespace gv::client::import::test
