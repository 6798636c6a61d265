#!/usr/bin/env python3
"""Prints the peak memory of vanterra-batch on random red lists of growing length.

For each count of rows, a list from tools/random-red-list.py with one run a
taxon, assessed with --draws 0 and -j 4 (the cheapest assessment: memory a
row in flight costs the same, so the rest shows), its peak resident size as
the system counts it for that process alone. Memory bounded by the rows in
flight shows as the same peak for every count. The lists are made in a
temporary folder and removed.

    tools/batch-memory.py --batch build-test/batch/vanterra-batch 10000 100000 1000000
"""

import argparse
import os
import pathlib
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parent.parent


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--batch", default=str(ROOT / "build-test" / "batch" / "vanterra-batch"))
    parser.add_argument("rows", type=int, nargs="*", default=[10000, 100000, 1000000])
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as work:
        red_list = pathlib.Path(work) / "list.csv"
        for rows in args.rows:
            # Line by line, so that this process stays small: the peak of a
            # process it starts counts its own pages before the program
            # replaces them.
            made = pathlib.Path(work) / "made.csv"
            with open(made, "w", encoding="utf-8") as out:
                subprocess.run([sys.executable, str(ROOT / "tools" / "random-red-list.py"), str(rows)], check=True,
                               stdout=out)
            with open(made, encoding="utf-8") as lines, open(red_list, "w", encoding="utf-8") as out:
                for number, line in enumerate(lines):
                    fields = line.rstrip("\n").split(",")
                    if number > 0:
                        fields[11] = "1"  # runs
                    out.write(",".join(fields) + "\n")
            start = time.monotonic()
            process = subprocess.Popen([args.batch, "--quiet", "--draws", "0", "-j", "4", "-o",
                                        str(pathlib.Path(work) / "table.csv"), str(red_list)])
            _, status, usage = os.wait4(process.pid, 0)
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit(f"vanterra-batch failed on {rows} rows")
            # ru_maxrss is in kilobytes on Linux.
            print(f"{rows} rows: peak {usage.ru_maxrss / 1024:.1f} MB, {time.monotonic() - start:.1f} s elapsed",
                  flush=True)


if __name__ == "__main__":
    main()
