/*
 * Starts the language editor program. It parses --folder (the current folder by default) into an
 * absolute path, builds the message boxes and applies the folder's code page setting. It then
 * wires LanguageEditor, the report preview viewer and the editor window together and runs the
 * event loop. All of these objects live on this stack frame, so they stay alive for the whole of
 * app.exec().
 */
#include "language/editor/app/LanguageEditorProgram.h"

#include "common/Clock.h"
#include "common/CodePage.h"
#include "common/widgets/GuardedApplication.h"
#include "common/widgets/QtMessagePresenter.h"
#include "language/editor/LanguageEditor.h"
#include "language/editor/widgets/LanguageEditorWindow.h"
#include "reports/widgets/ReportPreviewViewer.h"

#include <QCommandLineParser>
#include <QDir>

namespace gv::lang::editor {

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
    // process() handles --help and rejects unknown options before any window exists.
    p.process(app);
    const QString folder = QDir(p.value(folderOption)).absolutePath();

    QtMessagePresenter presenter;
    BeepSound sound;
    MessageBoxes boxes(presenter, &sound);
    // Lives until the function returns, so it spans the whole event loop.
    const ScopedExceptionReport exceptions(app, errorBoxReport(boxes, LanguageEditor::Title));

    // A code page setting that fails to apply is shown in a box but is not fatal; the editor still
    // starts.
    if (QString why; !codepage::applyFolderSetting(folder, &why))
        boxes.error(LanguageEditor::Title, why);
    LanguageEditor editor(boxes, SystemClock::instance());
    reports::ReportPreviewViewer viewer(nullptr, gv::ui::WindowContext(boxes, LanguageEditor::Title));
    // Constructed last, from the editor and viewer above, and so destroyed first.
    ui::LanguageEditorWindow window(editor, folder, gv::ui::WindowContext(boxes, LanguageEditor::Title), viewer);
    window.show();
    return app.exec();
}

}  // namespace gv::lang::editor
