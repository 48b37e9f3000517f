/*
 * ProgramFolder wraps a temporary directory laid out as a program folder, with the settings ini
 * file at its root and language tables under Languages. Each helper opens the ini file anew, so
 * every write goes straight to disk before the next read.
 */
#pragma once

#include "common/IniFile.h"
#include "language/LanguageTable.h"
#include "testsupport/TempDir.h"

#include <QDir>

#include <vector>

namespace gv::lang::test {

// A program folder with its Tavrin.ini and language tables.
class ProgramFolder {
public:
    QString path() const { return m_dir.path(); }
    QString iniPath() const { return m_dir.file("Tavrin.ini"); }
    TIniFile ini() const { return TIniFile(iniPath()); }

    void set(const QString& section, const QString& key, const QString& value) const
    {
        TIniFile(iniPath()).writeString(section, key, value);
    }

    // Creates the Languages folder first, so the returned path can be written at once. Only ".DBF"
    // is appended, so callers give the L prefix themselves.
    QString table(const QString& language) const
    {
        QDir(path()).mkpath("Languages");
        return m_dir.file("Languages/" + language + ".DBF");
    }

    // Writes the rows as a language table and returns its path for later reads or checks.
    QString writeTable(const QString& language, const std::vector<LanguageRow>& rows) const
    {
        const QString file = table(language);
        writeLanguageTable(file, rows);
        return file;
    }

private:
    gv::test::TempDir m_dir;
};

}  // namespace gv::lang::test

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
