/*
 * Helpers shared by the store tests. One builds a transaction record whose fields are fixed except
 * date, time, code, card and name. The other runs a Python script and returns its output lines.
 */
#pragma once

#include "common/model/TransRecord.h"

#include <QProcess>
#include <QString>
#include <QStringList>

namespace gv::test {

inline model::TTransRecord makeRecord(const QString& date, const QString& time, const QString& code,
                                      const QString& card = "123456", const QString& name = "Holder")
{
    model::TTransRecord r;
    r.date = date;
    r.time = time;
    r.code = code;
    // Every record gets the same description and location, so records differ only in the arguments
    // passed.
    r.description = QStringLiteral("Access Granted");
    r.busNo = "00";
    r.unitNo = "01";
    r.readerNo = "01";
    r.controllerName = "Lobby";
    r.doorName = "Front Door";
    r.cardNo = card;
    r.name = name;
    r.department = "Sales";
    r.jobTitle = "Clerk";
    r.workstation = "";
    r.ipAddress = "";
    r.shift = "Default";
    return r;
}

// Runs a Python snippet with Debian's interpreter; returns its standard output
// lines, or fails the test with its error output.
inline QStringList runPython(const QString& script, const QStringList& args = {})
{
    QProcess p;
    p.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + args);
    // A run that passes 30 seconds or exits non-zero adds a non-fatal failure and returns an empty
    // list, so the caller's own comparison fails too.
    if (!p.waitForFinished(30000) || p.exitCode() != 0) {
        ADD_FAILURE() << "python failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    // Empty lines are dropped, so a trailing newline adds no entry.
    return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
}

}  // namespace gv::test
