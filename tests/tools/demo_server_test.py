#!/usr/bin/env python3
"""scripts/demo-server.sh: the demonstration server put into a run directory.

    demo_server_test.py --script SCRIPT --java JAVA --server-jar JAR
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "fixtures", "testserver"))
from testserver_harness import TestServer, write_properties  # noqa: E402

ARGS = None


class DemoServerSetup(unittest.TestCase):
    def setUp(self):
        self.run_dir = tempfile.mkdtemp(prefix="vestrant-demo-")
        self.addCleanup(shutil.rmtree, self.run_dir, True)
        self.jar = os.path.join(self.run_dir, "..", os.path.basename(self.run_dir) + "-source.jar")
        with open(self.jar, "wb") as f:
            f.write(b"PK stand-in jar")
        self.addCleanup(os.remove, self.jar)

    def setup_demo(self, jar=None):
        result = subprocess.run(["bash", ARGS.script, self.run_dir, jar or self.jar],
                                capture_output=True, text=True, timeout=60)
        self.assertEqual(result.returncode, 0, result.stderr)
        return result

    def path(self, name):
        return os.path.join(self.run_dir, name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)

    def test_empty_run_directory_gets_the_demo_server(self):
        self.setup_demo()
        self.assertEqual(self.read("demo-server.jar"), b"PK stand-in jar")
        self.assertIn(b"\n--demo\n", self.read("testserver.options"))
        self.assertEqual(self.read("vestrant.cfg"), b"[Vestrant]\nname=demo-server.jar\n")

    def test_settings_keep_every_other_line(self):
        self.write("vestrant.cfg", b"[VestrantNei]\nname=not this one\nNei=T\n"
                                   b"[vestrant]\njava=/usr/bin/java\n NAME = old.jar\nxmx1=2048\n"
                                   b"[VestrantTools]\nIpPage=http://127.0.0.1/\n")
        self.setup_demo()
        self.assertEqual(self.read("vestrant.cfg"),
                         b"[VestrantNei]\nname=not this one\nNei=T\n"
                         b"[vestrant]\njava=/usr/bin/java\nname=demo-server.jar\nxmx1=2048\n"
                         b"[VestrantTools]\nIpPage=http://127.0.0.1/\n")
        # A settings file without the section gets it at the end.
        self.write("vestrant.cfg", b"[VestrantNei]\nNei=F")
        self.setup_demo()
        self.assertEqual(self.read("vestrant.cfg"), b"[VestrantNei]\nNei=F\n[Vestrant]\nname=demo-server.jar\n")

    def test_a_run_directory_with_a_server_jar_is_left_alone(self):
        self.write("server.jar", b"the user's own")
        self.write("vestrant.cfg", b"[Vestrant]\nname=server.jar\n")
        self.setup_demo()
        self.assertEqual(sorted(os.listdir(self.run_dir)), ["server.jar", "vestrant.cfg"])
        self.assertEqual(self.read("vestrant.cfg"), b"[Vestrant]\nname=server.jar\n")

    def test_the_demo_server_is_refreshed_and_a_missing_build_is_only_reported(self):
        self.setup_demo()
        with open(self.jar, "wb") as f:
            f.write(b"PK rebuilt")
        self.setup_demo()
        self.assertEqual(self.read("demo-server.jar"), b"PK rebuilt")
        missing = self.setup_demo(jar=os.path.join(self.run_dir, "no-such.jar"))
        self.assertIn("was not built", missing.stderr)
        self.assertEqual(self.read("demo-server.jar"), b"PK rebuilt")

    def test_the_demo_server_says_what_it_is(self):
        if not ARGS.server_jar or not ARGS.java:
            self.skipTest("no Java test server was built")
        self.setup_demo(jar=ARGS.server_jar)
        write_properties(self.run_dir, server_port=0)
        # Started as the manager starts the jar it was given.
        with TestServer(ARGS.java, ARGS.server_jar, self.run_dir, jar_name="demo-server.jar") as server:
            server.start()
            first = server.output().split("\n", 1)[0]
            self.assertTrue(first.endswith("WARN]: This is a demonstration server of Vestrant, "
                                           "not a Minecraft server"), first)
            server.wait_for("Alex joined the game", timeout=60)
            server.send("stop")
            self.assertEqual(server.wait_exit(), 0)


def main():
    global ARGS
    parser = argparse.ArgumentParser()
    parser.add_argument("--script", required=True)
    parser.add_argument("--java", default="")
    parser.add_argument("--server-jar", default="")
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == "__main__":
    main()
