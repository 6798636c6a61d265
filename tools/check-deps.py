#!/usr/bin/python3
"""Checks that tools/install-deps.sh installs everything the builds and the
scripts use, set by set, without a fresh machine: every file under /usr that
a build tree read (the headers in ninja's dependency logs, the CMake files
the tree was configured from, the programs its rules run and the libraries it
links, the programs the project found for its tests) and every program a
script calls must come from a Debian package that the tree's or the script's
set of install-deps.sh names, or that one of those needs (Depends,
Pre-Depends), or that every Debian system has (Essential or Priority
required: a minimal root holds them).

The window set is held to what ./run's own tree reads: that tree is
configured here as ./run configures it (in a temporary folder), and its
objects' headers are read from the GCC tree's dependency log, which built
the same sources. The page's tree is held to the window and page sets, each
stage's tree to its stage's set, ./run to the window set, the other scripts
to every set. Fails naming each package to add and its set, with a few of
the files that need it.

    check-deps.py BUILD_TREE...
"""
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile

TREE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# Where programs are looked for: a fresh system's own folders, not /usr/local.
SYSTEM_PATH = '/usr/sbin:/usr/bin:/sbin:/bin'
# The scripts whose programs are checked (the tree's shell scripts and ./test).
SCRIPT_GLOBS = ['run', 'test', '.ci/run', 'tools/*.sh', 'tests/*.sh', 'cmake/*.sh', 'r/**/*.sh']
PYTHON_GLOBS = ['tools/*.py', 'tests/*.py']
SHELL_WORDS = set('''
  if then else elif fi for while until do done case esac in function select time coproc
  echo printf read cd pwd export local declare typeset readonly unset shift set trap exit return
  source . eval exec wait kill true false test [ [[ ]] ]] command type builtin hash alias
  break continue let getopts umask ulimit shopt jobs fg bg disown caller mapfile readarray
'''.split())


# The set of install-deps.sh each build tree of ./test is held to (by its
# folder's name), the sets the page's own tree is held to, and the sets of the
# scripts that are not held to every set.
TREE_SETS = {'build-test': ['gcc'], 'build-asan': ['clang'], 'build-portable': ['portable'],
             'build-tsan': ['tsan'], 'build-aarch64': ['cross'], 'build-wasm': ['cross'], 'build-fuzz': ['fuzz']}
PAGE_SETS = ['window', 'page']
SCRIPT_SETS = {'run': ['window'], 'tools/r-check.sh': ['r'], 'tools/cross-test.sh': ['cross'],
               '.ci/run': ['ci']}
# How ./run configures its tree (without the page, which ./run --page adds).
RUN_CONFIGURE = ['-G', 'Ninja', '-DCMAKE_BUILD_TYPE=RelWithDebInfo', '-DVANTERRA_BUILD_TESTS=OFF',
                 '-DVANTERRA_BUILD_PAGE=OFF']


def named_packages(sets):
    out = subprocess.run([os.path.join(TREE, 'tools/install-deps.sh'), '--list'] + sets, check=True,
                         capture_output=True, text=True).stdout
    return set(out.split())


def installed_packages():
    """name -> (depends as lists of alternatives, essential or required); and
    virtual name -> providers."""
    fmt = '${Package}\t${Status}\t${Essential}\t${Priority}\t${Pre-Depends}\t${Depends}\t${Provides}\n'
    out = subprocess.run(['dpkg-query', '-W', '-f=' + fmt], check=True, capture_output=True, text=True).stdout
    packages, providers = {}, {}
    for line in out.splitlines():
        name, status, essential, priority, pre, deps, provides = line.split('\t')
        if not status.endswith(' installed'):
            continue
        alternatives = [[re.sub(r'[\s(:].*', '', alt.strip()) for alt in dep.split('|')]
                        for dep in (pre + ',' + deps).split(',') if dep.strip()]
        packages[name] = (alternatives, essential == 'yes' or priority == 'required')
        for p in provides.split(','):
            if p.strip():
                providers.setdefault(re.sub(r'[\s(:].*', '', p.strip()), []).append(name)
    return packages, providers


