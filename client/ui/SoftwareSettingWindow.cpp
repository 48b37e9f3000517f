/*
 * Shows and edits the PC setting row. SoftwareSettingWindow loads the setting with loadPcSetting,
 * fills one read-only label per caption and shows the logo through a file written by
 * writeLogoFile. Modify runs EditPcSettingDialog on a copy, saves its result with savePcSetting
 * and reloads, and closing writes the alarm options to the client settings file. The dialog fills
 * its widgets from the setting, takes a BMP through a replaceable file chooser, and on OK refuses
 * the setting when pcSettingRefusal gives a reason.
 */
#include "client/ui/SoftwareSettingWindow.h"

#include "client/ClientSettings.h"
#include "common/db/Database.h"
#include "common/db/DbError.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace gv::client {
namespace {

constexpr int kUserDefineWidth = 12;
constexpr int kCompanyWidth = 50;

QString chooseBmp(QWidget* parent)
{
    return QFileDialog::getOpenFileName(parent, QStringLiteral("Select Logo"), QString(),
                                        QStringLiteral("BMP Files (*.BMP *.bmp)"));
}

// Empty or unreadable bytes clear the label; otherwise the picture is scaled into 160 by 120,
// keeping its proportions.
void showPicture(QLabel* label, const QByteArray& bytes)
{
    QPixmap picture;
    if (!bytes.isEmpty() && picture.loadFromData(bytes))
        label->setPixmap(picture.scaled(160, 120, Qt::KeepAspectRatio));
    else
        label->clear();
}

}  // namespace

EditPcSettingDialog::EditPcSettingDialog(const PcSetting& setting, ui::WindowContext ui, FileChooser chooser,
                                         QWidget* parent)
    : QDialog(parent), m_base(setting), m_ui(std::move(ui)), m_chooser(chooser ? std::move(chooser) : chooseBmp),
      m_alarm(new QComboBox(this)), m_floorPlan(new QComboBox(this)), m_company(new QLineEdit(this)),
      m_ownLogo(new QComboBox(this)), m_selectLogo(new QPushButton(QStringLiteral("&Select Logo"), this)),
      m_logo(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Edit PC Setting"));
    m_alarm->addItems(alarmTypeChoices());
    // beepMode is used directly as the combo index, so it must follow the order of
    // alarmTypeChoices.
    m_alarm->setCurrentIndex(setting.beepMode);
    m_floorPlan->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
    m_floorPlan->setCurrentIndex(setting.floorPlanOnline ? 1 : 0);
    m_company->setText(setting.company);
    m_company->setMaxLength(kCompanyWidth);
    // Own-logo choices are "Yes" then "No", the reverse of the floor plan box, so index 0 means
    // own logo here.
    m_ownLogo->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
    m_ownLogo->setCurrentIndex(setting.ownLogo ? 0 : 1);
    m_logo->setMinimumSize(160, 120);
    if (setting.ownLogo)
        showPicture(m_logo, setting.logo);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("PC Alarm Type"), m_alarm);
    form->addRow(QStringLiteral("Online Floor Plan"), m_floorPlan);
    auto* company = new QGroupBox(QStringLiteral("Company Information"));
    auto* companyForm = new QFormLayout(company);
    companyForm->addRow(QStringLiteral("Company Name"), m_company);
    companyForm->addRow(QStringLiteral("Use Own Logo"), m_ownLogo);
    companyForm->addRow(m_selectLogo, m_logo);
    form->addRow(company);
    // Four user-defined fields, each limited to 12 characters and labelled from 1; index 2 gets
    // "User Define 3".
    for (int i = 0; i < 4; ++i) {
        auto* edit = new QLineEdit(setting.userDefine[std::size_t(i)], this);
        edit->setMaxLength(kUserDefineWidth);
        m_userDefine[std::size_t(i)] = edit;
        form->addRow(QStringLiteral("User Define %1").arg(i + 1), edit);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    connect(m_selectLogo, &QPushButton::clicked, this, &EditPcSettingDialog::selectLogo);
    connect(m_ownLogo, &QComboBox::currentIndexChanged, this, &EditPcSettingDialog::ownLogoChanged);
    // Called once so the Select Logo button's enabled state matches the initial choice; with "No"
    // the label is also cleared.
    ownLogoChanged();
}

void EditPcSettingDialog::ownLogoChanged()
{
    const bool own = m_ownLogo->currentIndex() == 0;
    m_selectLogo->setEnabled(own);
    // Turning the own logo off clears only the picture; a logo already chosen stays in
    // m_chosenLogo and still goes into setting().
    if (!own)
        m_logo->clear();
}

void EditPcSettingDialog::selectLogo()
{
    const QString path = m_chooser(this);
    // An empty path means nothing was chosen; a read error is reported and keeps the previous
    // choice.
    if (path.isEmpty())
        return;
    const LogoChoice choice = readLogoFile(path);
    if (!choice.error.isEmpty()) {
        m_ui.error(choice.error);
        return;
    }
    m_chosenLogo = choice.bytes;
    showPicture(m_logo, choice.bytes);
}

