/*
 * Declares the Yes/No dialog and the door-interlocking list window. The window owns the
 * TInterlockSetting rules, the controller-table model and the list window built on that model.
 */
#pragma once

#include "client/ui/ControllerListWindow.h"
#include "config/InterlockSetting.h"

#include <QDialog>

class QComboBox;

namespace gv::client {

// "On/Off Form" titled "Door Interlocking".
class OnOffDialog : public QDialog {
    Q_OBJECT
public:
    // on selects Yes at the start, otherwise No.
    OnOffDialog(const QString& title, const QString& caption, bool on, QWidget* parent = nullptr);
    bool isOn() const;
    QComboBox* choice() const { return m_choice; }

private:
    QComboBox* m_choice;
};

// "Door Interlocking": the controllers with their switch, Modify.
class InterlockWindow {
public:
    InterlockWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& sendData,
                    QWidget* parent = nullptr);
    ~InterlockWindow();
    ui::ListEditorWindow& window() const { return *m_window; }
    int exec();

private:
    std::optional<QStringList> modify(int row);

    ui::WindowContext m_ui;
    config::TInterlockSetting m_rules;
    // m_model is declared before m_window, so the window that shows the model is destroyed first.
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
};

}  // namespace gv::client
