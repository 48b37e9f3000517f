/*
 * Implements the time-set list window, its add/edit dialog and the interval dialog. TimeSetWindow
 * shows the time-set table with its code, its description and three computed interval columns. Add
 * and Modify go through edit, and delete goes through the TTimeSets rules. edit opens a
 * TimeSetDialog, whose read-only start and end fields change only through a group's Modify button.
 * That button opens a TimeSetIntervalDialog and copies its start and end texts back. The interval
 * dialog keeps a TimeSetInterval as the value it shows: each spin-box change is written into it,
 * and then all four boxes are redrawn from it.
 */
#include "client/ui/TimeSetWindow.h"

#include "client/ClientTables.h"
#include "client/GardovaDB.h"
#include "common/db/Table.h"
#include "common/widgets/ListEditorWindow.h"
#include "common/widgets/TableModel.h"
#include "common/widgets/UiBits.h"
#include "download/Lines.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

namespace gv::client {

namespace {

// Maximum typed length of a time-set description.
constexpr int kDescriptionWidth = 30;

QString interval(const ui::TableModelRow& r, int i)
{
    // For i = 2 this reads START02 and END02 and gives "<start> to <end>", with both times
    // formatted by TTimeSets::shownTime.
    const QString no = QStringLiteral("0%1").arg(i);
    return config::TTimeSets::shownTime(r.text(QStringLiteral("START") + no)) + QStringLiteral(" to ") +
           config::TTimeSets::shownTime(r.text(QStringLiteral("END") + no));
}

// A number box that reads 0 when it is left empty.
class ZeroWhenEmptySpinBox final : public QSpinBox {
public:
    using QSpinBox::QSpinBox;

protected:
    void fixup(QString& input) const override
    {
        // A blank or all-space entry is rewritten to "0" before QSpinBox applies its own
        // correction.
        if (input.trimmed().isEmpty())
            input = QStringLiteral("0");
        QSpinBox::fixup(input);
    }
};

}  // namespace

// --- interval dialog ------------------------------------------------------

TimeSetIntervalDialog::TimeSetIntervalDialog(const config::TimeSetInterval& interval, QWidget* parent)
    : QDialog(parent), m_interval(interval)
{
    setWindowTitle(QStringLiteral("Change Time Set Interval"));
    auto* grid = new QGridLayout(this);
    // The order is from-hours, from-minutes, to-hours, to-minutes. It matches the box indices used
    // by changed and showInterval.
    const std::array<int, 4> limits{23, 59, 23, 59};
    for (int i = 0; i < 4; ++i) {
        m_boxes[i] = new ZeroWhenEmptySpinBox(this);
        m_boxes[i]->setRange(0, limits[i]);
        // Each box passes its own index and its new value to changed.
        connect(m_boxes[i], &QSpinBox::valueChanged, this, [this, i](int v) { changed(i, v); });
    }
    grid->addWidget(new QLabel(QStringLiteral("From"), this), 0, 0);
    grid->addWidget(m_boxes[0], 0, 1);
    grid->addWidget(new QLabel(QStringLiteral(":"), this), 0, 2);
    grid->addWidget(m_boxes[1], 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("To"), this), 1, 0);
    grid->addWidget(m_boxes[2], 1, 1);
    grid->addWidget(new QLabel(QStringLiteral(":"), this), 1, 2);
    grid->addWidget(m_boxes[3], 1, 3);
    grid->addWidget(ui::okCancelButtons(this), 2, 0, 1, 4);
    // Fills the boxes from the starting interval once all four exist.
    showInterval();
}

void TimeSetIntervalDialog::changed(int box, int value)
{
    // Case 3 falls to default. Afterwards all four boxes are redrawn, so any value the interval
    // keeps differently from what was typed shows at once.
    switch (box) {
    case 0: m_interval.setFromHours(value); break;
    case 1: m_interval.setFromMinutes(value); break;
    case 2: m_interval.setToHours(value); break;
    default: m_interval.setToMinutes(value); break;
    }
    showInterval();
}

void TimeSetIntervalDialog::showInterval()
{
    const std::array<int, 4> values{m_interval.fromHours(), m_interval.fromMinutes(), m_interval.toHours(),
                                    m_interval.toMinutes()};
    for (int i = 0; i < 4; ++i) {
        // Without the blocker, setValue would emit valueChanged and call changed, and through it
        // showInterval, again.
        const QSignalBlocker block(m_boxes[i]);
        m_boxes[i]->setValue(values[i]);
    }
}

// --- time-set dialog ------------------------------------------------------

