/*
 * Edits the site table through a list window. SiteListWindow builds a table model whose type,
 * auto-dial and connection columns show captions instead of stored codes, and routes Add, Modify
 * and Delete to TSiteList, which checks and writes. Add and Modify open SiteDialog, which fills
 * its fields from a SiteInput, rebuilds them when the type changes and returns the typed values
 * through input(). Handlers return the saved name as a one-item list, an empty list after a
 * delete, or nothing when cancelled or refused.
 */
#include "client/ui/SiteListWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace gv::client {

using config::SiteInput;
using config::TSiteList;

SiteDialog::SiteDialog(const SiteInput& site, bool adding, QWidget* parent)
    : QDialog(parent), m_adding(adding), m_site(site), m_name(new QLineEdit(this)), m_description(new QLineEdit(this)),
      m_type(new QComboBox(this)), m_modem(new QGroupBox(this)), m_phone(new QLineEdit(m_modem)),
      m_autoDial(new QComboBox(m_modem)), m_network(new QGroupBox(this)), m_collector(new QComboBox(m_network)),
      m_address(new QLineEdit(m_network))
{
    setWindowTitle(QStringLiteral("Edit Site Setting"));
    m_name->setMaxLength(12);
    // The name is the key, so it is editable only when adding.
    m_name->setReadOnly(!adding);
    m_description->setMaxLength(35);
    m_phone->setMaxLength(35);
    m_address->setMaxLength(15);
    m_type->addItems(TSiteList::typeCaptions());
    m_autoDial->addItems({QStringLiteral("No"), QStringLiteral("Yes")});
    m_collector->addItems(TSiteList::collectorCaptions());

    auto* modemForm = new QFormLayout(m_modem);
    modemForm->addRow(QStringLiteral("Phone No"), m_phone);
    modemForm->addRow(QStringLiteral("Auto Dial"), m_autoDial);
    auto* networkForm = new QFormLayout(m_network);
    networkForm->addRow(QStringLiteral("Data Collector"), m_collector);
    networkForm->addRow(QStringLiteral("IP Address"), m_address);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Site Name"), m_name);
    form->addRow(QStringLiteral("Description"), m_description);
    form->addRow(QStringLiteral("Site Type"), m_type);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_modem);
    layout->addWidget(m_network);
    layout->addWidget(buttons);

    // On adding, the site first passes through withType for its own type, so the fields start with
    // whatever that rule sets for the type.
    show(adding ? TSiteList::withType(site, site.type) : site);
    connect(m_type, &QComboBox::currentIndexChanged, this, &SiteDialog::typeChanged);
}

void SiteDialog::show(const SiteInput& site)
{
    m_name->setText(site.name);
    m_description->setText(site.description);
    // Blocks the type box's signals while its index is set, so show does not run typeChanged and
    // recurse.
    const QSignalBlocker block(m_type);
    // A type code missing from the list gives indexOf -1, which max turns into 0, the first entry.
    m_type->setCurrentIndex(std::max<int>(0, int(TSiteList::typeCodes().indexOf(site.type))));
    m_phone->setText(site.phone);
    m_autoDial->setCurrentIndex(site.autoDial ? 1 : 0);
    m_collector->setCurrentIndex(std::max<int>(0, int(TSiteList::collectorCodes().indexOf(site.collector))));
    m_address->setText(site.ipAddress);
    // Only type "M" enables the modem group and only "N" the network group; any other type leaves
    // both disabled.
    const bool modem = site.type == u"M";
    const bool network = site.type == u"N";
    m_modem->setEnabled(modem);
    m_modem->setTitle(modem ? QStringLiteral("Modem Setting - Enabled") : QStringLiteral("Modem Setting"));
    m_network->setEnabled(network);
    m_network->setTitle(network ? QStringLiteral("Network Setting - Enabled") : QStringLiteral("Network Setting"));
}

void SiteDialog::typeChanged(int index)
{
    // Reads the form as typed, so changing the type keeps the other entries. When adding, withType
    // reapplies the type's rule to the values; when modifying, only the code changes. An index
    // past the code list falls back to "L".
    SiteInput s = input();
    const QString code = TSiteList::typeCodes().value(index, QStringLiteral("L"));
    if (m_adding)
        s = TSiteList::withType(s, code);
    else
        s.type = code;
    show(s);
}

