/*
 * Displays the state held by TOnlinePhoto. Each user action is passed to that object and followed
 * by sync(), which copies the object's state back into the widgets and the window's visibility.
 * Nothing in this window reacts to changes made to the photo elsewhere, so sync() has to be called
 * after them.
 */
#include "client/ui/OnlinePhotoWindow.h"

#include "client/monitor/OnlinePhoto.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace gv::client {

OnlinePhotoWindow::OnlinePhotoWindow(TOnlinePhoto& photo, QWidget* parent)
    : QDialog(parent), m_photo(photo), m_picture(new QLabel), m_card(new QLabel), m_name(new QLabel),
      m_countdown(new QLabel), m_autoShow(new QCheckBox(QStringLiteral("Auto Show"))),
      m_autoHide(new QCheckBox(QStringLiteral("&Auto Hide"))), m_hide(new QPushButton(QStringLiteral("Hide")))
{
    setWindowTitle(QStringLiteral("Online Photo"));
    setModal(false);
    m_picture->setFixedSize(160, 200);
    m_picture->setAlignment(Qt::AlignCenter);
    m_picture->setFrameShape(QFrame::Box);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_picture, 0, Qt::AlignHCenter);
    layout->addWidget(m_card);
    layout->addWidget(m_name);
    layout->addWidget(m_countdown);
    auto* row = new QHBoxLayout;
    row->addWidget(m_autoShow);
    row->addWidget(m_autoHide);
    row->addWidget(m_hide);
    layout->addLayout(row);
    // Auto Show starts disabled; sync() enables it only while Auto Hide is on.
    m_autoShow->setEnabled(false);
    connect(m_autoHide, &QCheckBox::toggled, this, [this](bool on) {
        m_photo.setAutoHide(on);
        sync();
    });
    connect(m_autoShow, &QCheckBox::toggled, this, [this](bool on) {
        m_photo.setAutoShow(on);
        sync();
    });
    connect(m_hide, &QPushButton::clicked, this, [this] {
        m_photo.hide();
        sync();
    });
}

void OnlinePhotoWindow::sync()
{
    // Blocks the boxes' signals so that setting their states here does not run the toggled
    // handlers and call sync() again.
    const QSignalBlocker a(m_autoShow), b(m_autoHide);
    m_autoHide->setChecked(m_photo.autoHide());
    m_autoShow->setEnabled(m_photo.autoHide());
    m_autoShow->setChecked(m_photo.autoShow());
    m_card->setText(m_photo.cardNo());
    m_name->setText(m_photo.name());
    m_countdown->setText(m_photo.countdownText());
    // The picture is reloaded from disk only when the card number or the path changes; for
    // example, a new card with the same path still reloads.
    const QString shown = m_photo.cardNo() + u'|' + m_photo.picturePath();
    if (shown != m_shownPicture) {
        m_shownPicture = shown;
        const QPixmap p(m_photo.picturePath());
        // A path that fails to load clears the label instead of keeping the previous picture.
        if (p.isNull())
            m_picture->clear();
        else
            m_picture->setPixmap(p.scaled(m_picture->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    // Visibility follows the logic, so the Hide button takes effect only through TOnlinePhoto's
    // hide().
    setVisible(m_photo.visible());
}

}  // namespace gv::client
