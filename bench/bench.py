#!/usr/bin/env python3
"""Install-time benchmark: packsetup against NSIS 3 and the native limit.

Run through bench/run.sh, which prepares the tools and the Wine session
(WINEPREFIX etc. in the environment). Everything lives in build/bench/.

Measures, per compressor (zlib, bzip2):
  - wall time of a silent installation of the same payload, median of the
    runs, packsetup (/Q) and NSIS (/S) alternating in one Wine prefix;
  - peak memory of the installer process: ru_maxrss of the Wine process as
    wait4() reports it (Linux VmHWM at exit; the process image is the Wine
    loader, so it includes Wine's own DLLs: see the baseline row);
  - the native limit: tar extracting a gzip / bzip2 archive of the payload;
and the size of each empty stub, and start-up times to the first window.
"""
import argparse
import datetime
import filecmp
import json
import os
import platform
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
# The architecture run.sh chose: x86 compares the 32-bit stub with NSIS's
# x86-ansi stubs, x64 the 64-bit stub with its amd64-unicode ones.
ARCH = os.environ.get("BENCH_ARCH", "x86")
WORK = os.path.join(ROOT, "build", "bench" if ARCH == "x86" else "bench-x64")
STUB = os.path.join(ROOT, "dist", *(["packsetup.exe"] if ARCH == "x86" else ["x64", "packsetup.exe"]))
NSIS_TARGET = "Unicode false" if ARCH == "x86" else "Unicode true\nTarget amd64-unicode"
COMPRESSORS = ("zlib", "bzip2")

WORDS = (
    "the of and to in is that for it as was with be by on not he this are or his from at "
    "which but have an they you were her she there been one all we their has would when "
    "if so no will more about what up out said can who other into them some time could "
    "install folder file setup version registry window install_dir program data stream "
    "0 1 2 3 4 5 6 7 8 9 10 100 255 1024 4096 65536 = ; [Section] key value \\ / . , :"
).split()


def text_like(rng, n):
    """Text with a word distribution (compresses like source or prose)."""
    out = []
    size = 0
    while size < n:
        line = " ".join(rng.choice(WORDS) for _ in range(rng.randint(3, 14))) + "\r\n"
        out.append(line)
        size += len(line)
    return "".join(out).encode()[:n]


