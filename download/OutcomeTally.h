#pragma once

#include "download/SendChannel.h"

#include <QString>
#include <QStringList>

#include <deque>
#include <optional>

namespace gv::download {

// One controller command handed to the server that logs an outcome.
struct SentCommand {
    int bus = 0;
    int unit = 0;
    QString command;
    char letter = 0;
    QString detail;  // what its outcome texts carry in the card field
};

// Matches this workstation's outcome texts to the commands a run handed
// over. The server runs one slot's commands in order, one at a time, and
// reports each with "D" then "F" or "E"; a command refused with "0" (queue
// full) gets a lone "E". So an "F" or "E" closes the command whose "D" came
// last; an "E" with no open command is a refusal. An "E" that could be
// either (an open command like the refused one) closes the open command; if
// its true outcome then follows, the "E" is taken back as the refusal.
// A "D" of a later command means the earlier commands ran: their outcomes
// were lost on the way (an overrun ring) and nobody waits for them.
class OutcomeTally {
public:
    // Before the "SMD" goes out (its "D" may come before the answer).
    void handingOver(const SentCommand& c);
    // The server answered "0" for the command last handed over.
    void refused();
    void onOutcome(const OwnOutcome& o);

    // Handed over and not yet closed by an outcome.
    int inFlight() const { return int(m_pending.size()); }
    // Every command closed and every refusal's "E" seen.
    bool settled() const { return m_pending.empty() && m_refusalsSeen >= m_refusalsKnown; }
    int accepted() const { return m_accepted; }
    int acknowledged() const
    {
        return m_accepted - int(m_failed.size()) - int(m_lost.size()) - int(m_pending.size());
    }
    const std::deque<SentCommand>& failed() const { return m_failed; }
    // Commands that ran but whose outcome never reached this client.
    const std::deque<SentCommand>& lost() const { return m_lost; }
    // Commands still waiting for their outcome.
    std::deque<SentCommand> pending() const;

private:
    struct Entry {
        SentCommand command;
        bool started = false;
    };
    static bool sameKey(const SentCommand& c, const OwnOutcome& o);
    void reclassify(char kind);

    std::deque<Entry> m_pending;
    std::deque<SentCommand> m_failed;
    std::deque<SentCommand> m_lost;
    std::optional<SentCommand> m_ambiguous;  // closed by an "E" that may have been a refusal
    int m_accepted = 0;
    int m_refusalsKnown = 0;
    int m_refusalsSeen = 0;
};

}  // namespace gv::download
