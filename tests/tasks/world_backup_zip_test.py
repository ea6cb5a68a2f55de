#!/usr/bin/env python3
"""World backups read back by Python's zipfile: every CRC checked (testzip)
and every file compared with the world it came from.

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


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--child", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    sys.dont_write_bytecode = True
    main()
