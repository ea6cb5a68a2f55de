#!/usr/bin/env python3
"""The companion plugin archive as committed and as compiled into the manager.

    plugin_archive_test.py --committed JAR --archive-dump EXE [--runner WORD]...

Python's zipfile reads it as an independent reader would; the header fields
zipfile hides or does not check (local headers, versions, extra fields, the
layout) are parsed by hand. The class file is parsed far enough to check its
version, its place in the server's type hierarchy and what it links against.
"""

import argparse
import io
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import zipfile
import zlib

ARGS = None

ENTRIES = [
    "META-INF/",
    "META-INF/MANIFEST.MF",
    "plugin/",
    "plugin/server/",
    "plugin/server/vestrant/",
    "plugin.yml",
    "plugin/server/vestrant/Main.class",
]
JAR_MARKER = struct.pack("<HH", 0xCAFE, 0)
MANIFEST = (b"Manifest-Version: 1.0\r\n"
            b"Ant-Version: Apache Ant 1.9.1\r\n"
            b"Created-By: 1.7.0-b147 (Oracle Corporation)\r\n"
            b"\r\n")

LOCAL = struct.Struct("<IHHHHHIIIHH")
CENTRAL = struct.Struct("<IHHHHHHIIIHHHHHII")
END = struct.Struct("<IHHHHIIH")


def parse_raw(data):
    """Every header field of the archive, checking the layout leaves no byte unaccounted for."""
    end = END.unpack_from(data, len(data) - END.size)
    sig, disk, cd_disk, count_here, count, cd_size, cd_offset, comment_len = end
    assert sig == 0x06054B50, "no end record at the very end (an archive comment?)"
    assert (disk, cd_disk, count_here, comment_len) == (0, 0, count, 0), end
    assert cd_offset + cd_size == len(data) - END.size, "bytes between central directory and end record"

    entries = []
    pos = cd_offset
    for _ in range(count):
        fields = CENTRAL.unpack_from(data, pos)
        (sig, made_by, needed, flag, method, time, date, crc, csize, usize,
         name_len, extra_len, comment_len, disk_start, internal, external, local_offset) = fields
        assert sig == 0x02014B50, "bad central header at %d" % pos
        pos += CENTRAL.size
        name = data[pos:pos + name_len].decode("utf-8")
        extra = data[pos + name_len:pos + name_len + extra_len]
        pos += name_len + extra_len + comment_len
        entries.append(dict(name=name, made_by=made_by, needed=needed, flag=flag, method=method,
                            time=time, date=date, crc=crc, csize=csize, usize=usize, extra=extra,
                            comment_len=comment_len, local_offset=local_offset))
    assert pos == cd_offset + cd_size, "central directory size does not match its entries"

    expected_offset = 0
    for e in entries:
        assert e["local_offset"] == expected_offset, "gap or overlap before %s" % e["name"]
        (sig, needed, flag, method, time, date, crc, csize, usize,
         name_len, extra_len) = LOCAL.unpack_from(data, e["local_offset"])
        assert sig == 0x04034B50, "bad local header for %s" % e["name"]
        start = e["local_offset"] + LOCAL.size
        e["local"] = dict(needed=needed, flag=flag, method=method, time=time, date=date, crc=crc,
                          csize=csize, usize=usize,
                          name=data[start:start + name_len].decode("utf-8"),
                          extra=data[start + name_len:start + name_len + extra_len])
        data_start = start + name_len + extra_len
        e["data"] = data[data_start:data_start + csize]
        expected_offset = data_start + csize
    assert expected_offset == cd_offset, "bytes between the last entry and the central directory"
    return entries


def parse_class(data):
    """Version, names, fields, methods and referenced members of a class file."""
    magic, minor, major, cp_count = struct.unpack_from(">IHHH", data, 0)
    pos = 10
    pool = [None] * cp_count
    i = 1
    while i < cp_count:
        tag = data[pos]
        if tag == 1:
            (length,) = struct.unpack_from(">H", data, pos + 1)
            pool[i] = (1, data[pos + 3:pos + 3 + length].decode("utf-8", "replace"))
            pos += 3 + length
        elif tag in (3, 4):
            pos += 5
        elif tag in (5, 6):
            pos += 9
            i += 1
        elif tag in (7, 8, 16):
            pool[i] = (tag, struct.unpack_from(">H", data, pos + 1)[0])
            pos += 3
        elif tag in (9, 10, 11, 12, 18):
            pool[i] = (tag,) + struct.unpack_from(">HH", data, pos + 1)
            pos += 5
        elif tag == 15:
            pos += 4
        else:
            raise AssertionError("unknown constant pool tag %d" % tag)
        i += 1

    def utf8(index):
        return pool[index][1]

    def class_name(index):
        return utf8(pool[index][1])

    def members(pos):
        (count,) = struct.unpack_from(">H", data, pos)
        pos += 2
        result = []
        for _ in range(count):
            flags, name, desc, attr_count = struct.unpack_from(">HHHH", data, pos)
            pos += 8
            for _ in range(attr_count):
                (length,) = struct.unpack_from(">I", data, pos + 2)
                pos += 6 + length
            result.append((flags, utf8(name), utf8(desc)))
        return result, pos

    access, this_class, super_class, iface_count = struct.unpack_from(">HHHH", data, pos)
    pos += 8
    interfaces = [class_name(struct.unpack_from(">H", data, pos + 2 * k)[0]) for k in range(iface_count)]
    pos += 2 * iface_count
    fields, pos = members(pos)
    methods, pos = members(pos)

    references = []
    for entry in pool:
        if entry and entry[0] in (9, 10, 11):
            name_and_type = pool[entry[2]]
            references.append((class_name(entry[1]), utf8(name_and_type[1]), utf8(name_and_type[2])))
    return dict(magic=magic, minor=minor, major=major, name=class_name(this_class),
                super=class_name(super_class), interfaces=interfaces, fields=fields,
                methods=methods, references=references)


