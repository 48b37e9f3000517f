#pragma once

#include <QDialog>

#include <optional>

class QComboBox;

namespace gv::ui {

// "Select Bus N Comm Port": a choice of "Comm 1".."Comm 8" under "Comm Port".
class PortDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int PortCount = 8;

    PortDialog(int bus, int preselected, QWidget* parent = nullptr);
    QComboBox* portBox() const { return m_ports; }
    int port() const;  // 1..8

private:
    QComboBox* m_ports;
};

// The bus's port number, nothing when the operator cancelled.
std::optional<int> choosePort(int bus, int preselected, QWidget* parent = nullptr);

}  // namespace gv::ui
