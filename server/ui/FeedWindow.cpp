/*
 * Builds the modal window for the transaction feed server: a port field with a Change button, two
 * labels filled from the server's statusText and enabledText, and a read-only log area. The window
 * listens to the server's logLine and statusChanged signals, so the log and labels follow the
 * server while the window is open. Each logged line goes into m_log, and the whole log is then
 * written back to the text area. The help box and the window itself are run through the injected
 * dialog runner.
 */
#include "server/ui/FeedWindow.h"

#include "common/widgets/UiBits.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace gv::ui {

const QString FeedWindow::HelpText = QStringLiteral(
    "How to use?\n\n"
    "Connect to this computer by TCP on the port shown (default 1024).\n"
    "Send the text \"P\" to ask for the next transaction.\n"
    "The answer is one line of 69 characters:\n"
    "  code (2), date yyyymmdd (8), time hhmmss (6), card number (6),\n"
    "  name (35), door name (12);\n"
    "or \"XX\" when no transaction is waiting.\n"
    "Ask again with \"P\" until \"XX\" comes back, then poll every second or so.\n"
    "The server keeps about the latest 115 transactions; older ones are dropped\n"
    "when nobody reads them. Requests that do not start with \"P\" get no answer.");

FeedWindow::FeedWindow(TFeedServer& server, IDialogRunner& dialogs, QWidget* parent)
    : QDialog(parent), m_server(server), m_dialogs(dialogs), m_port(new QLineEdit(QString::number(server.port()), this)),
      m_status(new QLabel(this)), m_enabled(new QLabel(this)), m_memo(new QPlainTextEdit(this))
{
    setWindowTitle(QStringLiteral("Gardova Transaction Server"));
    m_port->setMaxLength(4);
    // The four-character limit and the validator keep typed values within 1..9999, which fits the
    // quint16 cast in changePort.
    m_port->setValidator(new QIntValidator(1, 9999, m_port));
    for (QWidget* w : {static_cast<QWidget*>(m_status), static_cast<QWidget*>(m_memo)})
        w->setProperty("tag", 99);
    m_memo->setReadOnly(true);
    auto* portRow = new QHBoxLayout;
    portRow->addWidget(new QLabel(QStringLiteral("Port"), this));
    portRow->addWidget(m_port);
    auto* buttons = new QDialogButtonBox(this);
    addButton(buttons, QStringLiteral("Change"), [this] { changePort(); });
    addButton(buttons, QStringLiteral("How to use?"), [this] { showHelp(); });
    addButton(buttons, QStringLiteral("&Close"), [this] { accept(); });
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(portRow);
    layout->addWidget(m_status);
    layout->addWidget(m_enabled);
    layout->addWidget(m_memo);
    layout->addWidget(buttons);
    // Both connections use this window as their context object, so Qt drops them when the window
    // is destroyed.
    connect(&m_server, &TFeedServer::logLine, this, [this](const QString& line) { addLine(line); });
    connect(&m_server, &TFeedServer::statusChanged, this, [this] { refreshLabels(); });
    // Fills the labels once at construction, since statusChanged only reports later changes.
    refreshLabels();
    resize(480, 360);
}

void FeedWindow::addLine(const QString& line)
{
    m_log.add(line);
    // The whole text area is rewritten from m_log on each line instead of appending, so the area
    // always shows exactly what m_log keeps.
    m_memo->setPlainText(m_log.lines().join(u'\n'));
}

void FeedWindow::refreshLabels()
{
    m_status->setText(m_server.statusText());
    m_enabled->setText(m_server.enabledText());
}

bool FeedWindow::changePort()
{
    // The field text goes through toUInt and a cast to quint16. The labels are refreshed after
    // start whether it succeeded or not, and the caller gets start's result.
    const bool ok = m_server.start(quint16(m_port->text().toUInt()));
    refreshLabels();
    return ok;
}

void FeedWindow::showHelp()
{
    QDialog help(this);
    help.setWindowTitle(QStringLiteral("How to use?"));
    auto* text = new QPlainTextEdit(HelpText, &help);
    text->setReadOnly(true);
    auto* layout = new QVBoxLayout(&help);
    layout->addWidget(text);
    help.resize(520, 280);
    // The help dialog is a local object run through the runner, so it is destroyed as soon as the
    // runner returns.
    m_dialogs.run(help);
}

void openFeedWindow(TFeedServer& server, IDialogRunner& dialogs, QWidget* parent)
{
    // The window lives on the stack only for the length of dialogs.run, so its connections to the
    // server last only that long.
    FeedWindow w(server, dialogs, parent);
    dialogs.run(w);
}

}  // namespace gv::ui
