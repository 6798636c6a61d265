#!/usr/bin/env python3
"""Times vanterra-batch on a random red list with and without protected columns.

The lists are tools/random-red-list.py's, the same taxa either way; the two
runs take turns, round after round, so that a slower spell of the machine
falls on both alike. Prints each run's seconds, the medians and their ratio.

    tools/protection-bench.py build-x/batch/vanterra-batch --taxa 2000 --rounds 3 -- -j 3
"""
import argparse
import pathlib
import statistics
import subprocess
import sys
import tempfile
import time

HERE = pathlib.Path(__file__).resolve().parent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--taxa", type=int, default=2000)
    parser.add_argument("--rounds", type=int, default=3)
    # What follows -- is vanterra-batch's.
    argv = sys.argv[1:]
    split = argv.index("--") if "--" in argv else len(argv)
    args = parser.parse_args(argv[:split])
    args.options = argv[split + 1:]
    times = {"plain": [], "protected": []}
    with tempfile.TemporaryDirectory() as work:
        lists = {}
        for name, extra in (("plain", []), ("protected", ["--protected"])):
            lists[name] = pathlib.Path(work, name + ".csv")
            with open(lists[name], "w") as out:
                subprocess.run([sys.executable, HERE / "random-red-list.py", str(args.taxa), *extra], stdout=out,
                               check=True)
        for _ in range(args.rounds):
            for name in times:
                start = time.monotonic()
                subprocess.run([args.program, "--quiet", *args.options, lists[name], "-o",
                                pathlib.Path(work, name + ".out")], check=True)
                times[name].append(time.monotonic() - start)
                print(f"{name} {times[name][-1]:.2f} s", file=sys.stderr, flush=True)
    plain, protected = (statistics.median(times[k]) for k in ("plain", "protected"))
    print(f"median without protected columns {plain:.2f} s, with {protected:.2f} s: ratio {protected / plain:.3f}")


if __name__ == "__main__":
    main()
