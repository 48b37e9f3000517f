#pragma once

#include "client/CardCacheReload.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace gv::client {

// "Reload Card Memory Table" (TReloadCardMemory): reloads the card cache as
// soon as it is shown, a batch of card users per turn of the event loop, and
// closes itself when done.
class ReloadCardMemoryWindow : public QDialog {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Reload Card Memory Table");
    static constexpr int BatchRows = 250;

    ReloadCardMemoryWindow(TGardovaDB& module, ICardCacheLink& link, QWidget* parent = nullptr);

    QProgressBar* progress() const { return m_bar; }
    bool finished() const { return m_finished; }
    const TCardCacheReload& reload() const { return m_reload; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;  // Escape waits for the end too

private:
    void loadBatch();
    void finishReload();

    TCardCacheReload m_reload;
    QLabel* m_label;
    QProgressBar* m_bar;
    bool m_started = false;
    bool m_finished = false;
};

}  // namespace gv::client
