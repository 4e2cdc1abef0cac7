#!/usr/bin/env python3
"""The listing benchmark.

Times, on the same volume and in one run, alternating the commands and
repeating each with a warm cache: the lister writing its listing file
(lorvane-scan --listing-file), The Sleuth Kit's `fls -r -p`, and the raw read
of $MFT (dd of each of its runs, and `icat VOLUME 0`). Prints medians of wall
time and of user + system CPU time, the ratios against the comparisons,
entries per second, peak resident memory (the largest of any process a
command ran), the growth from each size to the next tenfold one, and the
lister's own phases and how each phase grows from one size to the next. The
load average is printed at the start and at the end: wall times mean little
on a busy machine, CPU times and memory hold better.

The comparison with the raw read is only fair when every read is served from
the page cache. Before timing a volume, its $MFT is read once (the warm-up
read); the rate of that read and of the timed reads (MB/s) are printed, and
when the median timed rate falls below 0.8 times the warm-up's or below
2 GB/s, the cache was not warm: the report says so and the ratios are void.
It also tells how much the timed reads took from the disk (their block input
count), which sets a cold cache apart from a machine too busy to read at
memory speed. The warm-up and the cache check read $MFT's runs in this
script's own process (pread into one buffer), also timed each round as the
floor: dd starts a process per run, and where starting a process is slow (a
few milliseconds on some virtual machines) a table in many runs makes the dd
row measure process starts rather than reads.

Volumes come from bench/volume (lorvane-make-volume) and are cached, keyed by
the generator's version, the seed and the size, so that reruns reuse them;
how long each took to make is kept beside it. Sizes of 10,000,000 entries and
more (`--sizes 1000000,10000000`; about 10 GiB of $MFT, sparse on disk) are
for a one-off measurement, not for CI: fls is left out of them unless
--fls-huge asks for it, and they report wall time, peak memory, the growth
from the size ten times smaller, and how long the volume took to make and
how much disk it takes.
--journal adds the change journal's benchmark: a copy of the largest
ordinary volume with a journal of --journal-records records (1,000,000 by
default, about 100 MB of $J; lorvane-add-journal, cached beside the volume),
listed with `lorvane-scan --journal --format csv` against the paths listing
of the same volume: records per second end to end, paths included, and peak
memory against the paths listing's.
--image times a volume of your own instead: a bare volume, or a whole-disk
image with --partition N or --offset BYTES passed to the lister (the
comparisons read the same volume: --partition through partx, which reads
tables with 512-byte sectors; for others give --offset).
"""
import argparse
import os
import resource
import re
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TARGETS = {
    "faster_than_fls": 30.0,  # fls time / our time, at least
    "times_dd": 3.0,  # our time / dd time, at most (aim: 2.5), at every size checked
    "peak_mib": 120.0,  # our peak resident memory at 1,000,000 entries, at most
    "growth": 11.0,  # our time, and each of our phases, per tenfold size, at most
    "huge_peak_mib": 1.2 * 1024,  # our peak resident memory at 10,000,000 entries, at most
    # The timeline formats, on the same volume in the same run:
    "body_faster_than_fls_m": 20.0,  # fls -r -m time / our body file's, at least
    "body_times_paths": 2.5,  # our body file's time / our paths listing's, at most
    "table_times_body": 1.5,  # CSV's and JSON Lines' time / the body file's, at most
    "timeline_peak_times_paths": 1.5,  # each format's peak memory / the paths listing's, at most
    "journal_records_per_s": 200_000.0,  # the journal listing, paths included, at least
    "journal_memory": 2.0,  # its peak memory / the paths listing's of the same volume, at most
}
TIMELINE = ("bodyfile", "csv", "jsonl")
# The timed dd runs must read at least this fast, and at least this share of
# the warm-up read's rate, for the cache to count as warm.
WARM_MIN_RATE = 2e9  # bytes per second
WARM_SHARE = 0.8
HUGE = 10_000_000  # sizes from here on are measured once, by hand
GNU_TIME = "/usr/bin/time"
PHASES = ("enumeration", "sort", "paths", "writing")


def cache_dir(given):
    if given:
        return Path(given)
    base = os.environ.get("XDG_CACHE_HOME") or os.path.join(os.path.expanduser("~"), ".cache")
    return Path(base) / "lorvane-bench"


