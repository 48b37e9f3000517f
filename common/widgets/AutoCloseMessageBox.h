#pragma once

#include "common/MessageBoxes.h"

#include <QDialog>
#include <QTimer>

class QLabel;
class QPushButton;

namespace gv {

// A modal box that closes itself: a yes/no box after 10 ticks, showing the
// remaining seconds from 5 down, and an OK box after 5 ticks. A tick is one
// second unless set otherwise; tick() advances the countdown by hand.
// The dialog's result is QDialog::Accepted only when Yes was pressed.
class AutoCloseMessageBox : public QDialog {
    Q_OBJECT
public:
    static constexpr int AskSeconds = 10;
    static constexpr int OkSeconds = 5;
    static constexpr int CountdownShownFrom = 5;

    explicit AutoCloseMessageBox(const MessageRequest& request, QWidget* parent = nullptr);

    // Milliseconds per tick; 0 stops the timer (ticks only by hand).
    void setTickInterval(int ms);
    int remaining() const { return m_remaining; }

    QLabel* messageLabel() const { return m_message; }
    QLabel* countdownLabel() const { return m_countdown; }
    QPushButton* yesButton() const { return m_yes; }
    QPushButton* noButton() const { return m_no; }
    QPushButton* okButton() const { return m_ok; }

public Q_SLOTS:
    void tick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void centre();

    MessageRequest m_request;
    int m_remaining;
    QTimer m_timer;
    QLabel* m_message = nullptr;
    QLabel* m_countdown = nullptr;
    QPushButton* m_yes = nullptr;
    QPushButton* m_no = nullptr;
    QPushButton* m_ok = nullptr;
};

}  // namespace gv
