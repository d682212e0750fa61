#!/usr/bin/env python3
"""Measures marktally as a teacher's terminal sees it, beside two peers.

Each program runs in a pseudo-terminal of 80 x 25 (TERM=xterm-256color) in a
fresh temporary folder that is also its HOME. Rounds are interleaved: one run
of marktally, one of sc, one of nano, then again, so a slow moment of the
machine falls on all three alike.

Output is read in bursts: a burst starts with the first byte after a key (or
after the spawn) and ends when no byte has come for QUIET seconds; its end is
the time of its last byte. Times are wall clock (time.perf_counter). CPU is
the first field of /proc/PID/schedstat (nanoseconds run, user and kernel);
wake-ups are its third field (timeslices run). The whole-run CPU and peak
memory also come from the child's resource usage (wait4).

Against the floor (bench/floor.c, compiled here with cc): a C program that
answers each read of keys with one write of just the cells they change (the
cursor's old and new cell, the digits typed). The same script of keys goes
to marktally and to the floor in each round, for CPU and bytes per key; the
one-row scroll of the grid is set beside nano's and sc's scrolled line.

A full class (bench/full_class.h, written by marktally_full_class beside the
program) is loaded through the File menu for the peak memory with it on the
screen, set beside sc's, and loaded and saved in a subject folder of 1,200
files and in one with only the class, in alternate order each round.

Usage: python3 bench/measure.py [--runs N] [--idle-runs N] [--binary PATH]
                                [--floor-only] [--memory-only] [--before PATH]
"""

import argparse
import fcntl
import os
import resource
import select
import signal
import shutil
import statistics
import subprocess
import struct
import sys
import tempfile
import termios
import time

QUIET = 0.020        # a burst ends after this long without output
FIRST_BYTE = 1.0     # how long a key may take to answer at all
IDLE_SECONDS = 5.0

# xterm keys in keypad-transmit mode, which all three programs switch on.
UP, DOWN, RIGHT, LEFT = "\x1bOA", "\x1bOB", "\x1bOC", "\x1bOD"
HOME, END = "\x1bOH", "\x1bOF"
F1, F2, F3, F5 = "\x1bOP", "\x1bOQ", "\x1bOR", "\x1b[15~"
ESC, ENTER = "\x1b", "\r"


def schedstat(pid):
    with open(f"/proc/{pid}/schedstat") as f:
        run_ns, _, slices = (int(x) for x in f.read().split()[:3])
    return run_ns, slices


def wchar(pid):
    """Bytes the process has passed to write calls (the terminal's and the files')."""
    with open(f"/proc/{pid}/io") as f:
        for line in f:
            if line.startswith("wchar:"):
                return int(line.split()[1])
    return 0


def vm_hwm_kb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    return 0


class Session:
    """One program in its own pseudo-terminal."""

    def __init__(self, argv, folder, extra_env=None):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
        env = {"TERM": "xterm-256color", "HOME": folder, "PATH": os.environ.get("PATH", ""),
               "LANG": "C.UTF-8", "LC_ALL": "C.UTF-8", **(extra_env or {})}
        slave_path = os.ttyname(slave)
        # The child opens the terminal after setsid, which makes it its
        # controlling terminal, as a login shell's child would have it.
        actions = [(os.POSIX_SPAWN_OPEN, 0, slave_path, os.O_RDWR, 0),
                   (os.POSIX_SPAWN_DUP2, 0, 1), (os.POSIX_SPAWN_DUP2, 0, 2),
                   (os.POSIX_SPAWN_CLOSE, master), (os.POSIX_SPAWN_CLOSE, slave)]
        old = os.getcwd()
        os.chdir(folder)
        self.spawned = time.perf_counter()
        self.pid = os.posix_spawn(argv[0], argv, env, file_actions=actions, setsid=True)
        os.chdir(old)
        os.close(slave)
        self.master = master
        self.status = None
        self.rusage = None

    def burst(self, first_byte=FIRST_BYTE):
        """Reads one burst: (bytes, time of its last byte or None, data)."""
        data = bytearray()
        last = None
        deadline = time.perf_counter() + first_byte
        while True:
            now = time.perf_counter()
            wait = (last + QUIET - now) if last is not None else (deadline - now)
            if wait <= 0:
                break
            ready, _, _ = select.select([self.master], [], [], wait)
            if not ready:
                continue
            try:
                chunk = os.read(self.master, 65536)
            except OSError:  # the program ended and closed the terminal
                break
            if not chunk:
                break
            data += chunk
            last = time.perf_counter()
        return len(data), last, bytes(data)

    def drain(self):
        self.burst(first_byte=QUIET)

    def press(self, keys):
        """One key (or a short key string): (bytes, latency s, cpu s, data)."""
        cpu0, _ = schedstat(self.pid)
        sent = time.perf_counter()
        os.write(self.master, keys.encode("latin-1"))
        count, last, data = self.burst()
        cpu1, _ = schedstat(self.pid)
        latency = (last - sent) if last is not None else None
        return count, latency, (cpu1 - cpu0) / 1e9, data

    def paste(self, text):
        """Writes the text at once, as a terminal passes on a paste, reading the
        output meanwhile; returns the CPU seconds until the output settles."""
        data = text.encode("latin-1")
        cpu0, _ = schedstat(self.pid)
        while data:
            readable, writable, _ = select.select([self.master], [self.master], [], 1.0)
            if readable:
                os.read(self.master, 65536)
            if writable:
                data = data[os.write(self.master, data[:4096]):]
        self.burst(first_byte=2.0)
        cpu1, _ = schedstat(self.pid)
        return (cpu1 - cpu0) / 1e9

    def idle(self, seconds=IDLE_SECONDS):
        """CPU share and wake-ups a second while nobody types."""
        self.drain()
        cpu0, slices0 = schedstat(self.pid)
        start = time.perf_counter()
        extra = 0
        while time.perf_counter() - start < seconds:
            ready, _, _ = select.select([self.master], [], [],
                                        seconds - (time.perf_counter() - start))
            if ready:
                extra += len(os.read(self.master, 65536))
        elapsed = time.perf_counter() - start
        cpu1, slices1 = schedstat(self.pid)
        return (cpu1 - cpu0) / 1e9 / elapsed, (slices1 - slices0) / elapsed, extra

    def finish(self, keys=None, timeout=3.0):
        """Ends the program (with keys if given, else SIGKILL) and reaps it."""
        if keys:
            os.write(self.master, keys.encode("latin-1"))
        deadline = time.perf_counter() + timeout
        while time.perf_counter() < deadline:
            pid, status, usage = os.wait4(self.pid, os.WNOHANG)
            if pid:
                self.status, self.rusage = status, usage
                break
            self.drain()
        else:
            # sc ignores SIGTERM; what is left to measure is only the usage.
            os.kill(self.pid, signal.SIGKILL)
            _, self.status, self.rusage = os.wait4(self.pid, 0)
        os.close(self.master)