def ensure_volume(generator, cache, entries, seed):
    """The cached image for the size, made when missing; and how long making it took (None if unknown)."""
    version = subprocess.run([generator, "--version"], check=True, capture_output=True, text=True).stdout.strip()
    cache.mkdir(parents=True, exist_ok=True)
    name = f"volume-v{version}-seed{seed}-{entries}.img"
    image = cache / name
    made = image.with_name(name + ".made")
    if image.exists():
        return image, float(made.read_text()) if made.exists() else None
    # Images of older generator versions for this size are stale: drop them.
    for stale in cache.glob(f"volume-v*-seed{seed}-{entries}.img*"):
        stale.unlink()
    print(f"making a volume of {entries:,} entries: {image}", flush=True)
    start = time.perf_counter()
    subprocess.run([generator, "--entries", str(entries), "--seed", str(seed), "--out", str(image)], check=True)
    seconds = time.perf_counter() - start
    made.write_text(f"{seconds:.1f}\n")
    print(f"  made in {seconds:.1f} s", flush=True)
    return image, seconds


def ensure_journal_volume(adder, cache, image, records):
    """A copy of image with a journal of so many records, made when missing."""
    version = subprocess.run([adder, "--version"], check=True, capture_output=True, text=True).stdout.strip()
    journal = image.with_name(f"{image.stem}-journal-v{version}-{records}.img")
    if journal.exists():
        return journal
    for stale in cache.glob(f"{image.stem}-journal-v*-{records}.img*"):
        stale.unlink()
    print(f"adding a journal of {records:,} records to a copy of {image.name}", flush=True)
    subprocess.run([adder, "--records", str(records), "--in", str(image), "--out", str(journal)], check=True)
    return journal


def bench_journal(args, image, work, records):
    """Medians of wall time and peaks of the journal listing and the paths listing of one volume."""
    scan = str(Path(args.build) / "src" / "cli" / "lorvane-scan")
    err = work / "stderr.txt"
    commands = {
        "journal": [[scan, "--timings", "--journal", "--format", "csv", str(image)]],
        "paths": [[scan, "--listing-file", str(work / "listing.txt"), str(image)]],
    }
    times = {name: [] for name in commands}
    cpus = {name: [] for name in commands}
    peaks = {name: 0 for name in commands}
    phases = {}
    for round_ in range(args.runs + 1):
        for name, cmds in commands.items():
            err.write_text("")
            wall, cpu, peak, _ = run(cmds, os.devnull, str(err))
            if round_ == 0:
                continue
            times[name].append(wall)
            cpus[name].append(cpu)
            peaks[name] = max(peaks[name], peak)
            if name == "journal":
                for phase, seconds in phases_of(err.read_text(errors="replace")).items():
                    phases.setdefault(phase, []).append(seconds)
    med = {name: statistics.median(t) for name, t in times.items()}
    print(f"\nchange journal of {records:,} records on {image.name}")
    print(f"  {'command':<40}{'wall s':>9}{'cpu s':>9}{'peak MiB':>10}")
    labels = {"journal": "lorvane-scan --journal --format csv", "paths": "lorvane-scan --listing-file"}
    for name in commands:
        print(f"  {labels[name]:<40}{med[name]:>9.3f}{statistics.median(cpus[name]):>9.3f}"
              f"{peaks[name] / 1024:>10.1f}")
    if phases:
        print("  journal phases (median s): "
              + ", ".join(f"{p} {statistics.median(v):.3f}" for p, v in phases.items()))
    print("\ntargets of the journal listing:")
    check(f"at least {TARGETS['journal_records_per_s']:,.0f} records/s", records / med["journal"], ">=",
          TARGETS["journal_records_per_s"])
    check(f"peak memory at most {TARGETS['journal_memory']:.0f}x the paths listing's",
          peaks["journal"] / max(peaks["paths"], 1), "<=", TARGETS["journal_memory"])


def disk_use(image):
    """Bytes the image takes on disk, and its apparent size."""
    st = os.stat(image)
    return st.st_blocks * 512, st.st_size


