/*
 * Shows and edits the global door settings held by TGlobalDoorSetting. GlobalDoorSettingWindow
 * reads the stored settings into a read-only text panel. Modify opens GlobalSettingDialog on a
 * fresh read, saves the result only when the dialog is accepted, and then reads the store again
 * for the panel. The dialog keeps its own copy of the settings. Its three toggle buttons and ten
 * time-zone buttons change that copy and call refresh to redraw their captions. The facility code
 * and pin edits are read only when settings() builds the result.
 */
#include "client/ui/GlobalDoorSettingWindow.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace gv::client {

namespace {

// Caption for a boolean setting, used both on the toggle buttons and in the read-only panel.
QString onOff(bool on)
{
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

// Line edit for the facility code and the auto pins. It takes at most four characters, and its
// validator accepts zero to four decimal digits, so empty text is allowed. The edit owns the
// validator as its parent.
QLineEdit* fourDigits(const QString& text, QWidget* parent)
{
    auto* e = new QLineEdit(text, parent);
    e->setMaxLength(4);
    e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), e));
    return e;
}

}  // namespace

GlobalSettingDialog::GlobalSettingDialog(const config::GlobalDoorSettings& g, TimeZonePicker pick, QWidget* parent)
    : QDialog(parent), m_g(g), m_antiPassback(new QPushButton(this)), m_checkExpiry(new QPushButton(this)),
      m_lockOut(new QPushButton(this)), m_facility(fourDigits(g.facilityCode, this))
{
    setWindowTitle(QStringLiteral("Edit Global Setting "));
    // Each toggle flips the flag in the working copy m_g, not any widget state, and refresh then
    // shows the new value as On or Off.
    connect(m_antiPassback, &QPushButton::clicked, this, [this] { m_g.antiPassback = !m_g.antiPassback; refresh(); });
    connect(m_checkExpiry, &QPushButton::clicked, this, [this] { m_g.checkExpiry = !m_g.checkExpiry; refresh(); });
    connect(m_lockOut, &QPushButton::clicked, this, [this] { m_g.cardLockOut = !m_g.cardLockOut; refresh(); });
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Anti-Passback"), m_antiPassback);
    form->addRow(QStringLiteral("Check Expiry Date in Door Accessibility"), m_checkExpiry);
    form->addRow(QStringLiteral("Card Lock Out"), m_lockOut);
    form->addRow(QStringLiteral("Facility Code"), m_facility);
    auto* grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("Pin Number"), this), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Time Zone"), this), 0, 2);
    // Row 0 of the grid holds the headers, so auto pin i sits in grid row i + 1. k is the same
    // index as a size_t for the arrays.
    for (int i = 0; i < 10; ++i) {
        const auto k = std::size_t(i);
        m_pins[k] = fourDigits(g.autoPins[k], this);
        m_zones[k] = new QPushButton(this);
        grid->addWidget(new QLabel(QStringLiteral("Auto Pin %1").arg(i + 1), this), i + 1, 0);
        grid->addWidget(m_pins[k], i + 1, 1);
        grid->addWidget(m_zones[k], i + 1, 2);
        // k and pick are captured by value, so each button picks for its own slot. With no picker,
        // or when the picker returns nothing, the slot keeps its old zone.
        connect(m_zones[k], &QPushButton::clicked, this, [this, k, pick] {
            if (!pick)
                return;
            // The current zone of this slot is passed in so the picker can start from it.
            const auto code = pick(this, m_g.autoPinTimeZones[k]);
            // The controller's global line holds two digits a time zone.
            if (!code || *code < 0 || *code > 99)
                return;
            // Stored as two zero-padded digits: a code of 7 becomes "07", and 42 stays "42".
            m_g.autoPinTimeZones[k] = QStringLiteral("%1").arg(*code, 2, 10, QLatin1Char('0'));
            refresh();
        });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // Sets the first captions, since the buttons were created without text.
    refresh();
}

void GlobalSettingDialog::refresh()
{
    m_antiPassback->setText(onOff(m_g.antiPassback));
    m_checkExpiry->setText(onOff(m_g.checkExpiry));
    m_lockOut->setText(onOff(m_g.cardLockOut));
    for (std::size_t k = 0; k < 10; ++k)
        m_zones[k]->setText(m_g.autoPinTimeZones[k]);
}

// The toggles and time zones come from m_g, while the facility code and the pins are taken from
// the edits at the moment of the call.
config::GlobalDoorSettings GlobalSettingDialog::settings() const
{
    config::GlobalDoorSettings g = m_g;
    g.facilityCode = m_facility->text();
    for (std::size_t k = 0; k < 10; ++k)
        g.autoPins[k] = m_pins[k]->text();
    return g;
}

// m_pick is built from m_ui rather than ui. This relies on m_ui being declared before m_pick,
// which the header's member order keeps.
GlobalDoorSettingWindow::GlobalDoorSettingWindow(TGardovaDB& module, const ui::WindowContext& ui,
                                                 download::ISendData& sendData, QWidget* parent)
    : QDialog(parent), m_ui(ui), m_rules(module, ui.boxes(), sendData), m_pick(timeZoneListPicker(module, m_ui)),
      m_panel(new QLabel(this))
{
    setWindowTitle(QStringLiteral("Global Door Setting"));
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* modifyButton = buttons->addButton(QStringLiteral("&Modify"), QDialogButtonBox::ActionRole);
    // Close has RejectRole, so its click arrives as rejected and closes the window. Modify has
    // ActionRole and leaves the window open.
    buttons->addButton(QStringLiteral("&Close"), QDialogButtonBox::RejectRole);
    connect(modifyButton, &QPushButton::clicked, this, &GlobalDoorSettingWindow::modify);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_panel);
    layout->addWidget(buttons);
    showPanel();
}

void GlobalDoorSettingWindow::showPanel()
{
    // A failed read shows default-constructed settings in the panel rather than an error.
    const config::GlobalDoorSettings g = m_rules.read().value_or(config::GlobalDoorSettings{});
    QStringList lines{QStringLiteral("Anti-Passback: ") + onOff(g.antiPassback),
                      QStringLiteral("Check Expiry Date in Door Accessibility: ") + onOff(g.checkExpiry),
                      QStringLiteral("Card Lock Out: ") + onOff(g.cardLockOut),
                      QStringLiteral("Facility Code: ") + g.facilityCode};
    for (std::size_t k = 0; k < 10; ++k)
        lines << QStringLiteral("Auto Pin %1: %2  Time Zone: %3").arg(k + 1).arg(g.autoPins[k], g.autoPinTimeZones[k]);
    m_panel->setText(lines.join(u'\n'));
}

void GlobalDoorSettingWindow::modify()
{
    // The dialog starts from a new read, not from the panel text. When the read fails it starts
    // from default settings.
    GlobalSettingDialog dialog(m_rules.read().value_or(config::GlobalDoorSettings{}), m_pick, this);
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return;
    // Only an accepted dialog reaches save. The panel is then rebuilt from another read, so it
    // shows what the store holds after the save.
    m_rules.save(dialog.settings());
    showPanel();
}

}  // namespace gv::client
