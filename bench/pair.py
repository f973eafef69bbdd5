#!/usr/bin/env python3
"""Times two shell commands in turns, so that a disk or machine that drifts
over the minutes of a measurement weighs on both alike:

  bench/pair.py [--runs N] [--warmup K] [--prepare CMD] [--baseline CMD]
                [--record FILE] LABEL NAME1 CMD1 NAME2 CMD2

Each round runs the prepare command (untimed) before each of the two, in the
order 1 2 in odd rounds and 2 1 in even ones. Each run is timed on the wall
clock and by the CPU time (user + system) of the command and all it waited
for. Prints one line: the median wall time of each with its range, its median
CPU time, the ratio of the wall medians with the range of the rounds' ratios,
and the ratio of the CPU medians. With --baseline, each round also runs that
command (one that starts as the two do and does nothing, say through the
same shell and taskset), and its medians are taken off both commands' before
they are shown and compared, so that a few milliseconds of starting weigh on
neither. With --record, also adds the line "LABEL WALL-RATIO CPU-RATIO" to
FILE.
"""
import argparse
import resource
import statistics
import subprocess
import sys
import time


def children_cpu():
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    return usage.ru_utime + usage.ru_stime


def run(cmd, prepare):
    """The wall and CPU seconds of one run of cmd."""
    if prepare:
        subprocess.run(prepare, shell=True, check=True)
    cpu = children_cpu()
    start = time.perf_counter()
    done = subprocess.run(cmd, shell=True, stdout=subprocess.DEVNULL)
    took = time.perf_counter() - start
    cpu = children_cpu() - cpu
    if done.returncode != 0:
        sys.exit(f"pair.py: '{cmd}' ended with status {done.returncode}")
    return took, cpu


def ratio(x, y):
    return x / max(y, 1e-6)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=10)
    ap.add_argument("--warmup", type=int, default=0)
    ap.add_argument("--prepare", default="")
    ap.add_argument("--baseline", default="")
    ap.add_argument("--record", default="")
    ap.add_argument("label")
    ap.add_argument("name1")
    ap.add_argument("cmd1")
    ap.add_argument("name2")
    ap.add_argument("cmd2")
    a = ap.parse_args()
    for _ in range(a.warmup):
        run(a.cmd1, a.prepare)
        run(a.cmd2, a.prepare)
    first, second, base = [], [], []
    for k in range(a.runs):
        if a.baseline:
            base.append(run(a.baseline, a.prepare))
        if k % 2 == 0:
            first.append(run(a.cmd1, a.prepare))
            second.append(run(a.cmd2, a.prepare))
        else:
            second.append(run(a.cmd2, a.prepare))
            first.append(run(a.cmd1, a.prepare))
    if base:
        wall0, cpu0 = (statistics.median(xs) for xs in zip(*base))
        first = [(t - wall0, c - cpu0) for t, c in first]
        second = [(t - wall0, c - cpu0) for t, c in second]
    wall1, cpu1 = zip(*first)
    wall2, cpu2 = zip(*second)
    ratios = [ratio(t1, t2) for t1, t2 in zip(wall1, wall2)]
    wall = ratio(statistics.median(wall1), statistics.median(wall2))
    cpu = ratio(statistics.median(cpu1), statistics.median(cpu2))

    def show(walls, cpus):
        return (f"{statistics.median(walls):.4f} s ({min(walls):.4f}-{max(walls):.4f}) "
                f"CPU {statistics.median(cpus):.4f} s")

    print(f"  {a.label:5}: {a.name1} {show(wall1, cpu1)}, {a.name2} {show(wall2, cpu2)}, "
          f"ratio {wall:.2f} (rounds {min(ratios):.2f}-{max(ratios):.2f}), CPU ratio {cpu:.2f}"
          + (f"; start {wall0 * 1000:.1f} ms, CPU {cpu0 * 1000:.1f} ms taken off" if base else ""))
    if a.record:
        with open(a.record, "a") as out:
            out.write(f"{a.label} {wall:.2f} {cpu:.2f}\n")


if __name__ == "__main__":
    main()
