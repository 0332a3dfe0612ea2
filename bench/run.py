#!/usr/bin/env python3
"""Measures the maker and the installer against what zlib alone can do.

    run.py BUILD_DIR --package-offset N [--scale S] [--pairs N]
           [--stub NAME=EXE@OFFSET]... [--installer-only | --maker-only | --pack-only]
           [--package corpus|large|big600|files3000|none]...

N is the package offset that the build's maker writes at (tools/bench.sh
takes it from the build). Generates the corpus (bench_corpus, deterministic) under BUILD_DIR/bench and
runs every measured program and its baselines in turn, A B A B ..., N
rounds. Each round gives one ratio per pair, the baseline's time over the
program's time, so that above 1 means the program is faster; the report
gives the median of the rounds' ratios and their range, and the median time
of each program.

  - The maker (smidquib) against bench_compress, which only reads and
    compresses the same files in one process; and its peak memory against
    the sum of the compression bounds plus the largest file.
  - The installer under Wine (a silent package into an empty directory), on
    five packages: the whole corpus; its one large file alone; a 64 MiB
    file with 600 small files (big600); 3,000 files in 30 directories
    (files3000); and none, no file at all, for what starting costs. Two
    baselines only read the package's streams, inflate them with zlib's
    uncompress and write them: bench_uncompress.exe imports kernel32
    alone, bench_uncompress_stub_dlls.exe every DLL that the installer stub
    imports, whose loading Wine charges to each start.
    bench_write_stub_dlls.exe, with the same DLLs, only creates and writes
    files of the same names and sizes from memory: the limit; with --read
    it also reads the package's streams first, with --empty it only creates
    the files. The stub with the
    other inflater (bench_quibstub_*.exe), and each --stub, runs the same
    package data behind its own image: NAME=EXE@OFFSET names a stub that
    reads its package at OFFSET. --installer-only leaves the maker out,
    --maker-only the installer and the inflaters, --pack-only measures the
    makers on the pack of small files alone, --package measures the
    installer on the packages named.
  - The maker on every core: smidquib and smidquib.exe (under Wine) on 600
    files of 128 KiB, against bench_compress and bench_compress.exe run
    file after file, on all cores and on one (taskset -c 0), with the
    maker's peak memory on both.
  - The maker on every core against itself on one: smidquib and
    smidquib.exe on 3,000 files of 1 to 64 KiB in ten folders (pack/, the
    shape of a skin pack), on all cores and on one; the QUIBfiles of all
    four must be the same bytes. With them bench_compress_parallel, the
    same reading and compressing on every core and on one without the
    maker's order and package: the limit of the machine.
  - The inflaters alone: bench_inflate_time.exe inflates every stream of
    each package in memory with the stub's inflater and with the
    baselines' zlib, in turn.
Prints a report and writes it to BUILD_DIR/bench/report.md.
"""
import argparse
import glob
import os
import platform
import shutil
import statistics
import subprocess
import sys
import time

MB = 1048576.0


def run(argv, cwd=None):
    """Runs `argv`; returns (seconds, peak resident KiB, CPU seconds of the
    program and of the processes it waited for). Fails on exit != 0."""
    start = time.perf_counter()
    with open(os.devnull, "wb") as null:
        proc = subprocess.Popen(argv, cwd=cwd, stdin=subprocess.DEVNULL, stdout=null,
                                stderr=subprocess.PIPE)
        _, status, usage = os.wait4(proc.pid, 0)
    seconds = time.perf_counter() - start
    proc.returncode = os.waitstatus_to_exitcode(status)
    err = proc.stderr.read().decode(errors="replace")
    if proc.returncode != 0:
        sys.exit("bench: %s failed with %d: %s" % (" ".join(argv), proc.returncode, err))
    return seconds, usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def interleaved(commands, rounds):
    """Runs each (name, argv, before, cwd) of `commands` once per round, in
    turn. Returns {name: [(seconds, KiB) per round]}."""
    results = {name: [] for name, _, _, _ in commands}
    for _ in range(rounds):
        for name, argv, before, cwd in commands:
            if before:
                before()
            results[name].append(run(argv, cwd))
    return results


def ratio_text(fast, slow, field=0):
    """Median and range of slow/fast over the rounds: the first's speed over
    the second's, by wall-clock time (field 0) or CPU time (field 2)."""
    ratios = sorted(s[field] / f[field] for f, s in zip(fast, slow))
    return "%.2f (%.2f–%.2f)" % (statistics.median(ratios), ratios[0], ratios[-1])


