#pragma once

#include "client/SystemUsers.h"
#include "common/widgets/WindowContext.h"

#include <QDialog>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}

namespace gv::client {

class TGardovaDB;

// "Edit System User": user id (fixed when modifying), name, menu level,
// server access and whether the user may change pins.
class SystemUserDialog : public QDialog {
    Q_OBJECT
public:
    SystemUserDialog(const SystemUserInput& user, const QStringList& menuLevels, bool adding, QWidget* parent = nullptr);
    SystemUserInput input() const;

    QLineEdit* userIdEdit() const { return m_userId; }
    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* menuLevelBox() const { return m_menuLevel; }
    QCheckBox* serverAccessBox() const { return m_serverAccess; }
    QCheckBox* changePinBox() const { return m_changePin; }

private:
    QLineEdit* m_userId;
    QLineEdit* m_name;
    QComboBox* m_menuLevel;
    QCheckBox* m_serverAccess;
    QCheckBox* m_changePin;
};

// "Software User List": the system users in a list window; the rules of
// TSystemUsers post every change.
class SystemUserWindow {
public:
    SystemUserWindow(TGardovaDB& module, const ui::WindowContext& ui, QWidget* parent = nullptr);
    ~SystemUserWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    int exec();

private:
    std::optional<QStringList> edit(int row, bool adding);
    QStringList menuLevels();

    TGardovaDB& m_module;
    ui::WindowContext m_ui;
    TSystemUsers m_rules;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
};

}  // namespace gv::client
