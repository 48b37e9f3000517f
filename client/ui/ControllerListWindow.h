#pragma once

#include "common/widgets/WindowContext.h"
#include "config/ControllerList.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QComboBox;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}

namespace gv::client {

class TGardovaDB;

// Picks one name from a list ("Select Site", "Select Controller"); nothing when cancelled.
using NamePicker = std::function<std::optional<QString>(QWidget* parent)>;
// The default picker: a list of names in a dialog run through the window's runner.
NamePicker listPicker(const ui::WindowContext& ui, const QString& title, std::function<QStringList()> names);
// The T_NAME of every row of a table in its index order.
QStringList tableNames(TGardovaDB& module, const QString& bareTable, const QString& index);

// "Edit Controller".
class ControllerDialog : public QDialog {
    Q_OBJECT
public:
    ControllerDialog(const config::ControllerInput& c, bool adding, NamePicker pickSite, QWidget* parent = nullptr);
    config::ControllerInput input() const;

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QSpinBox* addressEdit() const { return m_address; }
    QSpinBox* busEdit() const { return m_bus; }
    QComboBox* typeBox() const { return m_type; }
    QPushButton* siteButton() const { return m_site; }

private:
    QLineEdit* m_name;
    QLineEdit* m_description;
    QSpinBox* m_address;
    QComboBox* m_type;
    QSpinBox* m_bus;
    QPushButton* m_site;
};

// "View Controller List" over the rules of TControllerList; closing it tells the server.
class ControllerListWindow {
public:
    ControllerListWindow(TGardovaDB& module, const ui::WindowContext& ui, config::IControllerNotices& notices,
                         QWidget* parent = nullptr);
    ~ControllerListWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    void setSitePicker(NamePicker p) { m_pickSite = std::move(p); }
    int exec();  // and "SRC" once closed

private:
    std::optional<QStringList> edit(int row, bool adding);

    ui::WindowContext m_ui;
    config::TControllerList m_rules;
    NamePicker m_pickSite;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
};

}  // namespace gv::client
