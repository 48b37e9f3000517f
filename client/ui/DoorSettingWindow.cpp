/*
 * Shows and edits each door's settings. DoorSettingWindow lists the Door table in a
 * ListEditorWindow with only Modify left. A DoorSettingsPanelWidget below the grid shows the
 * current door's settings as TDoorSettings formats them from the table's fields. Modify, or a
 * direct call to editDoor, reads the stored DoorSettings and opens a DoorSettingsDialog, whose
 * buttons toggle flags, cycle the emergency mode and pick time zones; the result is saved through
 * TDoorSettings. The captions below are row labels and also the keys by which panel labels,
 * buttons and pin edits are found.
 */
#include "client/ui/DoorSettingWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableView>
#include <QVBoxLayout>

namespace gv::client {

using config::DoorSettings;

namespace {

// Each caption is the visible label, the panel label's object name and the key into the dialog's
// button and pin maps, so editing one text changes all three lookups together.
const QString Security = QStringLiteral("Security");
const QString PinMode = QStringLiteral("Pin Mode");
const QString CardPinMode = QStringLiteral("Card + Pin Mode");
const QString CommonPin = QStringLiteral("Use Common Pin");
const QString Emergency = QStringLiteral("Emergency Mode");
const QString Pin1 = QStringLiteral("Local Pin #1");
const QString Pin2 = QStringLiteral("Local Pin #2");
const QString EmergencyPin = QStringLiteral("Emergency Pin");
const QString AlrTz = QStringLiteral("Auto Lock Release TZ");
const QString CpinTz = QStringLiteral("Card + Pin TZ");
const QString Pin1Tz = QStringLiteral("Local Pin #1 TZ");
const QString Pin2Tz = QStringLiteral("Local Pin #2 TZ");
const QString EbTz = QStringLiteral("Exit Button TZ");

QString onOff(bool on)
{
    return on ? QStringLiteral("On") : QStringLiteral("Off");
}

// Only the five TZ captions are passed here. Any caption that is not matched, EbTz included, falls
// through to the exit-button zone.
QString* zoneOf(DoorSettings& s, const QString& caption)
{
    if (caption == AlrTz) return &s.autoLockReleaseTz;
    if (caption == CpinTz) return &s.cardPinTz;
    if (caption == Pin1Tz) return &s.localPin1Tz;
    if (caption == Pin2Tz) return &s.localPin2Tz;
    return &s.exitButtonTz;
}

}  // namespace

// Turns the name picker over CTZ's I_NAME into a code picker. The chosen name is read as an
// integer, so "07" gives 7, while "A1" or a cancel gives nothing. The current zone argument is
// ignored.
TimeZonePicker timeZoneListPicker(TGardovaDB& module, const ui::WindowContext& ui)
{
    NamePicker names = listPicker(ui, QStringLiteral("Select Time Zone"),
                                  [&module] { return tableNames(module, QStringLiteral("CTZ"), QStringLiteral("I_NAME")); });
    return [names](QWidget* parent, const QString&) -> std::optional<int> {
        const auto code = names(parent);
        bool ok = false;
        const int n = code ? code->toInt(&ok) : 0;
        return ok ? std::optional<int>(n) : std::nullopt;
    };
}

// Creates one empty value label per caption and names it after that caption, so show and valueText
// can find it with findChild.
DoorSettingsPanelWidget::DoorSettingsPanelWidget(QWidget* parent) : QWidget(parent), m_form(new QFormLayout(this))
{
    for (const QString& c : {Security, PinMode, CardPinMode, CommonPin, Emergency, Pin1, Pin2, EmergencyPin, AlrTz,
                             CpinTz, Pin1Tz, Pin2Tz, EbTz}) {
        auto* value = new QLabel(this);
        value->setObjectName(c);
        m_form->addRow(c, value);
    }
}

void DoorSettingsPanelWidget::show(const config::DoorSettingsPanel& p)
{
    const std::pair<const QString*, const QString*> values[] = {
        {&Security, &p.security}, {&PinMode, &p.pinMode}, {&CardPinMode, &p.cardPinMode},
        {&CommonPin, &p.commonPin}, {&Emergency, &p.emergency}, {&Pin1, &p.localPin1}, {&Pin2, &p.localPin2},
        {&EmergencyPin, &p.emergencyPin}, {&AlrTz, &p.autoLockReleaseTz}, {&CpinTz, &p.cardPinTz},
        {&Pin1Tz, &p.localPin1Tz}, {&Pin2Tz, &p.localPin2Tz}, {&EbTz, &p.exitButtonTz}};
    // This relies on the constructor having made a label named for each of these thirteen
    // captions.
    for (const auto& [caption, text] : values)
        findChild<QLabel*>(*caption)->setText(*text);
}

// A caption with no label gives an empty string.
QString DoorSettingsPanelWidget::valueText(const QString& caption) const
{
    const auto* l = findChild<QLabel*>(caption);
    return l ? l->text() : QString();
}

// The dialog works on its own copy, m_s. Buttons and pin edits change only the copy, and the
// caller reads it back through settings().
DoorSettingsDialog::DoorSettingsDialog(const DoorSettings& s, TimeZonePicker pick, ChooseZone chooseZone,
                                       QWidget* parent)
    : QDialog(parent), m_s(s)
{
    setWindowTitle(QStringLiteral("Edit Door Setting"));
    auto* grid = new QGridLayout;
    int row = 0;
    // Each button is stored under its caption and put on the next grid row. A click runs the given
    // change and then refresh, so the button texts follow m_s.
    const auto addButton = [&](const QString& caption, std::function<void()> onClick) {
        auto* b = new QPushButton(this);
        m_buttons[caption] = b;
        grid->addWidget(new QLabel(caption, this), row, 0);
        grid->addWidget(b, row++, 1);
        connect(b, &QPushButton::clicked, this, [this, onClick = std::move(onClick)] {
            onClick();
            refresh();
        });
    };
    addButton(Security, [this] { m_s.security = !m_s.security; });
    addButton(PinMode, [this] { m_s.pinMode = !m_s.pinMode; });
    addButton(CardPinMode, [this] { m_s.cardPinMode = !m_s.cardPinMode; });
    addButton(CommonPin, [this] { m_s.commonPin = !m_s.commonPin; });
    // Emergency steps through the modes that config::nextEmergency defines instead of toggling.
    addButton(Emergency, [this] { m_s.emergency = config::nextEmergency(m_s.emergency); });
    const std::pair<const QString*, QString*> pins[] = {
        {&Pin1, &m_s.localPin1}, {&Pin2, &m_s.localPin2}, {&EmergencyPin, &m_s.emergencyPin}};
    // Each pin edit takes up to four digits and writes every change into its m_s field through a
    // pointer. The pointer stays valid because m_s lives as long as the dialog that owns the edit.
    for (const auto& [caption, value] : pins) {
        auto* e = new QLineEdit(*value, this);
        e->setMaxLength(4);
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}")), e));
        m_pins[*caption] = e;
        QString* target = value;
        connect(e, &QLineEdit::textChanged, this, [target](const QString& t) { *target = t; });
        grid->addWidget(new QLabel(*caption, this), row, 0);
        grid->addWidget(e, row++, 1);
    }
    for (const QString& caption : {AlrTz, CpinTz, Pin1Tz, Pin2Tz, EbTz})
        addButton(caption, [this, caption, pick, chooseZone] {
            if (!pick)
                return;
            const auto code = pick(this, *zoneOf(m_s, caption));
            if (!code)
                return;
            // A refused code leaves the button as it was.
            if (const auto text = chooseZone ? chooseZone(*code) : std::nullopt)
                *zoneOf(m_s, caption) = *text;
        });
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(buttons);
    // Gives the buttons their first texts; until this call they are blank.
    refresh();
}