TimeSetDialog::TimeSetDialog(const config::TimeSetInput& input, bool adding, const ui::WindowContext& ui,
                             QWidget* parent)
    : QDialog(parent), m_ui(ui), m_code(new QSpinBox(this)), m_description(new QLineEdit(input.description, this))
{
    setWindowTitle(adding ? QStringLiteral("Add Time Set List") : QStringLiteral("Edit Time Set List"));
    m_code->setRange(config::TTimeSets::FirstCode, config::TTimeSets::LastCode);
    // A stored code that is empty or not numeric gives 0 from toInt. setValue then clamps it into
    // FirstCode..LastCode.
    m_code->setValue(input.code.trimmed().toInt());
    // The code is the record key, so it cannot be edited when modifying.
    m_code->setReadOnly(!adding);
    m_description->setMaxLength(kDescriptionWidth);

    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Time Set No"), m_code);
    form->addRow(QStringLiteral("Time Set  Description"), m_description);
    for (int g = 0; g < 3; ++g) {
        auto* box = new QGroupBox(QStringLiteral("Set #%1").arg(g + 1), this);
        auto* row = new QHBoxLayout(box);
        for (int k = 0; k < 2; ++k) {
            // Fields go start then end per group at index g*2+k. For example, the end of "Set #2"
            // is index 3.
            QLineEdit*& e = m_times[g * 2 + k];
            e = new QLineEdit(input.times[g * 2 + k], box);
            e->setReadOnly(true);
            e->setMaxLength(5);
            row->addWidget(new QLabel(k == 0 ? QStringLiteral("Start") : QStringLiteral("End"), box));
            row->addWidget(e);
        }
        m_modify[g] = new QPushButton(QStringLiteral("Modify"), box);
        // Keeps Enter in the dialog from pressing a Modify button as the default.
        m_modify[g]->setAutoDefault(false);
        connect(m_modify[g], &QPushButton::clicked, this, [this, g] { changeInterval(g); });
        row->addWidget(m_modify[g]);
        form->addRow(box);
    }
    form->addRow(ui::okCancelButtons(this));
}

void TimeSetDialog::changeInterval(int group)
{
    // The interval dialog starts from the group's current start and end texts, as parsed by
    // fromFields. A cancel leaves both fields unchanged.
    TimeSetIntervalDialog d(
        config::TimeSetInterval::fromFields(m_times[group * 2]->text(), m_times[group * 2 + 1]->text()), this);
    if (m_ui.exec(d) != QDialog::Accepted)
        return;
    m_times[group * 2]->setText(d.interval().startText());
    m_times[group * 2 + 1]->setText(d.interval().endText());
}

config::TimeSetInput TimeSetDialog::input() const
{
    config::TimeSetInput in;
    // cleanText gives the number without any prefix or suffix.
    in.code = m_code->cleanText();
    in.description = m_description->text();
    for (int i = 0; i < 6; ++i)
        in.times[i] = m_times[i]->text();
    return in;
}

// --- list window ----------------------------------------------------------

TimeSetWindow::TimeSetWindow(TGardovaDB& module, const ui::WindowContext& ui, download::ISendData& send,
                             config::TTimeSetCache& cache, QWidget* parent)
    : m_ui(ui), m_rules(module, ui.boxes(), send, &cache)
{
    db::Table& table = module.table(ClientTable::TimeSet);
    // The table is opened if needed and then refreshed, so the list starts from the stored rows.
    if (!table.isOpen())
        module.openTable(ClientTable::TimeSet);
    table.refresh();
    std::vector<ui::ModelColumn> columns{{QStringLiteral("T_NAME"), QStringLiteral("Time Set No"), 13, {}},
                                         {QStringLiteral("T_DESC"), QStringLiteral("Description"), 30, {}}};
    // Adds three computed interval columns of width 15. Each lambda captures its own i.
    for (int i = 1; i <= 3; ++i)
        columns.push_back({QStringLiteral("Interval%1").arg(i), QStringLiteral("Interval #%1").arg(i), 15,
                           [i](const ui::TableModelRow& r) { return interval(r, i); }});
    m_model = std::make_unique<ui::TableModel>(table, std::move(columns));
    m_window = std::make_unique<ui::ListEditorWindow>(QStringLiteral("View Time Set List"), *m_model, m_ui, parent);
    m_window->setHandler(ui::ListEditor::Action::Add, [this](int row) { return edit(row, true); });
    m_window->setHandler(ui::ListEditor::Action::Modify, [this](int row) { return edit(row, false); });
    m_window->setDeleteByKey(QStringLiteral("T_NAME"), [this](const QString& key) { return m_rules.remove(key); });
}

TimeSetWindow::~TimeSetWindow() = default;

int TimeSetWindow::exec()
{
    return m_ui.exec(*m_window);
}

std::optional<QStringList> TimeSetWindow::edit(int row, bool adding)
{
    config::TimeSetInput start;
    if (!adding) {
        // beginModify receives the row's code, or an empty code when no row is selected. An empty
        // result means there is nothing to edit, and no dialog opens.
        const auto stored = m_rules.beginModify(row >= 0 ? m_model->text(row, QStringLiteral("T_NAME")) : QString());
        if (!stored)
            return std::nullopt;
        start = *stored;
    }
    // The dialog is built once outside the loop, so each rerun after a refused code keeps what was
    // typed.
    TimeSetDialog dialog(start, adding, m_ui, m_window.get());
    // A refused code shows the dialog again with what was typed.
    while (m_ui.exec(dialog) == QDialog::Accepted) {
        const config::TimeSetInput typed = dialog.input();
        // A successful add or modify returns the code as formatted by download::lines::code2.
        if (adding ? m_rules.add(typed) : m_rules.modify(typed))
            return QStringList{download::lines::code2(typed.code)};
    }
    return std::nullopt;
}

}  // namespace gv::client