SiteInput SiteDialog::input() const
{
    SiteInput s;
    s.name = m_name->text();
    s.description = m_description->text();
    // Out-of-range indexes fall back to "L" for the type and "C" for the collector, the same type
    // default typeChanged uses.
    s.type = TSiteList::typeCodes().value(m_type->currentIndex(), QStringLiteral("L"));
    s.phone = m_phone->text();
    s.autoDial = m_autoDial->currentIndex() == 1;
    s.collector = TSiteList::collectorCodes().value(m_collector->currentIndex(), QStringLiteral("C"));
    s.ipAddress = m_address->text();
    return s;
}

SiteListWindow::SiteListWindow(TGardovaDB& module, const ui::WindowContext& ui, QWidget* parent)
    : m_ui(ui), m_rules(module, ui.boxes())
{
    // Codes shown by their captions.
    const auto caption = [](QString column, QStringList codes, QStringList captions) {
        return [=](const ui::TableModelRow& r) {
            return captions.value(int(codes.indexOf(r.text(column).trimmed())));
        };
    };
    m_model = std::make_unique<ui::TableModel>(
        module.table(ClientTable::Site),
        std::vector<ui::ModelColumn>{
            {QStringLiteral("T_NAME"), QStringLiteral("Name"), 0, {}},
            {QStringLiteral("T_DESC"), QStringLiteral("Description"), 0, {}},
            {QStringLiteral("T_PHONE"), QStringLiteral("Phone No"), 0, {}},
            {QStringLiteral("SiteType"), QStringLiteral("Site Type"), 9,
             caption(QStringLiteral("T_TYPE"), TSiteList::typeCodes(), TSiteList::typeCaptions())},
            {QStringLiteral("AutoDial"), QStringLiteral("Auto Dial"), 9,
             caption(QStringLiteral("T_AUTO"), {QStringLiteral("N"), QStringLiteral("Y")},
                     {QStringLiteral("No"), QStringLiteral("Yes")})},
            {QStringLiteral("ConnType"), QStringLiteral("Conn.Type"), 9,
             caption(QStringLiteral("T_REMOTE"), TSiteList::collectorCodes(), TSiteList::collectorCaptions())},
            {QStringLiteral("T_IPADDR"), QStringLiteral("IP Address"), 0, {}}});
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("Site List"), *m_model, m_ui, parent);
    m_window->setHandler(ui::ListEditor::Action::Add, [this](int row) { return edit(row, true); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return edit(row, false); });
    m_window->setHandler(ui::ListEditor::Action::Delete, [this](int row) -> std::optional<QStringList> {
        // No current row (row below 0) or a refusal by remove returns nothing; an empty list
        // reports a successful delete.
        if (row < 0 || !m_rules.remove(m_model->text(row, QStringLiteral("T_NAME"))))
            return std::nullopt;
        return QStringList{};
    });
}

SiteListWindow::~SiteListWindow() = default;

int SiteListWindow::exec()
{
    return m_ui.exec(*m_window);
}

std::optional<QStringList> SiteListWindow::edit(int row, bool adding)
{
    // Adding starts from newSite's defaults; modifying first needs mayModify to agree, then reads
    // the stored row again rather than the grid's texts.
    SiteInput site = TSiteList::newSite();
    if (!adding) {
        if (row < 0)
            return std::nullopt;
        const QString name = m_model->text(row, QStringLiteral("T_NAME"));
        if (!m_rules.mayModify(name))
            return std::nullopt;
        const auto stored = m_rules.read(name);
        if (!stored)
            return std::nullopt;
        site = *stored;
    }
    SiteDialog dialog(site, adding, m_window.get());
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    const SiteInput typed = dialog.input();
    if (!(adding ? m_rules.add(typed) : m_rules.modify(typed)))
        return std::nullopt;
    // The returned key is trimmed, cut to 12 characters (the name field's maximum) and trimmed
    // again, so "  North gate " becomes "North gate".
    return QStringList{typed.name.trimmed().left(12).trimmed()};
}

}  // namespace gv::client
