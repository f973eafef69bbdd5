#!/usr/bin/env python3
"""Times two shell commands in turns, so that a disk or machine that drifts
over the minutes of a measurement weighs on both alike:

  bench/pair.py [--runs N] [--warmup K] [--prepare CMD] LABEL NAME1 CMD1 NAME2 CMD2

Each round runs the prepare command (untimed) before each of the two, in the
order 1 2 in odd rounds and 2 1 in even ones. Prints one line: the median
wall time of each with its range, the ratio of the medians, and the range of
the ratios of the rounds.
"""
import argparse
import statistics
import subprocess
import sys
import time


def run(cmd, prepare):
    if prepare:
        subprocess.run(prepare, shell=True, check=True)
    start = time.perf_counter()
    done = subprocess.run(cmd, shell=True, stdout=subprocess.DEVNULL)
    took = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"pair.py: '{cmd}' ended with status {done.returncode}")
    return took


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--warmup", type=int, default=0)
    ap.add_argument("--prepare", default="")
    ap.add_argument("label")
    ap.add_argument("name1")
    ap.add_argument("cmd1")
    ap.add_argument("name2")
    ap.add_argument("cmd2")
    a = ap.parse_args()
    for _ in range(a.warmup):
        run(a.cmd1, a.prepare)
        run(a.cmd2, a.prepare)
    first, second, ratios = [], [], []
    for k in range(a.runs):
        if k % 2 == 0:
            t1 = run(a.cmd1, a.prepare)
            t2 = run(a.cmd2, a.prepare)
        else:
            t2 = run(a.cmd2, a.prepare)
            t1 = run(a.cmd1, a.prepare)
        first.append(t1)
        second.append(t2)
        ratios.append(t1 / t2)

    def show(xs):
        return f"{statistics.median(xs):.3f} s ({min(xs):.3f}-{max(xs):.3f})"

    print(f"  {a.label:5}: {a.name1} {show(first)}, {a.name2} {show(second)}, "
          f"ratio {statistics.median(first) / statistics.median(second):.2f} "
          f"(rounds {min(ratios):.2f}-{max(ratios):.2f})")


if __name__ == "__main__":
    main()