class Figures:
    """Samples by name, for one program."""

    def __init__(self):
        self.samples = {}

    def add(self, name, value):
        if value is not None:
            self.samples.setdefault(name, []).append(value)

    def get(self, name):
        return self.samples.get(name, [])


def percentile(values, p):
    ordered = sorted(values)
    k = (len(ordered) - 1) * p / 100
    lo = int(k)
    hi = min(lo + 1, len(ordered) - 1)
    return ordered[lo] + (ordered[hi] - ordered[lo]) * (k - lo)


def record_key(fig, kind, result):
    count, latency, cpu, _ = result
    fig.add(f"{kind} bytes", count)
    fig.add(f"{kind} latency", latency)
    fig.add(f"{kind} cpu", cpu)


def record_start(fig, s):
    """The first burst of a program just spawned: its time, CPU and bytes."""
    count, last, _ = s.burst(first_byte=5.0)
    fig.add("start-up to title wall", last - s.spawned if last else None)
    fig.add("start-up to title cpu", schedstat(s.pid)[0] / 1e9)
    fig.add("start-up to title bytes", count)


def record_idle(fig, s, screen):
    cpu, wakes, _ = s.idle()
    fig.add(f"idle cpu {screen}", cpu)
    fig.add(f"idle wake-ups {screen}", wakes)


def type_class(s, students):
    """Types a class on the main screen: the students' names, g1 and g2 of
    the first 20; the cursor back at the top of g2."""
    setup = "".join(f"Last{r}\rFirst{r}\r" for r in range(1, students + 1))
    setup += HOME + RIGHT + RIGHT + "".join(f"{60 + r}\r" for r in range(1, 21))
    setup += HOME + RIGHT + "".join(f"{70 + r}\r" for r in range(1, 21)) + HOME
    os.write(s.master, setup.encode())
    s.burst(first_byte=2.0)


def session_with_class(binary, folder, students, extra_env=None):
    """The program started in folder, past its title, with a typed class."""
    s = Session([binary], folder, extra_env)
    s.burst(first_byte=5.0)
    s.press(" ")
    type_class(s, students)
    return s