def closure(roots, packages, providers):
    """Every installed package the roots need, the roots among them."""
    seen, todo = set(), list(roots)
    while todo:
        name = todo.pop()
        for real in [name] if name in packages else providers.get(name, []):
            if real in seen:
                continue
            seen.add(real)
            for alternatives in packages[real][0]:
                todo.extend(a for a in alternatives if a in packages or a in providers)
    return seen


def file_owners():
    """Path -> packages, from dpkg's own file lists (what dpkg -S reads)."""
    owners = {}
    for listing in glob.glob('/var/lib/dpkg/info/*.list'):
        package = os.path.basename(listing)[:-len('.list')].split(':')[0]
        with open(listing, encoding='utf-8', errors='replace') as f:
            for path in f:
                owners.setdefault(path.rstrip('\n'), set()).add(package)
    return owners


def owner_of(path, owners):
    """The packages holding path: as named, under its other name on a merged
    /usr (/lib and /usr/lib), or where its links lead."""
    for candidate in (path, os.path.realpath(path)):
        for name in (candidate, re.sub(r'^/usr(?=/(lib|lib64|bin|sbin)/)', '', candidate),
                     re.sub(r'^/(?=(lib|lib64|bin|sbin)/)', '/usr/', candidate)):
            if name in owners:
                return owners[name]
    return None


def compiled_headers(folder, objects=None):
    """The files under /usr that compiling read, by ninja's dependency log:
    each object's, or those of the objects named (paths in the tree)."""
    deps = subprocess.run(['ninja', '-C', folder, '-t', 'deps'], check=True, capture_output=True, text=True).stdout
    files, current = set(), None
    for line in deps.splitlines():
        if line and not line.startswith(' '):
            current = line.split(':', 1)[0]
        elif line.startswith('    /usr/') and (objects is None or current in objects):
            files.add(line.strip())
    return files


def configured_files(folder, found_programs=True):
    """The files under /usr that configuring one ninja tree read, that its
    rules run and that it links, with what needs each; and the programs it
    found for its tests (VANTERRA_CHROMIUM ...), unless told not to."""
    what = os.path.relpath(folder, TREE)
    files = {}
    with open(os.path.join(folder, 'build.ninja'), encoding='utf-8') as f:
        text = f.read().replace('$\n', ' ')
    rules = os.path.join(folder, 'CMakeFiles/rules.ninja')
    if os.path.exists(rules):
        with open(rules, encoding='utf-8') as f:
            text += f.read()
    read = re.search(r'^build build\.ninja: RERUN_CMAKE [^\n]*', text, re.M)
    for line, kind in ([(read.group(0), 'configuring')] if read else []) + \
            [(m, 'its rules') for m in re.findall(r'^\s*command = ([^\n]*)', text, re.M)] + \
            [(m, 'linking') for m in re.findall(r'^\s*LINK_LIBRARIES = ([^\n]*)', text, re.M)]:
        for path in re.findall(r'(?<![\w/.-])/usr/[^\s;:"\']+', line):
            files.setdefault(path, f'{what} ({kind})')
    cache = os.path.join(folder, 'CMakeCache.txt')
    if found_programs and os.path.exists(cache):
        with open(cache, encoding='utf-8') as f:
            for m in re.finditer(r'^VANTERRA_\w+:FILEPATH=(/usr/\S+)$', f.read(), re.M):
                files.setdefault(m.group(1), what + ' (CMakeCache.txt)')
    return files


def tree_files(tree):
    """(sets, {file under /usr: what read it}) for each ninja tree in a build
    tree: the tree itself and the page's tree inside it."""
    groups = []
    for ninja in sorted(glob.glob(os.path.join(tree, '**/build.ninja'), recursive=True)):
        folder = os.path.dirname(ninja)
        what = os.path.relpath(folder, TREE)
        sets = TREE_SETS.get(os.path.basename(os.path.normpath(tree)), ['all'])
        if os.path.basename(folder) == 'web-page':
            sets = PAGE_SETS
        files = configured_files(folder)
        if os.path.exists(os.path.join(folder, '.ninja_deps')):
            for path in compiled_headers(folder):
                files.setdefault(path, what + ' (compiling)')
        groups.append((sets, files))
    return groups


