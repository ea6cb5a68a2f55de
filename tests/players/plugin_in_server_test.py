#!/usr/bin/env python3
"""The companion plugin, as embedded in the manager, running in the Java test
server: what it writes to plugins/VestrantManager/playerlist.txt.

    plugin_in_server_test.py --java JAVA --server-jar JAR --archive-dump EXE
        --harness-dir DIR --online-players array|collection [--runner WORD]...

Every check waits on a console barrier (TestServer.sync) rather than a sleep:
the server runs commands in order, so once the barrier's echo is seen the
plugin has written and closed the file.
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
LIST_FILE = os.path.join("plugins", "VestrantManager", "playerlist.txt")
USAGE_LINE = "]: /vestrantplayerlist"


def make_run_dir():
    """A run directory as the manager prepares it: the plugin written from the embedded bytes."""
    run_dir = tempfile.mkdtemp(prefix="vestrant-plugin-")
    os.mkdir(os.path.join(run_dir, "plugins"))
    subprocess.run(ARGS.runner + [ARGS.archive_dump, os.path.join(run_dir, "plugins", "[MC]Vestrant.jar")], check=True)
    harness.write_properties(run_dir, server_port=0)
    return run_dir


def start_server(run_dir):
    server = harness.TestServer(ARGS.java, ARGS.server_jar, run_dir,
                                args=["--online-players=" + ARGS.online_players])
    try:
        server.start()
    except BaseException:
        server.close()
        raise
    return server


class PlayerListFile(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.run_dir = make_run_dir()
        try:
            cls.server = start_server(cls.run_dir)
        except BaseException:
            shutil.rmtree(cls.run_dir, ignore_errors=True)
            raise
        cls.online = []

    @classmethod
    def tearDownClass(cls):
        cls.server.close()
        shutil.rmtree(cls.run_dir, ignore_errors=True)

    def set_players(self, names):
        for name in list(self.online):
            self.server.send("test-leave " + name)
        for name in names:
            self.server.send("test-join " + name)
        type(self).online = list(names)

    def path(self):
        return os.path.join(self.run_dir, LIST_FILE)

    def remove_list(self):
        if os.path.exists(self.path()):
            os.remove(self.path())

    def read_list(self):
        with open(self.path(), "rb") as f:
            return f.read()

    def console_command(self, command):
        """Sends a command from the console, waits until it has run; returns what it printed."""
        mark = self.server.mark()
        self.server.send(command)
        self.server.sync()
        printed = self.server.output(mark)
        self.assertNotIn(USAGE_LINE, printed, "the plugin let the server print the command's usage")
        return printed

    def test_lists_online_players_in_server_order(self):
        cases = [
            ([], b""),
            (["A", "B"], b"A||||B||||"),
            (["Steve", "alex_2", "Zed_9"], b"Steve||||alex_2||||Zed_9||||"),
        ]
        for names, expected in cases:
            with self.subTest(players=names):
                self.set_players(names)
                self.remove_list()
                self.console_command("vestrantplayerlist")
                self.assertTrue(os.path.exists(self.path()), "no player list written")
                self.assertEqual(self.read_list(), expected)

    def test_command_name_in_any_case(self):
        self.set_players(["C"])
        for command in ["VESTRANTPLAYERLIST", "VestrantPlayerList"]:
            with self.subTest(command=command):
                self.remove_list()
                self.console_command(command)
                self.assertTrue(os.path.exists(self.path()), "%s was not accepted" % command)
                self.assertEqual(self.read_list(), b"C||||")

    def test_second_command_replaces_the_list(self):
        self.set_players(["A", "B"])
        self.console_command("vestrantplayerlist")
        self.assertEqual(self.read_list(), b"A||||B||||")
        self.server.send("test-leave A")
        type(self).online = ["B"]
        self.console_command("vestrantplayerlist")
        # Appending, or writing over the old bytes without truncating, would leave part of the first list.
        self.assertEqual(self.read_list(), b"B||||")

    def test_player_needs_operator_status(self):
        self.set_players(["P", "Q"])
        self.server.send("deop P")
        self.remove_list()
        mark = self.server.mark()
        self.server.send("test-cmd P vestrantplayerlist")
        self.server.sync()
        # The command did reach the server as P's (and so the plugin); it just wrote nothing.
        self.assertIn("P issued server command: /vestrantplayerlist", self.server.output(mark))
        self.assertFalse(os.path.exists(self.path()), "a non-operator got the list written")

        self.server.send("op P")
        self.server.send("test-cmd P vestrantplayerlist")
        self.server.sync()
        self.assertEqual(self.read_list(), b"P||||Q||||")
        self.server.send("deop P")

    def test_write_failure_is_swallowed(self):
        # A file where the data folder should be: the list cannot be written.
        folder = os.path.dirname(self.path())
        shutil.rmtree(folder, ignore_errors=True)
        open(folder, "w").close()
        try:
            printed = self.console_command("vestrantplayerlist")
            self.assertNotIn("ERROR]", printed)
            self.assertNotIn("Exception", printed)
        finally:
            os.remove(folder)


class ChineseNames(unittest.TestCase):
    def test_list_is_utf8_whatever_the_jvm_default(self):
        # A server on a Chinese Windows before Java 18 has GBK as its default.
        run_dir = make_run_dir()
        saved = os.environ.get("JAVA_TOOL_OPTIONS")
        os.environ["JAVA_TOOL_OPTIONS"] = "-Dfile.encoding=GBK"
        try:
            with start_server(run_dir) as server:
                server.send("test-join Steve")
                server.send("test-chinese-chat")
                server.send("vestrantplayerlist")
                server.sync()
                with open(os.path.join(run_dir, LIST_FILE), "rb") as f:
                    self.assertEqual(f.read(), "Steve||||小明||||".encode("utf-8"))
        finally:
            if saved is None:
                del os.environ["JAVA_TOOL_OPTIONS"]
            else:
                os.environ["JAVA_TOOL_OPTIONS"] = saved
            shutil.rmtree(run_dir, ignore_errors=True)


class Lifecycle(unittest.TestCase):
    def test_fresh_server_enable_command_disable(self):
        run_dir = make_run_dir()
        try:
            with start_server(run_dir) as server:
                started = server.output()
                self.assertIn("[VestrantManager] Enabling VestrantManager v5.4", started)
                self.assertIn("[VestrantManager] Vestrant 已装载至服务器", started)
                folder = os.path.join(run_dir, "plugins", "VestrantManager")
                self.assertFalse(os.path.exists(folder))

                # The plugin makes its data folder itself.
                server.send("vestrantplayerlist")
                server.sync()
                with open(os.path.join(run_dir, LIST_FILE), "rb") as f:
                    self.assertEqual(f.read(), b"")

                mark = server.mark()
                server.send("stop")
                self.assertEqual(server.wait_exit(), 0)
                self.assertIn("[VestrantManager] Vestrant 插件已卸载", server.output(mark))
        finally:
            shutil.rmtree(run_dir, ignore_errors=True)


def main():
    global ARGS, harness
    parser = argparse.ArgumentParser()
    parser.add_argument("--java", required=True)
    parser.add_argument("--server-jar", required=True)
    parser.add_argument("--archive-dump", required=True)
    parser.add_argument("--runner", action="append", default=[],
                        help="emulator word to run the dump program with (cross builds)")
    parser.add_argument("--harness-dir", required=True)
    parser.add_argument("--online-players", choices=["array", "collection"], required=True)
    ARGS, rest = parser.parse_known_args()
    sys.dont_write_bytecode = True  # no __pycache__ in the source tree
    sys.path.insert(0, ARGS.harness_dir)
    import testserver_harness
    harness = testserver_harness
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


harness = None

if __name__ == "__main__":
    main()
