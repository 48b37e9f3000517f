#pragma once

#include "client/PcSetting.h"
#include "common/widgets/WindowContext.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace gv::db {
class Database;
}

namespace gv::client {

// "Edit PC Setting": the parameter row's client settings on a copy; OK
// refuses texts the code page cannot hold and leaves the row unchanged.
class EditPcSettingDialog : public QDialog {
    Q_OBJECT
public:
    // Asks for a logo file ("BMP Files"); empty when none was chosen.
    using FileChooser = std::function<QString(QWidget*)>;

    EditPcSettingDialog(const PcSetting& setting, ui::WindowContext ui, FileChooser chooser = {},
                        QWidget* parent = nullptr);

    PcSetting setting() const;
    // The logo file's bytes when one was chosen.
    const std::optional<QByteArray>& chosenLogo() const { return m_chosenLogo; }

    QComboBox* alarmBox() const { return m_alarm; }
    QComboBox* floorPlanBox() const { return m_floorPlan; }
    QLineEdit* companyEdit() const { return m_company; }
    QComboBox* ownLogoBox() const { return m_ownLogo; }
    QPushButton* selectLogoButton() const { return m_selectLogo; }
    QLineEdit* userDefineEdit(int i) const { return m_userDefine[std::size_t(i)]; }
    QLabel* logo() const { return m_logo; }

    void selectLogo();
    void accept() override;

private:
    void ownLogoChanged();

    PcSetting m_base;
    ui::WindowContext m_ui;
    FileChooser m_chooser;
    std::optional<QByteArray> m_chosenLogo;
    QComboBox* m_alarm;
    QComboBox* m_floorPlan;
    QLineEdit* m_company;
    QComboBox* m_ownLogo;
    QPushButton* m_selectLogo;
    QLabel* m_logo;
    std::array<QLineEdit*, 4> m_userDefine{};
};

// "Software Setting": the settings shown read-only with the logo; Modify,
// Refresh Logo, Refresh and Close. Closing writes the alarm keys of
// "GVMSodbc.ini".
class SoftwareSettingWindow : public QDialog {
    Q_OBJECT
public:
    SoftwareSettingWindow(db::Database& db, QString programFolder, ui::WindowContext ui,
                          EditPcSettingDialog::FileChooser chooser = {}, QWidget* parent = nullptr);

    const PcSetting& shown() const { return m_setting; }
    QLabel* valueLabel(const QString& caption) const;
    QLabel* logo() const { return m_logo; }

    void refresh();
    void refreshLogo();
    void modify();
    void done(int result) override;

private:
    db::Database& m_db;
    QString m_folder;
    ui::WindowContext m_ui;
    EditPcSettingDialog::FileChooser m_chooser;
    PcSetting m_setting;
    std::vector<std::pair<QString, QLabel*>> m_values;
    QLabel* m_logo;
};

}  // namespace gv::client
