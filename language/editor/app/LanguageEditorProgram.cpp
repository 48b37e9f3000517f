#include "language/editor/app/LanguageEditorProgram.h"

#include "common/Clock.h"
#include "common/widgets/GuardedApplication.h"
#include "common/widgets/QtMessagePresenter.h"
#include "language/editor/LanguageEditor.h"
#include "language/editor/widgets/LanguageEditorWindow.h"
#include "reports/ReportViewer.h"

#include <QCommandLineParser>
#include <QDir>

namespace gv::lang::editor {

namespace {

// Stands in until the report preview window is linked into the program.
class NoPreview final : public reports::IReportViewer {
public:
    explicit NoPreview(IMessageBoxes& boxes) : m_boxes(boxes) {}
    void preview(reports::Report) override
    {
        m_boxes.error(LanguageEditor::Title, QStringLiteral("The report preview is not available in this build."));
    }

private:
    IMessageBoxes& m_boxes;
};

}  // namespace

int runLanguageEditor(int& argc, char** argv)
{
    gv::ui::TGuardedWidgetApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Language Editor"));

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Creates, copies and edits language tables."));
    p.addHelpOption();
    const QCommandLineOption folderOption(
        QStringLiteral("folder"), QStringLiteral("Program folder whose Languages folder holds the tables (default: the current folder)."),
        QStringLiteral("dir"), QDir::currentPath());
    p.addOption(folderOption);
    p.process(app);
    const QString folder = QDir(p.value(folderOption)).absolutePath();

    QtMessagePresenter presenter;
    BeepSound sound;
    MessageBoxes boxes(presenter, &sound);
    const ScopedExceptionReport exceptions(app, errorBoxReport(boxes, LanguageEditor::Title));

    LanguageEditor editor(boxes, SystemClock::instance());
    NoPreview viewer(boxes);
    ui::LanguageEditorWindow window(editor, folder, gv::ui::WindowContext(boxes, LanguageEditor::Title), viewer);
    window.show();
    return app.exec();
}

}  // namespace gv::lang::editor
