#pragma once

#include <QString>

namespace gv::lang {

// Which program reads the settings: the client keeps every key in [Main],
// the server keeps LLanguage, LFont and LFontSize in [Language].
enum class ProgramKind { Client, Server };

inline const QString IniFileName = QStringLiteral("Tavrin.ini");
inline const QString LanguagesFolder = QStringLiteral("Languages");
inline const QString TableExtension = QStringLiteral(".DBF");

inline const QString DefaultLanguage = QStringLiteral("LChinese");
inline const QString DefaultFontName = QStringLiteral("MS Sans Serif");
inline constexpr int DefaultFontSize = 8;

struct LanguageSettings {
    QString language = DefaultLanguage;
    QString fontName = DefaultFontName;
    int fontSize = DefaultFontSize;
};


// Reads LMultiLanguage from Tavrin.ini in programFolder and writes it back.
// True only for the value 1.
bool readMultiLanguage(const QString& programFolder);

// Reads LLanguage, LFont and LFontSize and writes each back.
LanguageSettings readLanguageSettings(const QString& programFolder, ProgramKind kind);

// Languages/<language>.DBF under programFolder.
QString languageTablePath(const QString& programFolder, const QString& language);

}  // namespace gv::lang
