/*
 * Dialog that sends one chosen kind of setting to each controller in the chosen list through a
 * TTransmitParam plan, and keeps the plan's outcome for lastOutcome.
 */
#include "client/ui/TransmitParamWindow.h"

#include "common/widgets/RadioChoices.h"
#include "common/widgets/TransferLists.h"

namespace gv::client {

TransmitParamWindow::TransmitParamWindow(TGardovaDB& module, download::ISendData& sendData,
                                         const ui::WindowContext& ui, const IClock& clock, QWidget* parent)
    : DownloadWindow(Caption, QStringLiteral("Controller to be sent to:"), QStringLiteral("Select Settings to send"),
                     download::transmitSettingCaptions(), 2, module, ui, parent),
      m_plan(module, sendData, ui.boxes(), clock)
{
}

void TransmitParamWindow::send()
{
    // The radio choice index is converted directly to TransmitSetting, and each call replaces the
    // previous outcome.
    m_outcome = m_plan.send(lists()->chosen(), download::TransmitSetting(choices()->current()));
}

}  // namespace gv::client
