#!/usr/bin/env python3
"""Counts the period step's instructions per mesh-step under callgrind, and
how they fall on the wide step's parts.

The machine's processor has AVX-512, which valgrind does not emulate, and the
shared Highway library times its timer with an instruction valgrind does not
know when it is loaded. So the count is taken in a tree of its own
(build-callgrind): the wide step compiled for AVX2 alone, as Highway's static
target, with nothing of the library linked, and debug information so that
each instruction can be traced to the functions inlined into it. Everything
is the AVX2 target's code the dispatch would choose, compiled with the same
compiler and optimisation; only the code around the step is built for AVX2 too.

Two runs of bench/StepRuns.cpp, of RUNS and of twice RUNS runs of the
reference survey, are counted; their difference over the difference in
mesh-steps is the cost per mesh-step with the start-up taken out. Each
instruction is put to the outermost of the step's parts it was inlined from
(FindClassDraws, PackChanging, FormCounts, PutBack; the rest to "the step
and the run loop").

tools/step-instructions.py [--runs RUNS] [--path AVX2|blocks] [--build DIR]
"""
import argparse
import collections
import os
import re
import subprocess
import sys
import tempfile

PARTS = ["FindClassDraws", "PackChanging", "FormCounts", "PutBack"]
ELSEWHERE = "the step and the run loop"


def build(tree):
    flags = "-g -march=haswell -maes -mtune=generic -DHWY_COMPILE_ONLY_STATIC=1"
    subprocess.run(["cmake", "-S", ".", "-B", tree, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release",
                    "-DCMAKE_CXX_FLAGS=" + flags, "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--as-needed",
                    "-DVANTERRA_BUILD_TESTS=OFF", "-DVANTERRA_BUILD_BENCH=ON"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", tree, "-j", "3", "--target", "vanterra_step_runs"], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.join(tree, "bench", "vanterra_step_runs")


def count(program, runs, path, folder):
    """Instructions by address in the program itself, their total, and what the runs printed."""
    out = os.path.join(folder, "callgrind.%d" % runs)
    result = subprocess.run(["valgrind", "--tool=callgrind", "--dump-instr=yes", "--compress-pos=no",
                             "--compress-strings=no", "--callgrind-out-file=" + out, program, str(runs), path],
                            check=True, capture_output=True, text=True)
    by_address = collections.Counter()
    total = 0
    in_program = False
    skip_next = False
    with open(out) as f:
        for line in f:
            if line.startswith("ob="):
                in_program = os.path.realpath(line[3:].strip()) == os.path.realpath(program)
            elif line.startswith("calls="):
                skip_next = True  # the next line is the call's inclusive cost
            elif line.startswith("0x"):
                if skip_next:
                    skip_next = False
                    continue
                address, _, cost = line.split()
                if in_program:
                    by_address[int(address, 16)] += int(cost)
            elif line.startswith("totals:"):
                total = int(line.split()[1])
    steps = int(re.search(r"(\d+) mesh-steps", result.stdout).group(1))
    return by_address, total, steps, result.stdout.strip()


def parts_of(program, addresses):
    """The step's part each address was inlined from, outermost first."""
    listing = subprocess.run(["addr2line", "-a", "-i", "-f", "-C", "-e", program] +
                             ["0x%x" % a for a in addresses], check=True, capture_output=True, text=True).stdout
    part = {}
    current = None
    for line in listing.splitlines():
        if line.startswith("0x"):
            current = int(line, 16)
            part[current] = ELSEWHERE
            continue
        # Functions come innermost first, so the last part named is the outermost.
        name = re.match(r"(?:.*::)?(\w+)(?:<[^(]*>)?\(", line)
        if name and name.group(1) in PARTS and current is not None:
            part[current] = name.group(1)
    return part


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=300)
    parser.add_argument("--path", default="AVX2")
    parser.add_argument("--build", default="build-callgrind")
    args = parser.parse_args()
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    program = build(args.build)
    with tempfile.TemporaryDirectory() as folder:
        few, few_total, few_steps, _ = count(program, args.runs, args.path, folder)
        many, many_total, many_steps, printed = count(program, 2 * args.runs, args.path, folder)
    steps = many_steps - few_steps
    part = parts_of(program, sorted(set(few) | set(many)))
    by_part = collections.Counter()
    for address in part:
        by_part[part[address]] += many[address] - few[address]
    print(printed)
    print("instructions per mesh-step: %.2f" % ((many_total - few_total) / steps))
    for name in PARTS + [ELSEWHERE]:
        print("  %-26s %6.2f" % (name, by_part[name] / steps))
    return 0


if __name__ == "__main__":
    sys.exit(main())
