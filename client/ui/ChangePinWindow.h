#pragma once

#include "client/PinChange.h"
#include "common/widgets/WindowContext.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>

class QLineEdit;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}

namespace gv::client {

class TGardovaDB;

// The pin editor: card number and name shown, the pin as up to four digits.
class ChangePinDialog : public QDialog {
    Q_OBJECT
public:
    ChangePinDialog(const QString& cardNo, const QString& name, const QString& pin, QWidget* parent = nullptr);
    QLineEdit* pinEdit() const { return m_pin; }
    QString pin() const;

private:
    QLineEdit* m_pin;
};

// "Change Pin": the card users in a read-only list; Modify (double-click,
// Enter) edits the pin, saves it and offers to send it to the controllers.
class ChangePinWindow {
public:
    using Send = std::function<void(const QStringList& lines)>;

    // `send` runs the send-data window with the pin lines; empty: the pin is
    // only saved.
    ChangePinWindow(TGardovaDB& module, const ui::WindowContext& ui, Send send, QWidget* parent = nullptr);
    ~ChangePinWindow();

    // False with "No Card User Defined!" when there is no card user.
    bool canOpen() { return m_rules.canStart(); }
    ui::ListEditorWindow& window() const { return *m_window; }
    int exec();

private:
    std::optional<QStringList> edit(int row);

    TGardovaDB& m_module;
    ui::WindowContext m_ui;
    TPinChange m_rules;
    Send m_send;
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
};

}  // namespace gv::client