def run_marktally(binary, fig, idle):
    folder = tempfile.mkdtemp(prefix="mkt-measure-")
    try:
        s = Session([binary], folder)
        record_start(fig, s)
        cpu0 = schedstat(s.pid)[0]
        sent = time.perf_counter()
        os.write(s.master, b" ")
        count, last, _ = s.burst()
        fig.add("title key to main screen wall", last - sent if last else None)
        fig.add("title key to main screen cpu", (schedstat(s.pid)[0] - cpu0) / 1e9)
        fig.add("main screen bytes", count)
        if idle:
            record_idle(fig, s, "main")
        # A class to move over: 20 named students, two columns of grades.
        type_class(s, 20)
        s.drain()
        # Back from g2 to the last names; then moves over rows 1 to 20 and back.
        for key in (LEFT, LEFT, LEFT):
            s.press(key)
        for key in [DOWN] * 19 + [UP] * 19:
            record_key(fig, "cursor move (names)", s.press(key))
        s.press(RIGHT)
        s.press(RIGHT)
        # Over the grades: down and up g1, then across the page.
        for key in [DOWN] * 19 + [UP] * 19 + [RIGHT] * 7 + [LEFT] * 7:
            record_key(fig, "cursor move (grades)", s.press(key))
        for _ in range(3):
            for key in [RIGHT] * 7:
                s.press(key)
            record_key(fig, "page change", s.press(RIGHT))
            record_key(fig, "page change", s.press(LEFT))
            for key in [LEFT] * 7:
                s.press(key)
            record_key(fig, "Home / End", s.press(END))
            record_key(fig, "Home / End", s.press(HOME))
        for menu in (F1, F2, F3):
            for _ in range(2):
                record_key(fig, "menu open", s.press(menu))
                record_key(fig, "menu close (Esc)", s.press(ESC))
        # A grade entry: two digits and Enter, on the empty g3 of row 1 (a
        # filled cell would first ask whether to change it).
        s.press(RIGHT)
        s.press(RIGHT)
        entry = [s.press(k) for k in ("8", "7", ENTER)]
        fig.add("grade entry bytes", sum(r[0] for r in entry))
        fig.add("grade entry cpu", sum(r[2] for r in entry))
        fig.add("grade entry Enter latency", entry[2][1])
        if idle:
            # The entry wrote the recovery copy; one timed wake-up flushes it
            # to the disk, and after that the program sleeps again.
            _, wakes, _ = s.idle(2.0)
            fig.add("wake-ups after entry", wakes * 2.0)
            record_idle(fig, s, "after entry")
            s.press(F1)
            record_idle(fig, s, "menu")
            s.press(ESC)
            _, _, _, data = s.press(F3)
            _, _, _, data = s.press(ENTER)
            if b"Press Esc when done" in data:
                record_idle(fig, s, "editor")
            s.press(ESC)
            s.drain()
        fig.add("peak memory kB", vm_hwm_kb(s.pid))
        s.press(F5)
        s.finish("n\r")
        if s.rusage:
            fig.add("whole run cpu", s.rusage.ru_utime + s.rusage.ru_stime)
            fig.add("whole run maxrss kB", s.rusage.ru_maxrss)
        # Again in the same folder: the settings file now exists, as it does
        # on every start but a teacher's first.
        s = Session([binary], folder)
        _, last, _ = s.burst(first_byte=5.0)
        fig.add("warm start-up to title wall", last - s.spawned if last else None)
        fig.add("warm start-up to title cpu", schedstat(s.pid)[0] / 1e9)
        s.press(" ")
        s.finish(F5)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def stored(folder):
    """The bytes the recovery copies in the folder hold: each file up to its
    last byte that is not zero (the pages mapped after a slot's end are
    zeros until its records are stored in them)."""
    at = os.path.join(folder, ".marktally", "recovery")
    total = 0
    for name in os.listdir(at) if os.path.isdir(at) else []:
        with open(os.path.join(at, name), "rb") as f:
            total += len(f.read().rstrip(b"\0"))
    return total


