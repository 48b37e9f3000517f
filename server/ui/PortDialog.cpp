#include "server/ui/PortDialog.h"

#include "server/ui/DialogRunner.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace gv::ui {

PortDialog::PortDialog(int bus, int preselected, QWidget* parent) : QDialog(parent), m_ports(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Select Bus %1 Comm Port").arg(bus));
    m_ports->setObjectName(QStringLiteral("ports"));
    for (int p = 1; p <= PortCount; ++p)
        m_ports->addItem(QStringLiteral("Comm %1").arg(p), p);
    m_ports->setCurrentIndex(preselected >= 1 && preselected <= PortCount ? preselected - 1 : 0);
    auto* group = new QGroupBox(QStringLiteral("Comm Port"), this);
    auto* inner = new QVBoxLayout(group);
    inner->addWidget(m_ports);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

int PortDialog::port() const
{
    return m_ports->currentData().toInt();
}

std::optional<int> choosePort(int bus, int preselected, QWidget* parent)
{
    PortDialog d(bus, preselected, parent);
    if (execDialog(d) != QDialog::Accepted)
        return std::nullopt;
    return d.port();
}

}  // namespace gv::ui
