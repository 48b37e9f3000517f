#pragma once

#include "common/MessageBoxes.h"

#include <QPointer>

class QWidget;

namespace gv {

// Shows each box as a modal AutoCloseMessageBox and waits for it to close.
class QtMessagePresenter final : public IMessagePresenter {
public:
    explicit QtMessagePresenter(QWidget* parent = nullptr, int tickMs = 1000)
        : m_parent(parent), m_tickMs(tickMs) {}

    void setParent(QWidget* parent) { m_parent = parent; }
    void setTickInterval(int ms) { m_tickMs = ms; }

    bool present(const MessageRequest& request) override;

private:
    QPointer<QWidget> m_parent;
    int m_tickMs;
};

// The system's sound, as far as the desktop offers one: a beep.
class BeepSound final : public ISound {
public:
    void play(const QString& soundName) override;
};

}  // namespace gv
