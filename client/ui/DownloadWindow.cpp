/*
 * Builds the frame shared by the download dialogs. Controller names from the module fill the
 * transfer lists, subclasses add their own widgets to the middle area, and Send runs the
 * subclass's send. Send is enabled only while the chosen list is not empty, and it is rechecked on
 * each chosenChanged signal.
 */
#include "client/ui/DownloadWindow.h"

#include "client/GardovaDB.h"
#include "common/widgets/RadioChoices.h"
#include "common/widgets/TransferLists.h"
#include "download/DownloadPlan.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace gv::client {

DownloadWindow::DownloadWindow(const QString& caption, const QString& destinationCaption, const QString& choicesTitle,
                               const QStringList& choices, int choiceColumns, TGardovaDB& module,
                               const ui::WindowContext& ui, QWidget* parent)
    : QDialog(parent),
      m_module(module),
      m_ui(ui),
      m_lists(new ui::TransferLists(QStringLiteral("Existing Controller List"), destinationCaption, this)),
      m_fields(new QVBoxLayout),
      m_choices(new ui::RadioChoices(choicesTitle, choices, choiceColumns, this)),
      m_send(new QPushButton(QStringLiteral("&Send"), this))
{
    setWindowTitle(caption);
    m_lists->setNames(download::controllerNames(module));

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_send, QDialogButtonBox::ActionRole);
    QPushButton* close = buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    connect(m_send, &QPushButton::clicked, this, [this] { send(); });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_lists, &ui::TransferLists::chosenChanged, this, [this] { updateSendButton(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_lists, 1);
    layout->addLayout(m_fields);
    layout->addWidget(m_choices);
    layout->addWidget(buttons);
    updateSendButton();
}

void DownloadWindow::presetController(const QString& name)
{
    // The available list is emptied and this name becomes the only one chosen; disabling both
    // lists keeps the user from changing that.
    m_lists->setNames({}, {name});
    m_lists->setListsEnabled(false);
}

void DownloadWindow::updateSendButton()
{
    // For example, with no controller chosen Send is disabled, and with one or more it is enabled.
    m_send->setEnabled(!m_lists->chosen().isEmpty());
}

}  // namespace gv::client
