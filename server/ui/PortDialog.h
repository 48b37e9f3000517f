#pragma once

#include "common/widgets/DialogRunner.h"

#include <QDialog>
#include <QString>

#include <optional>
#include <vector>

class QComboBox;

namespace gv::ui {

// The entries of a bus's port choice: "Comm 1".."Comm 8"; a device path
// given on the command line gets an entry of its own, and so does "None"
// (the bus stays closed) when that was given. value is the port as the core
// takes it: "1".."8", the path, or empty.
struct PortChoice {
    QString text;
    QString value;
};

struct PortChoices {
    std::vector<PortChoice> entries;
    int current = 0;  // the preselected entry
};

// given: the port named on the command line ("COM3", "3", a device path, or
// empty for none); unset: iniPort (Bus1/Bus2 of "Tavrin.ini") is preselected.
PortChoices portChoices(const std::optional<QString>& given, int iniPort);

// "Select Bus N Comm Port": the choice of ports under "Comm Port".
class PortDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int PortCount = 8;

    PortDialog(int bus, const PortChoices& choices, QWidget* parent = nullptr);
    PortDialog(int bus, int preselected, QWidget* parent = nullptr);
    QComboBox* portBox() const { return m_ports; }
    int port() const;         // 1..8, 0 when the choice is a device path or none
    QString portText() const; // the chosen entry's value

private:
    QComboBox* m_ports;
};

// The bus's port (a PortChoice value), nothing when the operator cancelled.
std::optional<QString> choosePort(int bus, const PortChoices& choices, IDialogRunner& dialogs,
                                  QWidget* parent = nullptr);

}  // namespace gv::ui