void DoorSettingsDialog::refresh()
{
    m_buttons[Security]->setText(onOff(m_s.security));
    m_buttons[PinMode]->setText(onOff(m_s.pinMode));
    m_buttons[CardPinMode]->setText(onOff(m_s.cardPinMode));
    // Common pin reads Yes/No, whereas the other flags read On/Off.
    m_buttons[CommonPin]->setText(m_s.commonPin ? QStringLiteral("Yes") : QStringLiteral("No"));
    m_buttons[Emergency]->setText(config::emergencyText(m_s.emergency));
    for (const QString& caption : {AlrTz, CpinTz, Pin1Tz, Pin2Tz, EbTz})
        m_buttons[caption]->setText(*zoneOf(m_s, caption));
}

// A caption without a button gives null; pin captions, for example, live only in m_pins.
QPushButton* DoorSettingsDialog::button(const QString& caption) const
{
    const auto it = m_buttons.find(caption);
    return it == m_buttons.end() ? nullptr : it->second;
}

QLineEdit* DoorSettingsDialog::pinEdit(const QString& caption) const
{
    const auto it = m_pins.find(caption);
    return it == m_pins.end() ? nullptr : it->second;
}

// m_pick is built from m_ui, which is declared before it, so the picker receives an initialised
// context.
DoorSettingWindow::DoorSettingWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& sendData,
                                     QWidget* parent)
    : m_module(module), m_ui(ui), m_rules(module, ui.boxes(), sendData), m_pick(timeZoneListPicker(module, m_ui))
{
    m_model = std::make_unique<ui::TableModel>(
        module.table(ClientTable::Door),
        std::vector<ui::ModelColumn>{{QStringLiteral("T_NAME"), QStringLiteral("Door Name"), 0, {}},
                                     {QStringLiteral("T_DESC"), QStringLiteral("Description"), 0, {}},
                                     {QStringLiteral("T_BUS"), QStringLiteral("Bus No"), 6, {}},
                                     {QStringLiteral("T_ADDR"), QStringLiteral("Addr"), 6, {}},
                                     {QStringLiteral("T_DOORNO"), QStringLiteral("Door No"), 7, {}}});
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("Door Setting List"), *m_model, m_ui, parent);
    // Only Modify remains, so this window cannot add or remove doors.
    m_window->removeAction(ui::ListEditor::Action::Add);
    m_window->removeAction(ui::ListEditor::Action::Delete);
    m_panel = new DoorSettingsPanelWidget(m_window.get());
    if (auto* layout = qobject_cast<QVBoxLayout*>(m_window->layout()))
        layout->insertWidget(1, m_panel);
    QObject::connect(m_window->grid()->selectionModel(), &QItemSelectionModel::currentRowChanged, m_panel,
                     [this] { showPanel(); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return modify(row); });
    showPanel();
}

