#!/usr/bin/env python3
"""World backups read back by Python's zipfile: every CRC checked (testzip)
and every file compared with the world it came from; and archives made by
Python's zipfile restored by the manager, hostile ones refused.

    world_backup_zip_test.py --child PATH_OF_vestrant_backup_child
"""

import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile
import unittest
import zipfile

ARGS = None


def region_bytes(rng, sectors):
    """Like a region file: a header of small numbers, then 4 KiB sectors that
    are empty or hold a run of random bytes followed by zeros."""
    out = bytearray(sectors * 4096)
    for i in range(0, 2048, 4):
        out[i + 3] = rng.randrange(8)
    for s in range(2, sectors):
        if rng.randrange(4) == 0:
            continue
        used = rng.randrange(200, 4000)
        out[s * 4096:s * 4096 + used] = rng.randbytes(used)
    return bytes(out)


class Backup(unittest.TestCase):
    def setUp(self):
        self.run_dir = tempfile.mkdtemp(prefix="vestrant-backup-zip-")
        self.addCleanup(shutil.rmtree, self.run_dir, True)

    def write(self, name, data):
        path = os.path.join(self.run_dir, *name.split("/"))
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def backup(self):
        done = subprocess.run([ARGS.child, self.run_dir], capture_output=True, timeout=900)
        out = done.stdout.decode("utf-8", "replace")
        self.assertEqual(done.returncode, 0, out + done.stderr.decode("utf-8", "replace"))
        names = os.listdir(os.path.join(self.run_dir, "backups"))
        self.assertEqual(len(names), 1, names)
        return os.path.join(self.run_dir, "backups", names[0]), out

    def test_archive_reads_back_file_by_file(self):
        rng = random.Random(21)
        files = {}
        for name, data in [
            ("world/level.dat", rng.randbytes(900)),
            ("world/level.dat_old", rng.randbytes(880)),
            ("world/region/r.0.0.mca", region_bytes(rng, 60)),
            ("world/region/r.0.-1.mca", region_bytes(rng, 33)),
            ("world/region/r.-1.-1.mca", region_bytes(rng, 2)),
            ("world/playerdata/0f3c.dat", b""),
            ("world_nether/DIM-1/region/r.0.0.mca", region_bytes(rng, 20)),
            ("world_nether/level.dat", rng.randbytes(700)),
            ("world_the_end/DIM1/region/r.0.0.mca", region_bytes(rng, 9)),
        ]:
            self.write(name, data)
            files[name] = data
        self.write("world/session.lock", b"\x00\x00\x01\x8b")
        self.write("world_nether/session.lock", b"\x00\x00\x01\x8b")
        os.makedirs(os.path.join(self.run_dir, "world", "data"))
        self.write("logs/latest.log", b"not part of the world")

        path, out = self.backup()
        self.assertRegex(os.path.basename(path), r"^world-[0-9a-f]{8}-\d{8}-\d{6}\.zip$")
        with zipfile.ZipFile(path) as z:
            self.assertIsNone(z.testzip())
            entries = {i.filename: i for i in z.infolist()}
            stored = {n: z.read(n) for n, i in entries.items() if not i.is_dir()}
            self.assertEqual(sorted(stored), sorted(files))
            for name, data in files.items():
                with self.subTest(name=name):
                    self.assertEqual(stored[name], data)
                    self.assertEqual(entries[name].compress_type, zipfile.ZIP_DEFLATED)
            for folder in ("world/", "world/data/", "world/region/", "world_nether/DIM-1/region/"):
                self.assertTrue(entries[folder].is_dir(), folder)
        self.assertIn("world/session.lock", out)
        self.assertIn("world_nether/session.lock", out)

    def test_a_file_past_4_gib_gets_zip64_fields(self):
        size = (4 << 30) + 12345
        path = self.write("world/region/r.0.0.mca", b"")
        with open(path, "r+b") as f:
            f.truncate(size)  # sparse: zeros that take no disk
            f.seek(size - 5)
            f.write(b"tail!")
        self.write("world/level.dat", b"\x1f\x8b small")

        archive, _ = self.backup()
        with zipfile.ZipFile(archive) as z:
            info = z.getinfo("world/region/r.0.0.mca")
            self.assertEqual(info.file_size, size)
            # The CRC check covers the bytes at the end, past 4 GiB.
            self.assertIsNone(z.testzip())
            self.assertEqual(z.read("world/level.dat"), b"\x1f\x8b small")


