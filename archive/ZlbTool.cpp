/*
 * Runs the gvzlb command line over a TZLBArchive. runZlbTool takes the command from the first
 * argument and the archive from the second. It opens or creates the archive with member CRC
 * checking on, runs the command, and turns any ArchiveError into a line on err with status 1.
 * usage() prints the accepted forms and yields 2.
 */
#include "archive/ZlbTool.h"

#include "archive/TZLBArchive.h"

#include <QFileInfo>
#include <QTextStream>

namespace gv::archive {

namespace {

int usage(QTextStream& err)
{
    err << "usage: gvzlb list ARCHIVE\n"
           "       gvzlb add ARCHIVE FILE...\n"
           "       gvzlb extract ARCHIVE DIR\n"
           "       gvzlb check ARCHIVE\n";
    err.flush();
    // Status 2 marks a malformed command line, which keeps it apart from status 1 for archive
    // failures.
    return 2;
}

void list(const TZLBArchive& zlb, QTextStream& out)
{
    for (int i = 0; i < zlb.fileCount(); ++i) {
        const MemberRecord r = zlb.fileEntry(i);
        // Each line holds the original size and the stored size, each right-aligned in 10 columns,
        // then the storage method, then the CRC as 8 zero-padded lower-case hex digits, then
        // folder plus file name. For example, a crc of 0x1A2B prints as 00001a2b.
        out << QStringLiteral("%1 %2 %3 %4 %5\n")
                   .arg(r.size, 10)
                   .arg(r.storedSize, 10)
                   .arg(r.stored ? QStringLiteral("stored ") : QStringLiteral("deflate"))
                   .arg(r.crc, 8, 16, QLatin1Char('0'))
                   .arg(r.fullName());
    }
}

} // namespace

int runZlbTool(const QStringList& args, QTextStream& out, QTextStream& err)
{
    // With fewer than two arguments there is no command or archive, so usage is shown before
    // args[0] or args[1] is read.
    if (args.size() < 2)
        return usage(err);
    const QString& command = args[0];
    const QString& archive = args[1];
    TZLBArchive zlb;
    // With checkCRC set, extraction also checks each member's CRC, so check and extract fail on a
    // damaged member.
    zlb.checkCRC = true;
    try {
        if (command == QLatin1String("list") && args.size() == 2) {
            zlb.openArchive(archive);
            list(zlb, out);
        } else if (command == QLatin1String("check") && args.size() == 2) {
            zlb.openArchive(archive);
            zlb.verifyMembers();
            out << archive << ": " << zlb.fileCount() << " member(s), sound\n";
        } else if (command == QLatin1String("extract") && args.size() == 3) {
            // Set before extraction, so each member lands under DIR followed by its saved folder.
            zlb.extractWithPath = true;
            zlb.openArchive(archive);
            for (int i = 0; i < zlb.fileCount(); ++i)
                zlb.extractFile(args[2], zlb.fileEntry(i).fullName());
        } else if (command == QLatin1String("add") && args.size() >= 3) {
            // createArchive needs a file that does not exist, so an existing archive is opened
            // instead. replaceFiles then adds or replaces all named files in one rewrite, so
            // naming a file again updates its member.
            if (QFileInfo::exists(archive))
                zlb.openArchive(archive);
            else
                zlb.createArchive(archive);
            zlb.replaceFiles(args.mid(2));
        } else {
            return usage(err);
        }
    } catch (const ArchiveError& e) {
        // Output already produced is flushed first, so it appears before the error message.
        out.flush();
        err << "gvzlb: " << archive << ": " << e.message() << "\n";
        err.flush();
        return 1;
    }
    out.flush();
    return 0;
}

} // namespace gv::archive
