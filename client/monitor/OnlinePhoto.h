#pragma once

#include "client/monitor/MonitorInterfaces.h"

#include <QString>

namespace gv::client {

// The online photo window's logic: the "Online Photo" button enables it;
// each card offered while enabled has its T_PHOTO written to "_OLPHO.bmp"
// in the program folder and shown with the card number and name. "Auto
// Show" pops the window up; "Auto Hide" closes it 10 seconds later, showing
// the seconds left from 5 down. "Hide" disables it.
class TOnlinePhoto {
public:
    static constexpr const char* FileName = "_OLPHO.bmp";
    static constexpr int HideAfterSeconds = 10;
    static constexpr int CountdownFrom = 5;
    static inline const QString CountdownSuffix = QStringLiteral(" secs remaining ..");

    TOnlinePhoto(IMonitorTables& tables, QString programFolder);

    // The button: enables and shows the window.
    void enable();
    // "Hide": disables it.
    void hide();
    bool enabled() const { return m_enabled; }
    bool visible() const { return m_visible; }

    void setAutoHide(bool on);
    // Available only with auto hide.
    void setAutoShow(bool on);
    bool autoHide() const { return m_autoHide; }
    bool autoShow() const { return m_autoShow; }

    // A swiped card; nothing while disabled. True when a picture was written.
    bool offer(const QString& cardNo, const QString& name);
    // One second of the auto-hide countdown.
    void secondTick();

    QString cardNo() const { return m_card; }
    QString name() const { return m_name; }
    // The picture file when the card has one; empty when it has none.
    QString picturePath() const { return m_picture; }
    // "4 secs remaining .." from 5 down; empty otherwise.
    QString countdownText() const;

private:
    IMonitorTables& m_tables;
    QString m_folder;
    bool m_enabled = false;
    bool m_visible = false;
    bool m_autoHide = false;
    bool m_autoShow = false;
    int m_remaining = 0;  // seconds until auto hide; 0: not counting
    QString m_card, m_name, m_picture;
};

}  // namespace gv::client
