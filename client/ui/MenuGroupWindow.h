#pragma once

#include "client/MenuGroupPages.h"
#include "client/SystemUsers.h"
#include "common/widgets/WindowContext.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;
class QListWidget;
class QSpinBox;
class QTabWidget;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}

namespace gv::client {

class TGardovaDB;

// "Edit Command Accessibility": the group number, its description and one
// check list per menu level on the pages of menuGroupPages().
class MenuGroupDialog : public QDialog {
    Q_OBJECT
public:
    MenuGroupDialog(const MenuGroupInput& group, std::vector<RightPage> pages, bool adding, QWidget* parent = nullptr);
    MenuGroupInput input() const;

    QSpinBox* numberEdit() const { return m_number; }
    QLineEdit* descriptionEdit() const { return m_description; }
    QTabWidget* pages() const { return m_tabs; }
    // The check list of a page's list (page, list in page order).
    QListWidget* checkList(int page, int list) const;
    void setAllChecked(bool checked);

private:
    std::vector<RightPage> m_pages;
    QSpinBox* m_number;
    QLineEdit* m_description;
    QTabWidget* m_tabs;
    std::vector<std::vector<QListWidget*>> m_lists;
};

// "Command Accessibility": the menu-right groups in a list window; the rules
// of TMenuGroups post every change.
class MenuGroupWindow {
public:
    using Captions = std::function<QString(const QString& path)>;
    // `captions` gives the main window's current caption of a menu path
    // (translated); empty: the menu's own captions.
    MenuGroupWindow(TGardovaDB& module, const ui::WindowContext& ui, QWidget* parent = nullptr, Captions captions = {});
    ~MenuGroupWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    int exec();

private:
    std::optional<QStringList> edit(int row, bool adding);

    ui::WindowContext m_ui;
    TMenuGroups m_rules;
    Captions m_captions;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
};

}  // namespace gv::client
