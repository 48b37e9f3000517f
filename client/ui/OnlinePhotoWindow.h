#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

namespace gv::client {

class TOnlinePhoto;

// The online photo window over TOnlinePhoto: picture, card number and name,
// "Auto Show", "&Auto Hide", the countdown and "Hide". Not modal.
class OnlinePhotoWindow : public QDialog {
    Q_OBJECT
public:
    OnlinePhotoWindow(TOnlinePhoto& photo, QWidget* parent = nullptr);

    // Shows what the logic holds: picture, texts, visibility.
    void sync();

    QCheckBox* autoShowBox() const { return m_autoShow; }
    QCheckBox* autoHideBox() const { return m_autoHide; }
    QLabel* pictureLabel() const { return m_picture; }
    QLabel* cardLabel() const { return m_card; }
    QLabel* countdownLabel() const { return m_countdown; }
    QPushButton* hideButton() const { return m_hide; }

private:
    TOnlinePhoto& m_photo;
    QLabel* m_picture;
    QLabel* m_card;
    QLabel* m_name;
    QLabel* m_countdown;
    QCheckBox* m_autoShow;
    QCheckBox* m_autoHide;
    QPushButton* m_hide;
    QString m_shownPicture;
};

}  // namespace gv::client
