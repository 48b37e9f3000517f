#pragma once

#include "archive/CompressStep.h"

#include <QDialog>

#include <atomic>
#include <memory>

class QLabel;
class QProgressBar;
class QThread;

namespace gv::archive {

// "Compress/Expand": shows one compress or expand step of CompressStep and
// closes itself. The caller sets the fields, runs it modally and reads
// completed(). The step runs on a worker thread; its progress is posted back
// to the window.
class TCompressForm : public QDialog {
    Q_OBJECT
public:
    explicit TCompressForm(QWidget* parent = nullptr, TZLBArchive::Translator translator = {});
    ~TCompressForm() override;

    CompressMode compressMode = CompressMode::Compress;
    QString workFolder;
    QString archiveName;
    QString memberName;
    QString targetText;
    QString expandFolder; // where Expand puts the member: the program folder

    bool completed() const { return m_completed; }
    const QString& errorText() const { return m_error; }

    QLabel* topMsg() const { return m_topMsg; }
    QLabel* bottomMsg() const { return m_bottomMsg; }
    QProgressBar* progressBar() const { return m_progress; }

    // Escape and the close request wait for the step: the window closes
    // itself when it ends.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void start();
    void stepFinished();

    TZLBArchive::Translator m_translator;
    QLabel* m_topMsg;
    QProgressBar* m_progress;
    QLabel* m_bottomMsg;
    std::unique_ptr<CompressStep> m_step;
    std::unique_ptr<QThread> m_worker;
    std::atomic<bool> m_ok { false };
    bool m_started = false;
    bool m_running = false;
    bool m_completed = false;
    QString m_error;
};

} // namespace gv::archive
