#!/usr/bin/env python3
"""Times assess() of the R package against vanterra-batch -j 1 on one red list.

Both assess the list from tools/random-red-list.py (2,000 taxa unless told)
with their defaults, one after the other in this one run, each in a process
of its own: vanterra-batch -j 1 --quiet writing its table, and Rscript
reading the list with read_red_list() and assessing it with assess(threads =
1) (loading R and the package included). Prints each one's processor time
(user + system) and elapsed time, then the ratio of processor times, R over
vanterra-batch, on the last line; the load before and after is printed too,
since on a shared machine the elapsed times follow it.

    tools/r-bench.py --batch build-test/batch/vanterra-batch --library build-r/lib
"""

import argparse
import os
import pathlib
import resource
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent


def timed(command, env=None):
    """Processor and elapsed seconds of one command, which must succeed."""
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.monotonic()
    subprocess.run(command, check=True, env=env, stdout=subprocess.DEVNULL)
    elapsed = time.monotonic() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return cpu, elapsed


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--batch", default=str(ROOT / "build-test" / "batch" / "vanterra-batch"))
    parser.add_argument("--library", default=str(ROOT / "build-r" / "lib"), help="where the package is installed")
    parser.add_argument("--taxa", type=int, default=2000)
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        red_list = pathlib.Path(work) / "list.csv"
        with open(red_list, "w", encoding="utf-8") as out:
            subprocess.run([sys.executable, str(ROOT / "tools" / "random-red-list.py"), str(args.taxa)], stdout=out,
                           check=True)
        print(f"load before: {os.getloadavg()[0]:.2f}")
        batch = timed([args.batch, "-j", "1", "--quiet", "-o", str(pathlib.Path(work) / "batch.csv"), str(red_list)])
        script = ("library(vanterra); args <- commandArgs(TRUE); "
                  "result <- assess(read_red_list(args[1]), threads = 1); "
                  "write.csv(result, args[2], row.names = FALSE)")
        env = dict(os.environ, R_LIBS=args.library)
        r = timed(["Rscript", "-e", script, str(red_list), str(pathlib.Path(work) / "r.csv")], env=env)
        print(f"load after: {os.getloadavg()[0]:.2f}")
    print(f"vanterra-batch -j 1: {batch[0]:.1f} s processor time, {batch[1]:.1f} s elapsed")
    print(f"assess(), threads = 1: {r[0]:.1f} s processor time, {r[1]:.1f} s elapsed")
    print(f"R/batch ratio: {r[0] / batch[0]:.3f} (processor), {r[1] / batch[1]:.3f} (elapsed)")


if __name__ == "__main__":
    main()
