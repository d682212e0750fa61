#!/usr/bin/env python3
"""Counts what in src/ is over the size limits: functions, through clang-tidy's
readability-function-size on the compile database, and folders.

    tools/sizes.py [-p build] [--lines 60] [--parameters 5] [--allowed 3] [--files 16]
                   [--file-lines 450]

Lists every function with more than --parameters parameters, every one longer
than --lines lines (the body, blank lines and comments included) and every
folder of src/ with more than --files files and every file of src/ longer than
--file-lines lines, and fails when more than
--allowed functions take too many parameters or anything else is over.
"""

import argparse
import concurrent.futures
import json
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WARNING = re.compile(r"^(?P<file>[^:]+):(?P<line>\d+):\d+: warning: function '(?P<name>[^']+)'")
NOTE = re.compile(r"^[^:]+:\d+:\d+: note: (?P<count>\d+) (?P<what>lines|parameters)\b")


def run_one(clang_tidy, build, source, lines, parameters):
    config = json.dumps({
        "Checks": "-*,readability-function-size",
        "CheckOptions": [
            {"key": "readability-function-size.LineThreshold", "value": str(lines)},
            {"key": "readability-function-size.ParameterThreshold", "value": str(parameters)},
        ],
    })
    result = subprocess.run(
        [clang_tidy, "-p", build, "--quiet", "--config=" + config,
         "--header-filter=" + re.escape(os.path.join(ROOT, "src")) + "/.*",
         "--extra-arg=-Wno-unknown-warning-option", source],
        capture_output=True, text=True, check=False)
    found = {}
    where = None
    for line in result.stdout.splitlines():
        warning = WARNING.match(line)
        if warning:
            where = (os.path.relpath(warning["file"], ROOT), int(warning["line"]), warning["name"])
            found.setdefault(where, {})
            continue
        note = NOTE.match(line)
        if note and where:
            found[where][note["what"]] = int(note["count"])
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("-p", dest="build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--lines", type=int, default=60)
    parser.add_argument("--parameters", type=int, default=5)
    parser.add_argument("--allowed", type=int, default=3,
                        help="functions that may take more than --parameters")
    parser.add_argument("--files", type=int, default=16, help="files a folder of src/ may hold")
    parser.add_argument("--file-lines", type=int, default=450, help="lines a file of src/ may hold")
    parser.add_argument("--clang-tidy", default="clang-tidy")
    args = parser.parse_args()

    with open(os.path.join(args.build, "compile_commands.json")) as f:
        database = json.load(f)
    src = os.path.join(ROOT, "src") + os.sep
    sources = sorted({entry["file"] for entry in database if entry["file"].startswith(src)})

    found = {}
    with concurrent.futures.ThreadPoolExecutor(os.cpu_count()) as pool:
        jobs = [pool.submit(run_one, args.clang_tidy, args.build, s, args.lines, args.parameters)
                for s in sources]
        for job in jobs:
            for where, counts in job.result().items():
                found.setdefault(where, {}).update(counts)

    wide = sorted(w for w, c in found.items() if "parameters" in c)
    long = sorted(w for w, c in found.items() if "lines" in c)
    print(f"Functions over {args.parameters} parameters: {len(wide)} (at most {args.allowed})")
    for where in wide:
        print(f"  {where[0]}:{where[1]} {where[2]}: {found[where]['parameters']}")
    print(f"Functions over {args.lines} lines: {len(long)} (none)")
    for where in long:
        print(f"  {where[0]}:{where[1]} {where[2]}: {found[where]['lines']}")
    folders = {}
    for name in sorted(os.listdir(src)):
        if os.path.isdir(os.path.join(src, name)):
            folders[name] = len(os.listdir(os.path.join(src, name)))
    full = [name for name, count in folders.items() if count > args.files]
    print(f"Folders of src/ over {args.files} files: {len(full)} (none)")
    for name in full:
        print(f"  src/{name}/: {folders[name]}")
    tall = []
    for folder, _, names in sorted(os.walk(src)):
        for name in sorted(names):
            path = os.path.join(folder, name)
            with open(path, encoding="utf-8", errors="replace") as f:
                count = sum(1 for _ in f)
            if count > args.file_lines:
                tall.append((os.path.relpath(path, ROOT), count))
    print(f"Files of src/ over {args.file_lines} lines: {len(tall)} (none)")
    for path, count in tall:
        print(f"  {path}: {count}")
    return 0 if len(wide) <= args.allowed and not long and not full and not tall else 1


if __name__ == "__main__":
    sys.exit(main())
