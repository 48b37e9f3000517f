/*
 * Builds a fixed list of seed rows for the shared tables once, and inserts it into each of those
 * tables that is found empty, inside one exclusive transaction. Each row is a list of column and
 * value pairs. Column names are checked against the schema only at insert time, and each value is
 * cut to its column's width there. The seeded operator password is read back from the same list,
 * so it always matches what was inserted. A separate pass rewrites numeric menu codes in their
 * two-digit form.
 */
#include "common/db/Seeds.h"

#include "common/db/Database.h"
#include "common/db/DbError.h"
#include "common/db/Query.h"
#include "common/db/Schema.h"

#include <iterator>
#include <tuple>

namespace gv::db {

namespace {

using Values = std::vector<std::pair<QString, QString>>;

void set(Values& v, const QString& col, const QString& value)
{
    v.emplace_back(col, value);
}

// Every column of a table whose name matches the predicate.
template <typename Pred>
void setEach(Values& v, const char* table, Pred pred, const QString& value)
{
    // The columns come from the schema's table definition, so how many columns get the value
    // follows that definition, not a count written here.
    for (const ColumnDef& c : requireTable(QLatin1String(table)).columns)
        if (pred(c.name))
            set(v, c.name, value);
}

// Only 'C' followed by exactly four digits matches: C0001 does, while C001, C00012 and X0001 do
// not.
bool isControllerColumn(const QString& name)
{
    if (name.size() != 5 || name[0] != QLatin1Char('C'))
        return false;
    for (int i = 1; i < 5; ++i)
        if (!name[i].isDigit())
            return false;
    return true;
}

// The day-kind columns with start and end times per kind; minimum times.
Values dayKinds(const char* weekdayS, const char* weekdayE, const char* weekdayMin, const char* satS,
                const char* satE, const char* satMin)
{
    // Yields 27 pairs, three for each of the nine day kinds. SUN, HL1 and HL2 get 00:00 for start,
    // end and minimum. SAT gets the Saturday arguments, and MON to FRI get the weekday ones, so
    // T_MONS, T_MONE and T_MONMINT come from weekdayS, weekdayE and weekdayMin.
    Values v;
    for (const char* day : {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT", "HL1", "HL2"}) {
        const QString d = QLatin1String(day);
        const bool weekday = d != QLatin1String("SUN") && d != QLatin1String("SAT") && !d.startsWith(QLatin1String("HL"));
        const bool saturday = d == QLatin1String("SAT");
        const char* s = weekday ? weekdayS : saturday ? satS : "00:00";
        const char* e = weekday ? weekdayE : saturday ? satE : "00:00";
        const char* m = weekday ? weekdayMin : saturday ? satMin : "00:00";
        set(v, QStringLiteral("T_%1S").arg(d), QLatin1String(s));
        set(v, QStringLiteral("T_%1E").arg(d), QLatin1String(e));
        set(v, QStringLiteral("T_%1MINT").arg(d), QLatin1String(m));
    }
    return v;
}

SeedRow row(const char* table, Values v)
{
    return SeedRow{QLatin1String(table), std::move(v)};
}

std::vector<SeedRow> build()
{
    std::vector<SeedRow> rows;
    // Strings of 20 and 50 'Y' characters, used below as the menu flag texts of CMENUCS.
    const QString Y20(20, QLatin1Char('Y'));
    const QString Y50(50, QLatin1Char('Y'));

    rows.push_back(row("CDEPART", {{"T_NAME", "EDP"}, {"T_DESC", "EDP"}}));
    rows.push_back(row("CJOB", {{"T_NAME", "SManager"}, {"T_DESC", "Senior Manager"}}));

    // The two CFZ rows differ only in END01 ("00" or "99"). START01 to START06 and END02 to END06
    // are "00", and the padded argument makes names like START01 rather than START1.
    for (const auto& [code, desc, end1] : {std::tuple{"00", "No Access", "00"}, std::tuple{"01", "Free Access", "99"}}) {
        Values v{{"T_NAME", code}, {"T_DESC", desc}};
        for (int i = 1; i <= 6; ++i) {
            set(v, QStringLiteral("START%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("00"));
            set(v, QStringLiteral("END%1").arg(i, 2, 10, QLatin1Char('0')), i == 1 ? QLatin1String(end1) : QStringLiteral("00"));
        }
        rows.push_back(row("CFZ", std::move(v)));
    }
    // Same pattern as CFZ, but with three ranges and four-digit times: the free row runs from 0000
    // to 2359 in its first range.
    for (const auto& [code, desc, end1] :
         {std::tuple{"00", "No Access Whole Day", "0000"}, std::tuple{"01", "Free Access Whole Day", "2359"}}) {
        Values v{{"T_NAME", code}, {"T_DESC", desc}};
        for (int i = 1; i <= 3; ++i) {
            set(v, QStringLiteral("START%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("0000"));
            set(v, QStringLiteral("END%1").arg(i, 2, 10, QLatin1Char('0')), i == 1 ? QLatin1String(end1) : QStringLiteral("0000"));
        }
        rows.push_back(row("CTIMESET", std::move(v)));
    }
    {
        Values v;
        const char* onOff[] = {"T_BEEP", "0", "T_FLRPLAN", "N", "T_ONPRT", "N", "T_AUTOS", "N", "T_ADOWN", "N",
                               "T_REFRESH", "N", "T_CHKEXPR", "N", "T_SPARE1", "N", "T_SPARE2", "N", "T_SPARE3", "N",
                               "T_CUST", "0000", "T_PORT", "1", "T_AUX", "1", "T_MODEM", "2", "T_LO", "N",
                               "T_ANTIPB", "N", "T_COMP", "Gardova", "T_COMPLOGO", "N", "T_TR", "0",
                               "T_TREXPORT", "00:00"};
        // The flat array is read as name, value pairs. The i + 1 bound stops a trailing name that
        // has no value from being read past the end.
        for (size_t i = 0; i + 1 < std::size(onOff); i += 2)
            set(v, QLatin1String(onOff[i]), QLatin1String(onOff[i + 1]));
        for (int i = 1; i <= 10; ++i)
            set(v, QStringLiteral("T_PIN%1").arg(i), QStringLiteral("0000"));
        for (int i = 0; i <= 10; ++i)
            set(v, QStringLiteral("T_PIN%1TZ").arg(i), QStringLiteral("00"));
        rows.push_back(row("CPARAMCS", std::move(v)));
    }
    for (const auto& [code, desc, sdate, edate, cell] :
         {std::tuple{"00", "No Access", "01/01/2001", "01/01/2001", "00"},
          std::tuple{"01", "Free Access", "01/01/2001", "31/12/2099", "01"}}) {
        Values v{{"T_NAME", code}, {"T_DESC", desc}, {"T_SDATE", sdate}, {"T_EDATE", edate}};
        // Each controller column gets the two-character cell repeated 32 times, a 64-character
        // text such as "0101…". seedEmptyTables cuts it to the column's width.
        setEach(v, "CACCESS", isControllerColumn, QString(QLatin1String(cell)).repeated(32));
        rows.push_back(row("CACCESS", std::move(v)));
    }
    for (const auto& [code, desc, cells] :
         {std::tuple{"00", "No Access", "00000000"}, std::tuple{"01", "Free Access", "01010101"}}) {
        Values v{{"T_NAME", code}, {"T_DESC", desc}};
        setEach(v, "CFACC", isControllerColumn, QLatin1String(cells));
        rows.push_back(row("CFACC", std::move(v)));
    }
    // The operator row whose T_PASS seededOperatorPassword reads back.
    rows.push_back(row("CSUSERCS", {{"T_USERID", "Tavrin"}, {"T_USERN", "Tavrin System User"}, {"T_PASS", "Ridara"},
                                    {"T_REMOTE", "Y"}, {"T_CHGPIN", "N"}, {"T_MENU", "00"}}));
    {
        Values v{{"T_NAME", "00"}, {"T_DESC", "Default"}, {"T_SERVERMENU", Y20}};
        for (int i = 1; i <= 5; ++i) {
            set(v, QStringLiteral("T_MENU%1").arg(i), Y20);
            set(v, QStringLiteral("T_SUBMENU%1").arg(i), Y50);
        }
        rows.push_back(row("CMENUCS", std::move(v)));
    }
    {
        // The same day values seed CCTASET and, behind a leading T_NAME, CCTASETL. setting is
        // copied into the first row rather than moved because it is used again.
        Values setting = dayKinds("08:30", "17:30", "00:00", "00:00", "00:00", "00:00");
        set(setting, QStringLiteral("T_GRACE"), QStringLiteral("15"));
        rows.push_back(row("CCTASET", setting));
        Values list{{"T_NAME", "Default"}};
        list.insert(list.end(), setting.begin(), setting.end());
        rows.push_back(row("CCTASETL", std::move(list)));
    }
    for (const auto& [code, desc, day] :
         {std::tuple{"00", "No Access All the Days", "00"}, std::tuple{"01", "Free All Days", "01"}}) {
        Values v{{"T_NAME", code}, {"T_DESC", desc}};
        for (const char* d : {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT", "HL1", "HL2"})
            set(v, QLatin1String(d), QLatin1String(day));
        rows.push_back(row("CTZ", std::move(v)));
    }
    rows.push_back(row("CSITE", {{"T_NAME", "Local"}, {"T_DESC", "Local"}, {"T_AUTO", "N"}, {"T_TYPE", "L"},
                                 {"T_REMOTE", "C"}}));
    {
        Values v{{"T_NAME", "Default"}, {"T_DESC", "Default Shift"}, {"T_GRACE", "15"}};
        // Shift times: weekdays 08:30 to 17:00 with a minimum of 08:30, Saturdays 08:30 to 13:00
        // with 04:30, and Sundays and holidays all 00:00.
        Values days = dayKinds("08:30", "17:00", "08:30", "08:30", "13:00", "04:30");
        v.insert(v.end(), days.begin(), days.end());
        rows.push_back(row("CSHIFT", std::move(v)));
    }
    return rows;
}

}  // namespace

const std::vector<SeedRow>& seedRows()
{
    // A function-local static: built on the first call, with C++ guaranteeing one initialisation
    // even across threads, and shared afterwards.
    static const std::vector<SeedRow> rows = build();
    return rows;
}

QString seededOperatorPassword()
{
    // Returns T_PASS from the first CSUSERCS seed row. It returns an empty text if no such row or
    // column exists.
    for (const SeedRow& r : seedRows()) {
        if (r.table != u"CSUSERCS")
            continue;
        for (const auto& [column, value] : r.values)
            if (column == u"T_PASS")
                return value;
    }
    return {};
}

QStringList seedEmptyTables(Database& db)
{
    QStringList filled;
    Transaction tx(db, Transaction::Exclusive);
    QString current;
    bool fill = false;
    for (const SeedRow& seed : seedRows()) {
        const TableDef& def = requireTable(seed.table);
        // Emptiness is probed once, when the table name changes. Rows for the same table must
        // therefore be adjacent: a second, separate run would probe again, find the rows just
        // inserted, and be skipped.
        if (seed.table != current) {
            current = seed.table;
            // Asks for at most one row id, so eof right after open means the table has no rows.
            Query probe(db, db.dialect().selectLimited(QLatin1String(Dialect::kRowId), db.tableName(def.name),
                                                       QString(), 1));
            probe.open();
            fill = probe.eof();
            probe.close();
            if (fill)
                filled << def.name;
        }
        if (!fill)
            continue;
        QStringList names;
        QStringList marks;
        for (const auto& [col, value] : seed.values) {
            const ColumnDef* c = def.column(col);
            // An unknown seed column throws before anything of this row is inserted, and the
            // transaction is left uncommitted.
            if (!c)
                throw DbError(QStringLiteral("Seed column %1 not in %2").arg(col, def.name));
            names << c->name;
            marks << QStringLiteral("?");
        }
        Query ins(db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                          .arg(db.tableName(def.name), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        int i = 0;
        for (const auto& [col, value] : seed.values)
            ins.bind(i++, value.left(def.column(col)->width));
        ins.execute();
    }
    tx.commit();
    return filled;
}

// Worked cases: " 3" gives "03", "03" stays "03", "+7" gives "07", and "120", "-1" and "7a" are
// returned unchanged.
QString normaliseCode(const QString& code)
{
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    if (!ok || n < 0 || n > 99)
        return code;
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

int normaliseCodes(Database& db)
{
    int changed = 0;
    Transaction tx(db);
    for (const auto& [table, column] : {std::pair{"CSUSERCS", "T_MENU"}, std::pair{"CMENUCS", "T_NAME"}}) {
        const QString name = db.tableName(QLatin1String(table));
        const QString col = QLatin1String(column);
        const QString id = QLatin1String(Dialect::kRowId);
        // Updates are collected first and applied only after the select is closed, so no update
        // runs while the select's cursor is still open on the same table.
        std::vector<std::pair<qint64, QString>> updates;
        Query sel(db, QStringLiteral("SELECT %1, %2 FROM %3").arg(id, col, name));
        for (sel.open(); !sel.eof(); sel.next()) {
            const QString value = sel.value(1).toString();
            const QString normal = normaliseCode(value);
            if (normal != value)
                updates.emplace_back(sel.value(0).toLongLong(), normal);
        }
        sel.close();
        if (updates.empty())
            continue;
        Query upd(db, QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(name, col, id));
        for (const auto& [rowId, value] : updates) {
            upd.bind(0, value);
            upd.bind(1, rowId);
            // Adds what execute returns for each update, giving the total reported to the caller.
            changed += upd.execute();
        }
    }
    tx.commit();
    return changed;
}

}  // namespace gv::db
