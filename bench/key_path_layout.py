#!/usr/bin/env python3
"""Writes src/key_path_functions.txt: the functions a key runs and the static
data it reads and writes, for the linker to lay out side by side.

A key comes after a pause in which the machine did other work, so each page
of code it runs costs a walk of the page tables and each line a fetch from
memory. Spread over the program as the linker places them by default, the
functions of one key touch some 34 pages; laid out together, a dozen.

The program runs under valgrind's lackey in a pseudo-terminal, with a typed
class of 25, and gets measure.py's script of keys (moves over a page, ten
grade entries). Every instruction run, and every address read or written,
between the end of one wait for a key and the start of the next is counted to
the function or the static variable that holds it. They are listed most used
first (by the number of keys that used them, then by the first key that did);
the linker places them in that order at the start of the program's code and
data, and everything else after them. A name the
program no longer has is passed over by the linker, so the file goes stale
gently: run this again after the key path has changed much.

Usage: python3 bench/key_path_layout.py [--binary build/marktally]
"""

import argparse
import bisect
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

import measure as m

SYS_READ = 0
HEADER = """\
# The functions a key runs and the static data it uses, most used first: the
# linker lays them out side by side at the start of the program's code and
# data (--symbol-ordering-file).
# Written by bench/key_path_layout.py from a run of the program; run it again
# after the key path has changed much. Names the program lacks are passed over.
"""


class KeyTrace:
    """Reads lackey's log: the addresses each key's work ran and read or wrote,
    from the read of the terminal that brought the key's bytes to the next
    such read (the time blocked in between runs nothing)."""

    def __init__(self, log):
        self.keys = []
        self.thread = threading.Thread(target=self.read, args=(log,))
        self.thread.start()

    def read(self, log):
        current = None
        pending = False  # a read of the terminal that blocked, until it returns

        def took(line):
            return "Success(0x" in line and "Success(0x0)" not in line

        with open(log, errors="replace") as lines:
            for line in lines:
                if line.startswith("SYSCALL"):
                    if f"]({SYS_READ})" not in line:
                        continue
                    keyed = False
                    if "sys_read ( 0," in line:
                        pending = "[async] ..." in line
                        keyed = not pending and took(line)
                    elif "... [async] -->" in line and pending:
                        pending = False
                        keyed = took(line)
                    if keyed:
                        if current is not None:
                            self.keys.append(current)
                        current = set()
                    continue
                if current is not None and len(line) > 3 and line[:3] in ("I  ", " L ", " S ", " M "):
                    try:
                        current.add(int(line[3:].split(",")[0], 16))
                    except ValueError:
                        pass
        if current is not None:
            self.keys.append(current)


def symbols_of(binary):
    """(start, size, name) of the program's functions and static data, by start."""
    found = []
    listing = subprocess.run(["nm", "-n", "-S", "--defined-only", binary],
                             capture_output=True, text=True, check=True).stdout
    for line in listing.splitlines():
        fields = line.split()
        if len(fields) == 4 and fields[2] in "tTwWiIdDbBrRvV":
            found.append((int(fields[0], 16), max(int(fields[1], 16), 1), fields[3]))
    return sorted(found)


def ordered(binary, keys):
    table = symbols_of(binary)
    starts = [start for start, _, _ in table]
    used, first = {}, {}
    for index, addresses in enumerate(keys):
        names = set()
        for address in addresses:
            at = bisect.bisect_right(starts, address) - 1
            if at >= 0 and address < table[at][0] + table[at][1]:
                names.add(table[at][2])
        for name in names:
            used[name] = used.get(name, 0) + 1
            first.setdefault(name, index)
    return sorted(used, key=lambda name: (-used[name], first[name]))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(here, "..", "build", "marktally"))
    parser.add_argument("--out", default=os.path.join(here, "..", "src", "key_path_functions.txt"))
    args = parser.parse_args()
    valgrind = shutil.which("valgrind")
    if not valgrind:
        sys.exit("key_path_layout.py needs valgrind (apt-get install valgrind)")
    folder = tempfile.mkdtemp(prefix="mkt-layout-")
    log = os.path.join(folder, "lackey.log")
    os.mkfifo(log)
    trace = KeyTrace(log)
    try:
        run = os.path.join(folder, "run")
        os.mkdir(run)
        s = m.Session([valgrind, "--tool=lackey", "--trace-mem=yes", "--trace-syscalls=yes",
                       f"--log-file={log}", os.path.abspath(args.binary)], run)
        s.burst(first_byte=30.0)
        s.press(" ")
        m.type_class(s, 25)
        s.burst(first_byte=5.0)
        s.idle(2.0)  # the recovery copy written and flushed
        for key in (m.LEFT, m.LEFT, m.LEFT):
            s.press(key)
        time.sleep(1.0)
        # A key's work is complete once the next key comes: the script's keys
        # are the ones after the key now being worked on, up to F5.
        begin = len(trace.keys) + 1
        for key in m.FLOOR_SCRIPT:
            os.write(s.master, key.encode("latin-1"))
            s.burst(first_byte=10.0)
        time.sleep(1.0)
        end = len(trace.keys) + 1
        s.press(m.F5)
        s.finish("n\r", timeout=30.0)
        trace.thread.join()
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    names = ordered(args.binary, trace.keys[begin:end])
    with open(args.out, "w") as out:
        out.write(HEADER + "\n".join(names) + "\n")
    print(f"{len(names)} functions and variables from {end - begin} keys into {args.out}")


if __name__ == "__main__":
    main()
