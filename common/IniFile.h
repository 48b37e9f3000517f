#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <vector>

namespace gv {

// An INI file in Windows syntax. Sections and keys are matched without regard
// to case and kept exactly as written (keys may contain spaces). Every write
// goes to disk at once, keeping comments, order and CR LF line ends.
class TIniFile {
public:
    explicit TIniFile(QString path);

    const QString& fileName() const { return m_path; }

    QString readString(const QString& section, const QString& key, const QString& def) const;
    int readInteger(const QString& section, const QString& key, int def) const;
    bool readBool(const QString& section, const QString& key, bool def) const;

    // Return false when the file cannot be written.
    bool writeString(const QString& section, const QString& key, const QString& value);
    bool writeInteger(const QString& section, const QString& key, int value);
    bool writeBool(const QString& section, const QString& key, bool value);

    // Read with a default and write the value back, so the file shows every key.
    QString readWriteString(const QString& section, const QString& key, const QString& def);
    int readWriteInteger(const QString& section, const QString& key, int def);

    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    QStringList readSection(const QString& section) const;  // keys
    QStringList readSections() const;
    bool eraseSection(const QString& section);
    bool deleteKey(const QString& section, const QString& key);

    // Re-reads the file. Reads and writes also re-read it when another
    // program has changed it since.
    void reload();

private:
    struct Line {
        QString text;     // the line as written
        QString section;  // for a header line: the section name
        QString key;      // for a key line: the key
        QString value;
        QByteArray raw;   // its bytes as read; empty once the line was changed
    };
    void refresh() const;
    void load() const;
    int findSection(const QString& section) const;
    int findKey(int sectionLine, const QString& key) const;
    bool save();

    QString m_path;
    mutable std::vector<Line> m_lines;
    mutable QDateTime m_stamp;
    mutable qint64 m_size = -1;
};

}  // namespace gv