def run_tree_files(built_tree):
    """The files under /usr that ./run's tree reads: configured here as ./run
    configures it, its objects' headers from a tree that built them."""
    with tempfile.TemporaryDirectory(prefix='check-deps-run.') as folder:
        subprocess.run(['cmake', '-S', TREE, '-B', folder] + RUN_CONFIGURE, check=True, capture_output=True)
        files = {p: w.replace(os.path.relpath(folder, TREE), "./run's tree")
                 for p, w in configured_files(folder, found_programs=False).items()}
        deps = subprocess.run(['ninja', '-C', folder, '-t', 'targets', 'all'], check=True, capture_output=True,
                              text=True).stdout
        objects = {line.split(':', 1)[0] for line in deps.splitlines() if line.split(':', 1)[0].endswith('.o')}
    for path in compiled_headers(built_tree, objects):
        files.setdefault(path, "./run's tree (compiling, as " + os.path.relpath(built_tree, TREE) + ' did)')
    return files


def without_here_documents(text):
    """The script without the bodies of its here-documents (text, not commands)."""
    lines, out, end = text.split('\n'), [], None
    for line in lines:
        if end is not None:
            if line.strip() == end:
                end = None
            out.append('')
            continue
        out.append(line)
        m = re.search(r'(?<!<)<<-?(?!<)\s*[\'"]?(\w+)[\'"]?', line)
        if m:
            end = m.group(1)
    return '\n'.join(out)


def code_of_shell(text):
    """The script with comments dropped and quoted text blanked, but the
    commands inside $(...) kept."""
    text = without_here_documents(text)
    out, quote, depth_in_quote = [], None, []
    i = 0
    while i < len(text):
        c = text[i]
        if quote == "'":
            if c == "'":
                quote = None
            out.append(' ' if c != '\n' else c)
        elif quote == '"' and not depth_in_quote:
            if c == '\\':
                i += 1
            elif c == '"':
                quote = None
            elif text.startswith('$(', i):
                depth_in_quote.append(0)
                out.append('$(')
                i += 1
            else:
                out.append(' ' if c != '\n' else c)
        else:
            if c == '#' and (i == 0 or text[i - 1] in ' \t\n;'):
                while i < len(text) and text[i] != '\n':
                    i += 1
                continue
            if c in '\'"':
                quote = c
                out.append(' ')
            else:
                if depth_in_quote:
                    if c == '(':
                        depth_in_quote[-1] += 1
                    elif c == ')':
                        if depth_in_quote[-1] == 0:
                            depth_in_quote.pop()
                        else:
                            depth_in_quote[-1] -= 1
                out.append(c)
        i += 1
    return ''.join(out)


def shell_programs(path):
    """The programs a shell script calls: the first word of each command, and
    those after env, exec, xargs, timeout, command -v; absolute /usr paths."""
    with open(path, encoding='utf-8') as f:
        text = f.read()
    functions = set(re.findall(r'^\s*([A-Za-z_][\w-]*)\s*\(\)', text, re.M))
    code = re.sub(r'\$?\(\([^()]*\)\)', ' ', code_of_shell(text))  # arithmetic
    found = set(re.findall(r'(/usr/s?bin/[\w.+-]+)', text))
    for command in re.split(r'\|\|?|&&|;|\$\(|`|\(|\)|\{|\}|\n|&', code):
        words = command.split()
        while words and (re.match(r'^[A-Za-z_]\w*(\[[^]]*\])?\+?=', words[0]) or
                         words[0] in ('then', 'do', 'else', 'elif', 'if', 'while', 'until', '!', 'time')):
            words.pop(0)
        while words and words[0] in ('exec', 'env', 'xargs', 'timeout', 'command', 'sudo', 'nice'):
            words.pop(0)
            while words and (words[0].startswith('-') or re.match(r'^\w+=', words[0]) or words[0].isdigit()):
                words.pop(0)
        if words and re.fullmatch(r'[A-Za-z][\w.+-]*', words[0]) and words[0] not in SHELL_WORDS | functions:
            program = shutil.which(words[0], path=SYSTEM_PATH)
            if program:
                found.add(program)
    return found


