#pragma once

#include "client/ClientSettings.h"
#include "common/Clock.h"
#include "common/MessageBoxes.h"
#include "common/model/ControllerRowSource.h"
#include "download/OutcomeTally.h"
#include "download/SendCatalogue.h"
#include "download/SendChannel.h"
#include "download/SendJob.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace gv::download {

struct SendSettings {
    // The fixed pace: every command handed over without waiting, then the
    // link's 500 ms pause; 2000 ms after an erase. Off: the pace follows the
    // server's answers and outcomes.
    bool compatiblePace = false;
    int window = 40;           // commands handed over without an outcome, at most
    int refusedRetryMs = 200;  // after a "0", wait this long for outcomes before asking again
    int stepMs = 100;          // one wait for outcomes
    int stallMs = 140000;      // no outcome for this long: the oldest command is given up
    int eraseWaitMs = 2000;    // compatible pace, after "71", "61", "K0" and "J0"
};

// The pace the client's settings file chooses.
inline SendSettings sendSettingsFor(const client::ClientSettings& c)
{
    SendSettings s;
    s.compatiblePace = c.compatiblePace;
    return s;
}

// What the window shows while a run goes on; called on the run's thread.
class ISendProgress {
public:
    virtual ~ISendProgress() = default;
    virtual void topLine(const QString& text) = 0;
    virtual void bottomLine(const QString& text) = 0;
    virtual void progress(int percent) = 0;
    // Security on or off went out: the main window refreshes its door list.
    virtual void doorsChanged() {}
};

struct SendReport {
    bool cancelled = false;
    bool serverSilent = false;  // an "SMD" got no answer: the run stopped
    int handedOver = 0;         // commands the server queued
    int refusals = 0;           // "0" answers (each command was asked again)
    int acknowledged = 0;
    int skippedLines = 0;       // lines naming no controller of the table, incomplete card groups
    QStringList failed;         // commands whose outcome was "E"
    QStringList unconfirmed;    // commands whose outcome never came
    int failedCount() const { return int(failed.size() + unconfirmed.size()); }
};

// The end message: empty when nothing failed.
QString failureSummary(const SendReport& report, int listed = 20);

// The send-data run without a window: the operation's pattern, the lift
// flags, the pace, the outcome accounting and cancel.
class TSendData {
public:
    using RowReader = std::function<std::vector<model::ControllerRow>()>;

    TSendData(ISendChannel& channel, const IClock& clock, SendSettings settings = {});

    void setProgress(ISendProgress* progress) { m_progress = progress; }
    // Where the lift flags come from (CCONTCS), read at each run.
    void setControllerRows(RowReader rows) { m_rows = std::move(rows); }
    void setSettings(const SendSettings& s) { m_settings = s; }
    // Applied to the operation texts before the bus, unit or name is added.
    void setTranslator(TextTranslator t) { m_translate = std::move(t); }
    const SendSettings& settings() const { return m_settings; }

    SendReport run(const SendJob& job);
    // Safe from any thread; the run stops before its next line.
    void cancel() { m_cancel = true; }
    bool isCancelled() const { return m_cancel.load(); }
    const LiftFlags& liftFlags() const { return m_lift; }

private:
    void rebuildLiftFlags();
    bool send(int bus, int unit, const QString& command, const QString& data);
    bool sendAwaited(int bus, int unit, const QString& command, const QString& data);
    bool absorb(int waitMs);
    bool waitForRoom();
    void drain();
    void pause(int ms);
    QString text(const char* english) const;
    void top(const QString& t);
    void bottom(const QString& t);
    void percent(int done, int total);
    bool stopped() const { return m_cancel || m_report.serverSilent; }

    void runSingle(const SendOperation& op, const SendJob& job);
    void runTargetList(const SendOperation& op, const SendJob& job);
    void runControllerList(const SendOperation& op, const SendJob& job);
    void runCardGroups(const SendOperation& op, const SendJob& job);
    void runCardGroupsPrefixed(const SendOperation& op, const SendJob& job);
    void runBracketed(const SendOperation& op, const SendJob& job);

    ISendChannel& m_channel;
    const IClock& m_clock;
    SendSettings m_settings;
    ISendProgress* m_progress = nullptr;
    RowReader m_rows;
    TextTranslator m_translate;
    LiftFlags m_lift;
    std::atomic<bool> m_cancel{false};
    OutcomeTally m_tally;
    SendReport m_report;
    std::int64_t m_lastProgressTick = 0;
};

// A line of a controller list: the controller it names, or none when its
// bus or unit is not a two-digit number inside the controller table.
struct ControllerLine {
    QString name;
    int bus = 0;
    int unit = 0;
};
std::optional<ControllerLine> parseControllerLine(const QString& line);

}  // namespace gv::download
