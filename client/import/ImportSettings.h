#pragma once

#include <QString>

namespace gv::client::import {

// The two kinds of daily file the automatic import reads.
enum class ImportKind { CardUser, Leave };

// One group of "Import.ini": the daily time and the folder of the files.
struct ImportSetting {
    int hour = 0;
    int minute = 0;
    QString path;

    int minuteOfDay() const { return hour * 60 + minute; }
};

// "Import.ini" in the program folder: [IUserTime] and [ILeaveTime], each
// with AutoImportTime ("hhmm", default "0000") and Path.
class ImportSettings {
public:
    static inline const QString FileName = QStringLiteral("Import.ini");

    explicit ImportSettings(QString programFolder) : m_folder(std::move(programFolder)) {}

    static QString section(ImportKind kind);
    ImportSetting read(ImportKind kind) const;
    // False when the file cannot be written.
    bool write(ImportKind kind, const ImportSetting& setting) const;
    QString filePath() const;

private:
    QString m_folder;
};

// "hhmm" as hours and minutes; "0000" for anything that is not four digits
// of a real time.
ImportSetting parseImportTime(const QString& text);
QString formatImportTime(int hour, int minute);

}  // namespace gv::client::import
