#!/usr/bin/env python3
"""Compares benchmark cases of one program in alternating rounds.

    tools/bench_rounds.py BINARY BASE OTHER [OTHER...] [--rounds 7] [--min-time 0.2]
                          [--wall] [--instructions] [--count-in CASE=FUNCTION]
                          [--env NAME=VALUE]

Each round runs every case once, in turn (BASE, OTHER, ..., then the next
round), each in a process of its own, so that drift of the machine touches
all cases alike. For each case it prints the minimum and median time per
iteration over the rounds and its ratio to BASE (of the minima and of the
medians): CPU time, or wall time with --wall (on a shared machine the CPU
time is the steadier). With --instructions it also counts instructions per iteration
under valgrind's callgrind: each case runs twice with different minimum
times, and the difference of the two totals is divided by the difference of
their iteration counts (start-up and set-up cancel out). The iterations
counted are those of every run the library made of the case (it grows the
count run by run until the minimum time is reached, and all of them execute
under callgrind), not only the reported last run. A case named by --count-in CASE=FUNCTION is
counted inside FUNCTION only instead (callgrind's
--toggle-collect; the function is the case's timed body, kept out of line):
its instructions divided by its calls, so that a set-up made again for each
of the benchmark's runs, or untimed work in the loop, is not counted.
Case names are full benchmark names (e.g. BM_TileLayerInWindow/1).
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys
import tempfile


def run_case(binary, name, min_time, env, prefix=(), extra=()):
    # The results go to a file of their own: what the program under test
    # prints to standard output cannot garble them.
    with tempfile.TemporaryDirectory() as scratch:
        results = os.path.join(scratch, "results.json")
        command = list(prefix) + [binary, "--benchmark_filter=^%s$" % re.escape(name),
                                  "--benchmark_min_time=%s" % min_time, "--benchmark_out=" + results,
                                  "--benchmark_out_format=json"] + list(extra)
        out = subprocess.run(command, capture_output=True, text=True, env=env)
        if out.returncode != 0:
            sys.exit("%s failed:\n%s" % (" ".join(command), out.stderr[-2000:]))
        with open(results) as f:
            data = json.load(f)
    runs = [b for b in data["benchmarks"] if b["name"] == name]
    if not runs:
        sys.exit("no case %s in %s" % (name, binary))
    if runs[0].get("error_occurred"):
        sys.exit("%s: %s" % (name, runs[0].get("error_message")))
    return runs[0], out.stderr


def instructions(binary, name, env):
    totals = []
    # Under callgrind the first iteration alone (with the script engine's
    # compilations) can outlast a short minimum time: the longer run must
    # still make more iterations than the shorter one.
    for min_time in ("0.1", "1.0"):
        with tempfile.TemporaryDirectory() as scratch:
            target = os.path.join(scratch, "callgrind.out")
            run, log = run_case(binary, name, min_time, env,
                                ("valgrind", "--tool=callgrind", "--callgrind-out-file=" + target), ("--v=2",))
            summary = [line for line in open(target) if line.startswith(("summary:", "totals:"))]
            # Every run of the case executed: "Running <name> for <iterations>".
            runs = [int(n) for n in re.findall(r"Running %s for (\d+)" % re.escape(name), log)]
            totals.append((sum(runs) or run["iterations"], int(summary[-1].split()[1])))
    (i1, t1), (i2, t2) = totals
    return (t2 - t1) / (i2 - i1) if i2 != i1 else float("nan")


def instructions_in(binary, name, function, env):
    with tempfile.TemporaryDirectory() as scratch:
        target = os.path.join(scratch, "callgrind.out")
        run_case(binary, name, "0.5", env,
                 ("valgrind", "--tool=callgrind", "--callgrind-out-file=" + target,
                  "--compress-strings=no", "--toggle-collect=*%s(*" % function))
        total, calls, callee = 0, 0, None
        pattern = re.compile(r"(^|[ :])%s\(" % re.escape(function))
        for line in open(target):
            if line.startswith(("summary:", "totals:")):
                total = int(line.split()[1])
            elif line.startswith("cfn="):
                callee = line[4:]
            elif line.startswith("calls=") and callee is not None:
                if pattern.search(callee):
                    calls += int(line[6:].split()[0])
                callee = None
    return total / calls if calls else float("nan")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary")
    parser.add_argument("cases", nargs="+")
    parser.add_argument("--rounds", type=int, default=7)
    parser.add_argument("--min-time", default="0.2")
    parser.add_argument("--instructions", action="store_true")
    parser.add_argument("--wall", action="store_true")
    parser.add_argument("--count-in", action="append", default=[])
    parser.add_argument("--env", action="append", default=[])
    args = parser.parse_args()
    env = dict(os.environ)
    for item in args.env:
        key, _, value = item.partition("=")
        env[key] = value
    times = {name: [] for name in args.cases}
    for _ in range(args.rounds):
        for name in args.cases:
            run, _ = run_case(args.binary, name, args.min_time, env)
            scale = {"ns": 1.0, "us": 1e3, "ms": 1e6, "s": 1e9}[run["time_unit"]]
            times[name].append(run["real_time" if args.wall else "cpu_time"] * scale)
    base = args.cases[0]
    base_min, base_median = min(times[base]), statistics.median(times[base])
    print("%d alternating rounds of %s (%s time)" % (args.rounds, os.path.basename(args.binary),
                                                     "wall" if args.wall else "CPU"))
    print("%-48s %12s %12s %9s %9s" % ("case", "min (ns)", "median (ns)", "min x", "median x"))
    for name in args.cases:
        low, mid = min(times[name]), statistics.median(times[name])
        print("%-48s %12.5g %12.5g %9.2f %9.2f" % (name, low, mid, low / base_min, mid / base_median))
    if args.instructions:
        inside = dict(item.split("=", 1) for item in args.count_in)
        counts = {name: instructions_in(args.binary, name, inside[name], env) if name in inside
                  else instructions(args.binary, name, env) for name in args.cases}
        print("instructions per iteration (callgrind%s)" % (", inside the named functions" if inside else ""))
        for name in args.cases:
            print("%-48s %14.0f %9.2f" % (name, counts[name], counts[name] / counts[base]))


if __name__ == "__main__":
    main()
