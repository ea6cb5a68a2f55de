#!/usr/bin/env python3
"""Start-up figures of the manager: time from process start to the main
window's first paint, and resident memory once idle.

usage: startup.py PATH/TO/vestrant [runs]
The window runs on Qt's offscreen platform unless QT_QPA_PLATFORM is set.
"""
import os
import select
import statistics
import subprocess
import sys
import tempfile
import time


def one_run(exe):
    with tempfile.TemporaryDirectory() as run_dir:
        env = dict(os.environ, VESTRANT_REPORT_FIRST_PAINT="1")
        env.setdefault("QT_QPA_PLATFORM", "offscreen")
        start = time.monotonic()
        proc = subprocess.Popen([exe, "--run-dir", run_dir], stdout=subprocess.PIPE,
                                stderr=subprocess.DEVNULL, env=env)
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


def main():
    exe = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    results = [one_run(exe) for _ in range(runs)]
    paints = [r[0] for r in results]
    rss = [r[1] for r in results]
    print(f"first paint: median {statistics.median(paints):.0f} ms, min {min(paints):.0f} ms, "
          f"max {max(paints):.0f} ms over {runs} runs")
    print(f"idle resident memory: median {statistics.median(rss):.1f} MB, max {max(rss):.1f} MB")


if __name__ == "__main__":
    main()
