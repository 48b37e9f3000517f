/*
 * Builds a titled grid of exclusive radio buttons in caption order, the first one checked, and
 * reports the checked index by query and by signal.
 */
#include "common/widgets/RadioChoices.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>

namespace gv::ui {

RadioChoices::RadioChoices(const QString& title, const QStringList& captions, int columns, QWidget* parent)
    : QGroupBox(title, parent)
{
    auto* group = new QButtonGroup(this);
    auto* grid = new QGridLayout(this);
    // Ceiling division: 5 captions in 2 columns give 3 rows, so buttons 0-2 fill column 0 and 3-4
    // column 1; columns below 1 count as 1.
    const int perColumn = (int(captions.size()) + std::max(columns, 1) - 1) / std::max(columns, 1);
    for (int i = 0; i < captions.size(); ++i) {
        auto* b = new QRadioButton(captions[i], this);
        group->addButton(b, i);
        grid->addWidget(b, i % perColumn, i / perColumn);
        m_buttons.push_back(b);
    }
    if (!m_buttons.empty())
        m_buttons.front()->setChecked(true);
    // A change toggles two buttons; only the one turning on emits, so each change gives one
    // signal.
    connect(group, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on)
            Q_EMIT currentChanged(id);
    });
}

int RadioChoices::current() const
{
    for (std::size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i]->isChecked())
            return int(i);
    return -1;
}

void RadioChoices::setCurrent(int index)
{
    if (index >= 0 && index < count())
        m_buttons[std::size_t(index)]->setChecked(true);
}

}  // namespace gv::ui
