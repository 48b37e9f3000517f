/*
 * Keeps the five panel texts and a version counter behind one mutex, and caches translations in
 * the same lock. Every write increments the version, so a reader can compare version() values to
 * notice a change before it takes a snapshot.
 */
#include "attendance/rebuild/RebuildProgress.h"

namespace gv::attendance::rebuild {

RebuildProgress::RebuildProgress(Translator tr) : m_tr(std::move(tr)) {}

QString RebuildProgress::tr(const QString& text)
{
    if (!m_tr)
        return text;
    {
        std::lock_guard lock(m_lock);
        const auto it = m_translated.constFind(text);
        if (it != m_translated.constEnd())
            return it.value();
    }
    // The translator runs outside the lock so it never blocks set or snapshot. Two threads may
    // translate the same text at once, in which case the later insert replaces the earlier one.
    const QString translated = m_tr(text);
    std::lock_guard lock(m_lock);
    m_translated.insert(text, translated);
    return translated;
}

void RebuildProgress::set(int panel, const QString& text)
{
    // Panel numbers outside 1..5 are ignored. The rest map to indices 0..4.
    if (panel < 1 || panel > PanelCount)
        return;
    std::lock_guard lock(m_lock);
    m_panels[std::size_t(panel - 1)] = text;
    ++m_version;
}

void RebuildProgress::setAll(const QString& text)
{
    std::lock_guard lock(m_lock);
    m_panels.fill(text);
    ++m_version;
}

void RebuildProgress::clear()
{
    setAll(QString());
}

RebuildProgress::Panels RebuildProgress::snapshot() const
{
    std::lock_guard lock(m_lock);
    return m_panels;
}

std::uint64_t RebuildProgress::version() const
{
    std::lock_guard lock(m_lock);
    return m_version;
}

}  // namespace gv::attendance::rebuild