def median_seconds(results, field=0):
    return statistics.median(r[field] for r in results)


def windows_path(path):
    # Wine maps the Linux root to drive Z:.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def restub(package, offset, stub, stub_offset, out):
    """Writes `out`: the package data of `package` (behind `offset`) behind
    the image of `stub`, padded to `stub_offset`."""
    image = open(stub, "rb").read()
    if len(image) > stub_offset:
        sys.exit("bench: %s is larger than its offset %d" % (stub, stub_offset))
    with open(package, "rb") as src, open(out, "wb") as dst:
        dst.write(image + b"\0" * (stub_offset - len(image)))
        src.seek(offset)
        shutil.copyfileobj(src, dst)


def parse_args():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--package-offset", type=int, required=True)
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--pairs", type=int, default=7)
    parser.add_argument("--stub", action="append", default=[])
    parser.add_argument("--installer-only", action="store_true")
    parser.add_argument("--maker-only", action="store_true")
    parser.add_argument("--pack-only", action="store_true",
                        help="the makers on the pack of small files alone")
    parser.add_argument("--package", choices=["corpus", "large", "big600", "files3000", "none"],
                        action="append",
                        help="the installer's packages to measure (default: all)")
    return parser.parse_args()


class Corpus:
    """The generated files and the scripts that package them, under
    BUILD_DIR/bench."""

    def __init__(self, build, scale):
        self.work = os.path.join(build, "bench")
        self.dir = os.path.join(self.work, "corpus")
        generate_corpus(build, self.dir, scale)
        # The files in the order the maker's wildcards find them.
        self.files = []
        for g in ["text", "noise", "exe", "small", "."]:
            d = os.path.join(self.dir, g)
            names = sorted((n for n in os.listdir(d) if os.path.isfile(os.path.join(d, n))
                            and not n.startswith(".")), key=lambda n: (n.upper(), n))
            self.files += [os.path.join(d, n) for n in names]
        sizes = [os.path.getsize(f) for f in self.files]
        self.total = sum(sizes)
        self.largest = max(sizes)
        self.bounds = sum(s + s // 100 + 12 for s in sizes) + self.largest
        self.large = os.path.join(self.dir, "large.bin")
        self.many = sorted(glob.glob(os.path.join(self.dir, "many", "*.dat")))
        self.pack = sorted(glob.glob(os.path.join(self.dir, "pack", "*", "*.dat")))
        self.install = os.path.join(self.work, "install")
        self.baseline_out = os.path.join(self.work, "baseline-out")
        # Each package's AddFile lines: (output path, folder of the corpus,
        # pattern), the output path "" for the install directory itself.
        self.packages = {
            "corpus": [("", d, p) for d, p in [("text", "*.txt"), ("noise", "*.bin"),
                                               ("exe", "*.exe"), ("small", "*.txt"),
                                               ("", "large.bin")]],
            "large": [("", "", "large.bin")],
            "big600": [("", "big600", "*")],
            "files3000": [("d%d" % d, "files3000/d%d" % d, "*") for d in range(10, 40)],
            # No file at all: what starting the programs costs.
            "none": [],
        }

    def write_scripts(self):
        """Writes a silent package's script for each of `packages`,
        many.qsc for the files of 128 KiB, and for the pack of small files
        one script for each QUIBfile that it is made into."""
        for name, lines in self.packages.items():
            with open(os.path.join(self.work, name + ".qsc"), "w") as f:
                f.write("Name QUIB benchmark\nOutFile %s.exe\nSilent\n" % name)
                f.write("DefaultDir %s\n" % windows_path(self.install))
                for out, folder, pattern in lines:
                    f.write("SetOutPath %s\n" % (out or "-"))
                    f.write("AddFile %s\n" % "\\".join(
                        x for x in ["corpus", folder.replace("/", "\\"), pattern] if x))
        with open(os.path.join(self.work, "many.qsc"), "w") as f:
            f.write("Name QUIB benchmark, many files\nOutFile many.exe\n"
                    "AddFile corpus\\many\\*.dat\n")
        folders = sorted(os.listdir(os.path.join(self.dir, "pack")))
        for out in PACK_OUTPUTS:
            with open(os.path.join(self.work, out + ".qsc"), "w") as f:
                f.write("Name QUIB benchmark, a pack of small files\nOutFile %s.exe\n" % out)
                for folder in folders:
                    f.write("SetOutPath skins\\%s\nAddFile corpus\\pack\\%s\\*.dat\n"
                            % (folder, folder))

    def package_files(self, name):
        """(path under the install directory, corpus file) of each file of
        package `name`."""
        found = []
        for out, folder, pattern in self.packages[name]:
            for f in sorted(glob.glob(os.path.join(self.dir, folder, pattern))):
                if os.path.isfile(f):
                    found.append((os.path.join(out, os.path.basename(f)), f))
        return found

    def placed_files(self, name):
        """The paths under the install directory that installing package
        `name` places."""
        return sorted(p for p, _ in self.package_files(name))

    def package_bytes(self, name):
        return sum(os.path.getsize(f) for _, f in self.package_files(name))


def generate_corpus(build, corpus, scale):
    """Generates the corpus at `scale` into `corpus`, unless it is there
    already at that scale."""
    stamp = os.path.join(corpus, ".scale")
    if (not os.path.exists(stamp) or open(stamp).read() != str(scale)
            or not os.path.isdir(os.path.join(corpus, "pack"))
            or not os.path.isdir(os.path.join(corpus, "files3000"))):
        shutil.rmtree(corpus, ignore_errors=True)
        os.makedirs(corpus)
        run([os.path.join(build, "bench_corpus"), corpus, str(scale)])
        with open(stamp, "w") as f:
            f.write(str(scale))


def list_stubs(build, offset, extra):
    """The stubs to run each package behind: (name, EXE, offset at which it
    reads its package); QUIB's own first, then the benchmark's builds with
    the other inflater, then those given as NAME=EXE@OFFSET."""
    stubs = [("QUIB", os.path.join(build, "bin", "quibstub.exe"), offset)]
    for exe in sorted(glob.glob(os.path.join(build, "win32", "bench_quibstub_*.exe"))):
        inflater = os.path.basename(exe)[len("bench_quibstub_"):-len(".exe")]
        stubs.append(("stub with %s" % inflater, exe, 32768))
    for spec in extra:
        name, rest = spec.split("=", 1)
        exe, stub_offset = rest.rsplit("@", 1)
        stubs.append((name, os.path.abspath(exe), int(stub_offset)))
    return stubs


def emptied(path, make):
    """A step that empties `path` before a run, leaving it there if `make`."""
    def clear():
        shutil.rmtree(path, ignore_errors=True)
        if make:
            os.makedirs(path)
    return clear


def files_under(path):
    """The paths of the files under `path`, relative to it, sorted."""
    return sorted(os.path.relpath(os.path.join(d, n), path)
                  for d, _, names in os.walk(path) for n in names)


class Report:
    """The report's lines: a table with one row for each pair measured."""

    def __init__(self, corpus, pairs, stubs):
        self.lines = [
            "Corpus: %d files, %.1f MB (largest %.1f MB); %d rounds, programs in turn."
            % (len(corpus.files), corpus.total / MB, corpus.largest / MB, pairs),
            "Machine: %s, %d cores, %s" % (platform.processor() or platform.machine(),
                                           os.cpu_count(), platform.platform()),
            "Stub sizes: " + ", ".join("%s %d bytes" % (n, os.path.getsize(e))
                                       for n, e, _ in stubs),
            "",
            "Ratios are the first program's speed over the second's (above 1 = faster):"
            " the median of the rounds and their range, by wall-clock time and by CPU"
            " time (the program's and that of the processes it waited for).",
            "",
            "| measure | program | median time | against | its median time | ratio "
            "| CPU: median times | CPU ratio |",
            "|---|---|---|---|---|---|---|---|",
        ]

    def add(self, line):
        self.lines.append(line)

    def row(self, label, name, runs, other, other_runs):
        self.add("| %s | %s | %.2f s | %s | %.2f s | %s | %.2f s, %.2f s | %s |" % (
            label, name, median_seconds(runs), other, median_seconds(other_runs),
            ratio_text(runs, other_runs), median_seconds(runs, 2),
            median_seconds(other_runs, 2), ratio_text(runs, other_runs, 2)))

    def text(self):
        return "\n".join(self.lines) + "\n"


def measure_maker(build, corpus, pairs):
    """smidquib on the whole corpus against compress only."""
    return interleaved([
        ("maker", [os.path.join(build, "bin", "smidquib"), "corpus.qsc"], None, corpus.work),
        ("compress", [os.path.join(build, "bench_compress")] + corpus.files, None, None),
    ], pairs)


def measure_many_files(build, corpus, pairs, wine, report):
    """Both makers on the files of 128 KiB on every core and on one,
    against one-shot compress file after file; returns the runs."""
    maker = os.path.join(build, "bin", "smidquib")
    maker_exe = os.path.join(build, "bin", "smidquib.exe")
    work = corpus.work
    one_core = ["taskset", "-c", "0"]
    compress_all = [os.path.join(build, "bench_compress")] + corpus.many
    compress_all_exe = [wine, os.path.join(build, "win32", "bench_compress.exe")] + [
        "corpus\\many\\" + os.path.basename(f) for f in corpus.many]
    runs = interleaved([
        ("maker", [maker, "many.qsc"], None, work),
        ("compress", compress_all, None, None),
        ("maker, one core", one_core + [maker, "many.qsc"], None, work),
        ("compress, one core", one_core + compress_all, None, None),
        ("maker.exe", [wine, maker_exe, "many.qsc"], None, work),
        ("compress.exe", compress_all_exe, None, work),
        ("maker.exe, one core", one_core + [wine, maker_exe, "many.qsc"], None, work),
        ("compress.exe, one core", one_core + compress_all_exe, None, work),
    ], pairs)
    many_mb = sum(os.path.getsize(f) for f in corpus.many) / MB
    label = "maker, %d files of 128 KiB (%.1f MB)" % (len(corpus.many), many_mb)
    for name, base, where in [("maker", "compress", "%d cores" % os.cpu_count()),
                              ("maker, one core", "compress, one core", "one core"),
                              ("maker.exe", "compress.exe", "%d cores" % os.cpu_count()),
                              ("maker.exe, one core", "compress.exe, one core",
                               "one core")]:
        program = "smidquib.exe" if name.startswith("maker.exe") else "smidquib"
        report.row("%s, %s" % (label, where), program, runs[name],
                   "compress file after file", runs[base])
    return runs


# The QUIBfiles made of the pack of small files: by smidquib and
# smidquib.exe, on every core and on one.
PACK_OUTPUTS = ["pack-all", "pack-one", "pack-all-exe", "pack-one-exe"]


def measure_pack(build, corpus, pairs, wine, report):
    """Both makers on the pack of small files on every core against
    themselves on one core; their four QUIBfiles must be the same bytes.
    Returns the runs."""
    maker = os.path.join(build, "bin", "smidquib")
    maker_exe = os.path.join(build, "bin", "smidquib.exe")
    work = corpus.work
    one_core = ["taskset", "-c", "0"]
    all_cores, one, all_exe, one_exe = PACK_OUTPUTS
    limit = [os.path.join(build, "bench_compress_parallel")]
    cores = str(len(os.sched_getaffinity(0)))
    runs = interleaved([
        (all_cores, [maker, all_cores + ".qsc"], None, work),
        (one, one_core + [maker, one + ".qsc"], None, work),
        (all_exe, [wine, maker_exe, all_exe + ".qsc"], None, work),
        (one_exe, one_core + [wine, maker_exe, one_exe + ".qsc"], None, work),
        ("limit", limit + [cores] + corpus.pack, None, None),
        ("limit, one core", one_core + limit + ["1"] + corpus.pack, None, None),
    ], pairs)
    packages = [open(os.path.join(work, out + ".exe"), "rb").read() for out in PACK_OUTPUTS]
    if any(p != packages[0] for p in packages):
        sys.exit("bench: the makers made the pack into different QUIBfiles")
    pack_mb = sum(os.path.getsize(f) for f in corpus.pack) / MB
    label = "maker, {:,} files of 1–64 KiB ({:.1f} MB), {} cores".format(
        len(corpus.pack), pack_mb, os.cpu_count())
    report.row(label, "smidquib", runs[all_cores], "smidquib on one core", runs[one])
    report.row(label, "smidquib.exe", runs[all_exe], "smidquib.exe on one core", runs[one_exe])
    report.row(label, "smidquib", runs[all_cores], "the limit: compressing alone on every core",
               runs["limit"])
    report.row(label, "the limit on every core", runs["limit"], "the limit on one core",
               runs["limit, one core"])
    return runs


def measure_installer(build, corpus, name, offset, stubs, pairs, wine, report):
    """The installer on package `name` behind each stub, against the
    baselines that only inflate and write its streams; then the inflaters
    alone, in memory."""
    win32 = os.path.join(build, "win32")
    work = corpus.work
    package = os.path.join(work, name + ".exe")
    commands = []
    for stub_name, exe, stub_offset in stubs:
        path = package
        if stub_name != "QUIB":
            path = os.path.join(work, "%s-%s.exe" % (name, stub_name.replace(" ", "-")))
            restub(package, offset, exe, stub_offset, path)
        commands.append((stub_name, [wine, path], emptied(corpus.install, False), None))
    for base, option in [("bench_uncompress", ""), ("bench_uncompress_stub_dlls", ""),
                         ("bench_write_stub_dlls", ""), ("bench_write_stub_dlls", "--read"),
                         ("bench_write_stub_dlls", "--empty")]:
        commands.append(((base + " " + option).strip(),
                         [wine, os.path.join(win32, base + ".exe"), package,
                          windows_path(corpus.baseline_out)] + ([option] if option else []),
                         emptied(corpus.baseline_out, True), None))
    results = interleaved(commands, pairs)
    # Beside the package's files, the installer leaves its uninstaller
    # (a stub of an older build, measured with --stub, does not).
    placed = [p for p in files_under(corpus.install)
              if not (os.sep not in p and p.startswith("Uninstall ") and p.endswith(".exe"))]
    if placed != corpus.placed_files(name):
        sys.exit("bench: the installer did not place every file of %s" % name)
    label = "installer, %s (%.1f MB)" % (name, corpus.package_bytes(name) / MB)
    for other, _, _, _ in commands:
        if other != "QUIB":
            report.row(label, "QUIB", results["QUIB"], other, results[other])
    if not corpus.package_bytes(name):
        return
    # The inflaters alone, in memory, in one process: lines of the stub's
    # time, zlib's time and their ratio.
    out = subprocess.run([wine, os.path.join(win32, "bench_inflate_time.exe"), package,
                          str(pairs)], check=True, capture_output=True,
                         text=True).stdout.split("\n")
    times = [tuple(float(x) for x in line.split()[:2]) for line in out if line.strip()]
    ratios = sorted(z / q for q, z in times)
    report.add("| inflating %s in memory | InflateStream | %.3f s | zlib's uncompress |"
               " %.3f s | %.2f (%.2f–%.2f) | | |" % (
                   name, statistics.median(q for q, _ in times),
                   statistics.median(z for _, z in times), statistics.median(ratios),
                   ratios[0], ratios[-1]))


def main():
    args = parse_args()
    build = os.path.abspath(args.build)
    corpus = Corpus(build, args.scale)
    corpus.write_scripts()
    wine = os.path.join(build, "win32", "wine-run")
    stubs = list_stubs(build, args.package_offset, args.stub)

    maker_runs = None
    if not args.installer_only and not args.pack_only:
        maker_runs = measure_maker(build, corpus, args.pairs)
    maker = os.path.join(build, "bin", "smidquib")
    for name in [] if args.pack_only else corpus.packages:
        run([maker, name + ".qsc"], corpus.work)
    run([wine, "cmd", "/c", "exit"])  # a warm server for all

    report = Report(corpus, args.pairs, stubs)
    if maker_runs:
        report.row("maker, %.1f MB" % (corpus.total / MB), "smidquib", maker_runs["maker"],
                   "compress only", maker_runs["compress"])
        many_runs = measure_many_files(build, corpus, args.pairs, wine, report)
    pack_runs = None
    if maker_runs or args.pack_only:
        pack_runs = measure_pack(build, corpus, args.pairs, wine, report)
    installer_packages = args.package or list(corpus.packages)
    for name in [] if args.maker_only or args.pack_only else installer_packages:
        measure_installer(build, corpus, name, args.package_offset, stubs, args.pairs, wine,
                          report)
    if maker_runs:
        report.add("")
        report.add("Maker peak memory: %.1f MB, against %.1f MB for the compression bounds and "
                   "the largest file." % (max(r[1] for r in maker_runs["maker"]) / 1024.0,
                                         corpus.bounds / MB))
        report.add("Maker peak memory on the 600 files: %.1f MB on every core, %.1f MB on one."
                   % (max(r[1] for r in many_runs["maker"]) / 1024.0,
                      max(r[1] for r in many_runs["maker, one core"]) / 1024.0))
    if pack_runs:
        if not maker_runs:
            report.add("")
        report.add("Maker peak memory on the pack of small files: %.1f MB on every core, "
                   "%.1f MB on one." % (max(r[1] for r in pack_runs[PACK_OUTPUTS[0]]) / 1024.0,
                                        max(r[1] for r in pack_runs[PACK_OUTPUTS[1]]) / 1024.0))
    text = report.text()
    print(text)
    with open(os.path.join(corpus.work, "report.md"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
