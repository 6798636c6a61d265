#!/usr/bin/env python3
"""Makes the R package's source tarball, which builds without this tree.

The package's own files (r/) are staged in OUT/vanterra (default build-r/)
with the project's C++ that its glue reaches copied into src/core/, in the
folders it has here, so that its includes read as they do here: every
project header the glue includes, the headers and .inc files those include,
and for each header Name.h its unit Name.cpp and the units named Name + a
capitalised word (ExactExtinctionWide.cpp beside ExactExtinction.h), and
whatever those include, until nothing new is reached. Nothing is edited on
the way. Then `R CMD build` makes OUT/vanterra_<version>.tar.gz, whose path
is the last line printed.
"""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def project_includes(path):
    """The project files `path` includes, as paths from the root."""
    found = []
    for name in INCLUDE.findall(path.read_text(encoding="utf-8")):
        if (ROOT / name).is_file():
            found.append(name)
    return found


def units_of(header):
    """The units that define what `header` declares."""
    path = ROOT / header
    stem = path.stem
    unit = re.compile(re.escape(stem) + r"([A-Z]\w*)?\.cpp$")
    return sorted(str(p.relative_to(ROOT)) for p in path.parent.glob(stem + "*.cpp") if unit.match(p.name))


def reached_files(glue):
    """Every project file the glue needs, from the root."""
    reached = set()
    pending = [name for source in glue for name in project_includes(source)]
    while pending:
        name = pending.pop()
        if name in reached:
            continue
        reached.add(name)
        pending.extend(project_includes(ROOT / name))
        if name.endswith(".h"):
            pending.extend(units_of(name))
    return sorted(reached)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(ROOT / "build-r"), help="where to stage and build (default build-r/)")
    args = parser.parse_args()
    out = pathlib.Path(args.out).resolve()
    stage = out / "vanterra"
    if stage.exists():
        shutil.rmtree(stage)
    out.mkdir(parents=True, exist_ok=True)
    shutil.copytree(ROOT / "r", stage, ignore=shutil.ignore_patterns(".Rbuildignore", "*.o", "*.so", "Makevars"))
    glue = sorted((ROOT / "r" / "src").glob("*.cpp"))
    for name in reached_files(glue):
        target = stage / "src" / "core" / name
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(ROOT / name, target)
    for old in out.glob("vanterra_*.tar.gz"):
        old.unlink()
    subprocess.run(["R", "CMD", "build", "--no-build-vignettes", "vanterra"], cwd=out, check=True)
    tarballs = sorted(out.glob("vanterra_*.tar.gz"))
    if len(tarballs) != 1:
        sys.exit("r-package: R CMD build made no tarball")
    print(tarballs[0])


if __name__ == "__main__":
    main()
