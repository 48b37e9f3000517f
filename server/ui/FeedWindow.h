#pragma once

#include "common/widgets/DialogRunner.h"
#include "server/feed/FeedServer.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace gv::ui {

// "Gardova Transaction Server": the feed socket's port, status and request log.
class FeedWindow : public QDialog {
    Q_OBJECT
public:
    static const QString HelpText;

    FeedWindow(TFeedServer& server, IDialogRunner& dialogs, QWidget* parent = nullptr);
    QLineEdit* portEdit() const { return m_port; }
    QLabel* statusLabel() const { return m_status; }
    QLabel* enabledLabel() const { return m_enabled; }
    QPlainTextEdit* logMemo() const { return m_memo; }
    // "Change": listen on the port of the field.
    bool changePort();
    void showHelp();

private:
    void addLine(const QString& line);
    void refreshLabels();

    TFeedServer& m_server;
    IDialogRunner& m_dialogs;
    TFeedLogMemo m_log;
    QLineEdit* m_port;
    QLabel* m_status;
    QLabel* m_enabled;
    QPlainTextEdit* m_memo;
};

void openFeedWindow(TFeedServer& server, IDialogRunner& dialogs, QWidget* parent);

}  // namespace gv::ui
