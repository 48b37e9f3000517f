/*
 * Holds a populate's progress under a mutex so the populating thread can write it while the window
 * reads copies through state(). Each tell-method updates the state inside the lock and emits its
 * signals only after releasing it. That way a receiver calling state() through a direct connection
 * does not block on the mutex the sender still holds.
 */
#include "server/ui/PopulateProgress.h"

#include <algorithm>

namespace gv::ui {

PopulateProgress::PopulateProgress(QObject* parent) : QObject(parent) {}

void PopulateProgress::begin(const QStringList& days)
{
    {
        std::lock_guard lock(m_lock);
        m_days = days;
        // Resets every field, including a previous error, then sets the maximum to the number of
        // days.
        m_state = State{};
        m_state.maximum = int(days.size());
        m_state.running = true;
    }
    Q_EMIT started();
    Q_EMIT changed();
}

void PopulateProgress::report(const QString& text, const QString& day)
{
    {
        std::lock_guard lock(m_lock);
        m_state.text = text;
        m_state.day = day;
        // Days before this one are passed, with or without a file.
        const qsizetype at = m_days.indexOf(day);
        if (at >= 0)
            m_state.value = std::max(m_state.value, int(at) + 1);
    }
    Q_EMIT changed();
}

void PopulateProgress::finish(const QString& error)
{
    {
        std::lock_guard lock(m_lock);
        m_state.running = false;
        m_state.error = error;
        // Only success fills the bar; after an error, value stays at the last day reported.
        if (error.isEmpty())
            m_state.value = m_state.maximum;
    }
    Q_EMIT changed();
    Q_EMIT finished();
}

std::function<void(const QString&, const QString&)> PopulateProgress::callback()
{
    // The callback captures a raw this, so it must not be called after this object is destroyed.
    return [this](const QString& text, const QString& day) { report(text, day); };
}

PopulateProgress::State PopulateProgress::state() const
{
    std::lock_guard lock(m_lock);
    return m_state;
}

}  // namespace gv::ui
