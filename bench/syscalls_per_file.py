#!/usr/bin/env python3
"""System calls per file of a wipe through the window, besides the writes.

Runs bench_window_wipe on tmpfs twice, with 2,000 and with 200 small files,
with `strace -f -c` attached to each build from just before Delete until the
last file is gone; what a wipe costs whatever its size (the list read again,
the window's own calls) is in both and drops out of the difference, which is
divided by the 1,800 files between them. Prints the total per file besides
`write`, then every call per file. `write` is left out of the total as the
data's 100-byte writes are, but its row shows how many writes per file are not
the data's (the event loop's wake-ups are writes to an eventfd).

    bench/syscalls_per_file.py [--bench PATH] [--dir DIR] [--rounds N] BUILD...

A BUILD is given as to bench_window_wipe: LABEL=PATH[,select=XDOTOOL-ARGS].
--rounds N traces N wipes of each size per build and takes their mean.
Needs root (the tmpfs is mounted for the run) and strace.
"""
import argparse
import os
import subprocess
import sys
import tempfile

FEW, MANY = 200, 2000
BLOCK = 100  # kWipeBlockSize: one write per started block


def data_writes(count):
    """The wipe's writes of `count` files as bench_window_wipe makes them."""
    seed, writes = 12345, 0
    for _ in range(count):
        seed = (seed * 1103515245 + 12345) % 2**32
        size = 1 + (seed >> 8) % 4000
        writes += -(-size // BLOCK)
    return writes


def read_table(path):
    """The calls column of a `strace -c` table, by system call."""
    calls = {}
    with open(path) as table:
        for line in table:
            fields = line.split()
            # % time, seconds, usecs/call, calls, [errors,] syscall
            if len(fields) >= 5 and fields[3].isdigit() and fields[-1] != "total":
                calls[fields[-1]] = int(fields[3])
    return calls


def trace(bench, folder, prefix, files, rounds, builds):
    subprocess.run(
        [bench, "--dir", folder, "--volume", "tmpfs", "--rounds", str(rounds), "--small-files", str(files),
         "--strace", prefix] + builds, check=True, stdout=sys.stderr)


def mean_calls(prefix, label, rounds):
    total = {}
    for round_ in range(1, rounds + 1):
        for call, count in read_table(f"{prefix}.{label}.{round_}").items():
            total[call] = total.get(call, 0) + count
    return {call: count / rounds for call, count in total.items()}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", default=os.path.join(here, "..", "build", "bench", "bench_window_wipe"))
    parser.add_argument("--dir", help="work folder on the disk (default: a new temporary folder)")
    parser.add_argument("--rounds", type=int, default=1)
    parser.add_argument("builds", nargs="+", metavar="BUILD")
    options = parser.parse_args()

    work = options.dir or tempfile.mkdtemp(prefix="syscalls-per-file.")
    os.makedirs(work, exist_ok=True)
    per_file = {}
    labels = [build.split("=", 1)[0] for build in options.builds]
    prefixes = {files: os.path.join(work, f"calls-{files}") for files in (FEW, MANY)}
    for files, prefix in prefixes.items():
        trace(options.bench, os.path.join(work, "volume"), prefix, files, options.rounds, options.builds)
    for label in labels:
        few = mean_calls(prefixes[FEW], label, options.rounds)
        many = mean_calls(prefixes[MANY], label, options.rounds)
        per_file[label] = {call: (many.get(call, 0) - few.get(call, 0)) / (MANY - FEW)
                           for call in set(few) | set(many)}

    data = (data_writes(MANY) - data_writes(FEW)) / (MANY - FEW)
    print(f"\nsystem calls per file, tmpfs, ({MANY} files - {FEW} files) / {MANY - FEW}, "
          f"mean of {options.rounds} round(s); tables in {work}")
    print(f"{'':24}" + "".join(f"{label:>12}" for label in labels))
    print(f"{'besides write':24}" + "".join(
        f"{sum(n for call, n in per_file[label].items() if call != 'write'):12.2f}" for label in labels))
    print(f"{'write beyond the data':24}" + "".join(
        f"{per_file[label].get('write', 0) - data:12.2f}" for label in labels))
    calls = sorted({call for label in labels for call in per_file[label]},
                   key=lambda call: -max(abs(per_file[label].get(call, 0)) for label in labels))
    for call in calls:
        row = [per_file[label].get(call, 0) for label in labels]
        if max(abs(n) for n in row) >= 0.005:
            print(f"  {call:22}" + "".join(f"{n:12.2f}" for n in row))
    print(f"(write holds {data:.2f} data writes of {BLOCK} bytes per file)")


if __name__ == "__main__":
    main()
