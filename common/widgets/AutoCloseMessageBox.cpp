/*
 * Builds the self-closing message dialog from a MessageRequest and runs its countdown. The
 * constructor lays out the message, an optional countdown label, and either Yes/No or OK. It also
 * sets m_remaining to the tick count for the kind. The timer is only connected there and starts
 * when the box is shown. Each tick lowers m_remaining, updates the countdown label near the end,
 * and rejects the dialog on reaching zero, so a timed-out box ends like No or OK.
 */
#include "common/widgets/AutoCloseMessageBox.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace gv {

namespace {

void paintAsError(QLabel* label)
{
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, Qt::red);
    pal.setColor(QPalette::WindowText, Qt::white);
    label->setPalette(pal);
    label->setAutoFillBackground(true);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
}

}  // namespace

AutoCloseMessageBox::AutoCloseMessageBox(const MessageRequest& request, QWidget* parent)
    : QDialog(parent),
      m_request(request),
      m_remaining(request.kind == MessageKind::Ask ? AskSeconds : OkSeconds)
{
    setModal(true);
    setWindowTitle(request.title);

    auto* layout = new QVBoxLayout(this);
    m_message = new QLabel(request.text, this);
    m_message->setObjectName(QStringLiteral("message"));
    // Plain text, so markup-like characters in a message show as typed.
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    m_message->setMargin(8);
    if (request.kind == MessageKind::Error)
        paintAsError(m_message);
    layout->addWidget(m_message);

    // Yes, No and OK are the toolkit's standard buttons, labelled by the toolkit.
    auto* buttons = new QDialogButtonBox(this);
    if (request.kind == MessageKind::Ask) {
        m_countdown = new QLabel(this);
        m_countdown->setObjectName(QStringLiteral("countdown"));
        layout->addWidget(m_countdown);
        m_yes = buttons->addButton(QDialogButtonBox::Yes);
        m_no = buttons->addButton(QDialogButtonBox::No);
        // No is the default button, so both Enter and a timeout end an ask without a yes.
        m_no->setDefault(true);
        connect(m_yes, &QPushButton::clicked, this, &QDialog::accept);
        connect(m_no, &QPushButton::clicked, this, &QDialog::reject);
    } else {
        m_ok = buttons->addButton(QDialogButtonBox::Ok);
        m_ok->setDefault(true);
        // OK rejects rather than accepts, keeping Accepted for a pressed Yes only.
        connect(m_ok, &QPushButton::clicked, this, &QDialog::reject);
    }
    layout->addWidget(buttons);

    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &AutoCloseMessageBox::tick);
}

void AutoCloseMessageBox::setTickInterval(int ms)
{
    // An interval of 0 also keeps showEvent from starting the timer, leaving only manual ticks.
    if (ms <= 0) {
        m_timer.stop();
        m_timer.setInterval(0);
        return;
    }
    m_timer.setInterval(ms);
    if (isVisible())
        m_timer.start();
}

void AutoCloseMessageBox::tick()
{
    // Extra ticks after the box has timed out do nothing, so reject runs only once.
    if (m_remaining <= 0)
        return;
    --m_remaining;
    if (m_remaining == 0) {
        m_timer.stop();
        reject();
        return;
    }
    // Ask starts at 10, so the label stays empty for the first four ticks and reads 5 plus the
    // suffix after the fifth; the tenth tick closes the box.
    if (m_countdown && m_remaining <= CountdownShownFrom)
        m_countdown->setText(QString::number(m_remaining) + QLatin1Char(' ') + m_request.countdownSuffix);
}

void AutoCloseMessageBox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    centre();
    if (m_timer.interval() > 0 && m_remaining > 0)
        m_timer.start();
}

void AutoCloseMessageBox::centre()
{
    // Sizing first makes rect() the final size before centring.
    adjustSize();
    QRect area;
    if (parentWidget())
        area = parentWidget()->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        move(area.center() - rect().center());
}

}  // namespace gv
