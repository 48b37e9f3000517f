/*
 * Reads the language options from the program's ini file, found through findFileNoCase in the
 * program folder. The multi-language switch always sits under Main, while language, font and font
 * size are read from the section that matches the program kind, each with its default. The
 * language table is located the same way inside the languages folder.
 */
#include "language/LanguageSettings.h"

#include "common/FileLookup.h"
#include "common/IniFile.h"

#include <QDir>

namespace gv::lang {

namespace {

const QString MainSection = QStringLiteral("Main");
const QString LanguageSection = QStringLiteral("Language");

TIniFile openIni(const QString& programFolder)
{
    return TIniFile(findFileNoCase(programFolder, IniFileName));
}

}  // namespace

bool readMultiLanguage(const QString& programFolder)
{
    TIniFile ini = openIni(programFolder);
    // Any value other than 1, including the default 0, means off.
    return ini.readWriteInteger(MainSection, QStringLiteral("LMultiLanguage"), 0) == 1;
}

LanguageSettings readLanguageSettings(const QString& programFolder, ProgramKind kind)
{
    TIniFile ini = openIni(programFolder);
    const QString& section = kind == ProgramKind::Client ? MainSection : LanguageSection;
    LanguageSettings s;
    s.language = ini.readWriteString(section, QStringLiteral("LLanguage"), DefaultLanguage);
    s.fontName = ini.readWriteString(section, QStringLiteral("LFont"), DefaultFontName);
    s.fontSize = ini.readWriteInteger(section, QStringLiteral("LFontSize"), DefaultFontSize);
    return s;
}

QString languageTablePath(const QString& programFolder, const QString& language)
{
    // Both the folder and the <language>.DBF table go through findFileNoCase.
    const QString folder = findFileNoCase(programFolder, LanguagesFolder);
    return findFileNoCase(folder, language + TableExtension);
}

}  // namespace gv::lang
