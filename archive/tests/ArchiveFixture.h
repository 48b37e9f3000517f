#pragma once

#include "archive/TZLBArchive.h"
#include "testsupport/TempDir.h"

#include <QByteArray>
#include <QList>
#include <QRandomGenerator>
#include <QString>

#include <gtest/gtest.h>

namespace gv::archive::test {

// Text-like bytes that deflate well.
inline QByteArray textBytes(qsizetype n)
{
    const QByteArray line = "Door 03 of controller 01/07 opened by card 00012345 at 08:15:02\r\n";
    QByteArray out;
    while (out.size() < n)
        out += line;
    out.truncate(n);
    return out;
}

// Bytes that do not deflate (as an already compressed picture).
inline QByteArray randomBytes(qsizetype n, quint32 seed = 7)
{
    QRandomGenerator gen(seed);
    QByteArray out(n, Qt::Uninitialized);
    for (char& c : out)
        c = char(gen.bounded(256));
    return out;
}

// An archive laid out by hand: each member's data kept unchanged, with the
// record given (names are not checked), raw or zlib directory.
inline QByteArray craftArchive(QList<std::pair<MemberRecord, QByteArray>> members)
{
    QByteArray out;
    QByteArray records;
    for (auto& [r, data] : members) {
        r.offset = std::uint32_t(out.size());
        r.size = r.storedSize = std::uint32_t(data.size());
        r.stored = true;
        r.level = 0;
        r.crc = crc32Update(0, data);
        out += data;
        records += encodeRecord(r);
    }
    Trailer t;
    t.count = std::uint32_t(members.size());
    t.dirOffset = std::uint32_t(out.size());
    t.dirCompressed = false;
    out += records;
    t.crc = crc32Update(0, out);
    return out + encodeTrailer(t);
}

// Sets the trailer's CRC to match the bytes before it.
inline void fixCrc(QByteArray& bytes)
{
    const std::uint32_t crc = crc32Update(0, QByteArrayView(bytes.constData(), bytes.size() - TrailerSize));
    for (int i = 0; i < 4; ++i)
        bytes[bytes.size() - TrailerSize + i] = char((crc >> (8 * i)) & 0xFF);
}

class ArchiveTest : public ::testing::Test {
protected:
    QString file(const QString& name, const QByteArray& bytes) const { return dir.write(name, bytes); }

    // A fresh archive at name holding the given sources.
    QString packed(const QString& name, const QStringList& sources)
    {
        TZLBArchive zlb;
        const QString path = dir.file(name);
        zlb.createArchive(path);
        for (const QString& s : sources)
            zlb.addFile(s);
        return path;
    }

    gv::test::TempDir dir;
};

// The message of the ArchiveError that f raises; empty when none is raised.
template <typename F> QString raised(F&& f)
{
    try {
        f();
    } catch (const ArchiveError& e) {
        return e.message();
    }
    return {};
}

} // namespace gv::archive::test
