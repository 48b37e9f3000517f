/*
 * Test fixture for LanguageEditor, shared by the editor tests. Each test gets a fresh temporary
 * folder, recording message boxes that answer No unless told otherwise, a fixed clock and an
 * editor built on them. The helpers write sample tables into the folder and read back the tags the
 * editor currently shows, in view order.
 */
#pragma once

#include "language/LanguageTable.h"
#include "language/editor/LanguageEditor.h"
#include "testsupport/FakeClock.h"
#include "testsupport/RecordingMessageBoxes.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <ostream>

// gtest finds PrintTo through the argument's namespace, and QString is global, so this overload
// must be global to print QStrings in failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace gv::lang::editor::test {

// Five rows: Close and Exit have no display text, and Delete also fills both reserved columns.
inline std::vector<LanguageRow> sampleRows()
{
    // Stored out of order, as a table written by another tool may be.
    return {{"Open", "打开"}, {"Close", ""}, {"About", "关于"}, {"Exit", ""}, {"Delete", "删除", "r2", "r3"}};
}

class EditorTest : public ::testing::Test {
protected:
    QString tablePath(const QString& name = "LCHINESE.DBF") const { return dir.file(name); }
    QString writeTable(const std::vector<LanguageRow>& rows, const QString& name = "LCHINESE.DBF") const
    {
        writeLanguageTable(tablePath(name), rows);
        return tablePath(name);
    }
    QStringList tags() const
    {
        QStringList out;
        for (int i = 0; i < editor.rowCount(); ++i)
            out << editor.row(i).tagId;
        return out;
    }
    QString currentTag() const { return editor.current() < 0 ? QString() : editor.row(editor.current()).tagId; }

    // Members are built in declaration order, so boxes and clock exist before editor is built from
    // them.
    gv::test::TempDir dir;
    gv::test::RecordingMessageBoxes boxes;
    gv::test::FakeClock clock{QDateTime(QDate(2026, 12, 13), QTime(9, 5, 7))};
    LanguageEditor editor{boxes, clock};
};

}  // namespace gv::lang::editor::test
