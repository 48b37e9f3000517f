/*
 * Keeps the commands a run hands over in m_pending, in hand-over order, and closes them as this
 * workstation's outcomes arrive. A "D" marks its command started and moves every earlier entry to
 * the lost list. A matching "F" or "E" then removes the started entry, and an "E" also puts it on
 * the failed list. handingOver must come before each command leaves and refused straight after its
 * "0", since refused only undoes the newest entry. acknowledged is derived as accepted minus
 * failed, lost and pending.
 */
#include "download/OutcomeTally.h"

#include <algorithm>

namespace gv::download {

bool OutcomeTally::sameKey(const SentCommand& c, const OwnOutcome& o)
{
    // Details are compared trimmed, so differing blank padding in the card field still matches.
    return c.letter == o.letter && c.bus == o.bus && c.unit == o.unit && c.detail.trimmed() == o.detail.trimmed();
}

void OutcomeTally::handingOver(const SentCommand& c)
{
    m_pending.push_back({c, false});
    ++m_accepted;
}

void OutcomeTally::refused()
{
    // Once the newest entry's "D" has arrived it is left alone, and no refusal is counted.
    if (m_pending.empty() || m_pending.back().started)
        return;
    m_pending.pop_back();
    --m_accepted;
    ++m_refusalsKnown;
}

std::deque<SentCommand> OutcomeTally::pending() const
{
    std::deque<SentCommand> out;
    for (const Entry& e : m_pending)
        out.push_back(e.command);
    return out;
}

void OutcomeTally::reclassify(char kind)
{
    // The "E" that closed m_ambiguous was the refusal; this is its outcome.
    ++m_refusalsSeen;
    if (kind == 'F') {
        // Searches from the back so the newest matching failure is removed; only an "F" undoes the
        // failure, while an "E" leaves the command failed.
        const auto it = std::find_if(m_failed.rbegin(), m_failed.rend(), [this](const SentCommand& c) {
            return c.letter == m_ambiguous->letter && c.bus == m_ambiguous->bus && c.unit == m_ambiguous->unit
                && c.detail == m_ambiguous->detail;
        });
        if (it != m_failed.rend())
            m_failed.erase(std::next(it).base());
    }
    m_ambiguous.reset();
}

void OutcomeTally::onOutcome(const OwnOutcome& o)
{
    if (o.kind == 'D') {
        m_ambiguous.reset();  // the previous command's outcome came before this
        const auto it = std::find_if(m_pending.begin(), m_pending.end(),
                                     [&o](const Entry& e) { return !e.started && sameKey(e.command, o); });
        if (it == m_pending.end())
            return;
        it->started = true;
        // The server runs the slot's commands in order: the ones before ran already.
        for (auto before = m_pending.begin(); before != it; ++before)
            m_lost.push_back(before->command);
        m_pending.erase(m_pending.begin(), it);
        return;
    }
    if (o.kind != 'F' && o.kind != 'E')
        return;
    // Only the first started entry is tried; an "F" or "E" that does not match it falls through to
    // the ambiguous and lone-refusal checks.
    const auto open = std::find_if(m_pending.begin(), m_pending.end(), [](const Entry& e) { return e.started; });
    if (open != m_pending.end() && sameKey(open->command, o)) {
        const SentCommand c = open->command;
        m_pending.erase(open);
        if (o.kind == 'E') {
            m_failed.push_back(c);
            m_ambiguous = c;
        }
        return;
    }
    if (m_ambiguous && m_ambiguous->letter == o.letter && m_ambiguous->bus == o.bus && m_ambiguous->unit == o.unit
        && m_ambiguous->detail.trimmed() == o.detail.trimmed()) {
        reclassify(o.kind);
        return;
    }
    if (o.kind == 'E')
        ++m_refusalsSeen;  // a refused command's lone "E"
}

}  // namespace gv::download
