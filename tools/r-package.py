#!/usr/bin/env python3
"""Makes the R package's source tarball, which builds without this tree.

The package (r/) reaches the project's C++ through links in r/src/core/, one
a file, in the folders it has here, so that its includes read as they do
here: every project header the glue includes, the headers and .inc files
those include, and for each header Name.h its unit Name.cpp and the units
named Name + a capitalised word (ExactExtinctionWide.cpp beside
ExactExtinction.h), and whatever those include, until nothing new is
reached. With the links in the tree, `R CMD INSTALL r/` and `R CMD build r/`
work as they are (R CMD build copies the package following links, so its
tarball holds the files themselves); r/configure remakes them where the tree
is beside it and python3 is there.

  r-package.py --links        makes r/src/core/ those links, and no others
  r-package.py --check-links  fails, saying what differs, unless it is so
  r-package.py [--out OUT]    checks the links, stages the package in
                              OUT/vanterra (default build-r/) with the files
                              themselves, and makes OUT/vanterra_<version>.tar.gz
                              with `R CMD build`: its path is the last line printed
"""

import argparse
import os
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


CORE = ROOT / "r" / "src" / "core"


def wanted_links():
    """Each link r/src/core/ should hold, from there, with its target."""
    glue = sorted((ROOT / "r" / "src").glob("*.cpp"))
    return {name: os.path.relpath(ROOT / name, (CORE / name).parent) for name in reached_files(glue)}


def present_links():
    """Each link r/src/core/ holds, with its target."""
    if not CORE.is_dir():
        return {}
    return {str(p.relative_to(CORE)): os.readlink(p) for p in sorted(CORE.rglob("*")) if p.is_symlink()}


def make_links():
    wanted = wanted_links()
    for name, target in present_links().items():
        if wanted.get(name) != target:
            (CORE / name).unlink()
    for name, target in wanted.items():
        link = CORE / name
        if not link.is_symlink():
            link.parent.mkdir(parents=True, exist_ok=True)
            link.symlink_to(target)
    for folder in sorted((p for p in CORE.rglob("*") if p.is_dir()), reverse=True):
        if not any(folder.iterdir()):
            folder.rmdir()


def check_links():
    wanted = wanted_links()
    present = present_links()
    missing = sorted(set(wanted) - set(present))
    stale = sorted(name for name in present if wanted.get(name) != present[name])
    if missing or stale:
        sys.exit("r-package: r/src/core/ is not the C++ the package's glue reaches (missing: " +
                 (", ".join(missing) or "none") + "; not reached or elsewhere: " + (", ".join(stale) or "none") +
                 "): run tools/r-package.py --links and commit the links")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", default=str(ROOT / "build-r"), help="where to stage and build (default build-r/)")
    parser.add_argument("--links", action="store_true", help="make r/src/core/ the links the glue needs")
    parser.add_argument("--check-links", action="store_true", help="fail unless r/src/core/ is those links")
    args = parser.parse_args()
    if args.links:
        make_links()
        return
    check_links()
    if args.check_links:
        return
    out = pathlib.Path(args.out).resolve()
    stage = out / "vanterra"
    if stage.exists():
        shutil.rmtree(stage)
    out.mkdir(parents=True, exist_ok=True)
    # The links followed: the stage holds the files themselves.
    shutil.copytree(ROOT / "r", stage, ignore=shutil.ignore_patterns(".Rbuildignore", ".gitignore", "*.o", "*.so",
                                                                        "Makevars"))
    for old in out.glob("vanterra_*.tar.gz"):
        old.unlink()
    # The vignette is built, which installs the package once more in a folder
    # of its own: ccache finds the same units there, whatever the folder.
    env = dict(os.environ, CCACHE_NOHASHDIR="true")
    subprocess.run(["R", "CMD", "build", "vanterra"], cwd=out, check=True, env=env)
    tarballs = sorted(out.glob("vanterra_*.tar.gz"))
    if len(tarballs) != 1:
        sys.exit("r-package: R CMD build made no tarball")
    print(tarballs[0])


if __name__ == "__main__":
    main()