def run_grade_entries(binary, fig, copy):
    """Grade entries with the recovery copy on (copy) or off (the same binary,
    MARKTALLY_NO_RECOVERY=1), on the typed class: ten entries at full speed
    for the CPU per key, then a burst of 40 typed one after another, for the
    bytes that reach the recovery folder (the process's written bytes less
    those the terminal read, and what the slots grew by through their mapped
    pages, which no write call counts), the flushes after it included."""
    folder = tempfile.mkdtemp(prefix="mkt-entry-")
    tag = "on" if copy else "off"
    try:
        s = session_with_class(binary, folder, 20,
                               None if copy else {"MARKTALLY_NO_RECOVERY": "1"})
        s.idle(1.0)  # the copy written and flushed
        for key in (LEFT, LEFT, LEFT, RIGHT, RIGHT, RIGHT, RIGHT):  # to g3 of row 1
            s.press(key)
        for _ in range(10):
            written, held = wchar(s.pid), stored(folder)
            entry = [s.press(k) for k in ("8", "7", ENTER)]
            fig.add(f"entry cpu {tag}", sum(r[2] for r in entry))
            fig.add(f"entry latency {tag}", entry[2][1])
            fig.add(f"entry recovery bytes {tag}", wchar(s.pid) - written -
                    sum(r[0] for r in entry) + stored(folder) - held)
        s.press(HOME)
        s.press(RIGHT)  # g4 of row 1
        s.idle(1.0)
        written, held = wchar(s.pid), stored(folder)
        shown = 0
        for r in range(1, 41):
            for k in (str(50 + r // 10), str(r % 10), ENTER):
                shown += s.press(k)[0]
        s.idle(2.0)  # the flushes after the burst
        fig.add(f"burst recovery bytes per grade {tag}",
                (wchar(s.pid) - written - shown + stored(folder) - held) / 40)
        s.press(F5)
        s.finish("n\r")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_first_change_after_load(binary, fig, copy, rounds=5):
    """The first change after a Load, with the recovery copy on (copy) or off:
    a class of 20 students saved as MATH 1 ALG1, then loaded again and again
    (its change answered "n" to Changes Not Saved), each time 87 Enter in the
    empty g3 of row 1: the CPU and latency of that Enter, which makes the
    change, and the pause after it, in which the copy may be completed."""
    folder = tempfile.mkdtemp(prefix="mkt-first-")
    tag = "on" if copy else "off"
    try:
        s = session_with_class(binary, folder, 20,
                               None if copy else {"MARKTALLY_NO_RECOVERY": "1"})
        for key in (F1, DOWN, DOWN, DOWN, ENTER, "MATH\r", "1\r", "ALG1\r"):  # Save As
            s.press(key)
        s.idle(0.5)
        for round_ in range(rounds):
            # Load File, the answers it remembers taken with Enter.
            for key in [F1, DOWN, ENTER] + (["n", ENTER] if round_ else []) + [ENTER] * 3:
                s.press(key)
            s.idle(0.5)
            for key in (RIGHT, RIGHT, RIGHT, "8", "7"):  # to g3 of row 1
                s.press(key)
            _, latency, cpu, data = s.press(ENTER)
            if b"87" not in data:
                sys.exit("the first change after a Load did not show 87")
            fig.add(f"first change cpu {tag}", cpu)
            fig.add(f"first change latency {tag}", latency)
            s.idle(0.5)  # the pause: the copy flushed (and written whole)
        s.press(F5)
        s.finish("n\r")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_paste(binary, fig):
    """CPU per key of a pasted run of grades, short and long: the same keys
    again and again (each grade replaces the one in the bottom cell of g1:
    8, y to the question, Enter, 7, Enter), so only the length differs."""
    folder = tempfile.mkdtemp(prefix="mkt-paste-")
    try:
        s = Session([binary], folder)
        s.burst(first_byte=5.0)
        s.press(" ")
        s.press(RIGHT)
        s.press(RIGHT)
        s.paste("87\r" * 40)
        for grades in (100, 10000):
            keys = "8y\r7\r" * grades
            fig.add(f"paste of {grades} grades cpu per key", s.paste(keys) / len(keys))
        s.press(F5)
        s.finish("n\r")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


# Moves over a page and ten grade entries, from the last name of student 1:
# down and up the names, over to g1, down and up it and across the page and
# back, then 87 Enter in the empty g3 of students 1 to 10.
FLOOR_SCRIPT = ([DOWN] * 19 + [UP] * 19 + [RIGHT] * 2 + [DOWN] * 19 + [UP] * 19 + [RIGHT] * 7
                + [LEFT] * 7 + [RIGHT] * 2 + ["8", "7", ENTER] * 10)
SCROLLS = 3  # one-row scrolls measured each way


def record_script(fig, s):
    """CPU and bytes per key of the floor's script of keys."""
    cpu = count = 0
    for key in FLOOR_SCRIPT:
        result = s.press(key)
        count += result[0]
        cpu += result[2]
    fig.add("script cpu per key", cpu / len(FLOOR_SCRIPT))
    fig.add("script bytes per key", count / len(FLOOR_SCRIPT))


def run_marktally_script(binary, fig):
    """The floor's script on a class of 25 students (names, g1 and g2 of the
    first 20), then the grid scrolled by one row past student 20 and back."""
    folder = tempfile.mkdtemp(prefix="mkt-floor-")
    try:
        s = session_with_class(binary, folder, 25)
        s.idle(1.0)  # the recovery copy written and flushed
        for key in (LEFT, LEFT, LEFT):
            s.press(key)
        record_script(fig, s)
        s.press(HOME)
        for key in [DOWN] * 19:
            s.press(key)
        for key in [DOWN] * SCROLLS:
            fig.add("one-row scroll bytes", s.press(key)[0])
        for key in [UP] * 19:
            s.press(key)
        for key in [UP] * SCROLLS:
            fig.add("one-row scroll bytes", s.press(key)[0])
        s.press(F5)
        s.finish("n\r")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_floor(floor, fig):
    folder = tempfile.mkdtemp(prefix="floor-")
    try:
        s = Session([floor], folder)
        s.burst(first_byte=5.0)
        record_script(fig, s)
        s.finish("q")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def build_floor(here):
    """bench/floor.c compiled into a temporary folder; None without a compiler."""
    compiler = shutil.which("cc") or shutil.which("gcc")
    if not compiler:
        return None
    target = os.path.join(tempfile.mkdtemp(prefix="floor-build-"), "floor")
    subprocess.run([compiler, "-O2", "-o", target, os.path.join(here, "floor.c")], check=True)
    return target


def record_peer_scrolls(fig, s, presses):
    """Down from the top of the text: the last presses scroll it by a line."""
    for i in range(presses):
        count = s.press(DOWN)[0]
        if i >= presses - SCROLLS:
            fig.add("one-row scroll bytes", count)


def run_sc(fig, idle):
    folder = tempfile.mkdtemp(prefix="sc-measure-")
    try:
        s = Session([shutil.which("sc")], folder)
        record_start(fig, s)
        if idle:
            record_idle(fig, s, "main")
        # Numbers to move over: column A, rows 0 to 19, then back to A0.
        setup = "".join(f"={r}\r" + DOWN for r in range(20)) + HOME
        os.write(s.master, setup.encode())
        s.burst(first_byte=2.0)
        s.drain()
        for key in [DOWN] * 19 + [UP] * 19 + [RIGHT] * 7 + [LEFT] * 7:
            record_key(fig, "cursor move (grades)", s.press(key))
        s.press(RIGHT)  # B0 is empty, as the grade cell is
        entry = [s.press(k) for k in ("=", "8", "7", ENTER)]
        fig.add("grade entry bytes", sum(r[0] for r in entry))
        fig.add("grade entry cpu", sum(r[2] for r in entry))
        fig.add("grade entry Enter latency", entry[3][1])
        fig.add("peak memory kB", vm_hwm_kb(s.pid))
        s.press(HOME)
        record_peer_scrolls(fig, s, 30)
        s.finish("\x1bq", timeout=1.0)  # ends sc unless it asks about the changes
        if s.rusage:
            fig.add("whole run cpu", s.rusage.ru_utime + s.rusage.ru_stime)
            fig.add("whole run maxrss kB", s.rusage.ru_maxrss)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_nano(fig, idle):
    folder = tempfile.mkdtemp(prefix="nano-measure-")
    try:
        with open(os.path.join(folder, "notes.txt"), "w") as f:
            for r in range(1, 61):
                f.write(f"Line {r:2}: the quick brown fox jumps over the lazy dog.\n")
        s = Session([shutil.which("nano"), "--ignorercfiles", "notes.txt"], folder)
        record_start(fig, s)
        if idle:
            record_idle(fig, s, "main")
        for key in [DOWN] * 19 + [UP] * 19:
            record_key(fig, "cursor move (names)", s.press(key))
        for key in [RIGHT] * 19 + [LEFT] * 19:
            record_key(fig, "cursor move (grades)", s.press(key))
        for _ in range(3):
            record_key(fig, "Home / End", s.press(END))
            record_key(fig, "Home / End", s.press(HOME))
        fig.add("peak memory kB", vm_hwm_kb(s.pid))
        record_peer_scrolls(fig, s, 30)
        s.finish("\x18")  # Ctrl-X: the text is unchanged, so nano ends at once
        if s.rusage:
            fig.add("whole run cpu", s.rusage.ru_utime + s.rusage.ru_stime)
            fig.add("whole run maxrss kB", s.rusage.ru_maxrss)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def write_full_class(writer, folder, subject="MATH", name="ALG1"):
    """The benchmarks' full class (40 students, 48 columns filled, every score
    type), written by the program's own save into folder/subject."""
    os.makedirs(os.path.join(folder, subject), exist_ok=True)
    subprocess.run([writer, os.path.join(folder, subject, f"{name}.GP1")], check=True)


def fill_subject_folder(folder, subject="MATH", name="ALG1", files=1200):
    """The subject folder a teacher has after some years: the class's files and
    backups, then other classes' files and backups (the same bytes under their
    names), up to the given number of files."""
    at = os.path.join(folder, subject)
    with open(os.path.join(at, f"{name}.GP1"), "rb") as f:
        class_bytes = f.read()
    with open(os.path.join(at, f"{name}.CF1"), "rb") as f:
        column_bytes = f.read()
    made = [f"{name}.GP1", f"{name}.CF1"]
    for extension, data in ((".BK1", class_bytes), (".CB1", column_bytes)):
        with open(os.path.join(at, name + extension), "wb") as f:
            f.write(data)
        made.append(name + extension)
    number = 0
    while len(made) < files:
        number += 1
        other = f"C{number:03}"
        for period in "12345678":
            for extension, data in ((".GP", class_bytes), (".CF", column_bytes),
                                    (".BK", class_bytes), (".CB", column_bytes)):
                if len(made) < files:
                    with open(os.path.join(at, f"{other}{extension}{period}"), "wb") as f:
                        f.write(data)
                    made.append(other + extension + period)
    return len(made)


def press_settled(s, keys, shown, settle=0.3):
    """A key whose screen may come in more than one burst (a window shown while
    files are read or written, then the screen under it): (latency s, cpu s)
    to the end of the last burst before the program has been quiet for settle
    seconds, or None when the text never came."""
    cpu0, _ = schedstat(s.pid)
    sent = time.perf_counter()
    os.write(s.master, keys.encode("latin-1"))
    data = b""
    end = cpu = None
    while True:
        count, last, chunk = s.burst(first_byte=settle if end else 5.0)
        if not count:
            break
        data += chunk
        end, cpu = last, schedstat(s.pid)[0]
    if shown.encode() not in data:
        return None
    return end - sent, (cpu - cpu0) / 1e9


def load_class(s, subject="MATH", period="1", name="ALG1"):
    """File menu, Load File, the three prompts cleared and answered; the
    last Enter timed as press_settled does."""
    s.press(F1)
    s.press(DOWN)
    s.press(ENTER)
    s.press("\b" * 8 + subject + ENTER)
    s.press("\b" + period + ENTER)
    s.press("\b" * 8 + name)
    return press_settled(s, ENTER, "Loading ")


def save_class(s):
    """File menu, Save File of the class loaded, timed as press_settled does."""
    s.press(F1)
    s.press(DOWN)
    s.press(DOWN)
    return press_settled(s, ENTER, "Saving ")


def run_peak_memory(binary, writer, fig):
    """Peak memory with a full class on the screen: the class loaded through
    F1 Load File, each of its six pages shown, the F6 window opened once."""
    folder = tempfile.mkdtemp(prefix="mkt-memory-")
    try:
        write_full_class(writer, folder)
        s = Session([binary], folder)
        s.burst(first_byte=5.0)
        s.press(" ")
        if not load_class(s):
            sys.exit("the full class did not load")
        s.press(RIGHT)
        s.press(RIGHT)
        for _ in range(6):  # pages
            for key in [RIGHT] * 8:
                s.press(key)
        s.press(HOME)
        s.press("\x1b[17~")  # F6, the window of how a column went
        s.press(ESC)
        s.drain()
        fig.add("peak memory full class kB", vm_hwm_kb(s.pid))
        s.press(F5)
        s.finish("n\r")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def run_load_save(binary, writer, fig, files, rounds=3):
    """Load File and Save File of the full class in a subject folder of the
    given number of files, each timed from its last key to the end of the
    screen's burst."""
    folder = tempfile.mkdtemp(prefix="mkt-folder-")
    try:
        write_full_class(writer, folder)
        fill_subject_folder(folder, files=files)
        s = Session([binary], folder)
        s.burst(first_byte=5.0)
        s.press(" ")
        load_class(s)
        for _ in range(rounds):
            for action, timed in (("load", load_class), ("save", save_class)):
                result = timed(s)
                if not result:
                    sys.exit(f"the full class: no {action} in a folder of {files} files")
                fig.add(f"{action} {files} files wall", result[0])
                fig.add(f"{action} {files} files cpu", result[1])
        s.press(F5)
        s.finish("n\r")
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def report_memory_and_folders(figures):
    """Peak memory with a full class beside sc's, and Load and Save in a
    folder of 1,200 files against a folder with one class; with --before,
    the same ratios of the other build, measured in the same rounds."""
    sc, before = figures["sc"], figures["before"]
    print("\nPeak memory with a full class on the screen; Load File and Save File of it in a "
          "subject folder of 1,200 files and of one class (medians).\n")
    header = (f"{'figure':44} {'before':>10} {'ratio':>6} {'marktally':>10} {'against':>10} "
              f"{'ratio':>6} {'target':>7} {'ok':>4}")
    print(header)
    print("-" * len(header))

    def figure(fig, key, against_key=None, against=None):
        """The figure and the one it is set against."""
        return (stat(fig.get(key), "median"),
                stat((against or fig).get(against_key or key), "median"))

    rows = [("peak memory (VmHWM), full class / sc",
             lambda fig: figure(fig, "peak memory full class kB", "peak memory kB", sc),
             1, "KiB", 1.0)]
    for action in ("load", "save"):
        for what in ("wall", "cpu"):
            many = f"{action} {MANY_FILES} files {what}"
            one = f"{action} {ONE_CLASS_FILES} files {what}"
            rows.append((f"{action}, 1,200 files / one class: {what}",
                         lambda fig, many=many, one=one: (stat(fig.get(many), "median"),
                                                          stat(fig.get(one), "median")),
                         1e3, "ms", 1.15))
    missed = []
    for name, pair, scale, unit, target in rows:
        a, b = pair(figures["marktally"])
        ratio = a / b if a is not None and b else None
        old, old_against = pair(before)
        old_ratio = f"{old / old_against:.2f}" if old is not None and old_against else "-"
        verdict = "skip" if ratio is None else ("yes" if ratio <= target + 1e-12 else "NO")
        if verdict == "NO":
            missed.append(name)
        print(f"{name:44} {fmt(old, scale) + ' ' + unit:>10} {old_ratio:>6} "
              f"{fmt(a, scale) + ' ' + unit:>10} {fmt(b, scale) + ' ' + unit:>10} "
              f"{'-' if ratio is None else f'{ratio:.2f}':>6} {target:>6}x {verdict:>4}")
    print(f"(load average at the end: {os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs)")
    print("missed targets: " + (", ".join(missed) if missed else "none"))
    return missed


MANY_FILES = 1200
ONE_CLASS_FILES = 4  # the class's two files and their backups


# name, sample key, statistic, unit scale, unit, target (None for none), format
ROWS = [
    ("start-up: spawn to title box, wall", "start-up to title wall", "median", 1e3, "ms", 3.0),
    ("start-up: spawn to title box, CPU", "start-up to title cpu", "median", 1e3, "ms", 2.5),
    ("start-up, settings file present: wall", "warm start-up to title wall", "median", 1e3,
     "ms", 3.0),
    ("start-up, settings file present: CPU", "warm start-up to title cpu", "median", 1e3,
     "ms", 2.5),
    ("start-up: first burst, bytes", "start-up to title bytes", "median", 1, "B", None),
    ("start-up: title key to main screen, wall", "title key to main screen wall", "median",
     1e3, "ms", None),
    ("start-up: title key to main screen, CPU", "title key to main screen cpu", "median",
     1e3, "ms", None),
    ("main screen: bytes", "main screen bytes", "median", 1, "B", None),
    ("peak memory (VmHWM)", "peak memory kB", "median", 1 / 1024, "MB", 2.9),
    ("whole run: CPU (wait4)", "whole run cpu", "median", 1e3, "ms", None),
    ("idle CPU, main screen", "idle cpu main", "max", 100, "%", 0.0),
    ("idle wake-ups/s, main screen", "idle wake-ups main", "max", 1, "/s", 0.0),
    ("wake-ups in the 2 s after a grade entry (copy flushed)", "wake-ups after entry", "max", 1,
     "", None),
    ("idle CPU, main screen, copy flushed", "idle cpu after entry", "max", 100, "%", 0.0),
    ("idle wake-ups/s, main screen, copy flushed", "idle wake-ups after entry", "max", 1, "/s",
     0.0),
    ("idle CPU, menu (F1)", "idle cpu menu", "max", 100, "%", 0.0),
    ("idle wake-ups/s, menu (F1)", "idle wake-ups menu", "max", 1, "/s", 0.0),
    ("idle CPU, grade options editor", "idle cpu editor", "max", 100, "%", 0.0),
    ("idle wake-ups/s, grade options editor", "idle wake-ups editor", "max", 1, "/s", 0.0),
]
for kind in ("cursor move (names)", "cursor move (grades)", "page change", "Home / End",
             "menu open", "menu close (Esc)"):
    move = kind.startswith("cursor move")
    ROWS += [
        (f"{kind}: bytes", f"{kind} bytes", "median", 1, "B", 64 if move else None),
        (f"{kind}: latency", f"{kind} latency", "median", 1e3, "ms", 0.25 if move else
         (30.0 if kind == "menu close (Esc)" else None)),
        (f"{kind}: latency p95", f"{kind} latency", "p95", 1e3, "ms", None),
        (f"{kind}: CPU", f"{kind} cpu", "median", 1e6, "us", 120 if move else None),
    ]
ROWS += [
    ("grade entry (87 Enter; sc: =87 Enter): bytes", "grade entry bytes", "median", 1, "B", 150),
    ("grade entry: CPU", "grade entry cpu", "median", 1e6, "us", None),
    ("grade entry: Enter latency", "grade entry Enter latency", "median", 1e3, "ms", None),
    ("paste of 100 grades: CPU per key", "paste of 100 grades cpu per key", "median", 1e6, "us",
     None),
    ("paste of 10000 grades: CPU per key", "paste of 10000 grades cpu per key", "median", 1e6,
     "us", None),
    ("grade entry, recovery copy on: CPU", "entry cpu on", "median", 1e6, "us", None),
    ("grade entry, recovery copy off: CPU", "entry cpu off", "median", 1e6, "us", None),
    ("grade entry, copy on: Enter latency", "entry latency on", "median", 1e3, "ms", None),
    ("grade entry, copy off: Enter latency", "entry latency off", "median", 1e3, "ms", None),
    ("grade entry: bytes to the recovery folder", "entry recovery bytes on", "median", 1, "B",
     None),
    ("40 grades: bytes to the recovery folder a grade", "burst recovery bytes per grade on",
     "median", 1, "B", 1024),
    ("first change after a Load, copy on: CPU", "first change cpu on", "median", 1e6, "us",
     None),
    ("first change after a Load, copy off: CPU", "first change cpu off", "median", 1e6, "us",
     None),
    ("first change after a Load, copy on: latency", "first change latency on", "median", 1e3,
     "ms", None),
    ("first change after a Load, copy off: latency", "first change latency off", "median", 1e3,
     "ms", None),
]
# Copy on / copy off, each within the same interleaved run: name, samples, target.
COPY_RATIOS = [
    ("grade entry CPU, copy on / copy off", "entry cpu", 1.10),
    ("first change after a Load CPU, on / off", "first change cpu", 1.2),
    ("first change after a Load latency, on / off", "first change latency", 1.2),
]


def stat(values, how):
    if not values:
        return None
    if how == "median":
        return statistics.median(values)
    if how == "max":
        return max(values)
    return percentile(values, 95)


def fmt(value, scale):
    if value is None:
        return "-"
    v = value * scale
    if v == 0:
        return "0"
    if abs(v) >= 100:
        return f"{v:.0f}"
    if abs(v) >= 10:
        return f"{v:.1f}"
    return f"{v:.3f}" if abs(v) < 1 else f"{v:.2f}"


def spread(values, how, scale):
    if how != "median" or len(values) < 2:
        return ""
    return f"{fmt(percentile(values, 10), scale)}-{fmt(percentile(values, 90), scale)}"


def report(figures, runs):
    ours, sc, nano = figures["marktally"], figures["sc"], figures["nano"]
    print(f"\n{runs} interleaved runs; a burst ends after {QUIET * 1e3:.0f} ms without output.")
    print("Median (p10-p90 spread) unless the row says p95 or the idle rows (worst window).\n")
    header = (f"{'figure':46} {'unit':>4} {'marktally':>9} {'p10-p90':>13} {'target':>7} "
              f"{'ok':>4} {'sc':>8} {'ratio':>6} {'nano':>8} {'ratio':>6}")
    print(header)
    print("-" * len(header))
    missed = []
    for name, key, how, scale, unit, target in ROWS:
        mine = stat(ours.get(key), how)
        if mine is None:
            verdict = "skip"
        elif target is None:
            verdict = ""
        else:
            verdict = "yes" if mine * scale <= target + 1e-12 else "NO"
            if verdict == "NO":
                missed.append(name)
        cells = []
        for peer in (sc, nano):
            theirs = stat(peer.get(key), how)
            ratio = "-"
            if theirs and mine is not None:
                ratio = f"{mine / theirs:.2f}"
            cells += [fmt(theirs, scale), ratio]
        print(f"{name:46} {unit:>4} {fmt(mine, scale):>9} {spread(ours.get(key), how, scale):>13} "
              f"{'-' if target is None else fmt(target, 1):>7} {verdict:>4} "
              f"{cells[0]:>8} {cells[1]:>6} {cells[2]:>8} {cells[3]:>6}")
    missed += report_copy_ratios(ours)
    print("\nratio = marktally / peer (below 1: marktally uses less).")
    print("missed targets: " + (", ".join(missed) if missed else "none"))
    return missed


def report_copy_ratios(ours):
    """The recovery copy's cost: on / off, medians of the same run."""
    missed = []
    for name, key, target in COPY_RATIOS:
        on, off = stat(ours.get(f"{key} on"), "median"), stat(ours.get(f"{key} off"), "median")
        if not on or not off:
            continue
        verdict = "yes" if on / off <= target else "NO"
        print(f"{name:46} {'':>4} {on / off:>9.2f} {'':>13} {target:>7} {verdict:>4}")
        if verdict == "NO":
            missed.append(name)
    return missed


def peer_samples(fig, key):
    """A figure of the floor's script; for nano and sc, who do not run it,
    the same figure over their arrow keys."""
    if fig.get(key) or not key.startswith("script "):
        return fig.get(key)
    what = key.split()[1]  # cpu or bytes
    return (fig.get(f"cursor move (names) {what}") +
            fig.get(f"cursor move (grades) {what}"))


def report_floor(figures):
    """Marktally against the floor and the peers, with the targets."""
    ours, floor, nano, sc = (figures[name] for name in ("marktally", "floor", "nano", "sc"))
    print(f"\nAgainst the floor ({len(FLOOR_SCRIPT)} keys: moves over a page, ten grade entries)"
          " and the peers' scrolled line; medians of the runs.\n")
    before = figures["before"]
    header = (f"{'figure':34} {'before':>8} {'marktally':>9} {'floor':>8} {'ratio':>6} "
              f"{'target':>7} {'ok':>4} {'nano':>8} {'ratio':>6} {'sc':>8} {'ratio':>6}")
    print(header)
    print("-" * len(header))
    missed = []
    rows = [("CPU per key (us)", "script cpu per key", 1e6, 1.25, "floor"),
            ("bytes per key", "script bytes per key", 1, 1.3, "floor"),
            ("one-row scroll (bytes)", "one-row scroll bytes", 1, 2.0, "nano")]
    for name, key, scale, target, against in rows:
        mine = stat(ours.get(key), "median")
        theirs = {n: stat(peer_samples(f, key), "median") for n, f in
                  (("floor", floor), ("nano", nano), ("sc", sc))}
        ratios = {n: (f"{mine / v:.2f}" if mine is not None and v else "-")
                  for n, v in theirs.items()}
        verdict = "skip"
        if mine is not None and theirs[against]:
            verdict = "yes" if mine / theirs[against] <= target + 1e-12 else "NO"
            if verdict == "NO":
                missed.append(name)
        print(f"{name:34} {fmt(stat(before.get(key), 'median'), scale):>8} "
              f"{fmt(mine, scale):>9} {fmt(theirs['floor'], scale):>8} "
              f"{ratios['floor']:>6} {target:>6}x {verdict:>4} {fmt(theirs['nano'], scale):>8} "
              f"{ratios['nano']:>6} {fmt(theirs['sc'], scale):>8} {ratios['sc']:>6}")
    print("(nano and sc: CPU and bytes a key over their arrow keys; the scroll's target is "
          "against nano)")
    print(f"(load average at the end: "
          f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} CPUs)")
    print("missed targets against the floor: " + (", ".join(missed) if missed else "none"))
    return missed


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--binary", default=os.path.join(here, "..", "build", "marktally"))
    parser.add_argument("--runs", type=int, default=10)
    parser.add_argument("--idle-runs", type=int, default=1,
                        help="runs that also measure %g s idle windows" % IDLE_SECONDS)
    parser.add_argument("--floor-only", action="store_true",
                        help="only the floor's script and the scrolled line, with the peers")
    parser.add_argument("--memory-only", action="store_true",
                        help="only peak memory with a full class (beside sc) and Load and "
                        "Save in a folder of 1,200 files")
    parser.add_argument("--before", help="another build of marktally run on the floor's "
                        "script and on the full class in the same rounds (its column: before)")
    args = parser.parse_args()
    binary = os.path.abspath(args.binary)
    if not os.access(binary, os.X_OK):
        sys.exit(f"no program at {binary}; build it first")
    peers = {name: shutil.which(name) for name in ("sc", "nano")}
    figures = {name: Figures() for name in ("marktally", "sc", "nano", "floor", "before")}
    floor = None if args.memory_only else build_floor(here)
    writer = os.path.join(os.path.dirname(binary), "marktally_full_class")
    if not os.access(writer, os.X_OK):
        writer = None
        print("(no marktally_full_class beside the program: no full-class rows)")
    start_load = os.getloadavg()[0]
    for run in range(args.runs):
        idle = run < args.idle_runs and not args.floor_only
        print(f"run {run + 1}/{args.runs}", file=sys.stderr)
        if writer and not args.floor_only:
            builds = [(binary, figures["marktally"])]
            if args.before:
                builds.append((os.path.abspath(args.before), figures["before"]))
            for build, fig in builds[::1 if run % 2 == 0 else -1]:
                run_peak_memory(build, writer, fig)
                for files in (ONE_CLASS_FILES, MANY_FILES)[::1 if run % 2 == 0 else -1]:
                    run_load_save(build, writer, fig, files)
        if args.memory_only:
            if peers["sc"]:
                run_sc(figures["sc"], False)
            continue
        if not args.floor_only:
            run_marktally(binary, figures["marktally"], idle)
            run_paste(binary, figures["marktally"])
            run_grade_entries(binary, figures["marktally"], True)
            run_grade_entries(binary, figures["marktally"], False)
            run_first_change_after_load(binary, figures["marktally"], True)
            run_first_change_after_load(binary, figures["marktally"], False)
        # The two builds in alternate order, as neither gains by going second.
        scripted = [(binary, figures["marktally"])]
        if args.before:
            scripted.append((os.path.abspath(args.before), figures["before"]))
        for build, fig in scripted[::1 if run % 2 == 0 else -1]:
            run_marktally_script(build, fig)
        if floor:
            run_floor(floor, figures["floor"])
        if peers["sc"]:
            run_sc(figures["sc"], idle)
        if peers["nano"]:
            run_nano(figures["nano"], idle)
    for name, path in peers.items():
        if not path:
            print(f"({name} is not installed: its column stays empty)")
    if not args.floor_only and not args.memory_only:
        report(figures, args.runs)
    print(f"\nload average at the start: {start_load:.1f}")
    if writer and not args.floor_only:
        report_memory_and_folders(figures)
    if not args.memory_only:
        report_floor(figures)


if __name__ == "__main__":
    main()
