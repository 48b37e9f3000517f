/*
 * Builds the printable configuration listings: one Report per Listing value, each with a title,
 * column bands and a line source over its table through queryLines. Most listings are one detail
 * band over one table. The time zone and shift listings wrap the query source in a FunctionSource
 * that interleaves extra lines held in shared state. The accessibility listings first write
 * ALRPT.DBF through the access level work table and then read it back record by record.
 * listingTitle and buildListing switch on the same enum; a value without a case gets an empty
 * title or an empty Report.
 */
#include "client/reports/ConfigListings.h"

#include "client/reports/AccessLevelWorkTable.h"
#include "common/Dbf.h"
#include "common/db/Database.h"
#include "common/model/ControllerModels.h"

#include <map>

namespace gv::client::reports {
namespace {

// One printed column: the caption and width come from the spec, and the cell comes from the named
// column, or from the running row number when the column is "#".
struct ColumnSpec {
    const char* column;  // a column of the table, or "#" for the row number
    const char* caption;
    int width;
};

// table is a bare name mapped through db.tableName; order goes unchanged into ORDER BY.
QString sqlOver(db::Database& db, const char* table, const char* order)
{
    return QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(db.tableName(QLatin1String(table)), QLatin1String(order));
}

// One detail band over the columns of the table, in key order.
Report plainListing(db::Database& db, const QString& title, const QDate& printDate, const char* table,
                    const char* order, std::vector<ColumnSpec> specs,
                    std::function<QString(const char* column, const QString& value)> shape = {})
{
    Report r = reportFrame(db, title, printDate);
    Band band;
    for (const ColumnSpec& s : specs)
        band.columns.push_back({QLatin1String(s.caption), s.width});
    r.bands.push_back(band);
    // The row lambda is not mutable, so the running count lives behind a shared_ptr that it can
    // still increment.
    auto number = std::make_shared<int>(0);
    r.lines = queryLines(db, sqlOver(db, table, order), {},
                         [specs, number, shape](const auto& field) -> std::optional<Line> {
                             Line line;
                             // Incremented once per database row before any cell is built, so rows
                             // number 1, 2, 3, and every "#" cell in one row shows the same
                             // number.
                             ++*number;
                             for (const ColumnSpec& s : specs) {
                                 if (QLatin1String(s.column) == QLatin1String("#")) {
                                     line.cells << QString::number(*number);
                                     continue;
                                 }
                                 const QString v = field(QLatin1String(s.column));
                                 // shape receives the column name and the raw value, so one
                                 // callback can reformat just the columns it chooses.
                                 line.cells << (shape ? shape(s.column, v) : v);
                             }
                             return line;
                         });
    return r;
}

// A four-character time gains a colon: "0830" becomes "08:30"; a value of any other length prints
// as stored.
QString hhmm(const QString& v)
{
    return v.size() == 4 ? v.left(2) + QLatin1Char(':') + v.mid(2) : v;
}

Report timeZoneListing(db::Database& db, const QDate& printDate)
{
    std::map<QString, QString> sets;
    for (const QStringList& s :
         queryRows(db, QStringLiteral("SELECT T_NAME, T_DESC FROM %1").arg(db.tableName("CTIMESET")), {"T_NAME", "T_DESC"}))
        sets[s[0]] = s[1];
    // The nine day-type columns read from each CTZ row, in print order.
    static const char* const days[] = {"SUN", "MON", "TUE", "WED", "THU", "FRI", "SAT", "HL1", "HL2"};
    Report r = reportFrame(db, listingTitle(Listing::TimeZone), printDate);
    Band zone{Band::Kind::Heading, {{"Time Zone", 4}, {"Description", 30}}, true};
    Band day{Band::Kind::Detail, {{"Day", 4}, {"Time Set", 8}, {"Time Set Description", 35}}, false};
    r.bands = {zone, day};
    // Each zone is a heading with one line per day type under it.
    struct State {
        std::vector<Line> pending;
    };
    auto state = std::make_shared<State>();
    // Reading a zone row queues its nine day lines in state->pending and returns the zone heading;
    // each time set code is looked up in CTIMESET, and the description stays empty when the code
    // is absent.
    auto rows = queryLines(db, sqlOver(db, "CTZ", "T_NAME"), {}, [sets, state](const auto& field) -> std::optional<Line> {
        for (const char* d : days) {
            const QString code = field(QLatin1String(d));
            const auto it = sets.find(code);
            state->pending.push_back({1, {QLatin1String(d), code, it == sets.end() ? QString() : it->second}});
        }
        return Line{0, {field("T_NAME"), field("T_DESC")}};
    });
    // Queued day lines are drained before the next zone is read. Since a zone's day lines are
    // queued only when rows->next() reads it, each heading comes out first and its nine detail
    // lines follow.
    r.lines = std::make_shared<gv::reports::FunctionSource>([rows, state]() -> std::optional<Line> {
        if (!state->pending.empty()) {
            Line l = state->pending.front();
            state->pending.erase(state->pending.begin());
            return l;
        }
        return rows->next();
    });
    return r;
}

Report accessListing(db::Database& db, AccessKind kind, const QString& title, const QDate& printDate,
                     const QString& workFolder)
{
    // The work table is written in full before the report is built, and the line source then reads
    // it back from that file.
    const QString path = writeAccessLevelWorkTable(workFolder, accessLevelRows(db, kind));
    Report r = reportFrame(db, title, printDate);
    r.bands = {Band{Band::Kind::Heading, {{"Access Level", 4}, {"Description", 30}}, true},
               Band{Band::Kind::Detail,
                    {{"Bus No", 6}, {"Controller Addr", 8}, {"Door No", 6}, {"Door Name", 12}, {"Time Zone", 36}},
                    false}};
    auto table = std::make_shared<dbf::Table>(dbf::Table::open(path));
    // Index of the next record to read, shared so that each call resumes where the previous one
    // stopped.
    auto at = std::make_shared<std::uint32_t>(0);
    r.lines = std::make_shared<gv::reports::FunctionSource>([table, at]() -> std::optional<Line> {
        // Deleted records are skipped; a row with a level code in its first value prints as a
        // level heading, and any other row as a door line with bus, unit, door number, door name
        // and zone.
        while (*at < table->recordCount()) {
            const dbf::Row row = table->read((*at)++);
            if (row.deleted)
                continue;
            const QStringList& v = row.values;
            if (!v[0].isEmpty())
                return Line{0, {v[0], v[1]}};
            return Line{1, {v[2], v[3], v[4], v[5], v[6]}};
        }
        return std::nullopt;
    });
    return r;
}

Report globalDoorListing(db::Database& db, const QDate& printDate)
{
    Report r = reportFrame(db, listingTitle(Listing::GlobalDoorSetting), printDate);
    // One line per CPARAMCS row: four settings, then ten pairs of auto pin and time zone columns.
    Band band{Band::Kind::Detail, {{"Lock Out", 8}, {"Check Expiry", 8}, {"Anti Passback", 8}, {"Facility Code", 8}}, true};
    for (int i = 1; i <= 10; ++i) {
        band.columns.push_back({QStringLiteral("Auto Pin %1").arg(i), 6});
        band.columns.push_back({QStringLiteral("Time Zone"), 4});
    }
    r.bands.push_back(band);
    r.lines = queryLines(db, QStringLiteral("SELECT * FROM %1").arg(db.tableName("CPARAMCS")), {},
                         [](const auto& field) -> std::optional<Line> {
                             Line l{0, {field("T_LO"), field("T_CHKEXPR"), field("T_ANTIPB"), field("T_CUST")}};
                             // Reads T_PIN1 and T_PIN1TZ through T_PIN10 and T_PIN10TZ, matching
                             // the ten column pairs added to the band.
                             for (int i = 1; i <= 10; ++i)
                                 l.cells << field(QStringLiteral("T_PIN%1").arg(i))
                                         << field(QStringLiteral("T_PIN%1TZ").arg(i));
                             return l;
                         });
    return r;
}

Report shiftListing(db::Database& db, const QDate& printDate)
{
    Report r = reportFrame(db, listingTitle(Listing::CardUserShift), printDate);
    r.bands = {Band{Band::Kind::Heading, {{"Shift Name", 12}}, false},
               Band{Band::Kind::Detail,
                    {{"Card No", 10}, {"Staff Code", 15}, {"Staff Name", 30}, {"Department", 12}, {"Job Title", 12}},
                    true}};
    // shift holds the last shift seen; held holds a detail line waiting to follow its new shift
    // heading.
    struct State {
        std::optional<QString> shift;
        std::optional<Line> held;
    };
    auto state = std::make_shared<State>();
    auto rows = queryLines(db, sqlOver(db, "CUSERCS", "T_SHIFT, T_CARDNO"), {},
                           [state](const auto& field) -> std::optional<Line> {
                               Line detail{1, {field("T_CARDNO"), field("T_STAFFC"), field("T_STAFFN"),
                                               field("T_DEPART"), field("T_TITLE")}};
                               // Rows are ordered by T_SHIFT, so each shift starts once. On a
                               // change, the row's own detail is held and the shift heading is
                               // returned first; within the same shift, the detail goes out
                               // directly. The first row always counts as a change, because shift
                               // starts unset.
                               const QString shift = field("T_SHIFT");
                               if (state->shift == shift)
                                   return detail;
                               state->shift = shift;
                               state->held = detail;
                               return Line{0, {shift}};
                           });
    // The held detail goes out before anything further is read, so each shift heading is followed
    // at once by that shift's first card holder.
    r.lines = std::make_shared<gv::reports::FunctionSource>([rows, state]() -> std::optional<Line> {
        if (state->held) {
            std::optional<Line> l = std::move(state->held);
            state->held.reset();
            return l;
        }
        return rows->next();
    });
    return r;
}

}  // namespace

QString listingTitle(Listing listing)
{
    switch (listing) {
    case Listing::TimeSet: return QStringLiteral("Time Set Database Report");
    case Listing::TimeZone: return QStringLiteral("Time Zone Database Report");
    case Listing::Holiday1: return QStringLiteral("Holiday I Database Report");
    case Listing::Holiday2: return QStringLiteral("Holiday II Database Report");
    case Listing::Department: return QStringLiteral("Department Database Report");
    case Listing::JobTitle: return QStringLiteral("Job Database Report");
    case Listing::FloorZone: return QStringLiteral("Floor Zone Report");
    case Listing::FloorAccessibility: return QStringLiteral("Floor Accessibility Setting Report");
    case Listing::DoorAccessibility: return QStringLiteral("Door Accessibility Setting Report");
    case Listing::Controller: return QStringLiteral("Controller Database Report");
    case Listing::Door: return QStringLiteral("Door Database Report");
    case Listing::GlobalDoorSetting: return QStringLiteral("Global Door Setting Report");
    case Listing::CardUserShift: return QStringLiteral("Card User Shift Report");
    }
    // Reached only for a value that no case covers; gives an empty title.
    return QString();
}

Report buildListing(db::Database& db, Listing listing, const QDate& printDate, const QString& workFolder)
{
    const QString title = listingTitle(listing);
    switch (listing) {
    case Listing::TimeSet:
        // Columns whose names start with 'T' (T_NAME, T_DESC) print as stored; the START and END
        // interval columns go through hhmm.
        return plainListing(db, title, printDate, "CTIMESET", "T_NAME",
                            {{"T_NAME", "Time Set", 4}, {"T_DESC", "Description", 30},
                             {"START01", "Interval 1 From", 5}, {"END01", "Interval 1 To", 5},
                             {"START02", "Interval 2 From", 5}, {"END02", "Interval 2 To", 5},
                             {"START03", "Interval 3 From", 5}, {"END03", "Interval 3 To", 5}},
                            [](const char* c, const QString& v) { return c[0] == 'T' ? v : hhmm(v); });
    case Listing::TimeZone: return timeZoneListing(db, printDate);
    case Listing::Holiday1:
    case Listing::Holiday2:
        // Holiday 1 and Holiday 2 share one layout and differ only in the table, CHOL1 or CHOL2; a
        // four-character T_DATE stored as MMDD prints as DD/MM, and any other value prints as
        // stored.
        return plainListing(db, title, printDate, listing == Listing::Holiday1 ? "CHOL1" : "CHOL2", "T_DATE",
                            {{"#", "No.", 4}, {"T_DATE", "Holiday Date", 6}, {"T_DESC", "Holiday Description", 30}},
                            [](const char* c, const QString& v) {
                                // Stored month then day; printed day/month.
                                return QLatin1String(c) == QLatin1String("T_DATE") && v.size() == 4
                                           ? v.mid(2, 2) + QLatin1Char('/') + v.left(2)
                                           : v;
                            });
    case Listing::Department:
        return plainListing(db, title, printDate, "CDEPART", "T_NAME",
                            {{"#", "No.", 4}, {"T_NAME", "Name", 12}, {"T_DESC", "Description", 30}});
    case Listing::JobTitle:
        return plainListing(db, title, printDate, "CJOB", "T_NAME",
                            {{"#", "No.", 4}, {"T_NAME", "Tag Name", 12}, {"T_DESC", "Description", 30}});
    // The interval cells are computed rather than read: the specs only supply the band's captions,
    // and each cell joins STARTnn and ENDnn with " to ", e.g. "0800 to 1200".
    case Listing::FloorZone: {
        std::vector<ColumnSpec> specs{{"T_NAME", "Floor Zone", 4}, {"T_DESC", "Description", 30}};
        static const char* const starts[] = {"START01", "START02", "START03", "START04", "START05", "START06"};
        static const char* const captions[] = {"Interval #1", "Interval #2", "Interval #3",
                                               "Interval #4", "Interval #5", "Interval #6"};
        for (int i = 0; i < 6; ++i)
            specs.push_back({starts[i], captions[i], 8});
        // An interval prints "start to end" from its START and END columns.
        Report r = reportFrame(db, title, printDate);
        Band band;
        for (const ColumnSpec& s : specs)
            band.columns.push_back({QLatin1String(s.caption), s.width});
        r.bands.push_back(band);
        r.lines = queryLines(db, sqlOver(db, "CFZ", "T_NAME"), {}, [](const auto& field) -> std::optional<Line> {
            Line l{0, {field("T_NAME"), field("T_DESC")}};
            // i is zero-padded to two digits: 1 gives START01 and END01.
            for (int i = 1; i <= 6; ++i)
                l.cells << field(QStringLiteral("START%1").arg(i, 2, 10, QLatin1Char('0'))) + QStringLiteral(" to ") +
                               field(QStringLiteral("END%1").arg(i, 2, 10, QLatin1Char('0')));
            return l;
        });
        return r;
    }
    case Listing::FloorAccessibility: return accessListing(db, AccessKind::Floor, title, printDate, workFolder);
    case Listing::DoorAccessibility: return accessListing(db, AccessKind::Door, title, printDate, workFolder);
    case Listing::Controller:
        return plainListing(db, title, printDate, "CCONTCS", "T_NAME",
                            {{"T_NAME", "Tag Name", 12}, {"T_DESC", "Description", 30}, {"T_ADDR", "Unit No", 4},
                             {"T_TYPE", "Model", 12}, {"T_BUSNO", "Bus No", 4}, {"T_SITE", "Site Code", 12}},
                            [](const char* c, const QString& v) {
                                // T_TYPE codes print as the model name from the controller
                                // catalogue; all other columns print as stored.
                                return QLatin1String(c) == QLatin1String("T_TYPE")
                                           ? model::ModelCatalogue::client().nameFromCode(v)
                                           : v;
                            });
    case Listing::Door:
        return plainListing(db, title, printDate, "CDOORCS", "T_NAME",
                            {{"T_NAME", "Tag Name", 12}, {"T_DESC", "Description", 30}, {"T_ADDR", "Unit No", 4},
                             {"T_DOORNO", "Door No", 4}, {"T_INZONE", "In Location Code", 4},
                             {"T_OUTZONE", "Out Location Code", 4}, {"T_LOCK", "Lock Release Time", 4},
                             {"T_OPEN", "Door Open Time", 4}, {"T_ALRTZ", "Auto Lock Release TZ", 4},
                             {"T_PINTZ", "Pin TZ", 4}, {"T_CPINTZ", "Card + Pin TZ", 4}, {"T_SEC", "Security", 3},
                             {"T_PINM", "Pin Mode", 3}, {"T_CPM", "Card + Pin Mode", 3},
                             {"T_EMER", "Emergency", 3}, {"T_EBTZ", "Exit Button TZ", 4}});
    case Listing::GlobalDoorSetting: return globalDoorListing(db, printDate);
    case Listing::CardUserShift: return shiftListing(db, printDate);
    }
    // Reached only for a value that no case covers; gives an empty Report.
    return Report{};
}

}  // namespace gv::client::reports
