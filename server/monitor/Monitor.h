#pragma once

#include "common/model/ControllerTable.h"
#include "common/model/TransRecord.h"
#include "server/ServerInterfaces.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <optional>

namespace gv {
class TFeedQueue;
}

namespace gv::server {

enum class TextColour { Navy, Red };

// What the main window redraws when the monitor's state changes. Every
// method has an empty default so a headless front end overrides nothing.
class IMonitorView {
public:
    virtual ~IMonitorView() = default;
    virtual void maximiseRequested() {}
    virtual void onlineListChanged() {}
    virtual void alarmListChanged() {}
    virtual void commandListsChanged() {}
    virtual void doorGridChanged() {}
    virtual void controllerGridChanged() {}
    virtual void lastTransactionChanged() {}
    virtual void alarmPanelRestored() {}
};

// The live monitor: handles every online line the builder produced (client
// text, alarm state, door alarm flags, lists, last-transaction line, feed
// line) and the operator's acknowledgement. Main thread only; the door
// alarm flags, which the client links read on their own threads, are
// written under the builder's lock (never held while a line is handled).
class TMonitor {
public:
    static constexpr int OnlineRows = 200;
    static constexpr int AlarmRows = 50;
    static constexpr int FeedbackRows = 200;
    static constexpr int ExceptionRows = 200;

    using Translator = std::function<QString(const QString&)>;
    using LineSource = std::function<std::optional<QString>()>;

    TMonitor(IClientManager& clients, model::DoorTable& doors, IConfigReloader& reloader, TFeedQueue& feed,
             IToneOutput& tones, ITransactionLog& log);

    void setTranslator(Translator tr) { m_tr = std::move(tr); }
    void setView(IMonitorView* view) { m_view = view ? view : &m_noView; }

    // The online timer: handles every line the source gives. Not re-entered
    // (a call from inside a handler returns 0). Returns the lines handled.
    int onlineTimerTick(const LineSource& takeLine);
    void handleLine(const QString& line);

    // F8: adds "ST" with the operator's id while an alarm is pending. The
    // alarm state itself clears when that "ST" comes back as an online line.
    bool acknowledge(const QString& operatorId);

    bool alarmState() const { return m_alarmState; }
    bool alarmTitleRed() const { return m_alarmTitleRed; }
    const std::deque<model::TOnlineTrans>& onlineList() const { return m_online; }
    const std::deque<model::TOnlineTrans>& alarmList() const { return m_alarms; }
    const std::deque<model::TOnlineTrans>& feedbackList() const { return m_feedback; }
    const std::deque<model::TOnlineTrans>& exceptionList() const { return m_exceptions; }
    const QString& lastTransText() const { return m_lastText; }
    TextColour lastTransColour() const { return m_lastColour; }

    // The twelve columns of the transaction grids.
    static QStringList gridHeaders();
    QStringList gridRow(const model::TOnlineTrans& t) const;

private:
    QString tr(const QString& s) const { return m_tr ? m_tr(s) : s; }
    void setDoorAlarm(const model::TOnlineTrans& t, bool on);
    void updateLastTransaction(const model::TOnlineTrans& t, bool alarm);

    IClientManager& m_clients;
    model::DoorTable& m_doors;
    IConfigReloader& m_reloader;
    TFeedQueue& m_feed;
    IToneOutput& m_tones;
    ITransactionLog& m_log;
    Translator m_tr;
    IMonitorView m_noView;
    IMonitorView* m_view = &m_noView;

    bool m_inTimer = false;
    bool m_inAcknowledge = false;
    bool m_alarmState = false;
    bool m_alarmTitleRed = false;
    std::deque<model::TOnlineTrans> m_online;
    std::deque<model::TOnlineTrans> m_alarms;
    std::deque<model::TOnlineTrans> m_feedback;
    std::deque<model::TOnlineTrans> m_exceptions;
    QString m_lastText;
    TextColour m_lastColour = TextColour::Navy;
};

}  // namespace gv::server
