/*
 * Lists the controller table with each door's interlocking switch and lets Modify change that
 * switch through TInterlockSetting. Add and Delete are taken off the list window. Modify asks
 * beginModify for the current state of the named door and shows it in OnOffDialog as Yes or No. It
 * saves the choice only after OK and a successful save, and then returns the door name as the row
 * key.
 */
#include "client/ui/InterlockWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QVBoxLayout>

namespace gv::client {

OnOffDialog::OnOffDialog(const QString& title, const QString& caption, bool on, QWidget* parent)
    : QDialog(parent), m_choice(new QComboBox(this))
{
    setWindowTitle(title);
    // Index 0 is Yes and index 1 is No; isOn reads the same mapping back.
    m_choice->addItems({QStringLiteral("Yes"), QStringLiteral("No")});
    m_choice->setCurrentIndex(on ? 0 : 1);
    auto* form = new QFormLayout;
    form->addRow(caption, m_choice);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

bool OnOffDialog::isOn() const
{
    return m_choice->currentIndex() == 0;
}

InterlockWindow::InterlockWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& sendData,
                                 QWidget* parent)
    : m_ui(ui), m_rules(module, ui.boxes(), sendData)
{
    const auto modelName = [](const ui::TableModelRow& r) {
        // The Model column maps T_TYPE to a position in modelNames, and value() yields a default
        // value for a position outside the list instead of failing.
        return config::modelNames().value(config::modelPosition(r.text(QStringLiteral("T_TYPE"))));
    };
    const auto interlocking = [](const ui::TableModelRow& r) {
        // Only T_INTER equal to "Y" after trimming shows Yes; blank or any other text shows No.
        return r.text(QStringLiteral("T_INTER")).trimmed() == u"Y" ? QStringLiteral("Yes") : QStringLiteral("No");
    };
    m_model = std::make_unique<ui::TableModel>(
        module.table(ClientTable::Controller),
        std::vector<ui::ModelColumn>{{QStringLiteral("T_NAME"), QStringLiteral("Door Name"), 0, {}},
                                     {QStringLiteral("T_DESC"), QStringLiteral("Description"), 0, {}},
                                     {QStringLiteral("T_BUSNO"), QStringLiteral("Bus No"), 6, {}},
                                     {QStringLiteral("T_ADDR"), QStringLiteral("Addr No"), 7, {}},
                                     {QStringLiteral("Model"), QStringLiteral("Model"), 24, modelName},
                                     {QStringLiteral("Interlocking"), QStringLiteral("Interlocking"), 12, interlocking}});
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("Door Interlocking"), *m_model, m_ui, parent);
    // Only Modify stays available; rows are neither added nor deleted here.
    m_window->removeAction(ui::ListEditor::Action::Add);
    m_window->removeAction(ui::ListEditor::Action::Delete);
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return modify(row); });
}

InterlockWindow::~InterlockWindow() = default;

int InterlockWindow::exec()
{
    return m_ui.exec(*m_window);
}

std::optional<QStringList> InterlockWindow::modify(int row)
{
    if (row < 0)
        return std::nullopt;
    // The door name is trimmed before it is used as the key for beginModify and save and as the
    // returned key.
    const QString name = m_model->text(row, QStringLiteral("T_NAME")).trimmed();
    // An empty result from beginModify ends here before any dialog is shown.
    const auto on = m_rules.beginModify(name);
    if (!on)
        return std::nullopt;
    OnOffDialog dialog(config::TInterlockSetting::Title, QStringLiteral("Interlocking"), *on, m_window.get());
    if (m_ui.exec(dialog) != QDialog::Accepted)
        return std::nullopt;
    // A refused save counts as no change, the same as Cancel.
    if (!m_rules.save(name, dialog.isOn()))
        return std::nullopt;
    return QStringList{name};
}

}  // namespace gv::client