PcSetting EditPcSettingDialog::setting() const
{
    // Starts from the copy of the original setting, so fields without widgets keep their values;
    // the logo bytes are replaced only when a file was chosen.
    PcSetting s = m_base;
    s.beepMode = m_alarm->currentIndex();
    s.floorPlanOnline = m_floorPlan->currentIndex() == 1;
    s.company = m_company->text();
    s.ownLogo = m_ownLogo->currentIndex() == 0;
    for (int i = 0; i < 4; ++i)
        s.userDefine[std::size_t(i)] = m_userDefine[std::size_t(i)]->text();
    if (m_chosenLogo)
        s.logo = *m_chosenLogo;
    return s;
}

void EditPcSettingDialog::accept()
{
    // A non-empty refusal shows the message and keeps the dialog open; only an empty one accepts.
    if (const QString why = pcSettingRefusal(setting()); !why.isEmpty()) {
        m_ui.error(why);
        return;
    }
    QDialog::accept();
}

SoftwareSettingWindow::SoftwareSettingWindow(db::Database& db, QString programFolder, ui::WindowContext ui,
                                             EditPcSettingDialog::FileChooser chooser, QWidget* parent)
    : QDialog(parent), m_db(db), m_folder(std::move(programFolder)), m_ui(std::move(ui)),
      m_chooser(std::move(chooser)), m_logo(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Software Setting"));
    auto* form = new QFormLayout;
    const QStringList captions = {QStringLiteral("PC Alarm Type"), QStringLiteral("Floor Plan Online"),
                                  QStringLiteral("Company Name"),  QStringLiteral("Use Own Logo"),
                                  QStringLiteral("User Define 1"), QStringLiteral("User Define 2"),
                                  QStringLiteral("User Define 3"), QStringLiteral("User Define 4")};
    for (const QString& caption : captions) {
        auto* value = new QLabel(this);
        m_values.emplace_back(caption, value);
        form->addRow(caption, value);
        // After the first row, "PC Alarm Type", an unlabelled note row about the server beeper is
        // added.
        if (m_values.size() == 1)
            form->addRow(QString(), new QLabel(QStringLiteral("(Beeper Setting for Server Machine)"), this));
    }
    m_logo->setMinimumSize(160, 120);

    auto* modify = new QPushButton(QStringLiteral("&Modify"), this);
    auto* relogo = new QPushButton(QStringLiteral("Refresh &Logo"), this);
    auto* reread = new QPushButton(QStringLiteral("&Refresh"), this);
    auto* close = new QPushButton(QStringLiteral("&Close"), this);
    connect(modify, &QPushButton::clicked, this, &SoftwareSettingWindow::modify);
    connect(relogo, &QPushButton::clicked, this, &SoftwareSettingWindow::refreshLogo);
    connect(reread, &QPushButton::clicked, this, &SoftwareSettingWindow::refresh);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {modify, relogo, reread, close})
        buttons->addWidget(b);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(m_logo, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);
    refresh();
}

QLabel* SoftwareSettingWindow::valueLabel(const QString& caption) const
{
    // Linear search by caption; an unknown caption gives null, so refresh relies on its captions
    // matching the constructor's list exactly.
    for (const auto& [c, label] : m_values) {
        if (c == caption)
            return label;
    }
    return nullptr;
}

void SoftwareSettingWindow::refresh()
{
    // Reloads from the database each time, so Refresh shows what is stored now.
    m_setting = loadPcSetting(m_db);
    const QString yes = QStringLiteral("Yes"), no = QStringLiteral("No");
    valueLabel(QStringLiteral("PC Alarm Type"))->setText(alarmTypeName(m_setting.beepMode));
    valueLabel(QStringLiteral("Floor Plan Online"))->setText(m_setting.floorPlanOnline ? yes : no);
    valueLabel(QStringLiteral("Company Name"))->setText(m_setting.company);
    valueLabel(QStringLiteral("Use Own Logo"))->setText(m_setting.ownLogo ? yes : no);
    for (int i = 0; i < 4; ++i)
        valueLabel(QStringLiteral("User Define %1").arg(i + 1))->setText(m_setting.userDefine[std::size_t(i)]);
    refreshLogo();
}

void SoftwareSettingWindow::refreshLogo()
{
    m_logo->clear();
    // No picture when own logo is off or no logo bytes are stored; if the file cannot be written
    // or does not load, the label stays empty.
    if (!m_setting.ownLogo || m_setting.logo.isEmpty())
        return;
    // The picture goes through "_templg.bmp", where other windows find it too.
    if (const auto path = writeLogoFile(m_folder, m_setting.logo)) {
        QPixmap picture(*path);
        if (!picture.isNull())
            m_logo->setPixmap(picture.scaled(160, 120, Qt::KeepAspectRatio));
    }
}

void SoftwareSettingWindow::modify()
{
    EditPcSettingDialog dialog(m_setting, m_ui, m_chooser, this);
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return;
    // The chosen logo bytes go to savePcSetting separately from the setting; refresh then shows
    // what was saved.
    savePcSetting(m_db, dialog.setting(), dialog.chosenLogo());
    refresh();
}

void SoftwareSettingWindow::done(int result)
{
    // done runs for Close and any other accept or reject, so the alarm options are written on
    // every close, before the dialog finishes.
    writeAlarmOptions(ClientSettings::path(m_folder));
    QDialog::done(result);
}

}  // namespace gv::client
