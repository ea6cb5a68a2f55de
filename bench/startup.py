#!/usr/bin/env python3
"""Start-up figures of the manager: time from process start to the main
window's first paint, and resident memory once idle; beside them, in the
same run, those of a minimal Qt window of the same size from the same Qt.

usage: startup.py [--wine] PATH/TO/vestrant [runs] [PATH/TO/minimal_window]
The window runs on Qt's offscreen platform unless QT_QPA_PLATFORM is set.
With --wine both are Windows programs (vestrant.exe beside
bench/minimal_window_win32.cpp built for Windows), run by `wine` on the
display DISPLAY names, with a wineserver already running
(bench/startup_wine.sh sets this up). Runs alternate between the two
programs, so a busy moment costs both.
"""
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time


WINE = False


def one_run(exe, minimal=False):
    with tempfile.TemporaryDirectory() as run_dir:
        env = dict(os.environ, VESTRANT_REPORT_FIRST_PAINT="1")
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        start = time.monotonic()
        args = [exe] if minimal else [exe, "--run-dir", ("Z:" + run_dir) if WINE else run_dir]
        if WINE:
            args = ["wine"] + args
        proc = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env)
        try:
            deadline = start + 20
            line = b""
            while time.monotonic() < deadline:
                ready, _, _ = select.select([proc.stdout], [], [], 0.5)
                if ready:
                    line = proc.stdout.readline()
                    if line.strip() == b"first-paint":
                        break
            first_paint_ms = (time.monotonic() - start) * 1000
            if line.strip() != b"first-paint":
                raise RuntimeError("no first paint within 20 s")
            time.sleep(3)  # fade-in done, nothing happening
            rss_kb = 0
            with open(f"/proc/{proc.pid}/status") as status:
                for l in status:
                    if l.startswith("VmRSS:"):
                        rss_kb = int(l.split()[1])
            return first_paint_ms, rss_kb / 1024
        finally:
            proc.kill()
            proc.wait()


def summary(name, results):
    paints = [r[0] for r in results]
    rss = [r[1] for r in results]
    print(f"{name}: first paint median {statistics.median(paints):.0f} ms (min {min(paints):.0f}, "
          f"max {max(paints):.0f}); idle resident memory median {statistics.median(rss):.1f} MB")
    return statistics.median(paints), statistics.median(rss)


def main():
    global WINE
    argv = sys.argv[1:]
    if argv and argv[0] == "--wine":
        WINE = True
        argv = argv[1:]
    exe = argv[0]
    runs = int(argv[1]) if len(argv) > 1 else 5
    minimal = argv[2] if len(argv) > 2 else None
    results, floor = [], []
    for _ in range(runs):
        results.append(one_run(exe))
        if minimal:
            floor.append(one_run(minimal, minimal=True))
    paint, rss = summary(f"manager over {runs} runs", results)
    if minimal:
        min_paint, min_rss = summary("minimal Win32 window" if WINE else "minimal Qt window", floor)
        goals = ("", "") if WINE else (" (goal <= 1.5)", " (goal <= +5)")
        print(f"first paint {paint / min_paint:.2f} x the minimal window's{goals[0]}; "
              f"idle memory {rss - min_rss:+.1f} MB beside it{goals[1]}")


if __name__ == "__main__":
    main()
