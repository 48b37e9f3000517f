/*
 * Builds the name-and-description list window and its entry dialog over the rules of a TTagList.
 * The constructor puts a two-column model of the rules' table into a ListEditorWindow. It sends
 * Add and Modify to edit, and sends deletion by T_NAME to the rules' remove. edit fills a
 * TagDialog and hands the typed values to add or modify. On success it returns the entry's name,
 * which goes back to the list window.
 */
#include "client/ui/TagListWindow.h"

#include "client/GardovaDB.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>

namespace gv::client {

using config::TTagList;

TagDialog::TagDialog(const QString& caption, const QString& name, const QString& description, bool adding,
                     QWidget* parent)
    : QDialog(parent), m_name(new QLineEdit(name, this)), m_description(new QLineEdit(description, this))
{
    setWindowTitle(caption);
    // The name box is limited to the rules' name width. It is disabled when modifying, so the key
    // being edited cannot change.
    m_name->setMaxLength(TTagList::NameWidth);
    m_name->setEnabled(adding);
    m_description->setMaxLength(TTagList::DescriptionWidth);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Tag Name"), m_name);
    form->addRow(QStringLiteral("Description"), m_description);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

TagListWindow::TagListWindow(TGardovaDB& module, std::unique_ptr<TTagList> rules, const ui::WindowContext& ui,
                             QWidget* parent)
    : m_ui(ui), m_rules(std::move(rules))
{
    const QString caption = m_rules->texts().title;
    m_model = std::make_unique<ui::TableModel>(
        module.table(m_rules->table()),
        std::vector<ui::ModelColumn>{{QStringLiteral("T_NAME"), QStringLiteral("Name"), 0, {}},
                                     {QStringLiteral("T_DESC"), QStringLiteral("Description"), 0, {}}});
    m_window = std::make_unique<ui::ListEditorWindow>(caption, *m_model, m_ui, parent);
    m_window->setHandler(ui::ListEditor::Action::Add, [this](int row) { return edit(row, true); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return edit(row, false); });
    m_window->setDeleteByKey(QStringLiteral("T_NAME"), [this](const QString& name) { return m_rules->remove(name); });
}

TagListWindow::~TagListWindow() = default;

int TagListWindow::exec()
{
    return m_ui.exec(*m_window);
}

std::optional<QStringList> TagListWindow::edit(int row, bool adding)
{
    QString name;
    QString description;
    if (!adding) {
        // A modify without permission, or with no row selected (row below 0), ends before any
        // dialog opens.
        if (!m_rules->mayModify() || row < 0)
            return std::nullopt;
        name = m_model->text(row, QStringLiteral("T_NAME")).trimmed();
        // The description comes from the rules, not from the grid. It is empty when the rules hold
        // none for the name.
        description = m_rules->description(name).value_or(QString());
    }
    const auto& texts = m_rules->texts();
    for (;;) {
        // The dialog is built again on each pass from the last name and description, so a refused
        // add reopens it with what was typed.
        TagDialog dialog(adding ? texts.addCaption : texts.editCaption, name, description, adding, m_window.get());
        if (m_ui.exec(dialog) != QDialog::Accepted)
            return std::nullopt;
        if (adding)
            name = dialog.nameEdit()->text();
        description = dialog.descriptionEdit()->text();
        if (adding ? m_rules->add(name, description) : m_rules->modify(name, description))
            return QStringList{name.trimmed().left(TTagList::NameWidth).trimmed()};
        if (!adding)
            return std::nullopt;
    }
}

}  // namespace gv::client
