/*
 * Keeps the online photo's state: enable and hide switch whether offers are taken, offer fetches
 * the card's photo and writes it to a fixed file in the program folder, and secondTick runs down
 * the auto-hide count that offer starts.
 */
#include "client/monitor/OnlinePhoto.h"

#include <QDir>
#include <QSaveFile>

namespace gv::client {

TOnlinePhoto::TOnlinePhoto(IMonitorTables& tables, QString programFolder)
    : m_tables(tables), m_folder(std::move(programFolder))
{
}

void TOnlinePhoto::enable()
{
    m_enabled = true;
    m_visible = true;
}

void TOnlinePhoto::hide()
{
    m_enabled = false;
    m_visible = false;
    m_remaining = 0;
}

void TOnlinePhoto::setAutoHide(bool on)
{
    m_autoHide = on;
    if (!on) {
        m_autoShow = false;
        m_remaining = 0;
    }
}

void TOnlinePhoto::setAutoShow(bool on)
{
    // Auto-show can only be on while auto-hide is on.
    m_autoShow = on && m_autoHide;
}

bool TOnlinePhoto::offer(const QString& cardNo, const QString& name)
{
    if (!m_enabled)
        return false;
    m_card = cardNo.trimmed();
    m_name = name.trimmed();
    // The picture path is cleared first, so a card with no photo or a failed write leaves no stale
    // picture.
    m_picture.clear();
    bool written = false;
    if (const auto photo = m_tables.cardPhoto(m_card); photo && !photo->isEmpty()) {
        const QString path = QDir(m_folder).filePath(QLatin1String(FileName));
        QSaveFile f(path);
        // QSaveFile replaces the file only on commit, so a short write leaves the previous file in
        // place.
        if (f.open(QIODevice::WriteOnly) && f.write(*photo) == photo->size() && f.commit()) {
            m_picture = path;
            written = true;
        }
    }
    if (m_autoShow)
        m_visible = true;
    // Every offer while visible restarts the count from HideAfterSeconds.
    if (m_autoHide && m_visible)
        m_remaining = HideAfterSeconds;
    return written;
}

void TOnlinePhoto::secondTick()
{
    if (m_remaining <= 0)
        return;
    if (--m_remaining == 0)
        m_visible = false;
}

QString TOnlinePhoto::countdownText() const
{
    // Text is shown only during the last CountdownFrom seconds of the count.
    if (m_remaining <= 0 || m_remaining > CountdownFrom)
        return {};
    return QString::number(m_remaining) + CountdownSuffix;
}

}  // namespace gv::client
