/*
 * Tests TCompressForm and CompressFormRunner with a real event loop. Cases: a compress and then an
 * expand through the form, a failing step, Escape while the step runs, and the runner with a
 * dialog runner that can skip exec. Some cases also save screenshots of the window.
 */
#include "archive/TZLBArchive.h"
#include "archive/widgets/CompressFormRunner.h"
#include "archive/widgets/TCompressForm.h"
#include "common/widgets/DialogRunner.h"
#include "testsupport/TempDir.h"
#include "testsupport/WaitFor.h"
#include "testsupport/WindowShot.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QRandomGenerator>

#include <gtest/gtest.h>

using namespace gv::archive;

namespace {

// Random numbers followed by " plan line\n", repeated and cut to n bytes. Each call gives
// different content, so tests keep the bytes they wrote to compare them later.
QByteArray someBytes(qsizetype n)
{
    QByteArray out;
    while (out.size() < n)
        out += QByteArray::number(QRandomGenerator::global()->bounded(1000)) + " plan line\n";
    return out.left(n);
}

// Shows the form as the callers do and waits until it has closed itself.
void runForm(TCompressForm& form)
{
    // open() does not block; waitFor keeps the event loop running until the form hides itself, for
    // up to 30 s.
    form.open();
    ASSERT_TRUE(gv::test::waitFor([&] { return !form.isVisible(); }, 30000));
}

} // namespace

TEST(CompressForm, CompressesThenExpandsAndClosesItself)
{
    gv::test::TempDir dir;
    // Two million bytes keep the step busy long enough for several progress values to reach the
    // bar.
    const QByteArray plan = someBytes(2'000'000);
    dir.write("7.BMP", plan);

    TCompressForm compress;
    EXPECT_EQ(compress.windowTitle(), "Compress/Expand");
    compress.compressMode = CompressMode::Compress;
    compress.workFolder = dir.path();
    compress.archiveName = "_FLRPLAN.zlb";
    compress.memberName = "7.BMP";
    QList<int> values;
    // Records every value the progress bar takes.
    QObject::connect(compress.progressBar(), &QProgressBar::valueChanged, [&](int v) { values << v; });
    runForm(compress);
    EXPECT_TRUE(compress.completed()) << compress.errorText().toStdString();
    EXPECT_EQ(compress.result(), QDialog::Accepted);
    EXPECT_EQ(compress.topMsg()->text(), "Compressing 7.BMP to _FLRPLAN.zlb");
    EXPECT_GT(values.size(), 1); // progress arrived while the step ran
    // No override cursor may remain after the form closes.
    EXPECT_FALSE(QApplication::overrideCursor());
    gv::test::saveWindowShot(compress, "compress_form.png");

    TCompressForm expand;
    expand.compressMode = CompressMode::Expand;
    expand.workFolder = dir.path();
    expand.archiveName = "_FLRPLAN.zlb";
    expand.memberName = "7.BMP";
    expand.expandFolder = dir.file("program");
    runForm(expand);
    EXPECT_TRUE(expand.completed());
    // No target text is set, so the message ends in "to ".
    EXPECT_EQ(expand.topMsg()->text(), "Expanding 7.BMP From _FLRPLAN.zlb to ");
    EXPECT_EQ(dir.read("program/7.BMP"), plan);
}

TEST(CompressForm, AFailedStepClosesWithTheFlagClear)
{
    gv::test::TempDir dir;
    // The translator changes only "File not found in archive". The archive is missing from the
    // empty folder, so the error expected here is "Archive file not found", which the translator
    // leaves unchanged.
    TCompressForm form(
        nullptr, [](const QString& s) { return s == "File not found in archive" ? QStringLiteral("nicht da") : s; });
    form.compressMode = CompressMode::Expand;
    form.workFolder = dir.path();
    form.archiveName = "_FLRPLAN.zlb";
    form.memberName = "7.BMP";
    form.expandFolder = dir.path();
    runForm(form);
    EXPECT_FALSE(form.completed());
    EXPECT_EQ(form.result(), QDialog::Rejected);
    EXPECT_EQ(form.errorText(), "Archive file not found");
    EXPECT_FALSE(QApplication::overrideCursor());
    gv::test::saveWindowShot(form, "compress_form_failed.png");
}

TEST(CompressForm, EscapeWaitsForTheStep)
{
    gv::test::TempDir dir;
    dir.write("7.BMP", someBytes(200'000));
    TCompressForm form;
    form.compressMode = CompressMode::Compress;
    form.workFolder = dir.path();
    form.archiveName = "_FLRPLAN.zlb";
    form.memberName = "7.BMP";
    form.open(); // the step starts when the window is shown
    // Ignored while the step runs: the form stays open, closes itself later, and the step still
    // completes.
    form.reject();
    EXPECT_TRUE(form.isVisible());
    ASSERT_TRUE(gv::test::waitFor([&] { return !form.isVisible(); }, 30000));
    EXPECT_TRUE(form.completed()) << form.errorText().toStdString();
}

TEST(CompressFormRunner, RunsEachStepInTheWindowThroughTheDialogRunner)
{
    gv::test::TempDir dir;
    const QByteArray plan = someBytes(50'000);
    dir.write("FLRPLAN.BMP", plan);
    QStringList titles;
    bool execute = true;
    // Records each dialog's title, then either runs it modally or returns Rejected without ever
    // showing it.
    gv::ui::FunctionDialogRunner dialogs([&](QDialog& d) {
        titles << d.windowTitle();
        return execute ? d.exec() : int(QDialog::Rejected);
    });
    // The translator renames the window title, so both recorded titles read "Packen".
    CompressFormRunner runner(dialogs, [](const QString& s) { return s == "Compress/Expand" ? QStringLiteral("Packen") : s; });

    QString error;
    EXPECT_TRUE(runner.run({ CompressMode::Compress, dir.path(), "_FLRPLAN.zlb", "FLRPLAN.BMP", {}, {} }, &error));
    EXPECT_TRUE(runner.run(
        { CompressMode::Expand, dir.path(), "_FLRPLAN.zlb", "FLRPLAN.BMP", {}, dir.file("program") }, &error));
    EXPECT_EQ(dir.read("program/FLRPLAN.BMP"), plan);
    EXPECT_EQ(titles, (QStringList { "Packen", "Packen" }));

    // A failed step, and a window that never ran, are failures.
    EXPECT_FALSE(runner.run({ CompressMode::Expand, dir.path(), "NONE.zlb", "FLRPLAN.BMP", {}, dir.path() }, &error));
    EXPECT_EQ(error, "Archive file not found");
    execute = false;
    // The form is never shown, so the step never starts and completed() stays false.
    EXPECT_FALSE(runner.run({ CompressMode::Compress, dir.path(), "_FLRPLAN.zlb", "FLRPLAN.BMP", {}, {} }, &error));
}
