#include "language/LanguageSettings.h"

#include "common/IniFile.h"

#include <QDir>

namespace gv::lang {

namespace {

const QString MainSection = QStringLiteral("Main");
const QString LanguageSection = QStringLiteral("Language");

TIniFile openIni(const QString& programFolder)
{
    return TIniFile(findNoCase(programFolder, IniFileName));
}

}  // namespace

QString findNoCase(const QString& folder, const QString& name)
{
    const QDir dir(folder);
    if (dir.exists(name))
        return dir.filePath(name);
    const QStringList entries = dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    }
    return dir.filePath(name);
}

bool readMultiLanguage(const QString& programFolder)
{
    TIniFile ini = openIni(programFolder);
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
    const QString folder = findNoCase(programFolder, LanguagesFolder);
    return findNoCase(folder, language + TableExtension);
}

}  // namespace gv::lang
