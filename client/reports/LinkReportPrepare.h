#pragma once

#include "client/reports/LogReportPreparation.h"
#include "client/reports/LogTransactionSelection.h"
#include "link/client/ClientLink.h"

namespace gv::client::reports {

// "SPT" and the report-ready value of the client link. Header only: its
// users link the client link already.
class LinkReportPrepare final : public IReportPrepareLink {
public:
    explicit LinkReportPrepare(link::ClientLink& link) : m_link(link) {}
    void sendPrepare(const QString& data) override
    {
        m_link.sendCommand(TLogTransactionSelection::PrepareCommand, data, false);
    }
    bool isReportReady() const override { return m_link.isReportReady(); }
    void clearReportReady() override { m_link.clearReportReady(); }

private:
    link::ClientLink& m_link;
};

}  // namespace gv::client::reports
