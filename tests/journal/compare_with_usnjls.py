#!/usr/bin/env python3
"""Makes NTFS volumes with a change journal (mkntfs, then make-journal-volume
through libntfs-3g) and checks lorvane-scan --journal against The Sleuth
Kit's usnjls -m, record by record: version, file and parent references, USN
(usnjls prints its low 32 bits), time to the nanosecond, reasons, source
info, security id, attributes and name. On the volume whose history needs
the rewind, each record's path and path_resolved must be the ones the
history gives. The journal and $MFT copied off by icat must list as the
volume does; the journal copy alone must give the same records with no
path resolved. The JSON Lines and text forms must hold the same records."""
import argparse
import csv
import datetime
import io
import json
import os
import subprocess
import sys

# winioctl.h's and winnt.h's bits, written out here on their own.
REASONS = {
    "DATA_OVERWRITE": 0x1, "DATA_EXTEND": 0x2, "DATA_TRUNCATION": 0x4, "NAMED_DATA_OVERWRITE": 0x10,
    "NAMED_DATA_EXTEND": 0x20, "NAMED_DATA_TRUNCATION": 0x40, "FILE_CREATE": 0x100, "FILE_DELETE": 0x200,
    "EA_CHANGE": 0x400, "SECURITY_CHANGE": 0x800, "RENAME_OLD_NAME": 0x1000, "RENAME_NEW_NAME": 0x2000,
    "INDEXABLE_CHANGE": 0x4000, "BASIC_INFO_CHANGE": 0x8000, "HARD_LINK_CHANGE": 0x10000,
    "COMPRESSION_CHANGE": 0x20000, "ENCRYPTION_CHANGE": 0x40000, "OBJECT_ID_CHANGE": 0x80000,
    "REPARSE_POINT_CHANGE": 0x100000, "STREAM_CHANGE": 0x200000, "TRANSACTED_CHANGE": 0x400000,
    "INTEGRITY_CHANGE": 0x800000, "DESIRED_STORAGE_CLASS_CHANGE": 0x1000000, "CLOSE": 0x80000000,
}
SOURCES = {"DATA_MANAGEMENT": 1, "AUXILIARY_DATA": 2, "REPLICATION_MANAGEMENT": 4,
           "CLIENT_REPLICATION_MANAGEMENT": 8}
ATTRIBUTES = {
    "READONLY": 0x1, "HIDDEN": 0x2, "SYSTEM": 0x4, "DIRECTORY": 0x10, "ARCHIVE": 0x20, "DEVICE": 0x40,
    "NORMAL": 0x80, "TEMPORARY": 0x100, "SPARSE_FILE": 0x200, "REPARSE_POINT": 0x400, "COMPRESSED": 0x800,
    "OFFLINE": 0x1000, "NOT_CONTENT_INDEXED": 0x2000, "ENCRYPTED": 0x4000, "INTEGRITY_STREAM": 0x8000,
    "VIRTUAL": 0x10000, "NO_SCRUB_DATA": 0x20000, "RECALL_ON_OPEN": 0x40000, "PINNED": 0x80000,
    "UNPINNED": 0x100000, "RECALL_ON_DATA_ACCESS": 0x400000,
}
SAMPLE_USN = 312568880
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def bits(text, table):
    value = 0
    for name in filter(None, text.split("|")):
        value |= int(name, 16) if name.startswith("0x") else table[name]
    return value


def unix_time(iso):
    # YYYY-MM-DDTHH:MM:SS.fffffffZ: seconds and nanoseconds since 1970.
    whole, fraction = iso.rstrip("Z").split(".")
    moment = datetime.datetime.strptime(whole, "%Y-%m-%dT%H:%M:%S").replace(tzinfo=datetime.timezone.utc)
    return int(moment.timestamp()), int(fraction) * 100


def run(*args):
    done = subprocess.run(list(args), capture_output=True, check=False)
    if done.returncode != 0:
        sys.exit(f"{' '.join(args)}: status {done.returncode}: {done.stderr.decode(errors='replace')}")
    return done.stdout


def make_volume(path, size=16 << 20):
    with open(path, "wb") as out:
        out.truncate(size)
    run("mkntfs", "-F", "-q", "-f", "-s", "512", "-c", "4096", path)


def lister_records(lister, *args):
    return list(csv.DictReader(io.StringIO(run(lister, "--journal", "--format", "csv", *args).decode())))


def compare_with_usnjls(what, ours, image):
    theirs = [line.split("|", 10) for line in run("usnjls", "-m", image).decode().splitlines() if line]
    check(len(ours) == len(theirs), f"{what}: {len(ours)} records, usnjls {len(theirs)}")
    for n, (o, t) in enumerate(zip(ours, theirs)):
        sec, nsec = unix_time(o["timestamp"])
        expected = [
            f"{o['version']}.0", t[1], f"{o['entry']}-{o['sequence']}",
            f"{o['parent_entry']}-{o['parent_sequence']}", str(int(o["usn"]) & 0xFFFFFFFF), f"{sec}.{nsec}",
            str(bits(o["reasons"], REASONS)), str(bits(o["source_info"], SOURCES)), o["security_id"],
            str(bits(o["attributes"], ATTRIBUTES)), o["name"],
        ]
        # usnjls prints nanoseconds unpadded.
        their_time = t[5].split(".")
        t = t[:5] + [f"{their_time[0]}.{int(their_time[1])}"] + t[6:]
        check(expected == t, f"{what}: record {n}: ours {expected}, usnjls {t}")
    return len(theirs)


