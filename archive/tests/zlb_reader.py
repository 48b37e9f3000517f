#!/usr/bin/env python3
"""An independent reader and writer of .zlb archives, from docs/archive-format.md.

  zlb_reader.py read ARCHIVE
      checks the trailer CRC, reads the directory, inflates every member and
      checks its CRC; prints one JSON object describing the archive.
  zlb_reader.py write ARCHIVE z|raw NAME=PATH...
      writes an archive of the files; NAME is the member's full name
      (folder + file name, folder like "\\maps\\"); "z" writes the directory
      as a zlib stream, "raw" as raw records.
"""
import hashlib
import json
import struct
import sys
import zlib

TRAILER = struct.Struct("<IIIII B 15s")
RECORD = struct.Struct("<256s256sIIIIBBH")
assert TRAILER.size == 36 and RECORD.size == 532
CODEC = "cp1252"


def fail(msg):
    print(msg, file=sys.stderr)
    sys.exit(1)


def short_string(field):
    n = field[0]
    if any(field[1 + n:]):
        fail("bytes after a name are not zero")
    return field[1:1 + n].decode(CODEC)


def read(path):
    data = open(path, "rb").read()
    if len(data) < 36:
        fail("shorter than the trailer")
    crc, count, one, dir_size, dir_offset, flag, zero = TRAILER.unpack(data[-36:])
    if one != 1 or any(zero) or flag not in (0, 1):
        fail("bad trailer")
    if zlib.crc32(data[:-36]) != crc:
        fail("file CRC mismatch")
    end = len(data) - 36
    if flag == 1:
        if dir_offset + dir_size != end:
            fail("directory size does not reach the trailer")
        records = zlib.decompress(data[dir_offset:end])
    else:
        if dir_size != 0:
            fail("raw directory with a size")
        records = data[dir_offset:end]
    if len(records) != count * 532:
        fail("directory holds %d bytes for %d records" % (len(records), count))
    members = []
    for i in range(count):
        name, folder, size, stored_size, offset, mcrc, stored, level, pad = RECORD.unpack_from(records, i * 532)
        if pad != 0 or stored not in (0, 1) or offset + stored_size > dir_offset:
            fail("bad record %d" % i)
        raw = data[offset:offset + stored_size]
        if stored:
            if level != 0 or stored_size != size:
                fail("stored member %d with a level or two sizes" % i)
            body = raw
        else:
            d = zlib.decompressobj()
            body = d.decompress(raw) + d.flush()
            if not d.eof or d.unused_data:
                fail("member %d is not one whole zlib stream" % i)
        if len(body) != size:
            fail("member %d inflates to %d bytes, not %d" % (i, len(body), size))
        if zlib.crc32(body) != mcrc:
            fail("member %d CRC mismatch" % i)
        members.append({
            "name": short_string(folder) + short_string(name),
            "size": size,
            "stored": bool(stored),
            "level": level,
            "sha256": hashlib.sha256(body).hexdigest(),
        })
    print(json.dumps({"count": count, "dir_compressed": flag == 1, "members": members}))


def write(path, mode, pairs):
    out = bytearray()
    records = bytearray()
    for pair in pairs:
        full, source = pair.split("=", 1)
        cut = full.rfind("\\") + 1
        folder, name = full[:cut], full[cut:]
        body = open(source, "rb").read()
        packed = zlib.compress(body, 6)
        stored = len(packed) >= len(body)
        blob = body if stored else packed
        enc_name = name.encode(CODEC)
        enc_folder = folder.encode(CODEC)
        records += RECORD.pack(bytes([len(enc_name)]) + enc_name.ljust(255, b"\0"),
                               (bytes([len(enc_folder)]) + enc_folder.ljust(255, b"\0")) if folder else bytes(256),
                               len(body), len(blob), len(out), zlib.crc32(body),
                               1 if stored else 0, 0 if stored else 2, 0)
        out += blob
    dir_offset = len(out)
    if mode == "z":
        directory = zlib.compress(bytes(records), 6)
        out += directory
        trailer_size, flag = len(directory), 1
    else:
        out += records
        trailer_size, flag = 0, 0
    count = len(records) // 532
    out += TRAILER.pack(zlib.crc32(bytes(out)), count, 1, trailer_size, dir_offset, flag, bytes(15))
    open(path, "wb").write(out)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "read":
        read(sys.argv[2])
    elif len(sys.argv) >= 4 and sys.argv[1] == "write":
        write(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        fail(__doc__)
