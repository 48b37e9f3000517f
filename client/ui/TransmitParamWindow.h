#pragma once

#include "client/ui/DownloadWindow.h"
#include "common/Clock.h"
#include "download/DownloadPlan.h"

namespace gv::client {

// "Download Settings" (TTransmitParamForm): one kind of setting, or a reset
// sequence, to each controller of "Controller to be sent to:".
class TransmitParamWindow : public DownloadWindow {
    Q_OBJECT
public:
    static inline const QString Caption = QStringLiteral("Download Settings");

    TransmitParamWindow(TGardovaDB& module, download::ISendData& sendData, const ui::WindowContext& ui,
                        const IClock& clock = SystemClock::instance(), QWidget* parent = nullptr);

    void send() override;
    download::SendOutcome lastOutcome() const { return m_outcome; }

private:
    download::TTransmitParam m_plan;
    download::SendOutcome m_outcome = download::SendOutcome::Done;
};

}  // namespace gv::client
