#pragma once

#include "common/widgets/WindowContext.h"

#include <QDialog>
#include <QStringList>

class QPushButton;
class QVBoxLayout;

namespace gv::ui {
class RadioChoices;
class TransferLists;
}

namespace gv::client {

class TGardovaDB;

// The shape both download windows share: the controller lists, an area for
// the window's own fields, a group of choices, "&Send" and "&Close".
class DownloadWindow : public QDialog {
    Q_OBJECT
public:
    ui::TransferLists* lists() const { return m_lists; }
    ui::RadioChoices* choices() const { return m_choices; }
    QPushButton* sendButton() const { return m_send; }

    // Only this controller, both lists disabled (opened from a controller of
    // the main window).
    void presetController(const QString& name);

    // Sends the chosen setting to the chosen controllers.
    virtual void send() = 0;

protected:
    DownloadWindow(const QString& caption, const QString& destinationCaption, const QString& choicesTitle,
                   const QStringList& choices, int choiceColumns, TGardovaDB& module, const ui::WindowContext& ui,
                   QWidget* parent);

    // The window's own fields go here, between the lists and the choices.
    QVBoxLayout* fieldArea() const { return m_fields; }

    TGardovaDB& m_module;
    ui::WindowContext m_ui;

private:
    void updateSendButton();

    ui::TransferLists* m_lists;
    QVBoxLayout* m_fields;
    ui::RadioChoices* m_choices;
    QPushButton* m_send;
};

}  // namespace gv::client
