/*
 * Declares the site editor dialog and the "Site List" window. SiteDialog works on SiteInput
 * values: the constructor shows the given site, a change of the type box rebuilds the form, and
 * input() reads the fields back. SiteListWindow owns the TSiteList rules, the table model and the
 * list window.
 */
#pragma once

#include "common/widgets/WindowContext.h"
#include "config/SiteList.h"

#include <QDialog>

#include <memory>
#include <optional>

class QComboBox;
class QGroupBox;
class QLineEdit;

namespace gv::ui {
class ListEditorWindow;
class TableModel;
}

namespace gv::client {

class TGardovaDB;

// "Edit Site Setting": name, description, type and the modem and network groups.
class SiteDialog : public QDialog {
    Q_OBJECT
public:
    SiteDialog(const config::SiteInput& site, bool adding, QWidget* parent = nullptr);
    config::SiteInput input() const;

    QLineEdit* nameEdit() const { return m_name; }
    QComboBox* typeBox() const { return m_type; }
    QGroupBox* modemGroup() const { return m_modem; }
    QGroupBox* networkGroup() const { return m_network; }
    QLineEdit* phoneEdit() const { return m_phone; }
    QLineEdit* addressEdit() const { return m_address; }
    QComboBox* collectorBox() const { return m_collector; }
    QComboBox* autoDialBox() const { return m_autoDial; }

private:
    void show(const config::SiteInput& site);
    void typeChanged(int index);

    // Whether the dialog adds a new site; it makes the name editable and sends type changes
    // through withType.
    bool m_adding;
    config::SiteInput m_site;
    QLineEdit* m_name;
    QLineEdit* m_description;
    QComboBox* m_type;
    QGroupBox* m_modem;
    QLineEdit* m_phone;
    QComboBox* m_autoDial;
    QGroupBox* m_network;
    QComboBox* m_collector;
    QLineEdit* m_address;
};

// "Site List" over the rules of TSiteList.
class SiteListWindow {
public:
    SiteListWindow(TGardovaDB& module, const ui::WindowContext& ui, QWidget* parent = nullptr);
    ~SiteListWindow();

    ui::ListEditorWindow& window() const { return *m_window; }
    int exec();

private:
    std::optional<QStringList> edit(int row, bool adding);

    ui::WindowContext m_ui;
    config::TSiteList m_rules;
    // Declared before m_window, so the window built over this model is destroyed first.
    std::unique_ptr<ui::TableModel> m_model;
    std::unique_ptr<ui::ListEditorWindow> m_window;
};

}  // namespace gv::client