class Restore(unittest.TestCase):
    """Archives written by another tool than the manager's backup."""

    def setUp(self):
        self.run_dir = tempfile.mkdtemp(prefix="vestrant-restore-zip-")
        self.addCleanup(shutil.rmtree, self.run_dir, True)
        self.archive = os.path.join(self.run_dir, "in.zip")

    def tree(self):
        """Every file below the run directory but the archive, with its bytes."""
        out = {}
        for root, dirs, files in os.walk(self.run_dir):
            for f in files:
                path = os.path.join(root, f)
                if path != self.archive:
                    with open(path, "rb") as h:
                        out[os.path.relpath(path, self.run_dir)] = h.read()
        return out

    def restore(self, level="world"):
        return subprocess.run([ARGS.child, self.run_dir, "--restore", self.archive, level],
                              capture_output=True, timeout=300)

    def test_round_trip_of_a_zipfile_archive(self):
        rng = random.Random(7)
        world = {
            "world/level.dat": rng.randbytes(700),
            "world/region/r.0.0.mca": region_bytes(rng, 30),
            "world/数据/玩家.dat": rng.randbytes(40),
            "world_nether/DIM-1/region/r.0.0.mca": region_bytes(rng, 5),
        }
        with zipfile.ZipFile(self.archive, "w") as z:
            z.writestr("world/", b"")
            z.writestr("world/playerdata/", b"")
            for name, data in world.items():
                method = zipfile.ZIP_STORED if name.endswith(".dat") else zipfile.ZIP_DEFLATED
                z.writestr(zipfile.ZipInfo(name), data, compress_type=method)
        os.makedirs(os.path.join(self.run_dir, "world"))
        with open(os.path.join(self.run_dir, "world", "level.dat"), "wb") as f:
            f.write(b"the world before")
        done = self.restore()
        self.assertEqual(done.returncode, 0, done.stdout.decode("utf-8", "replace"))
        for name, data in world.items():
            with open(os.path.join(self.run_dir, *name.split("/")), "rb") as f:
                self.assertEqual(f.read(), data, name)
        self.assertTrue(os.path.isdir(os.path.join(self.run_dir, "world", "playerdata")))
        aside = [n for n in os.listdir(self.run_dir) if n.startswith("world-before-restore-")]
        self.assertEqual(len(aside), 1, os.listdir(self.run_dir))
        with open(os.path.join(self.run_dir, aside[0], "level.dat"), "rb") as f:
            self.assertEqual(f.read(), b"the world before")

    def test_hostile_archives_are_refused_with_nothing_moved(self):
        link = zipfile.ZipInfo("world/region/r.0.0.mca")
        link.create_system = 3
        link.external_attr = (0o120777 << 16)
        cases = [
            ("world/../x", b"up"),
            ("../x", b"up"),
            ("/etc/x", b"absolute"),
            ("C:\\x", b"drive"),
            ("world/C:x", b"drive"),
            ("world\\..\\..\\x", b"backslashes"),
            (link, b"/home/someone/.ssh/id_rsa"),
            ("plugins/evil.jar", b"outside the level folders"),
            ("worldx/level.dat", b"a level of another name"),
        ]
        for name, data in cases:
            with self.subTest(name=getattr(name, "filename", name)):
                with zipfile.ZipFile(self.archive, "w") as z:
                    z.writestr("world/level.dat", b"restored")
                    z.writestr(name, data)
                    z.writestr("world/region/r.1.1.mca", b"restored")
                self.write_world()
                before = self.tree()
                done = self.restore()
                out = done.stdout.decode("utf-8", "replace")
                self.assertEqual(done.returncode, 1, out)
                self.assertIn("FAILED", out)
                self.assertEqual(self.tree(), before)
                self.assertEqual(sorted(os.listdir(self.run_dir)), ["in.zip", "world"])

    def test_a_damaged_entry_changes_nothing(self):
        rng = random.Random(3)
        with zipfile.ZipFile(self.archive, "w", zipfile.ZIP_DEFLATED) as z:
            z.writestr("world/level.dat", rng.randbytes(5000))
            z.writestr("world/region/r.0.0.mca", rng.randbytes(5000))
        with open(self.archive, "r+b") as f:
            data = bytearray(f.read())
            # Inside the second entry's data: the first is already extracted.
            at = len(data) // 2 + 500
            data[at] ^= 0xFF
            f.seek(0)
            f.write(data)
        self.write_world()
        before = self.tree()
        done = self.restore()
        self.assertEqual(done.returncode, 1, done.stdout.decode("utf-8", "replace"))
        self.assertEqual(self.tree(), before)
        self.assertEqual(sorted(os.listdir(self.run_dir)), ["in.zip", "world"])

    def write_world(self):
        shutil.rmtree(os.path.join(self.run_dir, "world"), True)
        os.makedirs(os.path.join(self.run_dir, "world", "region"))
        with open(os.path.join(self.run_dir, "world", "level.dat"), "wb") as f:
            f.write(b"the world before")


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--child", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    main()