def compare_forms(what, lister, image, ours):
    lines = run(lister, "--journal", "--format", "jsonl", image).decode().splitlines()
    check(len(lines) == len(ours), f"{what}: {len(lines)} JSON lines for {len(ours)} records")
    for n, (line, row) in enumerate(zip(lines, ours)):
        obj = json.loads(line)
        for key, value in row.items():
            got = obj[key]
            got = "" if got is None else str(got).lower() if isinstance(got, bool) else str(got)
            check(got == value, f"{what}: JSON record {n} {key}: {got!r}, CSV {value!r}")
    text = run(lister, "--journal", image).decode().splitlines()
    check(len(text) == len(ours), f"{what}: {len(text)} text lines for {len(ours)} records")
    for n, (line, row) in enumerate(zip(text, ours)):
        check(line.startswith(f"{row['usn']} {row['timestamp']} ") and line.endswith(row["path"]),
              f"{what}: text line {n}: {line!r}")


def compare_copies(what, lister, image, work, ours):
    journal = run("ifind", "-n", "/$Extend/$UsnJrnl", image).decode().strip()
    stream = [line for line in run("fls", image, "11").decode().splitlines() if line.endswith("$UsnJrnl:$J")]
    check(len(stream) == 1, f"{what}: fls shows no $UsnJrnl:$J")
    address = stream[0].split()[1].rstrip(":")
    check(address.startswith(journal + "-"), f"{what}: $J at {address}, $UsnJrnl at {journal}")
    jcopy = os.path.join(work, what + ".J")
    mftcopy = os.path.join(work, what + ".mft")
    # As triage tools copy it, the hole kept as zeros (written sparse here).
    run("sh", "-c", 'icat "$1" "$2" | dd of="$3" bs=1M conv=sparse status=none', "sh", image, address, jcopy)
    with open(mftcopy, "wb") as out:
        out.write(run("icat", image, "0"))
    copied = lister_records(lister, "--mft", mftcopy, jcopy)
    check(copied == ours, f"{what}: the copies of $MFT and $J list otherwise than the volume")
    alone = lister_records(lister, jcopy)
    check(len(alone) == len(ours), f"{what}: the $J copy alone gives {len(alone)} records")
    for n, (a, o) in enumerate(zip(alone, ours)):
        same = {k: v for k, v in a.items() if k not in ("path", "path_resolved")}
        check(same == {k: v for k, v in o.items() if k not in ("path", "path_resolved")},
              f"{what}: record {n} of the $J copy alone differs")
        check(a["path_resolved"] == "false", f"{what}: record {n} of the $J copy alone resolved")
    os.remove(jcopy)
    os.remove(mftcopy)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--lister", required=True)
    parser.add_argument("--maker", required=True)
    parser.add_argument("--sample", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    os.makedirs(args.work, exist_ok=True)

    history = os.path.join(args.work, "history.img")
    expected_path = os.path.join(args.work, "history.expected")
    make_volume(history)
    run(args.maker, "history", history, expected_path)
    ours = lister_records(args.lister, history)
    count = compare_with_usnjls("history", ours, history)
    with open(expected_path, encoding="utf-8") as f:
        expected = [line.rstrip("\n").split("\t") for line in f]
    check(len(expected) == len(ours), f"history: {len(ours)} records, the history {len(expected)}")
    for n, (row, (path, resolved)) in enumerate(zip(ours, expected)):
        check((row["path"], row["path_resolved"]) == (path, resolved),
              f"history: record {n} ({row['name']}): {row['path']} {row['path_resolved']}, expected {path} {resolved}")
    compare_forms("history", args.lister, history, ours)
    compare_copies("history", args.lister, history, args.work, ours)

    sample = os.path.join(args.work, "sample.img")
    # The Sleuth Kit refuses a run longer than the volume, sparse or not: the
    # volume is made larger than the journal's hole (its image file is sparse).
    make_volume(sample, 320 << 20)
    run(args.maker, "sample", sample, args.sample, str(SAMPLE_USN))
    ours = lister_records(args.lister, sample)
    check(len(ours) == 208, f"sample: {len(ours)} records, not 208")
    check(all(int(row["usn"]) >= SAMPLE_USN for row in ours), "sample: a USN before the sample's start")
    count += compare_with_usnjls("sample", ours, sample)
    compare_forms("sample", args.lister, sample, ours)
    compare_copies("sample", args.lister, sample, args.work, ours)

    for failure in failures[:40]:
        print(failure)
    if failures:
        print(f"{len(failures)} differences")
        return 1
    print(f"{count} records equal to usnjls -m; paths of the history as it was; copies list as the volumes")
    return 0


if __name__ == "__main__":
    sys.exit(main())
