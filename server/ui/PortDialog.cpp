/*
 * Builds the comm-port choices for one bus and shows them in a modal dialog. portChoices turns the
 * port named on the command line, or else the ini port, into a list of entries plus a preselected
 * index. PortDialog fills its combo box from those entries, keeping each entry's value as item
 * data. choosePort runs the dialog through an IDialogRunner and returns the chosen value, and
 * port() maps that value back to 1..PortCount through core::comNumber.
 */
#include "server/ui/PortDialog.h"

#include "server/core/CoreConfig.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QVBoxLayout>

namespace gv::ui {

PortChoices portChoices(const std::optional<QString>& given, int iniPort)
{
    PortChoices c;
    for (int p = 1; p <= PortDialog::PortCount; ++p)
        c.entries.push_back({QStringLiteral("Comm %1").arg(p), QString::number(p)});
    // Maps a port number to its entry index, and anything outside 1..PortCount falls back to the
    // first entry: iniPort 3 gives index 2, while iniPort 0 or 9 gives index 0.
    const auto indexOf = [](int com) { return com >= 1 && com <= PortDialog::PortCount ? com - 1 : 0; };
    if (!given) {
        c.current = indexOf(iniPort);
        return c;
    }
    const QString port = given->trimmed();
    // When core::comNumber reads a port number from the text, one of the fixed entries is selected
    // and no entry is added.
    if (const auto com = core::comNumber(port)) {
        c.current = indexOf(*com);
        return c;
    }
    // Any other text becomes one extra entry at the end. Blank text shows as "None" with an empty
    // value, and a path both shows and stores itself.
    c.entries.push_back(port.isEmpty() ? PortChoice{QStringLiteral("None"), QString()} : PortChoice{port, port});
    c.current = int(c.entries.size()) - 1;
    return c;
}

PortDialog::PortDialog(int bus, const PortChoices& choices, QWidget* parent)
    : QDialog(parent), m_ports(new QComboBox(this))
{
    setWindowTitle(QStringLiteral("Select Bus %1 Comm Port").arg(bus));
    m_ports->setObjectName(QStringLiteral("ports"));
    for (const PortChoice& e : choices.entries)
        m_ports->addItem(e.text, e.value);
    // An out-of-range current index falls back to the first entry rather than leaving the box with
    // no selection.
    m_ports->setCurrentIndex(choices.current >= 0 && choices.current < m_ports->count() ? choices.current : 0);
    m_ports->setMinimumContentsLength(14);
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

PortDialog::PortDialog(int bus, int preselected, QWidget* parent)
    : PortDialog(bus, portChoices(std::nullopt, preselected), parent)
{
}

int PortDialog::port() const
{
    // Reads the stored value rather than the shown text, so a path or "None" entry gives 0.
    return core::comNumber(portText()).value_or(0);
}

QString PortDialog::portText() const
{
    return m_ports->currentData().toString();
}

std::optional<QString> choosePort(int bus, const PortChoices& choices, IDialogRunner& dialogs, QWidget* parent)
{
    PortDialog d(bus, choices, parent);
    if (dialogs.run(d) != QDialog::Accepted)
        return std::nullopt;
    return d.portText();
}

}  // namespace gv::ui
