#pragma once

#include "client/ui/ControllerListWindow.h"
#include "config/DoorList.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace gv::client {

// "Edit Door Setting" of the door list: name, controller, door number and timing.
class DoorDialog : public QDialog {
    Q_OBJECT
public:
    // `controllerOf` gives the chosen controller's bus, unit and highest door number.
    using ControllerOf = std::function<std::optional<config::DoorController>(const QString& name)>;
    DoorDialog(const config::DoorInput& door, bool adding, NamePicker pickController, ControllerOf controllerOf,
               QWidget* parent = nullptr);
    config::DoorInput input() const;
    void chooseController(const QString& name);

    QLineEdit* nameEdit() const { return m_name; }
    QPushButton* controllerButton() const { return m_controller; }
    QSpinBox* doorNoEdit() const { return m_doorNo; }
    QSpinBox* lockEdit() const { return m_lock; }
    QSpinBox* openEdit() const { return m_open; }
    QLineEdit* masterEdit() const { return m_master; }

private:
    ControllerOf m_controllerOf;
    config::DoorInput m_door;
    QLineEdit* m_name;
    QLineEdit* m_description;
    QPushButton* m_controller;
    QLabel* m_bus;
    QLabel* m_unit;
    QSpinBox* m_doorNo;
    QSpinBox* m_lock;
    QSpinBox* m_open;
    QLineEdit* m_master;
};

// "View Door List" over the rules of TDoorList, with the current door's
// timing below the grid; closing it sends "SRD".
class DoorListWindow {
public:
    DoorListWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& sendData,
                   config::IControllerNotices& notices, QWidget* parent = nullptr);
    ~DoorListWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    QLabel* panel() const { return m_panel; }
    int exec();

private:
    std::optional<QStringList> edit(int row, bool adding);
    void showPanel();

    ui::WindowContext m_ui;
    config::TDoorList m_rules;
    NamePicker m_pickController;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
    QLabel* m_panel = nullptr;
};

}  // namespace gv::client
