#!/usr/bin/env python3
"""Start-up figures of the manager: time from process start to the main
window's first paint, and resident memory once idle; beside them, in the
same run, those of a minimal Qt window of the same size from the same Qt.

usage: startup.py PATH/TO/vestrant [runs] [PATH/TO/minimal_window]
The window runs on Qt's offscreen platform unless QT_QPA_PLATFORM is set.
Runs alternate between the two programs, so a busy moment costs both.
"""
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(exe, minimal=False):
    with tempfile.TemporaryDirectory() as run_dir:
        env = dict(os.environ, VESTRANT_REPORT_FIRST_PAINT="1")
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        start = time.monotonic()
        args = [exe] if minimal else [exe, "--run-dir", run_dir]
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
    exe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    minimal = sys.argv[3] if len(sys.argv) > 3 else None
    results, floor = [], []
    for _ in range(runs):
        results.append(one_run(exe))
        if minimal:
            floor.append(one_run(minimal, minimal=True))
    paint, rss = summary(f"manager over {runs} runs", results)
    if minimal:
        min_paint, min_rss = summary("minimal Qt window", floor)
        print(f"first paint {paint / min_paint:.2f} x the minimal window's (goal <= 1.5); "
              f"idle memory {rss - min_rss:+.1f} MB beside it (goal <= +5)")


if __name__ == "__main__":
    main()