def embedded_archive():
    with tempfile.TemporaryDirectory() as tmp:
        out = os.path.join(tmp, "archive.jar")
        subprocess.run(ARGS.runner + [ARGS.archive_dump, out], check=True)
        with open(out, "rb") as f:
            return f.read()


class Archive(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        with open(ARGS.committed, "rb") as f:
            cls.data = f.read()
        cls.entries = parse_raw(cls.data)
        cls.by_name = {e["name"]: e for e in cls.entries}

    def test_embedded_bytes_are_the_committed_archive(self):
        embedded = embedded_archive()
        self.assertEqual(len(embedded), len(self.data))
        self.assertTrue(embedded == self.data, "embedded archive differs from the committed one")

    def test_zipfile_reads_the_entries_in_order(self):
        with zipfile.ZipFile(io.BytesIO(self.data)) as z:
            self.assertIsNone(z.testzip())
            self.assertEqual(z.comment, b"")
            self.assertEqual([i.filename for i in z.infolist()], ENTRIES)
            for info in z.infolist():
                with self.subTest(entry=info.filename):
                    self.assertEqual(info.compress_type, zipfile.ZIP_STORED)
                    self.assertEqual(info.file_size, info.compress_size)
                    self.assertEqual(info.is_dir(), info.filename.endswith("/"))
                    if info.is_dir():
                        self.assertEqual(info.file_size, 0)

    def test_header_fields_of_every_entry(self):
        stamps = set()
        for e in self.entries:
            with self.subTest(entry=e["name"]):
                local = e["local"]
                self.assertEqual(e["made_by"], 20, "version made by must be 2.0")
                self.assertEqual((e["needed"], local["needed"]), (10, 10), "version needed must be 1.0")
                self.assertEqual((e["flag"], local["flag"]), (0x0800, 0x0800))
                self.assertEqual((e["method"], local["method"]), (0, 0))
                self.assertEqual(local["name"], e["name"])
                # Sizes and CRC in the local header: no data descriptor follows the data.
                for key in ("crc", "csize", "usize", "time", "date"):
                    self.assertEqual(local[key], e[key], key)
                self.assertEqual(e["csize"], e["usize"])
                self.assertEqual(zlib.crc32(e["data"]), e["crc"])
                self.assertEqual(e["comment_len"], 0)
                expected_extra = JAR_MARKER if e["name"] == "META-INF/" else b""
                self.assertEqual(e["extra"], expected_extra, "central extra field")
                self.assertEqual(local["extra"], expected_extra, "local extra field")
                stamps.add((e["time"], e["date"]))
        self.assertEqual(len(stamps), 1, "entries carry different time stamps")

    def test_manifest(self):
        self.assertEqual(self.by_name["META-INF/MANIFEST.MF"]["data"], MANIFEST)
        self.assertEqual(len(MANIFEST), 101)

    def test_descriptor(self):
        raw = self.by_name["plugin.yml"]["data"]
        self.assertEqual(len(raw), 252)
        self.assertFalse(raw.endswith(b"\n"), "line end after the last line")
        self.assertEqual(raw.count(b"\n"), raw.count(b"\r\n"), "a line end other than CR LF")
        lines = raw.decode("utf-8").split("\r\n")
        self.assertEqual(len(lines), 9)
        self.assertEqual(lines[0:2], ["name: VestrantManager", "main: plugin.server.vestrant.Main"])
        self.assertRegex(lines[2], r"^author: \S")
        self.assertEqual(lines[3], "version: 5.4")
        self.assertTrue(lines[4].startswith("#"), lines[4])
        self.assertEqual(lines[5:], ["commands: ", "  vestrantplayerlist:",
                                     "      permission:", "          default: op"])

    def test_plugin_class(self):
        cls = parse_class(self.by_name["plugin/server/vestrant/Main.class"]["data"])
        self.assertEqual(cls["magic"], 0xCAFEBABE)
        self.assertEqual((cls["major"], cls["minor"]), (50, 0))
        self.assertEqual(cls["name"], "plugin/server/vestrant/Main")
        self.assertEqual(cls["super"], "org/bukkit/plugin/java/JavaPlugin")
        self.assertEqual(cls["interfaces"], ["org/bukkit/command/CommandExecutor"])
        self.assertEqual(cls["fields"], [])
        methods = {(name, desc): flags for flags, name, desc in cls["methods"]}
        # These must override the server's methods exactly, or the server never calls them.
        for name, desc in [("onEnable", "()V"), ("onDisable", "()V"),
                           ("onCommand", "(Lorg/bukkit/command/CommandSender;Lorg/bukkit/command/Command;"
                                         "Ljava/lang/String;[Ljava/lang/String;)Z")]:
            with self.subTest(method=name):
                self.assertIn((name, desc), methods)
                self.assertTrue(methods[(name, desc)] & 0x0001, "not public")
        self.assertTrue(methods[("getPlayerList", "()V")] & 0x0002, "getPlayerList must be private")
        # Linking to getOnlinePlayers directly would tie the class to one of its two return types.
        self.assertEqual([r for r in cls["references"] if r[1] == "getOnlinePlayers"], [])


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--committed", required=True)
    parser.add_argument("--archive-dump", required=True)
    parser.add_argument("--runner", action="append", default=[],
                        help="emulator word to run the dump program with (cross builds)")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
