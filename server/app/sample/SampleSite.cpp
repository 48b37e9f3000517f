/*
 * Builds a fixed demo installation in memory, writes it into the database and turns its
 * controllers into simulator "add" commands. demoSite supplies the data. installSampleSite first
 * makes sure the tables and seed rows exist, then replaces each site, controller, door and
 * card-user row by its key through replaceRow, so a second run rewrites the same rows. siteName
 * and doorName derive the names that link controller rows to site rows and door rows to
 * controllers. simulatorCommands describes the same controllers for the simulator.
 */
#include "server/app/sample/SampleSite.h"

#include "common/db/Database.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"
#include "common/db/Seeds.h"

namespace gv::sample {
namespace {

using Values = std::vector<std::pair<QString, QString>>;

// Zero-pads to at least two digits: 3 gives "03", 12 gives "12" and 123 stays "123".
QString two(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Deletes the row with the key, then inserts the values (the key among them).
void replaceRow(db::Database& db, const QString& bare, const QString& keyColumn, const Values& values)
{
    const QString table = db.tableName(bare);
    QString key;
    QStringList columns, marks;
    // Columns and "?" marks are built in the order of the values, so mark i is bound to values[i]
    // further down.
    for (const auto& [column, value] : values) {
        columns << column;
        marks << QStringLiteral("?");
        if (column == keyColumn)
            key = value;
    }
    // The table and key column go into the statement text; the key value itself is bound.
    db::Query del(db, QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(table, keyColumn));
    del.bind(0, key);
    // Deleting first lets the insert go in even when a row with this key already exists.
    del.execute();
    db::Query ins(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(table, columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (int i = 0; i < int(values.size()); ++i)
        ins.bind(i, values[std::size_t(i)].second);
    ins.execute();
}

}  // namespace

SampleSite demoSite()
{
    SampleSite s;
    // Fields are bus, unit, model code, link, name and door count; serial controllers share bus 0,
    // with units 1 and 2.
    s.controllers = {
        {0, 1, QStringLiteral("2"), SampleLink::Serial, QStringLiteral("Entrance"), 4},
        {0, 2, QStringLiteral("1"), SampleLink::Serial, QStringLiteral("Office"), 2},
        {1, 1, QStringLiteral("5"), SampleLink::Tcp, QStringLiteral("Warehouse"), 4},
        {2, 1, QStringLiteral("4"), SampleLink::Udp, QStringLiteral("Research"), 2},
    };
    const char* names[] = {"Ada Brennan",   "Bela Corvin",  "Cato Dunmore", "Dara Ellison",
                           "Emil Fairley",  "Fenna Grove",  "Gil Harrow",   "Hanne Ivers",
                           "Ivo Jessup",    "Juna Kestrel", "Kai Lomond",   "Lena Marsh"};
    const char* departments[] = {"Admin", "Sales", "Stores", "Research"};
    // Card numbers are "1000" plus the 1-based index padded to two digits: i=0 gives "100001" and
    // i=11 gives "100012". Departments repeat every four users. Users 0, 3, 6 and 9 are managers.
    for (int i = 0; i < 12; ++i)
        s.cardUsers.push_back({QStringLiteral("1000%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                               QString::fromLatin1(names[i]), QString::fromLatin1(departments[i % 4]),
                               i % 3 == 0 ? QStringLiteral("Manager") : QStringLiteral("Staff")});
    return s;
}

// Serial, and any value that is not Tcp or Udp, maps to the seeded "Local" site.
QString siteName(SampleLink link)
{
    switch (link) {
    case SampleLink::Tcp:
        return QStringLiteral("DemoTCP");
    case SampleLink::Udp:
        return QStringLiteral("DemoUDP");
    case SampleLink::Serial:
        break;
    }
    return QStringLiteral("Local");
}

QString doorName(const SampleController& c, int door)
{
    // The first nine characters of the name, " D" and the 1-based door number, cut to 12
    // characters: "Warehouse" with door 0 gives "Warehouse D1", exactly 12.
    return (c.name.left(9) + QStringLiteral(" D") + QString::number(door + 1)).left(12);
}

void installSampleSite(db::Database& db, const SampleSite& site)
{
    // Tables and seed rows come before the transaction, so the "Local" site the serial controllers
    // refer to already exists.
    db::createMissingTables(db);
    db::seedEmptyTables(db);
    // All row replacements share this transaction, committed once at the end.
    db::Transaction tx(db);
    // Both network sites point at site.networkAddress; no row is written for "Local".
    replaceRow(db, QStringLiteral("CSITE"), QStringLiteral("T_NAME"),
               {{"T_NAME", siteName(SampleLink::Tcp)}, {"T_DESC", "Demo data collector (TCP)"}, {"T_AUTO", "N"},
                {"T_TYPE", "N"}, {"T_REMOTE", "C"}, {"T_IPADDR", site.networkAddress}});
    replaceRow(db, QStringLiteral("CSITE"), QStringLiteral("T_NAME"),
               {{"T_NAME", siteName(SampleLink::Udp)}, {"T_DESC", "Demo datagram units (UDP)"}, {"T_AUTO", "N"},
                {"T_TYPE", "N"}, {"T_REMOTE", "A"}, {"T_IPADDR", site.networkAddress}});
    for (const SampleController& c : site.controllers) {
        // Controller rows are keyed by name. Bus and unit are stored as two-digit text, and the
        // site follows the controller's link.
        replaceRow(db, QStringLiteral("CCONTCS"), QStringLiteral("T_NAME"),
                   {{"T_NAME", c.name}, {"T_DESC", c.name + QStringLiteral(" controller")}, {"T_BUSNO", two(c.bus)},
                    {"T_ADDR", two(c.unit)}, {"T_TYPE", c.model}, {"T_INTER", "N"}, {"T_SITE", siteName(c.link)}});
        // T_DOORNO is 0-based ("00" to "03"), while the door name and description count from 1.
        for (int d = 0; d < c.doors; ++d)
            replaceRow(db, QStringLiteral("CDOORCS"), QStringLiteral("T_NAME"),
                       {{"T_NAME", doorName(c, d)}, {"T_DESC", c.name + QStringLiteral(" door ") + QString::number(d + 1)},
                        {"T_BUS", two(c.bus)}, {"T_ADDR", two(c.unit)}, {"T_DOORNO", two(d)}, {"T_INZONE", "01"},
                        {"T_OUTZONE", "01"}, {"T_LOCK", "05"}, {"T_OPEN", "10"}, {"T_SEC", "N"}});
    }
    // Card users are keyed by card number; the staff code is "S" plus the card, e.g. "S100001".
    for (const SampleCardUser& u : site.cardUsers)
        replaceRow(db, QStringLiteral("CUSERCS"), QStringLiteral("T_CARDNO"),
                   {{"T_CARDNO", u.card}, {"T_STAFFC", QStringLiteral("S") + u.card}, {"T_STAFFN", u.name},
                    {"T_ACCESS", "01"}, {"T_FLRACC", "01"}, {"T_DEPART", u.department}, {"T_TITLE", u.title},
                    {"T_ACTIVE", "Y"}, {"T_SHIFT", "Default"}});
    tx.commit();
}

QStringList simulatorCommands(const SampleSite& site)
{
    QStringList out;
    for (const SampleController& c : site.controllers) {
        const QString link = c.link == SampleLink::Serial ? QStringLiteral("serial")
                             : c.link == SampleLink::Tcp  ? QStringLiteral("tcp")
                                                          : QStringLiteral("udp");
        // The multi-argument arg fills %3 and %4 together, e.g. "add 0 1 2 serial".
        QString line = QStringLiteral("add %1 %2 %3 %4").arg(c.bus).arg(c.unit).arg(c.model, link);
        if (c.link != SampleLink::Serial)
            line += u' ' + site.networkAddress;
        out << line;
    }
    return out;
}

}  // namespace gv::sample
