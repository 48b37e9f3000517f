#pragma once

#include "common/widgets/WindowContext.h"
#include "config/TagList.h"

#include <QDialog>

#include <memory>
#include <optional>

class QLineEdit;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}

namespace gv::client {

class TGardovaDB;

// The entry dialog of a name-and-description list: "Tag Name" and "Description".
class TagDialog : public QDialog {
    Q_OBJECT
public:
    TagDialog(const QString& caption, const QString& name, const QString& description, bool adding,
              QWidget* parent = nullptr);
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* descriptionEdit() const { return m_description; }

private:
    QLineEdit* m_name;
    QLineEdit* m_description;
};

// A name-and-description list window ("View Department List", "View Job
// Title List") over the rules of a TTagList; a refused entry opens the
// dialog again with what was typed.
class TagListWindow {
public:
    TagListWindow(TGardovaDB& module, std::unique_ptr<config::TTagList> rules, const ui::WindowContext& ui,
                  QWidget* parent = nullptr);
    virtual ~TagListWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    int exec();

private:
    std::optional<QStringList> edit(int row, bool adding);

    ui::WindowContext m_ui;
    std::unique_ptr<config::TTagList> m_rules;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
};

}  // namespace gv::client
