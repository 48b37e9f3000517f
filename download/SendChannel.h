#pragma once

#include "link/client/ClientLink.h"

#include <QString>

#include <vector>

namespace gv::download {

using link::OwnOutcome;
using link::QueueAnswer;

// What a send-data run needs of the server. Every call blocks for a bounded
// time; the run calls them from its own thread.
class ISendChannel {
public:
    virtual ~ISendChannel() = default;
    // "SMD" awaiting the server's "1" (queued) or "0" (queue full).
    virtual QueueAnswer queueAwaited(int bus, int unit, const QString& command, const QString& data) = 0;
    // "SMD" without waiting, then the link's hand-over pause.
    virtual void queuePaced(int bus, int unit, const QString& command, const QString& data) = 0;
    // A server command without waiting ("SOS", "SOE").
    virtual void sendServerCommand(const QString& code) = 0;
    // This workstation's command outcomes are collected between these calls.
    virtual void beginOutcomes() = 0;
    virtual void endOutcomes() = 0;
    // The outcomes received since the last call; waits up to waitMs for one.
    virtual std::vector<OwnOutcome> takeOutcomes(int waitMs) = 0;
    // The controller is up in the client's controller status table.
    virtual bool controllerUp(int bus, int unit) = 0;
    // A fixed pause (the compatible pace only).
    virtual void pause(int ms) = 0;
};

// The channel over the client's link.
class LinkSendChannel final : public ISendChannel {
public:
    explicit LinkSendChannel(link::ClientLink& link) : m_link(link) {}

    QueueAnswer queueAwaited(int bus, int unit, const QString& command, const QString& data) override;
    void queuePaced(int bus, int unit, const QString& command, const QString& data) override;
    void sendServerCommand(const QString& code) override;
    void beginOutcomes() override { m_link.beginOutcomeWatch(); }
    void endOutcomes() override { m_link.endOutcomeWatch(); }
    std::vector<OwnOutcome> takeOutcomes(int waitMs) override { return m_link.takeOutcomes(waitMs); }
    bool controllerUp(int bus, int unit) override;
    void pause(int ms) override;

private:
    link::ClientLink& m_link;
};

}  // namespace gv::download
