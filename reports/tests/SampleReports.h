/*
 * Builds in-memory reports and a logo image for the report tests, with every line held in a
 * VectorSource. listReport makes one counted detail band whose first cell numbers lines from 1, so
 * tests can check order and totals from that cell. analysisReport alternates an uncounted heading
 * line in band 0 with counted detail lines in band 1. For example, analysisReport(30, 7) gives 30
 * headings and 210 detail lines, 240 lines in all, plus a footer legend.
 */
#pragma once

#include "reports/Report.h"

#include <QColor>
#include <QImage>

namespace gv::reports::test {

// A daily-style list: one counted detail band of four columns.
inline Report listReport(int lines, Orientation orientation = Orientation::Portrait)
{
    Report r;
    r.title = QStringLiteral("Department Database Report");
    r.companyName = QStringLiteral("Acme Trading");
    r.printDate = QDate(2026, 12, 1);
    r.orientation = orientation;
    r.headerFields = {{QStringLiteral("From Date"), QStringLiteral("01/12/2026")},
                      {QStringLiteral("To Date"), QStringLiteral("31/12/2026")}};
    r.bands = {Band{Band::Kind::Detail,
                    {{QStringLiteral("No."), 5, Align::Right},
                     {QStringLiteral("Name"), 12},
                     {QStringLiteral("Dept"), 12},
                     {QStringLiteral("Description"), 30}},
                    true}};
    std::vector<Line> v;
    for (int i = 0; i < lines; ++i)
        v.push_back({0, {QString::number(i + 1), QStringLiteral("N%1").arg(i + 1), QStringLiteral("Dept"),
                         QStringLiteral("Row %1").arg(i + 1)}});
    // The lines are built eagerly, so these reports suit tests that need a known, finite content.
    r.lines = std::make_shared<VectorSource>(std::move(v));
    return r;
}

// A master/detail analysis report: a heading line (not counted) per card
// holder, then that holder's daily lines (counted).
inline Report analysisReport(int holders, int daysEach)
{
    Report r;
    r.title = QStringLiteral("Monthly Time Attendance Analysis Report");
    r.companyName = QStringLiteral("Acme Trading");
    r.printDate = QDate(2026, 12, 1);
    r.bands = {Band{Band::Kind::Heading, {{QStringLiteral("Card#"), 10}, {QStringLiteral("Name"), 30}}, false},
               Band{Band::Kind::Detail,
                    {{QStringLiteral("Date"), 10}, {QStringLiteral("In"), 6}, {QStringLiteral("Out"), 6}},
                    true}};
    r.footerLines = {QStringLiteral("(E/I-Early In, E/O-Early Out, L/I-Late In, L/O-Late Out, I/C-InComplete,"
                                    "Ab-Absent or On Leave, N/W-Non-Working, OT-OT Count)")};
    std::vector<Line> v;
    for (int h = 0; h < holders; ++h) {
        // The card number is padded to six digits: holder 1 is "000001".
        v.push_back({0, {QStringLiteral("%1").arg(h + 1, 6, 10, QLatin1Char('0')), QStringLiteral("Holder %1").arg(h + 1)}});
        for (int d = 0; d < daysEach; ++d)
            v.push_back({1, {QStringLiteral("2026/11/%1").arg(d + 1, 2, 10, QLatin1Char('0')), QStringLiteral("08:00"),
                             QStringLiteral("17:00")}});
    }
    r.lines = std::make_shared<VectorSource>(std::move(v));
    return r;
}

inline QImage sampleLogo()
{
    QImage logo(40, 30, QImage::Format_ARGB32);
    logo.fill(QColor(30, 90, 160));
    // A yellow diagonal over the blue fill. y = x*30/40 runs from 0 to 29 as x goes 0..39, so it
    // stays inside the 30-pixel height.
    for (int x = 0; x < 40; ++x)
        logo.setPixelColor(x, x * 30 / 40, Qt::yellow);
    return logo;
}

}  // namespace gv::reports::test
