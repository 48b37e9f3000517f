#pragma once

#include "common/MessageBoxes.h"
#include "download/SendData.h"

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace gv::client {

// "Send Data": runs one send-data job on a worker thread while the modal
// window shows the operation, a bar and "&Cancel"; at the end names the
// commands that failed. The run itself is download::TSendData.
class TSendDataForm final : public QDialog, public download::ISendData, private download::ISendProgress {
    Q_OBJECT
public:
    static inline const QString Title = QStringLiteral("Gardova Client");

    TSendDataForm(download::ISendChannel& channel, const IClock& clock, IMessageBoxes& boxes,
                  QWidget* parent = nullptr);
    ~TSendDataForm() override;

    void setControllerRows(download::TSendData::RowReader rows) { m_run.setControllerRows(std::move(rows)); }
    void setSettings(const download::SendSettings& s) { m_run.setSettings(s); }
    void setTranslator(TextTranslator t) { m_run.setTranslator(std::move(t)); }

    bool run(const download::SendJob& job) override;
    const download::SendReport& lastReport() const { return m_report; }

    QLabel* topLabel() const { return m_top; }
    QLabel* bottomLabel() const { return m_bottom; }
    QProgressBar* bar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    // Security on or off went out: the main window refreshes its door list.
    void doorListChanged();

protected:
    void reject() override;  // Escape asks as Cancel does

private:
    void topLine(const QString& text) override;
    void bottomLine(const QString& text) override;
    void progress(int percent) override;
    void doorsChangedOnRun() { Q_EMIT doorListChanged(); }
    void askCancel();

    download::TSendData m_run;
    IMessageBoxes& m_boxes;
    download::SendReport m_report;
    QLabel* m_top;
    QLabel* m_bottom;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
    bool m_running = false;
};

}  // namespace gv::client
