/*
 * Builds the auto-import dialog, which has one ImportGroup for card users and one for leave. Both
 * groups share the same settings object and the same importer. Each group appears as a box with
 * schedule spin boxes, a path field, three buttons and a read-only result pane. Each kind has its
 * own QTimer, which calls that group's tick() every ImportGroup::TickMs. Each group's
 * lines-changed callback refreshes its pane through showLines. The folder and file choosers are
 * stored callables that the buttons call on each click, and setFolderChooser and setFileChooser
 * can replace them.
 */
#include "client/ui/AutoImportWindow.h"

#include "client/GardovaDB.h"
#include "common/widgets/ProgressLinesWindow.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace gv::client {

using import::ImportGroup;
using import::ImportKind;

AutoImportWindow::AutoImportWindow(TGardovaDB& module, const ui::WindowContext& ui, const IClock& clock,
                                   QWidget* parent)
    : QDialog(parent), m_ui(ui), m_settings(module.programFolder()), m_import(module, ui.boxes(), clock)
{
    setWindowTitle(Caption);
    // Both groups must exist before makeGroup runs, because makeGroup reads each group's setting()
    // to fill in the hour, minute and path editors.
    m_users = std::make_unique<ImportGroup>(ImportKind::CardUser, m_settings, m_import, ui.boxes(), clock);
    m_leave = std::make_unique<ImportGroup>(ImportKind::Leave, m_settings, m_import, ui.boxes(), clock);
    // The default choosers open the platform dialogs, starting at the current path text; both
    // return an empty string on cancel.
    m_chooseFolder = [](QWidget* p, const QString& start) {
        return QFileDialog::getExistingDirectory(p, QStringLiteral("File Path"), start);
    };
    m_chooseFile = [](QWidget* p, const QString& start) {
        return QFileDialog::getOpenFileName(p, QStringLiteral("Manual Import"), start,
                                            QStringLiteral("Text files (*.txt);;All files (*)"));
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(makeGroup(ImportKind::CardUser, QStringLiteral("Auto Import User Entry Configuration"),
                                QStringLiteral("Import User Table Schedule")));
    layout->addWidget(makeGroup(ImportKind::Leave, QStringLiteral("Auto Import Leave Entry Configuration"),
                                QStringLiteral("Import Leave Table Schedule")));
    // Each timer is started here, so scheduled ticks run from construction on, whether or not the
    // window is shown; Set restarts the timer of its own kind.
    for (ImportKind k : {ImportKind::CardUser, ImportKind::Leave}) {
        QTimer& t = timer(k);
        t.setInterval(ImportGroup::TickMs);
        connect(&t, &QTimer::timeout, this, [this, k] { group(k).tick(); });
        // The group reports changes to its result lines, and the whole pane text is then rebuilt
        // from group(k).lines().
        group(k).setLinesChanged([this, k] { showLines(k); });
        t.start();
    }
    resize(560, 520);
}

AutoImportWindow::~AutoImportWindow() = default;

ImportGroup& AutoImportWindow::group(ImportKind kind) const
{
    // Any kind other than CardUser maps to the leave group; timer() and widgets() choose the same
    // way.
    return kind == ImportKind::CardUser ? *m_users : *m_leave;
}

QTimer& AutoImportWindow::timer(ImportKind kind)
{
    return kind == ImportKind::CardUser ? m_userTimer : m_leaveTimer;
}

const AutoImportWindow::GroupWidgets& AutoImportWindow::widgets(ImportKind kind) const
{
    return kind == ImportKind::CardUser ? m_userWidgets : m_leaveWidgets;
}

QWidget* AutoImportWindow::makeGroup(ImportKind kind, const QString& title, const QString& scheduleLabel)
{
    // w refers to a member struct, not a local one, so the lambdas below can capture it by
    // reference and it stays valid for the window's lifetime.
    GroupWidgets& w = kind == ImportKind::CardUser ? m_userWidgets : m_leaveWidgets;
    const import::ImportSetting& s = group(kind).setting();
    auto* box = new QGroupBox(title, this);
    w.hour = new QSpinBox(box);
    w.hour->setRange(0, 23);
    w.hour->setValue(s.hour);
    w.minute = new QSpinBox(box);
    w.minute->setRange(0, 59);
    w.minute->setValue(s.minute);
    w.path = new QLineEdit(s.path, box);
    w.browse = new QPushButton(QStringLiteral("..."), box);
    w.set = new QPushButton(QStringLiteral("Set"), box);
    w.manual = new QPushButton(QStringLiteral("Manual Import"), box);
    w.lines = new QPlainTextEdit(box);
    w.lines->setReadOnly(true);
    // Inside a QDialog, push buttons are auto-default; turning this off keeps Enter in the path
    // field from pressing Browse, Set or Manual Import.
    for (QPushButton* b : {w.browse, w.set, w.manual})
        b->setAutoDefault(false);

    auto* grid = new QGridLayout(box);
    grid->addWidget(new QLabel(scheduleLabel, box), 0, 0);
    auto* time = new QHBoxLayout;
    time->addWidget(w.hour);
    time->addWidget(new QLabel(QStringLiteral("hh"), box));
    time->addWidget(w.minute);
    time->addWidget(new QLabel(QStringLiteral("mm"), box));
    time->addStretch();
    grid->addLayout(time, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("File Path"), box), 1, 0);
    grid->addWidget(w.path, 1, 1);
    grid->addWidget(w.browse, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(w.set);
    buttons->addWidget(w.manual);
    grid->addLayout(buttons, 2, 0, 1, 3);
    grid->addWidget(w.lines, 3, 0, 1, 3);

    connect(w.browse, &QPushButton::clicked, this, [this, &w] {
        const QString folder = m_chooseFolder(this, w.path->text());
        // An empty result means the chooser was cancelled, and the path text is left as it was.
        if (!folder.isEmpty())
            w.path->setText(folder);
    });
    connect(w.set, &QPushButton::clicked, this, [this, kind, &w] {
        // The timer is restarted only when the group accepts the new hour, minute and path, which
        // also restarts its tick interval from zero.
        if (group(kind).set(w.hour->value(), w.minute->value(), w.path->text()))
            timer(kind).start();
    });
    connect(w.manual, &QPushButton::clicked, this, [this, kind, &w] {
        const QString file = m_chooseFile(this, w.path->text());
        if (file.isEmpty())
            return;
        // The progress window lives on the stack only for this click; it shows the chosen file
        // while manualImport runs synchronously under a wait cursor.
        ui::ProgressLinesWindow progress(QStringLiteral("Importing database"), this);
        progress.addLine(file);
        progress.show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        group(kind).manualImport(file);
        // This restore pairs with the setOverrideCursor above; the two calls must stay balanced or
        // the wait cursor remains.
        QApplication::restoreOverrideCursor();
    });
    return box;
}

void AutoImportWindow::showLines(ImportKind kind)
{
    // The pane is replaced with the group's current lines, one per line, instead of being appended
    // to.
    widgets(kind).lines->setPlainText(group(kind).lines().join(u'\n'));
}

}  // namespace gv::client