def python_modules(scripts):
    """The files of the modules the Python scripts import from outside the
    tree, each with a script that imports it (one interpreter finds them all)."""
    importers = {}
    for path in scripts:
        with open(path, encoding='utf-8') as f:
            for name in re.findall(r'^\s*(?:import|from)\s+([A-Za-z_]\w*)', f.read(), re.M):
                if not glob.glob(os.path.join(TREE, '**', name + '.py'), recursive=True):
                    importers.setdefault(name, os.path.relpath(path, TREE))
    finder = ('import importlib, sys\n'
              'for name in sys.argv[1:]:\n'
              '    try:\n'
              '        print(name, getattr(importlib.import_module(name), "__file__", None) or "built in")\n'
              '    except Exception:\n'
              '        print(name, "-")\n')
    out = subprocess.run(['/usr/bin/python3', '-c', finder] + sorted(importers), check=True, capture_output=True,
                         text=True).stdout
    found = {}
    for line in out.splitlines():
        name, file = line.split(' ', 1)
        if file == '-':
            found[f'python3 module {name} (not importable by /usr/bin/python3)'] = importers[name]
        elif file.startswith('/usr/'):
            found[file] = importers[name]
    return found


def main():
    trees = [t for t in sys.argv[1:] if glob.glob(os.path.join(t, '**/.ninja_deps'), recursive=True)]
    if not trees:
        sys.exit('check-deps: no build tree with a ninja dependency log given: build first (' +
                 ' '.join(sys.argv[1:]) + ')')
    packages, providers = installed_packages()
    named = named_packages(['all'])
    unknown = sorted(n for n in named if n not in packages and n not in providers)
    if unknown:
        sys.exit('check-deps: install-deps.sh names packages not installed here: ' + ' '.join(unknown) +
                 ' (run tools/install-deps.sh)')
    base = {n for n, (_, essential) in packages.items() if essential}
    have = {}  # sets -> the packages they bring

    def brought_by(sets):
        key = ' '.join(sets)
        if key not in have:
            have[key] = closure(named_packages(sets) | base, packages, providers)
        return have[key]

    needed = {}  # (sets, path) -> what needs it
    for tree in trees:
        for sets, files in tree_files(tree):
            for path, what in files.items():
                needed.setdefault((tuple(sets), path), what)
    # The GCC tree (or the first given) compiled the sources ./run's tree holds.
    built = next((t for t in trees if os.path.basename(os.path.normpath(t)) == 'build-test'), trees[0])
    for path, what in run_tree_files(built).items():
        needed.setdefault((('window',), path), what)
    for pattern in SCRIPT_GLOBS:
        for script in glob.glob(os.path.join(TREE, pattern), recursive=True):
            name = os.path.relpath(script, TREE)
            for program in shell_programs(script):
                needed.setdefault((tuple(SCRIPT_SETS.get(name, ['all'])), program), name)
    python_scripts = [s for pattern in PYTHON_GLOBS for s in glob.glob(os.path.join(TREE, pattern))]
    for module, script in python_modules(python_scripts).items():
        needed.setdefault((('gcc',) if script.startswith('tests/') else ('all',), module), script)

    owners = file_owners()
    missing, unowned = {}, []
    for (sets, path), what in sorted(needed.items()):
        if not path.startswith('/'):
            unowned.append(f'{path}, for {what}')
            continue
        holders = owner_of(path, owners)
        if holders is None:
            unowned.append(f'{path}, for {what}')
        elif not holders & brought_by(list(sets)):
            missing.setdefault((' or '.join(sorted(holders)), ' '.join(sets)), []).append(f'{path} ({what})')
    for (package, sets), paths in sorted(missing.items()):
        shown = '; '.join(paths[:3]) + (f'; and {len(paths) - 3} more' if len(paths) > 3 else '')
        print(f'check-deps: add {package} to tools/install-deps.sh (the set {sets}): it holds {shown}',
              file=sys.stderr)
    for line in unowned:
        print(f'check-deps: from no Debian package: {line}', file=sys.stderr)
    if missing or unowned:
        sys.exit(1)
    counts = ', '.join(f'{key} {len(brought)}' for key, brought in sorted(have.items()))
    print(f'check-deps: {len(needed)} files and programs, each from a package its set of install-deps.sh '
          f'brings (or every Debian system has); packages by set: {counts}')


if __name__ == '__main__':
    main()