DoorSettingWindow::~DoorSettingWindow() = default;

int DoorSettingWindow::exec()
{
    return m_ui.exec(*m_window);
}

void DoorSettingWindow::showPanel()
{
    const int row = m_window->currentRow();
    db::Table& t = m_module.table(ClientTable::Door);
    // The panel is filled from the table's fields only after findKey finds the current door's
    // trimmed name. With no current row or no match, every field reads as empty.
    if (row < 0 || !t.findKey({m_model->text(row, QStringLiteral("T_NAME")).trimmed()})) {
        m_panel->show(config::TDoorSettings::panel([](const QString&) { return QString(); }));
        return;
    }
    m_panel->show(config::TDoorSettings::panel(download::fieldsOf(t)));
}

std::optional<QStringList> DoorSettingWindow::modify(int row)
{
    if (row < 0)
        return std::nullopt;
    // The name is trimmed so that the same key goes to the rules and back to the list.
    return editDoor(m_model->text(row, QStringLiteral("T_NAME")).trimmed());
}

std::optional<QStringList> DoorSettingWindow::editDoor(const QString& name)
{
    const auto stored = m_rules.read(name);
    if (!stored)
        return std::nullopt;
    // The dialog is parented to the list only while the list is visible, since editDoor can be
    // called without it. The zone callback binds this door's name for chooseTimeZone.
    DoorSettingsDialog dialog(*stored, m_pick, [this, name](int code) { return m_rules.chooseTimeZone(name, code); },
                              m_window->isVisible() ? m_window.get() : nullptr);
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    // If the save is refused, nothing is returned and the panel is left as it was.
    if (!m_rules.save(name, dialog.settings()))
        return std::nullopt;
    showPanel();
    return QStringList{name};
}

}  // namespace gv::client
