#pragma once

#include "archive/ArchiveFormat.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <stdexcept>

class QIODevice;
class QSaveFile;

namespace gv::archive {

// A failed archive operation; message() is the text for the operator.
class ArchiveError : public std::runtime_error {
public:
    explicit ArchiveError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) { }
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// Reads and writes .zlb archives: member files compressed with zlib (or kept
// unchanged when that does not shrink them), a directory of member records
// and a trailer with the CRC-32 of the whole file (docs/archive-format.md).
//
// Every change writes a complete new archive beside the old one and renames
// it over the old one, so a failed change leaves the file as it was; the
// failure is raised. Operations raise ArchiveError with the operator's text.
// Member names are a file part and, when paths are saved, a folder such as
// "\maps\"; names are compared without regard to case. A name with a ".."
// part, a drive or a separator where none belongs is refused.
class TZLBArchive {
public:
    using ProgressHandler = std::function<void(const QString& message, int percent)>;
    using ReplaceHandler = std::function<bool(const QString& target)>; // true = replace
    using ExtractedHandler = std::function<void(const QString& path)>;
    using OpenedHandler = std::function<void()>;
    using Translator = std::function<QString(const QString&)>;

    TZLBArchive() = default;
    TZLBArchive(const TZLBArchive&) = delete;
    TZLBArchive& operator=(const TZLBArchive&) = delete;

    TFileCompressionLevel compressionLevel = TFileCompressionLevel::fcDefault;
    bool extractWithPath = false;
    bool checkCRC = false;
    bool savePaths = false;
    bool recursePaths = false;
    // Read the archive through a memory mapping (faster); off, or when the
    // file cannot be mapped, it is read in blocks. Changes are written to a
    // new file, so a mapping never sees the file change under it.
    bool mapFiles = true;

    OpenedHandler onArchiveOpened;
    ReplaceHandler onReplaceFile;
    ExtractedHandler onFileExtracted;
    ProgressHandler onProgress;
    // Translates message templates before names are put in; none = English.
    Translator translator;

    // Opens an existing archive, checking its CRC and reading its directory.
    // An empty name closes and returns false.
    bool openArchive(const QString& fileName);
    void closeArchive();
    // Starts a new archive; the file must not exist and is written at the
    // first added file.
    void createArchive(const QString& fileName);

    const QString& fileName() const { return m_fileName; }
    bool isOpen() const { return !m_fileName.isEmpty(); }
    bool isNew() const { return m_new; }
    const Trailer& trailer() const { return m_trailer; }

    int fileCount() const { return int(m_members.size()); }
    MemberRecord fileEntry(int index) const;
    // The index of the member named as name would be stored, or -1.
    int findFile(const QString& name) const;

    void addFile(const QString& sourceName);
    // Adds the file, or replaces the member of that name, in one rewrite.
    void replaceFile(const QString& sourceName);
    // The same for several files, all in one rewrite.
    void replaceFiles(const QStringList& sourceNames);
    // Compresses again the members named in the list; folders in the list
    // stand for their files (at any depth with recursePaths) or are dropped.
    void updateFiles(QStringList names);
    void deleteFiles(const QStringList& names);

    // Extracts the member whose full name is memberName into destFolder
    // (followed by the member's folder with extractWithPath). The target file
    // appears only when the whole member was read.
    void extractFile(const QString& destFolder, const QString& memberName);
    bool extractToStream(int index, QIODevice& out);

    // Reads every member through zlib and checks its CRC; raises on the
    // first member that fails.
    void verifyMembers();

    // The search key of a name: its folder without drive (with savePaths)
    // followed by its file part, with '\' separators.
    QString keyOf(const QString& name) const;

private:
    struct Writer;

    QString tr(const char* text) const;
    [[noreturn]] void fail(const char* text) const;
    [[noreturn]] void fail(const char* text, const QString& arg) const;
    void requireOpen(bool allowNew) const;
    void progress(const QString& message, int percent) const;
    void finished() const;

    void readDirectory(QIODevice& file, qint64 fileSize);
    // Writes the archive anew: body puts the members, then the directory and
    // trailer are written and the new file replaces the old one.
    void rewrite(const std::function<void(Writer&)>& body);
    void copyMember(Writer& w, QIODevice& from, int index) const;
    void writeSource(Writer& w, const QString& sourceName, const QString& key) const;
    void addOrReplace(const QStringList& sourceNames, bool replace);
    void checkMemberName(const MemberRecord& r) const;

    QString m_fileName;
    bool m_new = false;
    Trailer m_trailer;
    QList<MemberRecord> m_members;
};

} // namespace gv::archive
