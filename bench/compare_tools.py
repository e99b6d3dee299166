#!/usr/bin/env python3
"""Times zeko-repair side by side with `unrar x -kb` and `7z x`, and zeko-repair's scan alone.

Usage: bash bench/compare_tools.sh [SIZE_MIB]    (it builds the tools, then runs this script)
       RUNS=3 CASES="compressed many" FORMATS=rar5 bash bench/compare_tools.sh 256

  SIZE_MIB          the stored archive of the stored and damaged cases (default 1024)
  RUNS              runs of every tool per case, the median counts (default 5)
  CASES             any of: compressed stored damaged many scan (default all)
  FORMATS           any of: rar4 rar5 (default both)
  COMPRESSED_MIB    unpacked size of the compressed archive (default 512)
  MANY_ITEMS        stored items of 1 KiB in the many case (default 100000)
  RANDOM_MIB        random bytes the scan case reads (default 4096)
  MEMORY_DIR        where the cases in memory run (default /dev/shm)
  DISK_DIR          where the inputs are made and the disk case runs (default /var/tmp)
  ZEKO_CORPUS       the sample corpus (default ../shared/corpus beside the source tree)

Direct use: python3 bench/compare_tools.py ROOT WORK_DIR SIZE_MIB, where ROOT holds
build-bench and WORK_DIR is on disk; whatever the script puts there or in MEMORY_DIR is
removed again, however it ends.
"""
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time
from contextlib import contextmanager
from dataclasses import dataclass
from pathlib import Path

GIB = 1 << 30
MIB = 1 << 20
# The machine has no swap: files in memory beyond these bounds have brought it down.
MEMORY_FILES_LIMIT = 6 * GIB
MEMORY_TO_SPARE = 4 * GIB
# tmpfs gives every file at least a page, and an inode and a directory entry beside it.
MEMORY_PER_FILE = 8 << 10