def make_payload(folder, small):
    """2,000 files of 4-64 KiB plus one 64 MiB file (small: 200 and 4 MiB)."""
    stamp = os.path.join(folder, ".complete")
    if os.path.exists(stamp):
        return
    shutil.rmtree(folder, ignore_errors=True)
    rng = random.Random(20261213)
    count, big = (200, 4 << 20) if small else (2000, 64 << 20)
    corpus = text_like(rng, 1 << 20)
    for i in range(count):
        sub = os.path.join(folder, "d%02d" % (i // 100))
        os.makedirs(sub, exist_ok=True)
        n = rng.randint(4 << 10, 64 << 10)
        if i % 3 == 2:  # a third random (already compressed media and the like)
            data = rng.randbytes(n)
        else:
            at = rng.randrange(len(corpus) - n)
            data = corpus[at:at + n]
        with open(os.path.join(sub, "f%04d.%s" % (i, "bin" if i % 3 == 2 else "txt")), "wb") as f:
            f.write(data)
    with open(os.path.join(folder, "big.dat"), "wb") as f:
        block = 1 << 20
        for b in range(big // block):  # alternating text-like and random MiB blocks
            if b % 2:
                f.write(rng.randbytes(block))
            else:
                at = rng.randrange(len(corpus) - block // 4)
                f.write(corpus[at:at + block // 4] * 4)
    open(stamp, "w").close()


def payload_files(folder):
    files = []
    for base, dirs, names in os.walk(folder):
        dirs.sort()
        for name in sorted(names):
            if name != ".complete":
                files.append(os.path.relpath(os.path.join(base, name), folder))
    return files


def run(cmd, **kw):
    subprocess.run(cmd, check=True, **kw)


def build_ours(work, payload, compressor):
    out = os.path.join(work, "ours-%s.exe" % compressor)
    if os.path.exists(out):
        return out
    files = [{"path": f.replace("/", "\\"), "source": os.path.join("payload", f),
              "storage": compressor} for f in payload_files(payload)]
    # Like NSIS, which stores a file its compressor cannot shrink.
    manifest = {"store_incompressible": True, "layout": {}, "languages": [{"product_name": "Bench",
                                              "default_folder": "C:\\bench\\default",
                                              "files": files}]}
    path = os.path.join(work, "ours-%s.json" % compressor)
    with open(path, "w") as f:
        json.dump(manifest, f)
    run([os.path.join(ROOT, "dist", "packbuild"), "--stub", STUB, "-o", out, path],
        stdout=subprocess.DEVNULL)
    return out


NSIS_SCRIPT = """{target}
SetCompressor /FINAL {compressor}
Name "Bench"
OutFile "{out}"
InstallDir "C:\\bench\\default"
RequestExecutionLevel user
Page directory
Page instfiles
Section
  SetOutPath "$INSTDIR"
  {files}
SectionEnd
"""


def build_nsis(work, compressor, empty=False):
    name = "nsis-%s%s.exe" % (compressor, "-empty" if empty else "")
    out = os.path.join(work, name)
    if os.path.exists(out):
        return out
    script = os.path.join(work, name.replace(".exe", ".nsi"))
    with open(script, "w") as f:
        f.write(NSIS_SCRIPT.format(target=NSIS_TARGET, compressor=compressor, out=name,
                                   files="" if empty else 'File /r "payload/*.*"'))
    run(["makensis", "-V1", os.path.basename(script)], cwd=work, stdout=subprocess.DEVNULL)
    return out


def build_archives(work, payload):
    archives = {}
    for compressor, flag, ext, pack in (("zlib", "-z", "tar.gz", "gzip -9"),
                                        ("bzip2", "-j", "tar.bz2", "bzip2 -9")):
        out = os.path.join(work, "payload." + ext)
        if not os.path.exists(out):
            run(["tar", "-c", "-I", pack, "-f", out + ".tmp", "-C", payload, "."])
            os.rename(out + ".tmp", out)
        archives[compressor] = (out, flag)
    return archives


def timed(cmd, log):
    """Wall time in seconds, exit code, ru_maxrss (KiB) and CPU seconds of
    one process (user + system; wineserver's share is not included)."""
    with open(log, "wb") as out:
        start = time.perf_counter()
        p = subprocess.Popen(cmd, stdin=subprocess.DEVNULL, stdout=out, stderr=out)
        _, status, usage = os.wait4(p.pid, 0)
        elapsed = time.perf_counter() - start
    p.returncode = os.waitstatus_to_exitcode(status)
    return elapsed, p.returncode, usage.ru_maxrss, usage.ru_utime + usage.ru_stime


def windows_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def same_tree(payload, target):
    for f in payload_files(payload):
        other = os.path.join(target, f)
        if not os.path.exists(other) or not filecmp.cmp(os.path.join(payload, f), other, shallow=False):
            return f
    return None


def median(values):
    return statistics.median(values) if values else float("nan")


def startup_table(args, tools, logs, installers):
    """Start-up: process start to the first visible window and to the first
    wizard page (the probe runs in the prefix and ends the program once it
    has seen what it waits for); the table's lines."""
    print("start-up ...", flush=True)
    lines = []

    def ms(v):
        return "%.0f ms" % v if v is not None else "—"

    probe = os.path.join(tools, "startup_probe.exe")

    def startup(exe, page=False):
        window, ended = [], []
        for run_index in range(args.startup_runs + 1):  # the first one warms up
            log = os.path.join(logs, "probe.log")
            timed(["wine", probe] + (["--page"] if page else []) + [windows_path(exe)], log)
            text = open(log, errors="replace").read()
            fields = dict(kv.split("=") for kv in text.split() if "=" in kv)
            if run_index == 0:
                continue
            if float(fields.get("window", -1)) >= 0:
                window.append(float(fields["window"]))
            if float(fields.get("exit", -1)) >= 0:
                ended.append(float(fields["exit"]))
        return median(window) if window else None, median(ended) if ended else None

    minimal = startup(os.path.join(tools, "minimal_window.exe"))
    ours_start = startup(installers["ours", "zlib"])
    nsis_start = startup(installers["nsis", "zlib"])
    ours_page = startup(installers["ours", "zlib"], page=True)[0]
    nsis_page = startup(installers["nsis", "zlib"], page=True)[0]
    lines.append("| Start-up (median of %d) | first visible window | first wizard page |" % args.startup_runs)
    lines.append("|---|---|---|")
    lines.append("| minimal Win32 window program | %s | — |" % ms(minimal[0]))
    lines.append("| packsetup (no switch; its first page) | %s | %s |" % (ms(ours_start[0]), ms(ours_page)))
    lines.append("| NSIS (no switch; its directory page) | %s | %s |" % (ms(nsis_start[0]), ms(nsis_page)))
    lines.append("")
    lines.append("First wizard page: a dialog (class \"#32770\") visible inside the window.")
    return "\n".join(lines)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--small", action="store_true", help="200 files and a 4 MiB file")
    ap.add_argument("--runs", type=int, default=5, help="timed runs of each installer (default 5)")
    ap.add_argument("--startup-runs", type=int, default=5)
    ap.add_argument("--startup-only", action="store_true",
                    help="only the start-up table (the installers are built or reused)")
    args = ap.parse_args()

    work = os.path.join(WORK, "small" if args.small else "full")
    os.makedirs(work, exist_ok=True)
    payload = os.path.join(work, "payload")
    tools = os.path.join(WORK, "tools")
    prefix = os.environ["WINEPREFIX"]
    drive = os.path.join(prefix, "drive_c", "bench")
    os.makedirs(drive, exist_ok=True)
    logs = os.path.join(WORK, "logs")
    os.makedirs(logs, exist_ok=True)

    print("payload ...", flush=True)
    make_payload(payload, args.small)
    files = payload_files(payload)
    total = sum(os.path.getsize(os.path.join(payload, f)) for f in files)
    print("  %d files, %d bytes" % (len(files), total))
    print("installers ...", flush=True)
    installers = {}
    for c in COMPRESSORS:
        installers["ours", c] = build_ours(work, payload, c)
        installers["nsis", c] = build_nsis(work, c)
    archives = build_archives(work, payload)

    def install_cmd(kind, c, target):
        exe = installers[kind, c]
        if kind == "ours":
            return ["wine", exe, "/Q", "/T", "C:\\bench\\" + target]
        return ["wine", exe, "/S", "/D=C:\\bench\\" + target]

    def one_run(kind, c):
        target = "%s-%s" % (kind, c)
        shutil.rmtree(os.path.join(drive, target), ignore_errors=True)
        os.sync()
        elapsed, code, rss, cpu = timed(install_cmd(kind, c, target), os.path.join(logs, target + ".log"))
        if code != 0:
            sys.exit("%s %s: exit code %d" % (kind, c, code))
        return elapsed, rss, cpu

    def native_run(c):
        target = os.path.join(work, "native-out")
        shutil.rmtree(target, ignore_errors=True)
        os.makedirs(target)
        os.sync()
        archive, flag = archives[c]
        elapsed, code, _, _ = timed(["tar", "-x", flag, "-f", archive, "-C", target],
                                 os.path.join(logs, "native.log"))
        if code != 0:
            sys.exit("tar %s: exit code %d" % (c, code))
        return elapsed

    if args.startup_only:
        print(startup_table(args, tools, logs, installers))
        return
    # One untimed round: page cache warm, every result checked byte for byte.
    print("check run ...", flush=True)
    for kind in ("ours", "nsis"):
        for c in COMPRESSORS:
            one_run(kind, c)
            bad = same_tree(payload, os.path.join(drive, "%s-%s" % (kind, c)))
            if bad:
                sys.exit("%s %s: %s differs from the payload" % (kind, c, bad))
    times = {k: [] for k in installers}
    peaks = {k: [] for k in installers}
    cpus = {k: [] for k in installers}
    native = {c: [] for c in COMPRESSORS}
    order = [(k, c) for c in COMPRESSORS for k in ("ours", "nsis")]
    for r in range(args.runs):
        print("round %d/%d ..." % (r + 1, args.runs), flush=True)
        for kind, c in order[r % len(order):] + order[:r % len(order)]:
            elapsed, rss, cpu = one_run(kind, c)
            times[kind, c].append(elapsed)
            peaks[kind, c].append(rss)
            cpus[kind, c].append(cpu)
        for c in COMPRESSORS:
            native[c].append(native_run(c))
    for kind in ("ours", "nsis"):
        for c in COMPRESSORS:
            shutil.rmtree(os.path.join(drive, "%s-%s" % (kind, c)), ignore_errors=True)
    shutil.rmtree(os.path.join(work, "native-out"), ignore_errors=True)

    # Start-up: process start to the first visible window (the probe runs in
    # the prefix and ends the program once its window shows).
    start_lines = startup_table(args, tools, logs, installers)
    # The Wine process of a program that shows one window and ends.
    base_rss = median([timed(["wine", os.path.join(tools, "minimal_window.exe"), "exit"],
                             os.path.join(logs, "minimal.log"))[2] for _ in range(3)])

    stub = os.path.getsize(STUB)
    nsis_empty = {c: os.path.getsize(build_nsis(work, c, empty=True)) for c in COMPRESSORS}
    cpu = next((l.split(":", 1)[1].strip() for l in open("/proc/cpuinfo") if l.startswith("model name")), "?")
    wine = subprocess.run(["wine", "--version"], capture_output=True, text=True).stdout.strip()
    nsis_version = subprocess.run(["makensis", "-VERSION"], capture_output=True, text=True).stdout.strip()

    def ms(v):
        return "%.0f ms" % v if v is not None else "—"

    mib = lambda kib: "%.1f MiB" % (kib / 1024.0)
    lines = []
    lines.append("Date: %s UTC; machine: %d CPUs (`nproc`), %s; %s; NSIS %s; %s; "
                 "load average at the end %s."
                 % (datetime.datetime.utcnow().strftime("%Y-%m-%d %H:%M"), len(os.sched_getaffinity(0)), cpu,
                    wine, nsis_version, platform.platform(),
                    " ".join("%.1f" % l for l in os.getloadavg())))
    lines.append("Architecture: %s (packsetup %s against NSIS's %s stubs)."
                 % (ARCH, os.path.relpath(STUB, ROOT), "x86-ansi" if ARCH == "x86" else "amd64-unicode"))
    lines.append("Payload: %d files, %d bytes (%s); median of %d runs each, alternating."
                 % (len(files), total, "small" if args.small else "full", args.runs))
    lines.append("")
    lines.append("| Compressor | packsetup /Q | NSIS /S | ours / NSIS | native tar -x | ours / native "
                 "| peak RSS packsetup | peak RSS NSIS |")
    lines.append("|---|---|---|---|---|---|---|---|")
    for c in COMPRESSORS:
        o, n, t = median(times["ours", c]), median(times["nsis", c]), median(native[c])
        lines.append("| %s | %.2f s | %.2f s | %.2f | %.2f s | %.2f | %s | %s |"
                     % (c, o, n, o / n, t, o / t, mib(max(peaks["ours", c])), mib(max(peaks["nsis", c]))))
    lines.append("")
    lines.append("| Compressor | CPU packsetup | CPU NSIS | ours / NSIS |")
    lines.append("|---|---|---|---|")
    for c in COMPRESSORS:
        o, n = median(cpus["ours", c]), median(cpus["nsis", c])
        lines.append("| %s | %.2f s | %.2f s | %.2f |" % (c, o, n, o / n))
    lines.append("")
    lines.append("CPU: user + system time of the installer's Wine process (median; "
                 "the work wineserver does for it is not included).")
    lines.append("")
    lines.append("Peak RSS: ru_maxrss of the Wine process from wait4() (its VmHWM at exit), "
                 "largest of the runs; a Wine program that shows one window and ends peaks at %s."
                 % mib(base_rss))
    lines.append("")
    lines.append("| Empty stub | bytes |")
    lines.append("|---|---|")
    lines.append("| packsetup.exe (both compressors) | %d |" % stub)
    for c in COMPRESSORS:
        lines.append("| NSIS installer without files, %s | %d |" % (c, nsis_empty[c]))
    lines.append("")
    lines.append(start_lines)
    report = "\n".join(lines)
    print()
    print(report)
    with open(os.path.join(work, "results.md"), "w") as f:
        f.write(report + "\n")
    print("\n(also in %s)" % os.path.relpath(os.path.join(work, "results.md"), ROOT))


if __name__ == "__main__":
    main()
