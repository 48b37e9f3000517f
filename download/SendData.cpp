/*
 * Runs one send-data job without a window. run resets the report, the tally and the lift flags,
 * looks up the operation's pattern and hands off to one of the run methods, each of which turns
 * job lines into commands through send. With compatiblePace off, sendAwaited waits while a full
 * window of commands has no outcome, asks again after refusals and feeds outcomes to the tally
 * through absorb. run then drains the remaining outcomes and turns failed, lost and pending
 * commands into report text. With compatiblePace on, commands go to queuePaced and fixed pauses
 * take the place of outcomes; a cancel or a silent server ends every loop through stopped.
 */
#include "download/SendData.h"

#include "common/model/ControllerModels.h"
#include "controllers/CommandTable.h"

namespace gv::download {

namespace {

// Model number looked up in the model catalogue to get the type code that marks lift rows in
// rebuildLiftFlags.
constexpr int LiftModel = 10;
// Lines per card group: four for the card steps and a fifth, the floor line, sent as "h0" to lift
// controllers.
constexpr int GroupSize = 5;

// Accepts exactly two digit characters, e.g. "07" gives 7, while "7 " or "-1" fail and leave
// *value untouched.
bool twoDigits(QStringView s, int* value)
{
    if (s.size() != 2 || !s[0].isDigit() || !s[1].isDigit())
        return false;
    *value = s.toInt();
    return true;
}

// Report text for one command: the name found from its letter, then bus and unit each padded to
// two digits, then the trimmed detail if any is left. For example bus 2 and unit 3 give "<name>
// 02-03".
QString describe(const SentCommand& c)
{
    QString name = proto::commandNameOfLetter(QChar::fromLatin1(c.letter));
    QString text = QStringLiteral("%1 %2-%3").arg(name).arg(c.bus, 2, 10, QChar(u'0')).arg(c.unit, 2, 10, QChar(u'0'));
    if (!c.detail.trimmed().isEmpty())
        text += u' ' + c.detail.trimmed();
    return text;
}

}  // namespace

// Columns 0-11 hold the name, 12-13 the bus and 14-15 the unit; callers take the payload from
// column 16. Bus and unit must also lie below LiftFlags::Buses and LiftFlags::Units.
std::optional<ControllerLine> parseControllerLine(const QString& line)
{
    ControllerLine c;
    if (!twoDigits(QStringView(line).mid(12, 2), &c.bus) || !twoDigits(QStringView(line).mid(14, 2), &c.unit))
        return std::nullopt;
    if (c.bus >= LiftFlags::Buses || c.unit >= LiftFlags::Units)
        return std::nullopt;
    c.name = line.left(12).trimmed();
    return c;
}

// The heading counts failed plus unconfirmed entries. Failed entries are listed first, then
// unconfirmed ones marked "(no outcome)", at most listed in all. For example 25 entries with
// listed 20 give the heading, 20 lines and "... and 5 more".
QString failureSummary(const SendReport& report, int listed)
{
    const int n = report.failedCount();
    if (n == 0)
        return {};
    QStringList lines;
    lines << (n == 1 ? QStringLiteral("1 command failed:") : QStringLiteral("%1 commands failed:").arg(n));
    QStringList all;
    all << report.failed;
    for (const QString& u : report.unconfirmed)
        all << u + QStringLiteral(" (no outcome)");
    for (int i = 0; i < all.size() && i < listed; ++i)
        lines << all[i];
    if (all.size() > listed)
        lines << QStringLiteral("... and %1 more").arg(all.size() - listed);
    return lines.join(u'\n');
}

TSendData::TSendData(ISendChannel& channel, const IClock& clock, SendSettings settings)
    : m_channel(channel), m_clock(clock), m_settings(settings)
{
}

// Reads the controller rows again at every run and flags each row whose trimmed type equals the
// lift model's one-letter code; without a row reader the flags stay cleared.
void TSendData::rebuildLiftFlags()
{
    m_lift.clear();
    if (!m_rows)
        return;
    const model::ModelInfo* lift = model::ModelCatalogue::client().byNumber(LiftModel);
    const QString code = lift ? QString(QChar::fromLatin1(lift->code)) : QString();
    for (const model::ControllerRow& r : m_rows()) {
        if (r.type.trimmed() != code)
            continue;
        bool busOk = false, unitOk = false;
        const int bus = r.busNo.trimmed().toInt(&busOk);
        const int unit = r.addr.trimmed().toInt(&unitOk);
        // A position outside the table names no controller: nothing is set.
        if (busOk && unitOk)
            m_lift.set(bus, unit);
    }
}

// Turns a Latin-1 catalogue text into a QString and passes it through the translator when one is
// set.
QString TSendData::text(const char* english) const
{
    const QString t = QString::fromLatin1(english);
    return m_translate ? m_translate(t) : t;
}

void TSendData::top(const QString& t)
{
    if (m_progress)
        m_progress->topLine(t);
}

void TSendData::bottom(const QString& t)
{
    if (m_progress)
        m_progress->bottomLine(t);
}

// Whole-number percent clamped to 0..100, e.g. 3 of 7 gives 42; a total of zero or less reports
// nothing.
void TSendData::percent(int done, int total)
{
    if (m_progress && total > 0)
        m_progress->progress(std::clamp(100 * done / total, 0, 100));
}

// Waits ms by the injected clock, in channel pauses of at most 50 ms each, so a cancel is seen
// within one slice; if the run is already cancelled it returns at once.
void TSendData::pause(int ms)
{
    const std::int64_t end = m_clock.tickMs() + ms;
    while (!m_cancel) {
        const std::int64_t left = end - m_clock.tickMs();
        if (left <= 0)
            return;
        m_channel.pause(int(std::min<std::int64_t>(left, 50)));
    }
}

// Waits up to waitMs for outcomes and gives each to the tally. When any came it restarts the stall
// timer that waitForRoom and drain measure. Returns whether any came.
bool TSendData::absorb(int waitMs)
{
    const std::vector<OwnOutcome> outcomes = m_channel.takeOutcomes(waitMs);
    for (const OwnOutcome& o : outcomes)
        m_tally.onOutcome(o);
    if (!outcomes.empty())
        m_lastProgressTick = m_clock.tickMs();
    return !outcomes.empty();
}

// Loops while the tally has window or more commands in flight, absorbing in stepMs waits. Returns
// false only on cancel. After stallMs with no outcome it returns true, so the next command goes
// out past the full window.
bool TSendData::waitForRoom()
{
    while (m_tally.inFlight() >= m_settings.window) {
        if (m_cancel)
            return false;
        if (!absorb(m_settings.stepMs) && m_clock.tickMs() - m_lastProgressTick >= m_settings.stallMs)
            return true;  // outcomes stopped coming: go on rather than hang
    }
    return true;
}

// Restarts the stall timer, then absorbs until the tally is settled, the run is cancelled or
// stallMs pass with no outcome. For example stallMs 140000 with stepMs 100 allows about 1400 empty
// waits, if each takes its full step.
void TSendData::drain()
{
    m_lastProgressTick = m_clock.tickMs();
    while (!m_tally.settled() && !m_cancel) {
        if (!absorb(m_settings.stepMs) && m_clock.tickMs() - m_lastProgressTick >= m_settings.stallMs)
            break;
    }
}

// Only commands found in the command table are tracked: they wait for room and are recorded with
// the tally before each attempt. Other commands are still queued but their outcomes are not
// counted. A refusal takes the record back, absorbs for refusedRetryMs and asks again with no
// limit. No answer marks the server silent, which stops the whole run.
bool TSendData::sendAwaited(int bus, int unit, const QString& command, const QString& data)
{
    const proto::CommandEntry* entry = proto::findCommand(command, data);
    SentCommand c;
    if (entry) {
        c = {bus, unit, command, entry->letter, proto::commandDetail(*entry, data)};
        if (!waitForRoom())
            return false;
    }
    for (;;) {
        if (m_cancel)
            return false;
        if (entry)
            m_tally.handingOver(c);
        switch (m_channel.queueAwaited(bus, unit, command, data)) {
        case QueueAnswer::Queued:
            ++m_report.handedOver;
            m_lastProgressTick = m_clock.tickMs();
            return true;
        case QueueAnswer::Refused:
            // Not queued: never counted as sent; asked again once the queue moved.
            ++m_report.refusals;
            if (entry)
                m_tally.refused();
            absorb(m_settings.refusedRetryMs);
            continue;
        case QueueAnswer::NoAnswer:
            m_report.serverSilent = true;
            return false;
        }
    }
}

// Returns false without sending once the run is cancelled or the server is silent. The compatible
// pace hands every command over without an answer and counts each one as handed over.
bool TSendData::send(int bus, int unit, const QString& command, const QString& data)
{
    if (stopped())
        return false;
    if (!m_settings.compatiblePace)
        return sendAwaited(bus, unit, command, data);
    m_channel.queuePaced(bus, unit, command, data);
    ++m_report.handedOver;
    return true;
}

// Resets cancel, report and tally on each call, so one object can run jobs one after another. An
// operation number with no catalogue entry sends nothing but still reports 100%.
SendReport TSendData::run(const SendJob& job)
{
    m_cancel = false;
    m_report = {};
    m_tally = {};
    rebuildLiftFlags();
    top({});
    bottom({});
    if (m_progress)
        m_progress->progress(0);

    const SendOperation* op = findOperation(int(job.operation));
    // Outcomes are watched from before the first command until after the drain.
    if (!m_settings.compatiblePace)
        m_channel.beginOutcomes();
    if (op) {
        switch (op->pattern) {
        case SendPattern::Nothing: break;
        case SendPattern::Single: runSingle(*op, job); break;
        case SendPattern::TargetList: runTargetList(*op, job); break;
        case SendPattern::ControllerList: runControllerList(*op, job); break;
        case SendPattern::CardGroups: runCardGroups(*op, job); break;
        case SendPattern::CardGroupsPrefixed: runCardGroupsPrefixed(*op, job); break;
        case SendPattern::Bracketed: runBracketed(*op, job); break;
        }
    }
    if (!m_settings.compatiblePace) {
        // No drain after a silent server, since the run stopped at that command.
        if (!m_report.serverSilent)
            drain();
        m_channel.endOutcomes();
        for (const SentCommand& c : m_tally.failed())
            m_report.failed << describe(c);
        for (const SentCommand& c : m_tally.lost())
            m_report.unconfirmed << describe(c);
        // After a cancel the commands handed over still run; nobody waits for them.
        if (!m_cancel)
            for (const SentCommand& c : m_tally.pending())
                m_report.unconfirmed << describe(c);
        m_report.acknowledged = m_tally.acknowledged();
    }
    m_report.cancelled = m_cancel.load();
    if (m_progress)
        m_progress->progress(100);
    return m_report;
}

// The data comes from the first flag set, in the order DataExtra, DataLine1, DataClock; with none
// set the data is empty. The clock form is fourteen digits, from the four-digit year down to the
// seconds.
void TSendData::runSingle(const SendOperation& op, const SendJob& job)
{
    if ((op.flags & LiftOnly) && !m_lift.isLift(job.bus, job.unit))
        return;
    top(text(op.topText));
    QString data;
    if (op.flags & DataExtra)
        data = job.extra;
    else if (op.flags & DataLine1)
        data = job.lines.value(0);
    else if (op.flags & DataClock)
        data = m_clock.now().toString(QStringLiteral("yyyyMMddhhmmss"));
    send(job.bus, job.unit, QString::fromLatin1(op.command), data);
    // The default pace waits for the erase's outcome before the run ends.
    if ((op.flags & EraseWait) && m_settings.compatiblePace)
        pause(m_settings.eraseWaitMs);
}

// Every line goes to the job's controller. With NonZeroLines, lines starting "00" are skipped but
// still count toward progress. With TrailingZeros, "00" is appended, e.g. "1234" goes as "123400".
void TSendData::runTargetList(const SendOperation& op, const SendJob& job)
{
    if ((op.flags & LiftOnly) && !m_lift.isLift(job.bus, job.unit))
        return;
    top(text(op.topText));
    const QString command = QString::fromLatin1(op.command);
    for (int i = 0; i < job.lines.size() && !stopped(); ++i) {
        const QString& line = job.lines[i];
        if (!((op.flags & NonZeroLines) && line.startsWith(QLatin1String("00"))))
            send(job.bus, job.unit, command, (op.flags & TrailingZeros) ? line + QStringLiteral("00") : line);
        percent(i + 1, int(job.lines.size()));
    }
}

void TSendData::runControllerList(const SendOperation& op, const SendJob& job)
{
    const QString opText = text(op.topText);
    const QString command = QString::fromLatin1(op.command);
    for (int i = 0; i < job.lines.size() && !stopped(); ++i) {
        const QString& line = job.lines[i];
        const auto c = parseControllerLine(line);
        if (!c) {
            ++m_report.skippedLines;
        } else if (!((op.flags & LiftOnly) && !m_lift.isLift(c->bus, c->unit))) {
            top(opText + QStringLiteral(" [") + c->name + u']');
            send(c->bus, c->unit, command, line.mid(16, op.payload));
        }
        percent(i + 1, int(job.lines.size()));
    }
}

void TSendData::runCardGroups(const SendOperation&, const SendJob& job)
{
    const int groups = int(job.lines.size()) / GroupSize;
    m_report.skippedLines += int(job.lines.size()) % GroupSize;  // an incomplete last group
    const bool lift = m_lift.isLift(job.bus, job.unit);
    static const char* const steps[][2] = {{"A0", "Sending <Install Card> .."},
                                           {"D0", "Sending <Card Pin> .."},
                                           {"F0", "Sending <Expiry Status> .."},
                                           {"E0", "Sending <Card Enable Flag> .."}};
    for (int g = 0; g < groups && !stopped(); ++g) {
        const int first = g * GroupSize;
        for (int s = 0; s < 4; ++s) {
            top(text(steps[s][1]));
            send(job.bus, job.unit, QString::fromLatin1(steps[s][0]), job.lines[first + s]);
        }
        if (lift) {
            // The floor text is shown even when controllerUp is false and no floor command is
            // sent.
            top(text("Sending <Card Floor Access Level> ..") + QStringLiteral(" %1-%2").arg(job.bus).arg(job.unit));
            if (m_channel.controllerUp(job.bus, job.unit))
                send(job.bus, job.unit, QStringLiteral("h0"), job.lines[first + 4]);
        }
        percent(g + 1, groups);
    }
}

// As runCardGroups, but each group's first line names its own controller in columns 12-15 and
// carries the payload for op.command from column 16. A group whose first line fails to parse skips
// all five lines. Floor lines go to lift controllers with no controllerUp check, and only
// ActivateCard shows them.
void TSendData::runCardGroupsPrefixed(const SendOperation& op, const SendJob& job)
{
    top(text(op.topText));
    const int groups = int(job.lines.size()) / GroupSize;
    m_report.skippedLines += int(job.lines.size()) % GroupSize;
    const bool showFloor = op.number == int(SendOp::ActivateCard);
    for (int g = 0; g < groups && !stopped(); ++g) {
        const int first = g * GroupSize;
        const auto c = parseControllerLine(job.lines[first]);
        if (!c) {
            m_report.skippedLines += GroupSize;
            percent(g + 1, groups);
            continue;
        }
        send(c->bus, c->unit, QString::fromLatin1(op.command), job.lines[first].mid(16, op.payload));
        send(c->bus, c->unit, QStringLiteral("D0"), job.lines[first + 1]);
        send(c->bus, c->unit, QStringLiteral("F0"), job.lines[first + 2]);
        send(c->bus, c->unit, QStringLiteral("E0"), job.lines[first + 3]);
        if (m_lift.isLift(c->bus, c->unit)) {
            const QString& floor = job.lines[first + 4];
            if (showFloor) {
                top(text("Sending <Card Floor Access Level> ..") + QStringLiteral(" %1-%2").arg(c->bus).arg(c->unit));
                // The first six characters, a dash, then the next two, e.g. "00012301" shows as
                // "000123-01".
                bottom(floor.left(6) + u'-' + floor.mid(6, 2));
            }
            send(c->bus, c->unit, QStringLiteral("h0"), floor);
        }
        percent(g + 1, groups);
    }
}

// Puts one command between the server commands "SOS" and "SOE". A security operation sends "1"
// before the door for SecurityOn and "0" otherwise, and adds bus, unit and door to the top line.
// The compatible pace waits 100 ms after SOS, then 500 ms after a security command or 100 ms after
// SOE for any other command.
void TSendData::runBracketed(const SendOperation& op, const SendJob& job)
{
    const QString door = job.lines.value(0);
    QString data = door;
    QString line = text(op.topText);
    if (op.flags & SecurityBracket) {
        line += QStringLiteral("%1 - %2  Dr %3").arg(job.bus).arg(job.unit).arg(door);
        data = (op.number == int(SendOp::SecurityOn) ? QStringLiteral("1") : QStringLiteral("0")) + door;
    }
    top(line);
    m_channel.sendServerCommand(QStringLiteral("SOS"));
    if (m_settings.compatiblePace)
        pause(100);
    send(job.bus, job.unit, QString::fromLatin1(op.command), data);
    if (m_settings.compatiblePace) {
        if (op.flags & SecurityBracket)
            pause(500);
    } else if (!m_report.serverSilent) {
        drain();  // the polls stay suspended until the door command has run
    }
    m_channel.sendServerCommand(QStringLiteral("SOE"));
    if (op.flags & SecurityBracket) {
        if (m_progress)
            m_progress->doorsChanged();
    } else if (m_settings.compatiblePace) {
        pause(100);
    }
}

}  // namespace gv::download