TOOLS = ("zeko-repair", "unrar x", "7z x")
ALL_CASES = ("compressed", "stored", "damaged", "many", "scan")
FORMAT_NAMES = {"rar4": "RAR 1.5–4.x", "rar5": "RAR 5.0"}
STOP_SIGNALS = (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
DAMAGES = {"destroyed-start": "start destroyed", "broken-header": "a header broken",
           "truncated-end": "end truncated"}


@dataclass
class Settings:
    root: Path
    work: Path
    memory_dir: Path
    stored_mib: int
    runs: int
    cases: list
    formats: list
    compressed_mib: int
    many_items: int
    random_mib: int
    corpus: Path

    @property
    def zeko(self):
        return self.root / "build-bench/cli/zeko-repair"

    @property
    def bench_archives(self):
        return self.root / "build-bench/bench/bench_archives"


@dataclass
class Input:
    archive: Path
    manifest: Path
    items: int
    unpacked: int

    def memory_needed(self):
        """The archive, the rebuilt copy zeko-repair makes of it, and what any tool writes out."""
        return 2 * self.archive.stat().st_size + self.unpacked + self.items * MEMORY_PER_FILE


@dataclass
class Outcome:
    seconds: float  # median wall time
    peak_kib: int  # the largest of the runs
    intact: int  # items of the last run that came back with their size and CRC, if counted
    statuses: list  # the exit statuses the runs ended with

    def status_note(self):
        """A tool that fails can be fast: how its runs ended belongs beside its time."""
        return "" if self.statuses == [0] else ", exit " + "/".join(map(str, self.statuses))


def settings_from(argv, env):
    if len(argv) != 4 or not argv[3].isdigit():
        sys.exit(__doc__)
    listed = lambda name, allowed: env.get(name, " ".join(allowed)).split()
    settings = Settings(
        root=Path(argv[1]), work=Path(argv[2]), memory_dir=Path(env.get("MEMORY_DIR", "/dev/shm")),
        stored_mib=int(argv[3]), runs=int(env.get("RUNS", 5)), cases=listed("CASES", ALL_CASES),
        formats=listed("FORMATS", FORMAT_NAMES), compressed_mib=int(env.get("COMPRESSED_MIB", 512)),
        many_items=int(env.get("MANY_ITEMS", 100000)), random_mib=int(env.get("RANDOM_MIB", 4096)),
        corpus=Path(env.get("ZEKO_CORPUS", Path(argv[1]) / "../shared/corpus")))
    unknown = set(settings.cases) - set(ALL_CASES) | set(settings.formats) - set(FORMAT_NAMES)
    if unknown or settings.runs < 1:
        sys.exit(f"unknown case or format, or no run: {' '.join(sorted(unknown))}\n{__doc__}")
    return settings


def log(message):
    print(time.strftime("%H:%M:%S"), message, file=sys.stderr, flush=True)


def emptied(path):
    shutil.rmtree(path, ignore_errors=True)
    path.mkdir(parents=True)


@contextmanager
def signals_held():
    """A stop signal that comes during a removal takes effect when the removal is done."""
    signal.pthread_sigmask(signal.SIG_BLOCK, STOP_SIGNALS)
    try:
        yield
    finally:
        signal.pthread_sigmask(signal.SIG_UNBLOCK, STOP_SIGNALS)


@contextmanager
def scratch_dir(parent, prefix="zeko-case-"):
    path = Path(tempfile.mkdtemp(prefix=prefix, dir=parent))
    try:
        yield path
    finally:
        with signals_held():
            shutil.rmtree(path, ignore_errors=True)


def file_system_type(path):
    return subprocess.run(["stat", "-f", "-c", "%T", path], capture_output=True, text=True, check=True).stdout.strip()


def memory_available():
    with open("/proc/meminfo") as meminfo:
        for line in meminfo:
            if line.startswith("MemAvailable:"):
                return int(line.split()[1]) * 1024
    return 0


def no_room_in_memory(settings, needed):
    """Why a case that puts `needed` bytes into the memory directory must not run now, or None."""
    held = shutil.disk_usage(settings.memory_dir).used
    free = memory_available()
    if held + needed > MEMORY_FILES_LIMIT:
        return (f"{settings.memory_dir} would hold {(held + needed) / GIB:.1f} GiB, "
                f"more than {MEMORY_FILES_LIMIT / GIB:.0f} GiB")
    if free < needed + MEMORY_TO_SPARE:
        return (f"{free / GIB:.1f} GiB of memory available, the case needs {needed / GIB:.1f} GiB "
                f"and {MEMORY_TO_SPARE / GIB:.0f} GiB to spare")
    return None


def read_into_cache(path):
    with open(path, "rb") as file:
        while file.read(8 * MIB):
            pass


def timed(argv, time_file):
    """Wall seconds, peak resident KiB and exit status of one run; what it prints is of no interest."""
    start = time.perf_counter()
    ran = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", time_file, *argv],
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    seconds = time.perf_counter() - start
    return seconds, int(Path(time_file).read_text().split()[-1]), ran.returncode


def measured(settings, commands, source, where):
    """Every command in turn, RUNS times, each from empty output and temporary directories and
    with the input in the page cache; the items of the last run are counted when there is a
    manifest."""
    out, temp, time_file = where / "out", where / "temp", where / "time"
    seconds = {name: [] for name in commands}
    peaks = {name: 0 for name in commands}
    statuses = {name: set() for name in commands}
    intact = {name: None for name in commands}
    for run in range(settings.runs):
        for name, command in commands.items():
            emptied(out)
            emptied(temp)
            subprocess.run(["sync"], check=True)
            read_into_cache(source.archive)
            took, kib, status = timed(command(out, temp), time_file)
            seconds[name].append(took)
            peaks[name] = max(peaks[name], kib)
            statuses[name].add(status)
            if run == settings.runs - 1 and source.manifest:
                intact[name] = intact_items(settings, source.manifest, out)
    return {name: Outcome(statistics.median(seconds[name]), peaks[name], intact[name], sorted(statuses[name]))
            for name in commands}


def tool_command(settings, tool, archive):
    if tool == "zeko-repair":
        return lambda out, temp: [settings.zeko, "-q", "--temp-dir", temp, "-o", out, archive]
    if tool == "unrar x":
        return lambda out, temp: ["unrar", "x", "-kb", "-y", "-o+", "-idq", archive, f"{out}/"]
    return lambda out, temp: ["7z", "x", "-y", "-bd", f"-o{out}", archive]


def intact_items(settings, manifest, out):
    counted = subprocess.run([settings.bench_archives, "count", manifest, out], capture_output=True, text=True,
                             check=True)
    return int(counted.stdout)


@dataclass
class Row:
    work: str
    outcomes: dict = None
    items: int = 0
    skipped: str = ""


def compared(settings, source, where, work):
    log(f"measuring: {work}")
    commands = {tool: tool_command(settings, tool, source.archive) for tool in TOOLS}
    return Row(work, measured(settings, commands, source, where), source.items)


def in_memory(settings, source, work):
    """The case on a copy of its input in the memory directory, when there is room for it."""
    reason = no_room_in_memory(settings, source.memory_needed())
    if reason:
        log(f"skipped: {work}: {reason}")
        return Row(work, skipped=reason)
    with scratch_dir(settings.memory_dir) as where:
        copy = Input(where / source.archive.name, source.manifest, source.items, source.unpacked)
        shutil.copyfile(source.archive, copy.archive)
        return compared(settings, copy, where, f"{work}, in {settings.memory_dir}")


def on_disk(settings, source, work):
    with scratch_dir(settings.work) as where:
        return compared(settings, source, where, f"{work}, in {settings.work.parent}")


# The inputs, made on disk once and only when a case asks for them.

def listed_input(archive, manifest):
    sizes = [int(line.split("\t")[1]) for line in manifest.read_text().splitlines()]
    return Input(archive, manifest, len(sizes), sum(sizes))


def bench_archives(settings, *arguments):
    made = subprocess.run([settings.bench_archives, *map(str, arguments)], capture_output=True, text=True)
    if made.returncode != 0:
        sys.exit(f"bench_archives {arguments[0]} failed (exit status {made.returncode}): {made.stderr.strip()}")
    log(f"bench_archives {arguments[0]}: {made.stdout.strip()}")


def format_argument(format):
    return ["rar5"] if format == "rar5" else []


def make_stored(settings, format, dir):
    bench_archives(settings, "make", dir, settings.stored_mib, *format_argument(format))
    return dir


def make_many(settings, format, dir):
    bench_archives(settings, "make-many", dir, settings.many_items, *format_argument(format))
    return listed_input(dir / "many.rar", dir / "manifest.tsv")


def make_compressed(settings, format, dir):
    corpus = settings.corpus / ("rar5" if format == "rar5" else "intact")
    bench_archives(settings, "make-compressed", dir, settings.compressed_mib, corpus, *format_argument(format))
    archive = dir / "compressed.rar"
    tested = subprocess.run(["unrar", "t", "-idq", archive], capture_output=True, text=True)
    if tested.returncode != 0:
        said = (tested.stdout + tested.stderr).strip().splitlines()
        sys.exit(f"`unrar t` fails on {archive} (exit status {tested.returncode}), the first of "
                 f"{len(said)} lines it printed:\n" + "\n".join(said[:10]))
    return listed_input(archive, dir / "manifest.tsv")


MAKERS = {"stored": make_stored, "many": make_many, "compressed": make_compressed}


class Inputs:
    def __init__(self, settings, dir):
        self.settings = settings
        self.dir = dir
        self.made = {}

    def get(self, kind, format):
        if (kind, format) not in self.made:
            self.made[kind, format] = MAKERS[kind](self.settings, format, self.dir / f"{kind}-{format}")
        return self.made[kind, format]


# The cases

def compressed_rows(settings, inputs, format):
    source = inputs.get("compressed", format)
    work = (f"{FORMAT_NAMES[format]}: compressed archive, {source.items} items, "
            f"{source.unpacked / MIB:.0f} MiB unpacked")
    return [in_memory(settings, source, work)]


def stored_input(inputs, format, name):
    dir = inputs.get("stored", format)
    return listed_input(dir / f"{name}.rar", dir / "manifest.tsv")


def stored_rows(settings, inputs, format):
    source = stored_input(inputs, format, "intact")
    work = f"{FORMAT_NAMES[format]}: stored archive, {source.items} items, {settings.stored_mib} MiB"
    return [in_memory(settings, source, work), on_disk(settings, source, work)]


def damaged_rows(settings, inputs, format):
    return [in_memory(settings, stored_input(inputs, format, name),
                      f"{FORMAT_NAMES[format]}: stored archive, {settings.stored_mib} MiB, {damage}")
            for name, damage in DAMAGES.items()]


def many_rows(settings, inputs, format):
    source = inputs.get("many", format)
    return [in_memory(settings, source, f"{FORMAT_NAMES[format]}: {source.items} stored items of 1 KiB")]


ROWS = {"compressed": compressed_rows, "stored": stored_rows, "damaged": damaged_rows, "many": many_rows}


def scan_lines(settings):
    """zeko-repair's scan of random bytes, where it finds nothing, against reading them."""
    size = settings.random_mib * MIB
    work = f"Scan of {settings.random_mib} MiB of random bytes in {settings.memory_dir}"
    reason = no_room_in_memory(settings, size)
    if reason:
        return [f"{work}: skipped, {reason}."]
    with scratch_dir(settings.memory_dir) as where:
        source = Input(where / "random.bin", None, 0, size)
        with open(source.archive, "wb") as random:
            subprocess.run(["head", "-c", str(size), "/dev/urandom"], stdout=random, check=True)
        log(f"measuring: {work}")
        zeko = lambda *options: lambda out, temp: [settings.zeko, "-q", *options, "--temp-dir", temp, "-o", out,
                                                   source.archive]
        commands = {"zeko-repair": zeko(), "zeko-repair --fast": zeko("--fast"),
                    "cat FILE > /dev/null": lambda out, temp: ["cat", source.archive]}
        outcomes = measured(settings, commands, source, where)
    return [f"{work} (median of {settings.runs} runs, in turn):"] + [
        f"- {name}: {size / 1e9 / outcome.seconds:.2f} GB/s ({outcome.seconds:.2f} s, "
        f"peak {outcome.peak_kib / 1024:.1f} MiB{outcome.status_note()})"
        for name, outcome in outcomes.items()]


# The report

def cell(outcome, unrar, items):
    ratio = "" if outcome is unrar else f" ({outcome.seconds / unrar.seconds:.2f}×)"
    return (f"{outcome.seconds:.2f} s{ratio}, {outcome.peak_kib / 1024:.1f} MiB, {outcome.intact}/{items}"
            f"{outcome.status_note()}")


def table(rows):
    lines = ["| Work | " + " | ".join(TOOLS) + " |", "|---" * (len(TOOLS) + 1) + "|"]
    for row in rows:
        if row.skipped:
            cells = [f"skipped: {row.skipped}"] + [""] * (len(TOOLS) - 1)
        else:
            cells = [cell(row.outcomes[tool], row.outcomes["unrar x"], row.items) for tool in TOOLS]
        lines.append(f"| {row.work} | " + " | ".join(cells) + " |")
    return lines


def report(settings, inputs, started):
    legend = (f"{time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime(started))}, {os.cpu_count()} CPUs, load average "
              f"{os.getloadavg()[0]:.2f} at the start. Median wall seconds of {settings.runs} runs, the tools in "
              "turn; (×) the time against `unrar x -kb` on the same archive in this run; the largest peak resident "
              "memory of the runs (/usr/bin/time %M); the items that came back intact; the exit statuses when "
              "not 0.")
    rows, scan = [], []
    for case in settings.cases:
        if case == "scan":
            scan = [""] + scan_lines(settings)
            continue
        for format in settings.formats:
            rows += ROWS[case](settings, inputs, format)
    print("\n".join(["", legend, ""] + (table(rows) if rows else []) + scan))
    print(f"\nWhole run: {(time.time() - started) / 60:.1f} min")


def stop(signum, frame):
    # A second Ctrl-C must not cut the removal of the work directories short.
    for name in STOP_SIGNALS:
        signal.signal(name, signal.SIG_IGN)
    sys.exit(128 + signum)


def main():
    started = time.time()
    for name in STOP_SIGNALS:
        signal.signal(name, stop)
    settings = settings_from(sys.argv, os.environ)
    if file_system_type(settings.work) == "tmpfs":
        sys.exit(f"{settings.work} is in memory: the inputs of every case would be held there at once")
    with scratch_dir(settings.work, "inputs-") as dir:
        report(settings, Inputs(settings, dir), started)


if __name__ == "__main__":
    main()
