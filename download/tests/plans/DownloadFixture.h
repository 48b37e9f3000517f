/*
 * Gives download tests the client data module over the seeded tables, all opened, with the fixture
 * clock fixed at 1 June 2019, 09:00. The helpers add controller, door and card rows through the
 * base fixture's addRow, with a fixed value in each column they write. boxTexts lists the texts of
 * the message boxes shown. Plans built in the tests send to the recording send-data run, whose
 * jobs and cancelAt the tests read and set.
 */
#pragma once

#include "client/tests/ClientFixture.h"
#include "download/tests/RecordingSendData.h"

#include <QString>

namespace gv::download::test {

// The data module on the seeded tables, with helpers that add the rows a
// download reads, and a recording send-data run.
class DownloadTest : public client::test::GardovaDBTest {
protected:
    void SetUp() override
    {
        client::test::GardovaDBTest::SetUp();
        // A skipped engine leaves no tables to open and no clock to set.
        if (IsSkipped())
            return;
        module->openAllTables();
        // The Card defaults run from 2019/01/01 to 2019/12/31, so a default card is in date on
        // this day, while an end of 2019/05/31 is already past.
        clock.set(QDateTime(QDate(2019, 6, 1), QTime(9, 0)));
    }

    void addController(const QString& name, const QString& bus, const QString& addr, const QString& type,
                       const QString& inter = QStringLiteral("N"))
    {
        // Only name, bus, address, type and interlock flag vary; the site is always "Local".
        addRow(client::ClientTable::Controller, {{"T_NAME", name}, {"T_BUSNO", bus}, {"T_ADDR", addr},
                                                 {"T_TYPE", type}, {"T_INTER", inter}, {"T_SITE", "Local"}});
    }

    void addDoor(const QString& name, const QString& bus, const QString& addr, const QString& doorNo)
    {
        // Each door column written here gets a fixed value, so doors differ only by name,
        // controller bus and address, and door number.
        addRow(client::ClientTable::Door,
               {{"T_NAME", name},   {"T_BUS", bus},       {"T_ADDR", addr},      {"T_DOORNO", doorNo},
                {"T_INZONE", "00"}, {"T_OUTZONE", "00"},  {"T_LOCK", "05"},      {"T_OPEN", "10"},
                {"T_ALRTZ", "00"},  {"T_PINTZ", "00"},    {"T_CPINTZ", "00"},    {"T_SEC", "Y"},
                {"T_PINM", "N"},    {"T_CPM", "N"},       {"T_COMM", "Y"},       {"T_PIN1", "0000"},
                {"T_PIN2", "0000"}, {"T_PIN1TZ", "00"},   {"T_PIN2TZ", "00"},    {"T_EMER", "3"},
                {"T_EPIN", "8362"}, {"T_MASTER", "807219"}, {"T_EBTZ", "01"}});
    }

    // Defaults give an in-date, active card on level "01" and floor "01".
    struct Card {
        QString card;
        QString access = QStringLiteral("01");
        QString floor = QStringLiteral("01");
        QString pin = QStringLiteral("0000");
        QString start = QStringLiteral("2019/01/01");
        QString end = QStringLiteral("2019/12/31");
        QString active = QStringLiteral("Y");
    };
    void addCard(const Card& c)
    {
        // Staff name and code are "NAME" and "STAFF" followed by the card number.
        addRow(client::ClientTable::User,
               {{"T_CARDNO", c.card}, {"T_STAFFN", "NAME" + c.card}, {"T_STAFFC", "STAFF" + c.card},
                {"T_ACCESS", c.access}, {"T_FLRACC", c.floor}, {"T_PIN", c.pin}, {"T_SDATE", c.start},
                {"T_EDATE", c.end}, {"T_ACTIVE", c.active}});
    }

    // Texts only, in the order shown; titles are checked separately where needed.
    QStringList boxTexts() const
    {
        QStringList out;
        for (const auto& b : boxes.shown())
            out << b.text;
        return out;
    }

    RecordingSendData sendData;
};

}  // namespace gv::download::test