def volume_offset(args):
    """Where the volume lies in the image, in bytes: --offset, or --partition's start."""
    if args.offset is not None:
        return args.offset
    if args.partition is None:
        return 0
    shown = subprocess.run(["partx", "-g", "-o", "START", "--nr", str(args.partition), str(args.image)],
                           check=True, capture_output=True, text=True).stdout.split()
    if not shown:
        sys.exit(f"partx finds no partition {args.partition} in {args.image}: give --offset BYTES")
    return int(shown[0]) * 512


def tsk_offset(offset):
    """The Sleuth Kit's -o option (512-byte sectors) for a volume at offset."""
    if offset % 512:
        sys.exit(f"offset {offset} is no whole number of 512-byte sectors: fls and icat cannot read it")
    return ["-o", str(offset // 512)] if offset else []


def mft_runs(image, offset=0):
    """$MFT's data runs as (first cluster, clusters), its size and the cluster size."""
    fsstat = subprocess.run(["fsstat", *tsk_offset(offset), str(image)], check=True, capture_output=True,
                            text=True).stdout
    cluster = int(re.search(r"Cluster Size: (\d+)", fsstat).group(1))
    istat = subprocess.run(["istat", *tsk_offset(offset), str(image), "0"], check=True, capture_output=True,
                           text=True).stdout
    lines = istat.splitlines()
    start = next(i for i, line in enumerate(lines) if line.startswith("Type: $DATA (128-"))
    size = int(re.search(r"size: (\d+)", lines[start]).group(1))
    clusters = []
    for line in lines[start + 1 :]:
        if line.startswith("Type:"):
            break
        clusters.extend(int(c) for c in line.split())
    runs = []
    for c in clusters:
        if runs and runs[-1][0] + runs[-1][1] == c:
            runs[-1][1] += 1
        else:
            runs.append([c, 1])
    return [tuple(r) for r in runs], size, cluster


def dd_commands(image, runs, size, cluster, offset=0):
    commands = []
    left = size
    for first, count in runs:
        length = min(count * cluster, left)
        if length <= 0:
            break
        commands.append(["dd", f"if={image}", "of=/dev/null", "bs=1M", "iflag=skip_bytes,count_bytes",
                         f"skip={offset + first * cluster}", f"count={length}", "status=none"])
        left -= length
    return commands


def read_runs(image, runs, size, cluster, offset=0):
    """Reads $MFT's runs in this process, as a reader without process starts
    would: wall time, user + system CPU time, and blocks read from the disk."""
    buffer = memoryview(bytearray(1 << 20))
    before = resource.getrusage(resource.RUSAGE_SELF)
    start = time.perf_counter()
    fd = os.open(image, os.O_RDONLY)
    try:
        left = size
        for first, count in runs:
            position = offset + first * cluster
            length = min(count * cluster, left)
            if length <= 0:
                break
            left -= length
            while length > 0:
                got = os.preadv(fd, [buffer[:min(length, len(buffer))]], position)
                if got <= 0:
                    sys.exit(f"{image}: $MFT's runs end early at byte {position}")
                position += got
                length -= got
    finally:
        os.close(fd)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_SELF)
    cpu = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    return wall, cpu, after.ru_inblock - before.ru_inblock


def run(commands, stdout_path, stderr_path):
    """Runs the commands one after the other: wall time, user + system CPU time
    of them all, the peak RSS (KiB) of the largest, and how many blocks they
    read from the disk rather than from the page cache.

    Each runs under GNU time, which reports its peak memory: a process started
    straight from this script would inherit the script's own peak, which
    carries over exec, and small commands would all read as large as Python."""
    peak = 0
    cpu = 0.0
    disk_blocks = 0
    with tempfile.NamedTemporaryFile(prefix="lorvane-bench-rss-") as rss:
        start = time.perf_counter()
        for argv in commands:
            actions = [
                (os.POSIX_SPAWN_OPEN, 1, stdout_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644),
                (os.POSIX_SPAWN_OPEN, 2, stderr_path, os.O_WRONLY | os.O_CREAT | os.O_APPEND, 0o644),
            ]
            timed = [GNU_TIME, "-f", "%M", "-o", rss.name, *argv]
            pid = os.posix_spawnp(timed[0], timed, os.environ, file_actions=actions)
            _, status, usage = os.wait4(pid, 0)
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit(f"failed ({os.waitstatus_to_exitcode(status)}): {' '.join(argv)}\n"
                         + Path(stderr_path).read_text(errors="replace")[-2000:])
            peak = max(peak, int(Path(rss.name).read_text().split()[-1]))
            cpu += usage.ru_utime + usage.ru_stime
            disk_blocks += usage.ru_inblock
        wall = time.perf_counter() - start
    return wall, cpu, peak, disk_blocks


def phases_of(stderr_text):
    found = {}
    for line in stderr_text.splitlines():
        m = re.match(r"^phase (\S+) ([0-9.]+)$", line.strip())
        if m:
            found[m.group(1)] = float(m.group(2))
    return found


def bench_size(args, image, work, entries):
    offset = volume_offset(args) if args.image else 0
    place = []
    if args.image and args.partition is not None:
        place = ["--partition", str(args.partition)]
    elif args.image and args.offset is not None:
        place = ["--offset", str(args.offset)]
    runs, mft_size, cluster = mft_runs(image, offset)
    listing = work / "listing.txt"
    err = work / "stderr.txt"
    scan = str(Path(args.build) / "src" / "cli" / "lorvane-scan")
    # Phase times come from the lister itself when it can print them.
    timings = ["--timings"] if Path(scan).exists() and "--timings" in subprocess.run(
        [scan, "--help"], capture_output=True, text=True).stdout else []
    commands = {
        "ours": [[scan, *timings, *place, "--listing-file", str(listing), str(image)]],
        "fls": [["fls", "-r", "-p", *tsk_offset(offset), str(image)]],
        "dd": dd_commands(image, runs, mft_size, cluster, offset),
        "icat": [["icat", *tsk_offset(offset), str(image), "0"]],
    }
    if not args.no_timeline:
        for fmt in TIMELINE:
            commands[fmt] = [[scan, "--format", fmt, *place, "--output", str(work / f"timeline.{fmt}"), str(image)]]
        commands["fls_m"] = [["fls", "-r", "-m", "/", *tsk_offset(offset), str(image)]]
    if args.no_fls or (entries >= HUGE and not args.fls_huge):
        del commands["fls"]
        commands.pop("fls_m", None)
    if not Path(scan).exists():
        print(f"  (no lister at {scan}: timing the comparisons only)")
        del commands["ours"]
        for fmt in TIMELINE:
            commands.pop(fmt, None)
    times = {name: [] for name in ("read", *commands)}
    cpus = {name: [] for name in times}
    peaks = {name: 0 for name in times}
    phases = {p: [] for p in PHASES}
    # The warm-up read: $MFT's runs once, as the timed reads read them. Its
    # rate is what a warm cache gives (or, when it came from the disk, a floor
    # the timed reads must beat by far).
    warm_wall, _, _ = read_runs(image, runs, mft_size, cluster, offset)
    disk_reads = 0  # blocks the timed reads of $MFT took from the disk
    # One untimed round brings in what the other commands read besides; then
    # the commands take turns.
    for round_ in range(args.runs + 1):
        wall, cpu, disk_blocks = read_runs(image, runs, mft_size, cluster, offset)
        if round_ > 0:
            times["read"].append(wall)
            cpus["read"].append(cpu)
            disk_reads += disk_blocks
        for name, cmds in commands.items():
            err.write_text("")
            wall, cpu, peak, disk_blocks = run(cmds, os.devnull, str(err))
            # A timeline of ten million entries is several GB: kept, the three
            # of them would push $MFT out of the page cache.
            if name in TIMELINE:
                (work / f"timeline.{name}").unlink(missing_ok=True)
            if round_ == 0:
                continue
            times[name].append(wall)
            if name == "dd":
                disk_reads += disk_blocks
            cpus[name].append(cpu)
            peaks[name] = max(peaks[name], peak)
            if name == "ours":
                found = phases_of(err.read_text(errors="replace"))
                for p in PHASES:
                    if p in found:
                        phases[p].append(found[p])
    lines = 0
    if listing.exists():
        with open(listing, "rb") as f:
            lines = f.read().count(b"\r\n")
    return {
        "times": times, "cpus": cpus, "peaks": peaks, "phases": phases, "lines": lines,
        "mft_mib": mft_size / 2**20, "mft_runs": len(runs), "mft_bytes": mft_size, "warm_wall": warm_wall,
        "read_disk_blocks": disk_reads,
    }


def cache_check(r):
    """Whether the timed reads came from memory: (warm, text)."""
    warm_rate = r["mft_bytes"] / r["warm_wall"]
    read_rate = r["mft_bytes"] / statistics.median(r["times"]["read"])
    dd_rate = r["mft_bytes"] / statistics.median(r["times"]["dd"])
    warm = read_rate >= WARM_SHARE * warm_rate and read_rate >= WARM_MIN_RATE
    text = (f"read rate {read_rate / 1e6:,.0f} MB/s (median of the timed reads; dd {dd_rate / 1e6:,.0f} MB/s), "
            f"warm-up read {warm_rate / 1e6:,.0f} MB/s, "
            f"{r['read_disk_blocks'] * 512 / 2**20:,.1f} MiB of the timed reads of $MFT from the disk")
    return warm, text


def check(label, value, op, target):
    met = value >= target if op == ">=" else value <= target
    print(f"  {'met    ' if met else 'NOT MET'}  {label}: {value:.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default="build/linux", help="the build folder of the linux preset")
    parser.add_argument("--sizes", default="10000,100000,1000000",
                        help="entries per volume, comma-separated (10000000: the one-off large measurement)")
    parser.add_argument("--runs", type=int, default=5, help="timed runs of each command per volume")
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--cache", help="where volumes are kept (default $XDG_CACHE_HOME/lorvane-bench)")
    parser.add_argument("--no-fls", action="store_true", help="skip fls (the slowest comparison)")
    parser.add_argument("--image", help="time this image instead of made volumes (its listing's lines are its size)")
    parser.add_argument("--partition", type=int, help="with --image: the partition of a disk image to list")
    parser.add_argument("--offset", type=int, help="with --image: where in it the volume starts, in bytes")
    parser.add_argument("--fls-huge", action="store_true", help=f"time fls on volumes of {HUGE:,} entries too")
    parser.add_argument("--no-timeline", action="store_true",
                        help="skip the timeline formats (bodyfile, csv, jsonl) and fls -r -m")
    parser.add_argument("--journal", action="store_true",
                        help="also time the change journal's listing on the largest ordinary volume")
    parser.add_argument("--journal-records", type=int, default=1_000_000, help="records of that journal")
    args = parser.parse_args()
    if (args.partition is not None or args.offset is not None) and not args.image:
        parser.error("--partition and --offset need --image")
    if args.partition is not None and args.offset is not None:
        parser.error("give --partition or --offset, not both")

    generator = str(Path(args.build) / "bench" / "lorvane-make-volume")
    if args.image:
        sizes = [0]
        made = {0: (Path(args.image), None)}
    else:
        sizes = sorted(int(s) for s in args.sizes.split(","))
        cache = cache_dir(args.cache)
        made = {n: ensure_volume(generator, cache, n, args.seed) for n in sizes}
    images = {n: image for n, (image, _) in made.items()}

    load = os.getloadavg()
    print(f"\nwarm cache, {args.runs} runs of each command, alternating; "
          f"load average at the start {load[0]:.2f} {load[1]:.2f} {load[2]:.2f} (1, 5, 15 min); "
          f"{os.cpu_count()} CPUs")
    if load[0] >= 1:
        print("  the machine is busy: compare CPU times and memory rather than wall times")
    labels = {
        "ours": "lorvane-scan --listing-file",
        "fls": "fls -r -p",
        "read": "read of $MFT's runs (here)",
        "dd": "dd of $MFT's runs",
        "icat": "icat VOLUME 0",
        "bodyfile": "lorvane-scan --format bodyfile",
        "csv": "lorvane-scan --format csv",
        "jsonl": "lorvane-scan --format jsonl",
        "fls_m": "fls -r -m /",
    }
    results = {}
    with tempfile.TemporaryDirectory(prefix="lorvane-bench-") as tmp:
        for n in sizes:
            results[n] = r = bench_size(args, images[n], Path(tmp), n)
            med = {name: statistics.median(t) for name, t in r["times"].items()}
            where = (f" --partition {args.partition}" if args.partition is not None
                     else f" --offset {args.offset}" if args.offset is not None else "")
            what = f"{images[n]}{where}" if args.image else f"{n:,} entries: {images[n].name}"
            cpu = {name: statistics.median(t) for name, t in r["cpus"].items()}
            on_disk, apparent = disk_use(images[n])
            seconds = made[n][1]
            print(f"\n{what}, $MFT {r['mft_mib']:.0f} MiB in {r['mft_runs']} runs, "
                  f"listing {r['lines']:,} lines")
            print(f"  volume: {apparent / 2**30:.2f} GiB, {on_disk / 2**30:.2f} GiB on disk, made in "
                  + (f"{seconds:.0f} s" if seconds is not None else "(not recorded)"))
            print(f"  {'command':<30}{'wall s':>9}{'min s':>9}{'cpu s':>9}{'peak MiB':>10}{'entries/s':>13}"
                  f"{'$MFT MB/s':>11}")
            for name, t in r["times"].items():
                rate = f"{r['mft_bytes'] / med[name] / 1e6:>11,.0f}"
                print(f"  {labels[name]:<30}{med[name]:>9.3f}{min(t):>9.3f}{cpu[name]:>9.3f}"
                      f"{r['peaks'][name] / 1024:>10.1f}{(r['lines'] or n) / med[name]:>13,.0f}{rate}")
            warm, text = cache_check(r)
            r["warm"] = warm
            if warm:
                print(f"  cache warm: {text}")
            else:
                print(f"  CACHE NOT WARM: {text}; the timed reads did not run at memory speed "
                      f"(needs at least {WARM_SHARE:.1f}x the warm-up and {WARM_MIN_RATE / 1e9:.0f} GB/s): "
                      "the ratios below are void")
                if r["read_disk_blocks"] == 0:
                    print("    (nothing was read from the disk: the machine was too busy to read at memory speed)")
            if "ours" not in med:
                continue
            ratios = []
            if "fls" in med:
                ratios.append(f"fls/ours {med['fls'] / med['ours']:.1f}x (cpu {cpu['fls'] / cpu['ours']:.1f}x)")
            ratios.append(f"ours/dd {med['ours'] / med['dd']:.2f} (cpu {cpu['ours'] / cpu['dd']:.2f})")
            ratios.append(f"ours/read {med['ours'] / med['read']:.2f}")
            ratios.append(f"ours/icat {med['ours'] / med['icat']:.2f}")
            print(("  ratios (wall, and user + system CPU): " if warm else "  ratios (VOID: cold cache): ")
                  + ", ".join(ratios))
            if "bodyfile" in med:
                timeline = []
                if "fls_m" in med:
                    timeline.append(f"fls -m/bodyfile {med['fls_m'] / med['bodyfile']:.1f}x "
                                    f"(cpu {cpu['fls_m'] / cpu['bodyfile']:.1f}x)")
                timeline.append(f"bodyfile/paths {med['bodyfile'] / med['ours']:.2f}")
                for fmt in ("csv", "jsonl"):
                    timeline.append(f"{fmt}/bodyfile {med[fmt] / med['bodyfile']:.2f}")
                for fmt in TIMELINE:
                    timeline.append(f"{fmt} memory/paths {r['peaks'][fmt] / r['peaks']['ours']:.2f}")
                print("  timeline ratios: " + ", ".join(timeline))
            if any(r["phases"][p] for p in PHASES):
                parts = [f"{p} {statistics.median(r['phases'][p]):.3f}" for p in PHASES if r["phases"][p]]
                print("  our phases (median s): " + ", ".join(parts))

    if args.journal and not args.image:
        ordinary = [n for n in sizes if n < HUGE]
        if ordinary:
            adder = str(Path(args.build) / "bench" / "lorvane-add-journal")
            journal = ensure_journal_volume(adder, cache, images[max(ordinary)], args.journal_records)
            with tempfile.TemporaryDirectory(prefix="lorvane-bench-") as tmp:
                bench_journal(args, journal, Path(tmp), args.journal_records)

    load = os.getloadavg()
    print(f"\nload average at the end {load[0]:.2f} {load[1]:.2f} {load[2]:.2f} (1, 5, 15 min)")
    if args.image:
        return
    print("\ngrowth from each size to the next (median wall time ratio; peak memory ratio; our phases):")
    for small, large in zip(sizes, sizes[1:]):
        parts = []
        for name in ("ours", "fls", "read", "dd", "icat", *TIMELINE, "fls_m"):
            if name in results[small]["times"] and name in results[large]["times"]:
                ratio = statistics.median(results[large]["times"][name]) / statistics.median(results[small]["times"][name])
                parts.append(f"{name} {ratio:.1f}x")
        if "ours" in results[small]["peaks"]:
            parts.append(f"our memory {results[large]['peaks']['ours'] / results[small]['peaks']['ours']:.1f}x")
        print(f"  {small:,} -> {large:,} ({large / small:g}x the entries): " + ", ".join(parts))
        grown = phase_growth(results[small], results[large])
        if grown:
            print("    phases: " + ", ".join(f"{p} {g:.1f}x" for p, g in grown.items()))

    ordinary = [n for n in sizes if n < HUGE]
    for target_size in ([max(ordinary)] if ordinary else []) + ([max(sizes)] if max(sizes) >= HUGE else []):
        r = results[target_size]
        if "ours" not in r["times"]:
            continue
        med = {name: statistics.median(t) for name, t in r["times"].items()}
        print(f"\ntargets on {target_size:,} entries:")
        if not r["warm"]:
            print("  VOID: the cache was not warm (see above); the ratios to dd and fls mean nothing here")
        smaller = target_size // 10
        growth = (med["ours"] / statistics.median(results[smaller]["times"]["ours"])
                  if smaller in results and "ours" in results[smaller]["times"] else None)
        check(f"at most {TARGETS['times_dd']:.0f}x the dd read of $MFT (aim: 2.5x)", med["ours"] / med["dd"], "<=",
              TARGETS["times_dd"])
        print(f"           (against the read without process starts: {med['ours'] / med['read']:.2f}x)")
        if target_size >= HUGE:
            print(f"  (wall {med['ours']:.2f} s; cache checked by the warm-up read and the timed read rate above)")
            check(f"peak memory at most {TARGETS['huge_peak_mib']:.0f} MiB (1.2 GiB)", r["peaks"]["ours"] / 1024, "<=",
                  TARGETS["huge_peak_mib"])
            if growth is not None:
                check(f"growth from {smaller:,} at most {TARGETS['growth']:.0f}x", growth, "<=", TARGETS["growth"])
                for p, g in phase_growth(results[smaller], r).items():
                    check(f"phase {p} growing at most {TARGETS['growth']:.0f}x from {smaller:,}", g, "<=",
                          TARGETS["growth"])
            continue
        if "fls" in med:
            check(f"at least {TARGETS['faster_than_fls']:.0f}x faster than fls -r -p", med["fls"] / med["ours"], ">=",
                  TARGETS["faster_than_fls"])
        check(f"peak memory at most {TARGETS['peak_mib']:.0f} MiB", r["peaks"]["ours"] / 1024, "<=",
              TARGETS["peak_mib"])
        if growth is not None:
            check(f"growth at most {TARGETS['growth']:.0f}x per tenfold size", growth, "<=", TARGETS["growth"])
        if "bodyfile" in med:
            if "fls_m" in med:
                check(f"body file at least {TARGETS['body_faster_than_fls_m']:.0f}x faster than fls -r -m /",
                      med["fls_m"] / med["bodyfile"], ">=", TARGETS["body_faster_than_fls_m"])
            check(f"body file at most {TARGETS['body_times_paths']}x the paths listing", med["bodyfile"] / med["ours"],
                  "<=", TARGETS["body_times_paths"])
            for fmt in ("csv", "jsonl"):
                check(f"{fmt} at most {TARGETS['table_times_body']}x the body file", med[fmt] / med["bodyfile"], "<=",
                      TARGETS["table_times_body"])
            for fmt in TIMELINE:
                check(f"{fmt} peak memory at most {TARGETS['timeline_peak_times_paths']}x the paths listing's",
                      r["peaks"][fmt] / r["peaks"]["ours"], "<=", TARGETS["timeline_peak_times_paths"])


def phase_growth(small, large):
    """Each of our phases' median time at the larger size over that at the smaller."""
    grown = {}
    for p in PHASES:
        if small["phases"].get(p) and large["phases"].get(p):
            before = statistics.median(small["phases"][p])
            if before > 0:
                grown[p] = statistics.median(large["phases"][p]) / before
    return grown


if __name__ == "__main__":
    main()
