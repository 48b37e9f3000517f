#pragma once

#include "common/widgets/WindowContext.h"

#include <QMainWindow>

class QAbstractTableModel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStackedWidget;
class QTableView;

namespace gv::reports {
class IReportViewer;
}

namespace gv::ui {
class RadioChoices;
}

namespace gv::lang::editor {
class LanguageEditor;
}

namespace gv::lang::editor::ui {

class LanguageRowsModel;

// "Language Editor": the grid of the open language table with quick find,
// filter and record count under it and the "Control Panel" on the right.
// Every rule is LanguageEditor's; the window asks for texts and files
// through the dialog runner and shows the editor's state.
class LanguageEditorWindow : public QMainWindow {
    Q_OBJECT
public:
    LanguageEditorWindow(LanguageEditor& editor, QString programFolder, gv::ui::WindowContext ui,
                         reports::IReportViewer& viewer, QWidget* parent = nullptr);
    ~LanguageEditorWindow() override;

    // The handlers of the menu items and buttons.
    void openFile();
    void openPath(const QString& path);
    void closeFile();
    void findText();
    void addRow();
    void editRow();
    void deleteRow();
    void clearTranslation();
    void createNewFile();
    void copyToNew();
    void print();
    void about();

    QTableView* grid() const { return m_grid; }
    QLineEdit* quickFind() const { return m_quickFind; }
    QLineEdit* totalRecord() const { return m_total; }
    gv::ui::RadioChoices* filter() const { return m_filter; }
    QPushButton* button(const QString& caption) const;  // "&Open File", ...
    QString languagesFolder() const;

private:
    void refresh();
    void showCurrent();
    void updateButtons();

    LanguageEditor& m_editor;
    QString m_folder;
    gv::ui::WindowContext m_ui;
    reports::IReportViewer& m_viewer;
    LanguageRowsModel* m_model = nullptr;
    QTableView* m_grid = nullptr;
    QStackedWidget* m_findOrProgress = nullptr;
    QLineEdit* m_quickFind = nullptr;
    QProgressBar* m_progress = nullptr;
    gv::ui::RadioChoices* m_filter = nullptr;
    QLineEdit* m_total = nullptr;
    std::vector<QPushButton*> m_buttons;
    std::vector<QAction*> m_tableActions;
    std::vector<QAction*> m_noTableActions;
};

}  // namespace gv::lang::editor::ui
