#!/usr/bin/env python3
"""Measures the maker and the installer against what zlib alone can do.

    run.py BUILD_DIR --package-offset N [--scale S] [--pairs N]
           [--stub NAME=EXE@OFFSET]... [--installer-only | --maker-only]
           [--package corpus|large]...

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
    two packages: the whole corpus, and its one large file alone. Its
    baselines only read the package's streams, inflate them with zlib's
    uncompress and write them: bench_uncompress.exe imports kernel32 alone,
    bench_uncompress_stub_dlls.exe every DLL that the installer stub
    imports, whose loading Wine charges to each start. The stub with the
    other inflater (bench_quibstub_*.exe), and each --stub, runs the same
    package data behind its own image: NAME=EXE@OFFSET names a stub that
    reads its package at OFFSET. --installer-only leaves the maker out,
    --maker-only the installer and the inflaters, --package measures the
    installer on the packages named.
  - The maker on every core: smidquib and smidquib.exe (under Wine) on 600
    files of 128 KiB, against bench_compress and bench_compress.exe run
    file after file, on all cores and on one (taskset -c 0), with the
    maker's peak memory on both.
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--package-offset", type=int, required=True)
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--pairs", type=int, default=7)
    parser.add_argument("--stub", action="append", default=[])
    parser.add_argument("--installer-only", action="store_true")
    parser.add_argument("--maker-only", action="store_true")
    parser.add_argument("--package", choices=["corpus", "large"], action="append",
                        help="the installer's packages to measure (default: both)")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    work = os.path.join(build, "bench")
    corpus = os.path.join(work, "corpus")
    stamp = os.path.join(corpus, ".scale")
    if (not os.path.exists(stamp) or open(stamp).read() != str(args.scale)
            or not os.path.isdir(os.path.join(corpus, "many"))):
        shutil.rmtree(corpus, ignore_errors=True)
        os.makedirs(corpus)
        run([os.path.join(build, "bench_corpus"), corpus, str(args.scale)])
        with open(stamp, "w") as f:
            f.write(str(args.scale))

    # The files in the order the maker's wildcards find them.
    groups = ["text", "noise", "exe", "small", "."]
    files = []
    for g in groups:
        d = os.path.join(corpus, g)
        names = sorted((n for n in os.listdir(d) if os.path.isfile(os.path.join(d, n))
                        and not n.startswith(".")), key=lambda n: (n.upper(), n))
        files += [os.path.join(d, n) for n in names]
    sizes = [os.path.getsize(f) for f in files]
    total = sum(sizes)
    bounds = sum(s + s // 100 + 12 for s in sizes) + max(sizes)
    large = os.path.join(corpus, "large.bin")

    install = os.path.join(work, "install")
    baseline_out = os.path.join(work, "baseline-out")
    packages = {
        "corpus": ["text\\*.txt", "noise\\*.bin", "exe\\*.exe", "small\\*.txt", "large.bin"],
        "large": ["large.bin"],
    }
    for name, patterns in packages.items():
        with open(os.path.join(work, name + ".qsc"), "w") as f:
            f.write("Name QUIB benchmark\nOutFile %s.exe\nSilent\n" % name)
            f.write("DefaultDir %s\n" % windows_path(install))
            for p in patterns:
                f.write("AddFile corpus\\%s\n" % p)

    maker = os.path.join(build, "bin", "smidquib")
    maker_runs = None
    if not args.installer_only:
        maker_runs = interleaved([
            ("maker", [maker, "corpus.qsc"], None, work),
            ("compress", [os.path.join(build, "bench_compress")] + files, None, None),
        ], args.pairs)
    with open(os.path.join(work, "many.qsc"), "w") as f:
        f.write("Name QUIB benchmark, many files\nOutFile many.exe\nAddFile corpus\\many\\*.dat\n")
    for name in packages:
        run([maker, name + ".qsc"], work)
    maker_exe = os.path.join(build, "bin", "smidquib.exe")

    win32 = os.path.join(build, "win32")
    offset = args.package_offset
    stubs = [("QUIB", os.path.join(build, "bin", "quibstub.exe"), offset)]
    for exe in sorted(glob.glob(os.path.join(win32, "bench_quibstub_*.exe"))):
        inflater = os.path.basename(exe)[len("bench_quibstub_"):-len(".exe")]
        stubs.append(("stub with %s" % inflater, exe, 32768))
    for spec in args.stub:
        name, rest = spec.split("=", 1)
        exe, stub_offset = rest.rsplit("@", 1)
        stubs.append((name, os.path.abspath(exe), int(stub_offset)))

    wine = os.path.join(win32, "wine-run")
    run([wine, "cmd", "/c", "exit"])  # a warm server for all

    def empty(path, make):
        def clear():
            shutil.rmtree(path, ignore_errors=True)
            if make:
                os.makedirs(path)
        return clear

    report = []
    report.append("Corpus: %d files, %.1f MB (largest %.1f MB); %d rounds, programs in turn."
                  % (len(files), total / MB, max(sizes) / MB, args.pairs))
    report.append("Machine: %s, %d cores, %s" % (platform.processor() or platform.machine(),
                                                  os.cpu_count(), platform.platform()))
    report.append("Stub sizes: " + ", ".join("%s %d bytes" % (n, os.path.getsize(e))
                                             for n, e, _ in stubs))
    report.append("")
    report.append("Ratios are the first program's speed over the second's (above 1 = faster):"
                  " the median of the rounds and their range, by wall-clock time and by CPU"
                  " time (the program's and that of the processes it waited for).")
    report.append("")
    report.append("| measure | program | median time | against | its median time | ratio "
                  "| CPU: median times | CPU ratio |")
    report.append("|---|---|---|---|---|---|---|---|")

    def row(label, name, runs, other, other_runs):
        report.append("| %s | %s | %.2f s | %s | %.2f s | %s | %.2f s, %.2f s | %s |" % (
            label, name, median_seconds(runs), other, median_seconds(other_runs),
            ratio_text(runs, other_runs), median_seconds(runs, 2),
            median_seconds(other_runs, 2), ratio_text(runs, other_runs, 2)))

    if maker_runs:
        row("maker, %.1f MB" % (total / MB), "smidquib", maker_runs["maker"], "compress only",
            maker_runs["compress"])
        # Every core against one-shot compress file after file, and one core
        # against the same; the Windows maker under Wine likewise.
        many = sorted(glob.glob(os.path.join(corpus, "many", "*.dat")))
        many_mb = sum(os.path.getsize(f) for f in many) / MB
        one_core = ["taskset", "-c", "0"]
        compress_all = [os.path.join(build, "bench_compress")] + many
        compress_all_exe = [wine, os.path.join(win32, "bench_compress.exe")] + [
            "corpus\\many\\" + os.path.basename(f) for f in many]
        many_runs = interleaved([
            ("maker", [maker, "many.qsc"], None, work),
            ("compress", compress_all, None, None),
            ("maker, one core", one_core + [maker, "many.qsc"], None, work),
            ("compress, one core", one_core + compress_all, None, None),
            ("maker.exe", [wine, maker_exe, "many.qsc"], None, work),
            ("compress.exe", compress_all_exe, None, work),
            ("maker.exe, one core", one_core + [wine, maker_exe, "many.qsc"], None, work),
            ("compress.exe, one core", one_core + compress_all_exe, None, work),
        ], args.pairs)
        label = "maker, %d files of 128 KiB (%.1f MB)" % (len(many), many_mb)
        for name, base, where in [("maker", "compress", "%d cores" % os.cpu_count()),
                                  ("maker, one core", "compress, one core", "one core"),
                                  ("maker.exe", "compress.exe", "%d cores" % os.cpu_count()),
                                  ("maker.exe, one core", "compress.exe, one core",
                                   "one core")]:
            program = "smidquib.exe" if name.startswith("maker.exe") else "smidquib"
            row("%s, %s" % (label, where), program, many_runs[name],
                "compress file after file", many_runs[base])

    for name in [] if args.maker_only else args.package or list(packages):
        package = os.path.join(work, name + ".exe")
        commands = []
        for stub_name, exe, stub_offset in stubs:
            path = package
            if stub_name != "QUIB":
                path = os.path.join(work, "%s-%s.exe" % (name, stub_name.replace(" ", "-")))
                restub(package, offset, exe, stub_offset, path)
            commands.append((stub_name, [wine, path], empty(install, False), None))
        for base in ["bench_uncompress", "bench_uncompress_stub_dlls"]:
            commands.append((base, [wine, os.path.join(win32, base + ".exe"), package,
                                    windows_path(baseline_out)], empty(baseline_out, True),
                             None))
        results = interleaved(commands, args.pairs)
        placed = sorted(os.listdir(install))
        want = sorted(os.path.basename(f) for f in (files if name == "corpus" else [large]))
        if placed != want:
            sys.exit("bench: the installer did not place every file of %s" % name)
        quib = results["QUIB"]
        label = "installer, %s (%.1f MB)" % (name, (total if name == "corpus" else
                                                   os.path.getsize(large)) / MB)
        rows = [(n, results[n]) for n, _, _, _ in commands if n != "QUIB"]
        for other, runs in rows:
            row(label, "QUIB", quib, other, runs)
        # The inflaters alone, in memory, in one process: lines of the
        # stub's time, zlib's time and their ratio.
        out = subprocess.run([wine, os.path.join(win32, "bench_inflate_time.exe"), package,
                              str(args.pairs)], check=True, capture_output=True,
                             text=True).stdout.split("\n")
        times = [tuple(float(x) for x in line.split()[:2]) for line in out if line.strip()]
        ratios = sorted(z / q for q, z in times)
        report.append("| inflating %s in memory | InflateStream | %.3f s | zlib's uncompress |"
                      " %.3f s | %.2f (%.2f–%.2f) | | |" % (
                          name, statistics.median(q for q, _ in times),
                          statistics.median(z for _, z in times), statistics.median(ratios),
                          ratios[0], ratios[-1]))
    if maker_runs:
        report.append("")
        report.append("Maker peak memory: %.1f MB, against %.1f MB for the compression bounds and "
                      "the largest file." % (max(r[1] for r in maker_runs["maker"]) / 1024.0,
                                            bounds / MB))
        report.append("Maker peak memory on the 600 files: %.1f MB on every core, %.1f MB on one."
                      % (max(r[1] for r in many_runs["maker"]) / 1024.0,
                         max(r[1] for r in many_runs["maker, one core"]) / 1024.0))
    text = "\n".join(report) + "\n"
    print(text)
    with open(os.path.join(work, "report.md"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
