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

    const QString& FileName() const { return m_path; }

    QString ReadString(const QString& section, const QString& key, const QString& def) const;
    int ReadInteger(const QString& section, const QString& key, int def) const;
    bool ReadBool(const QString& section, const QString& key, bool def) const;

    // Return false when the file cannot be written.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);

    // Read with a default and write the value back, so the file shows every key.
    QString ReadWriteString(const QString& section, const QString& key, const QString& def);
    int ReadWriteInteger(const QString& section, const QString& key, int def);

    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    QStringList ReadSection(const QString& section) const;  // keys
    QStringList ReadSections() const;
    bool EraseSection(const QString& section);
    bool DeleteKey(const QString& section, const QString& key);

    // Re-reads the file. Reads and writes also re-read it when another
    // program has changed it since.
    void Reload();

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
