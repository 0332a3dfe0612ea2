#!/usr/bin/env python3
"""Measures the maker and the installer against what zlib alone can do.

    run.py BUILD_DIR [--scale S] [--runs N]

Generates the corpus (bench_corpus, deterministic) under BUILD_DIR/bench,
then, each as the best of N runs:
  - the maker's throughput (MB of input per second) against bench_compress,
    which only reads and compresses the same files in one process;
  - the maker's peak memory against the sum of the compression bounds plus
    the largest file;
  - the installer's throughput under Wine (a silent package into an empty
    directory) against bench_uncompress.exe, which only inflates and writes
    the same streams.
Prints a report and writes it to BUILD_DIR/bench/report.md.
"""
import argparse
import os
import platform
import shutil
import subprocess
import sys
import time

MB = 1048576.0


def run(argv, cwd=None):
    """Runs `argv`; returns (seconds, peak resident KiB). Fails on exit != 0."""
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
    return seconds, usage.ru_maxrss


def best(argv, runs, cwd=None, before=None):
    results = []
    for _ in range(runs):
        if before:
            before()
        results.append(run(argv, cwd))
    return min(r[0] for r in results), max(r[1] for r in results)


def windows_path(wine_run, path):
    # Wine maps the Linux root to drive Z:.
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--scale", type=float, default=1.0)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    work = os.path.join(build, "bench")
    corpus = os.path.join(work, "corpus")
    stamp = os.path.join(corpus, ".scale")
    if not os.path.exists(stamp) or open(stamp).read() != str(args.scale):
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

    install = os.path.join(work, "install")
    baseline_out = os.path.join(work, "baseline-out")
    script = os.path.join(work, "bench.qsc")
    with open(script, "w") as f:
        f.write("Name QUIB benchmark\nOutFile bench.exe\nSilent\n")
        f.write("DefaultDir %s\n" % windows_path(None, install))
        for g in ["text\\*.txt", "noise\\*.bin", "exe\\*.exe", "small\\*.txt", "large.bin"]:
            f.write("AddFile corpus\\%s\n" % g)

    maker = os.path.join(build, "bin", "smidquib")
    maker_s, maker_kib = best([maker, "bench.qsc"], args.runs, cwd=work)
    base_s, base_kib = best([os.path.join(build, "bench_compress")] + files, args.runs)
    package = os.path.join(work, "bench.exe")
    package_size = os.path.getsize(package)

    wine = os.path.join(build, "win32", "wine-run")
    run([wine, "cmd", "/c", "exit"])  # a warm server for both
    def empty(path):
        def make():
            shutil.rmtree(path, ignore_errors=True)
            if path == baseline_out:
                os.makedirs(path)
        return make
    inst_s, _ = best([wine, package], args.runs, before=empty(install))
    if sorted(os.listdir(install)) != sorted(os.path.basename(f) for f in files):
        sys.exit("bench: the installer did not place every file")
    unc_s, _ = best([wine, os.path.join(build, "win32", "bench_uncompress.exe"),
                     package, windows_path(None, baseline_out)], args.runs,
                    before=empty(baseline_out))

    rows = [
        ("maker", "%.1f MB/s" % (total / MB / maker_s), "%.1f MB/s" % (total / MB / base_s),
         "%.2f" % (base_s / maker_s)),
        ("maker peak memory", "%.1f MB" % (maker_kib / 1024.0), "%.1f MB (bounds + largest)"
         % (bounds / MB), "%.2f" % (maker_kib * 1024.0 / bounds)),
        ("installer under Wine", "%.1f MB/s" % (total / MB / inst_s),
         "%.1f MB/s" % (total / MB / unc_s), "%.2f" % (unc_s / inst_s)),
    ]
    report = []
    report.append("Corpus: %d files, %.1f MB (largest %.1f MB); QUIBfile %.1f MB; best of %d runs."
                  % (len(files), total / MB, max(sizes) / MB, package_size / MB, args.runs))
    report.append("Machine: %s, %d cores, %s" % (platform.processor() or platform.machine(),
                                                  os.cpu_count(), platform.platform()))
    report.append("")
    report.append("| measure | QUIB | baseline | ratio |")
    report.append("|---|---|---|---|")
    for r in rows:
        report.append("| %s | %s | %s | %s |" % r)
    report.append("")
    report.append("Times: maker %.2f s, compress-only %.2f s, installer %.2f s, "
                  "uncompress-only %.2f s." % (maker_s, base_s, inst_s, unc_s))
    text = "\n".join(report) + "\n"
    print(text)
    with open(os.path.join(work, "report.md"), "w") as f:
        f.write(text)


if __name__ == "__main__":
    main()
