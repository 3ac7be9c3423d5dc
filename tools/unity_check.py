#!/usr/bin/env python3
"""Compiles every folder of the unity build as one unit (syntax only).

The unity build (LORVENHALL_UNITY, CMakeLists.txt) compiles a few files of a
folder together; which ones share a unit changes whenever a file is added. A
folder that compiles as one whole unit compiles however it is cut, so a new
file cannot break a unit it is not in.

    python3 tools/unity_check.py [build-dir] [-j N] [folder-substring...]

Reads the unity units CMake wrote (build-dir/CMakeFiles/<target>.dir/Unity/)
and their compile commands (compile_commands.json); prints the errors of each
folder that fails and exits non-zero if any did.
"""
import concurrent.futures
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile


def main():
    args = sys.argv[1:]
    jobs = 2
    if '-j' in args:
        i = args.index('-j')
        jobs = int(args[i + 1])
        del args[i:i + 2]
    build = args[0] if args and os.path.isdir(args[0]) else 'build'
    if args and args[0] == build:
        args = args[1:]
    wanted = args
    commands = json.load(open(os.path.join(build, 'compile_commands.json')))
    folders = {}  # (target, folder) -> (entry, [included sources])
    # build-dir/CMakeFiles/<target>.dir/Unity/unity_<folder>_<n>_cxx.cxx
    # (or unity/<target>/unity_<n>_cxx.cxx: the units CMakeLists.txt writes itself).
    unit_name = re.compile(r'/(?:CMakeFiles/([^/]+)\.dir/Unity|unity/([^/]+))/unity_(?:(.+)_)?(\d+)_cxx\.cxx$')
    for entry in commands:
        m = unit_name.search(entry['file'])
        if not m:
            continue
        target = m.group(1) or m.group(2)
        folder = m.group(3) or target
        if wanted and not any(w in folder or w in target for w in wanted):
            continue
        with open(entry['file']) as unit:
            included = [line for line in unit if line.startswith('#include')]
        key = (target, folder)
        first, sources = folders.setdefault(key, (entry, []))
        sources.extend(included)
    if not folders:
        sys.exit('no unity units under %s (configured with LORVENHALL_UNITY=ON?)' % build)

    workdir = tempfile.mkdtemp(prefix='unity_check_')

    def check(key):
        entry, sources = folders[key]
        unit = os.path.join(workdir, '%s_%s.cxx' % key)
        with open(unit, 'w') as out:
            out.writelines(sorted(set(sources)))
        command = shlex.split(entry['command'])
        if 'ccache' in os.path.basename(command[0]):
            command = command[1:]
        kept, skip = [], False
        for arg in command:
            if skip:
                skip = False
                continue
            if arg in ('-o', '-MF', '-MT', '-MQ'):
                skip = True
                continue
            if arg in ('-c', '-MD', '-MMD') or arg == entry['file']:
                continue
            kept.append(arg)
        run = subprocess.run(kept + ['-fsyntax-only', unit], cwd=entry['directory'],
                             capture_output=True, text=True)
        return key, len(set(sources)), run.returncode, run.stderr

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for (target, folder), count, code, errors in pool.map(check, sorted(folders)):
            print('%-4s %s %s (%d files)' % ('ok' if code == 0 else 'FAIL', target, folder, count))
            if code != 0:
                failed += 1
                lines = [l for l in errors.splitlines() if 'error' in l]
                print('\n'.join('    ' + l for l in lines[:40]))
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
