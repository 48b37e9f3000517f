#pragma once

#include "client/OpenProgress.h"

#include <QDialog>

class QLabel;
class QProgressBar;

namespace gv::client {

// The window of a long table open: its title, the step's label and a bar.
// Painted at each step, since the open runs on the user-interface thread.
class OpenProgressWindow final : public QDialog, public IOpenProgress {
    Q_OBJECT
public:
    explicit OpenProgressWindow(QWidget* parent = nullptr);

    void begin(const QString& title) override;
    void step(const QString& label, int position) override;
    void end() override;

    QLabel* stepLabel() const { return m_label; }
    QProgressBar* bar() const { return m_bar; }

private:
    QLabel* m_label;
    QProgressBar* m_bar;
};

}  // namespace gv::client
