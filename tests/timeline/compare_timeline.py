#!/usr/bin/env python3
"""Checks the lister's timelines of NTFS images against The Sleuth Kit.

Usage: compare_timeline.py LISTER IMAGE...

For each image:
- the body file equals `fls -r -m /` line for line (in any order), and with
  --mount-point what `fls -r -m TEXT` prints, up to the differences the
  lister keeps on purpose (the table in the README): UID is compared only
  where the record's $STANDARD_INFORMATION holds an owner id; a time fls
  4.11.1 wraps (before 1970, past 32 bits) is 0 here; the name type of a
  deleted name is compared as '-'; names fls finds only in the slack of a
  folder's index (no metadata, or "(deleted-realloc)") are left out. Files
  with attribute lists (ids numbered anew, ($FILE_NAME) lines repeated or
  left out) and $MFT's extension record are compared as they are;
- every JSON line parses, the CSV reads back with the csv module, and both
  hold the same rows and values;
- the SI and FN times of a table of entries equal istat's, to 100 ns;
- --output writes exactly what standard output gets;
- the CSV of the volume's $MFT copied off it (icat VOLUME 0, --mft) is the
  volume's own.
Prints every difference and exits 1 when there is any.
"""
import csv
import io
import json
import os
import re
import subprocess
import sys
import tempfile
from collections import Counter
from datetime import datetime, timezone

EPOCH_TICKS = 116444736000000000
TIME_FIELDS = ["si_created", "si_modified", "si_changed", "si_accessed",
               "fn_created", "fn_modified", "fn_changed", "fn_accessed"]
failures = []


def fail(text):
    failures.append(text)
    print("FAIL " + text)


def run(args, env=None):
    done = subprocess.run(args, capture_output=True, env=env)
    if done.returncode != 0:
        raise RuntimeError("%s: exit %d: %s" % (" ".join(args), done.returncode,
                                               done.stderr.decode("utf-8", "replace").strip()))
    return done.stdout


def ticks(iso):
    """YYYY-MM-DDTHH:MM:SS.fffffffZ as 100 ns ticks since 1601."""
    m = re.fullmatch(r"(\d{4})-(\d\d)-(\d\d)T(\d\d):(\d\d):(\d\d)\.(\d{7})Z", iso)
    if not m:
        raise ValueError("not a time: %r" % iso)
    y, mo, d, h, mi, s, frac = (int(g) for g in m.groups())
    days = (datetime(y, mo, d) - datetime(1601, 1, 1)).days
    return ((days * 86400 + h * 3600 + mi * 60 + s) * 10000000) + frac


def tsk411_wrapped(ft):
    """What fls 4.11.1 prints for a time outside 1970..2106: an unsigned wrap."""
    return (((ft - EPOCH_TICKS) % (1 << 64)) // 10000000) % (1 << 32)


def in_body_range(ft):
    return ft >= EPOCH_TICKS and (ft - EPOCH_TICKS) // 10000000 <= 0xFFFFFFFF


def split_body(line):
    # The name may hold '|': the last nine fields and the first are fixed.
    parts = line.split("|")
    return [parts[0], "|".join(parts[1:-9])] + parts[-9:]


def records_of(jsonl_rows):
    owners, wrapped = set(), {}
    for row in jsonl_rows:
        entry = str(row["entry"])
        if row["owner_id"] is not None:
            owners.add(entry)
        for field in TIME_FIELDS:
            if row[field] is None:
                # A zero time, which fls 4.11.1 wraps too.
                wrapped.setdefault(entry, set()).add(str(tsk411_wrapped(0)))
            else:
                ft = ticks(row[field])
                if not in_body_range(ft):
                    wrapped.setdefault(entry, set()).add(str(tsk411_wrapped(ft)))
    return owners, wrapped


def normalise_fls(lines, owners, wrapped, ours_by_key):
    out = []
    for line in lines:
        fields = split_body(line)
        name, inode, mode = fields[1], fields[2], fields[3]
        if "(deleted-realloc)" in name or mode.endswith("/----------"):
            continue
        entry = inode.split("-")[0]
        if name.endswith(" (deleted)"):
            fields[3] = "-" + mode[1:]
        if entry not in owners:
            fields[4] = "0"
        for i in range(7, 11):
            if fields[i] != "0" and fields[i] in wrapped.get(entry, ()):
                fields[i] = "0"
        out.append("|".join(fields))
    return out


def normalise_ours(lines):
    out = []
    for line in lines:
        fields = split_body(line)
        if fields[1].endswith(" (deleted)"):
            fields[3] = "-" + fields[3][1:]
        out.append("|".join(fields))
    return out


def compare_body(image, lister, jsonl_rows, mount):
    owners, wrapped = records_of(jsonl_rows)
    args = [lister, "--format", "bodyfile"] + (["--mount-point", mount] if mount != "/" else []) + [image]
    ours = run(args).decode("utf-8", "surrogateescape").splitlines()
    theirs = run(["fls", "-r", "-m", mount, image]).decode("utf-8", "surrogateescape").splitlines()
    a = Counter(normalise_ours(ours))
    b = Counter(normalise_fls(theirs, owners, wrapped, a))
    for line in sorted((a - b).elements()):
        fail("%s: body file (-m %s) has, fls has not: %s" % (image, mount, line))
    for line in sorted((b - a).elements()):
        fail("%s: fls (-m %s) has, body file has not: %s" % (image, mount, line))
    print("%s: body file -m %s: %d lines, %d as fls" % (image, mount, len(ours), sum((a & b).values())))


def read_tables(image, lister):
    raw_json = run([lister, "--format", "jsonl", image])
    rows = []
    for number, line in enumerate(raw_json.decode("utf-8").split("\n")[:-1], 1):
        try:
            rows.append(json.loads(line))
        except ValueError as error:
            fail("%s: JSON line %d does not parse: %s" % (image, number, error))
    raw_csv = run([lister, "--format", "csv", image])
    table = list(csv.reader(io.StringIO(raw_csv.decode("utf-8"), newline="")))
    header, body = table[0], table[1:]
    if rows and header != list(rows[0].keys()):
        fail("%s: CSV header %s differs from the JSON keys %s" % (image, header, list(rows[0].keys())))
    if len(body) != len(rows):
        fail("%s: %d CSV rows, %d JSON lines" % (image, len(body), len(rows)))

    def as_csv(value):
        if value is None:
            return ""
        if isinstance(value, bool):
            return "true" if value else "false"
        if isinstance(value, str):
            return re.sub("[\ud800-\udfff]", "\ufffd", value)
        return str(value)

    for row in rows:
        # The name is the path's last part (the root's is "."), escapes and all.
        if row["path"] != row["path"][:3] and not row["path"].endswith("\\" + row["name"]):
            fail("%s: entry %d: name %r is not the end of path %r" % (image, row["entry"], row["name"], row["path"]))
    if image.endswith("history.img") and not any(r["name"] == "lone-\ud800" for r in rows):
        fail("%s: no JSON row keeps the lone surrogate of lone-\\ud800" % image)
    for number, (line, row) in enumerate(zip(body, rows), 2):
        want = [as_csv(v) for v in row.values()]
        if line != want:
            fail("%s: CSV row %d %s differs from its JSON line %s" % (image, number, line, want))
    for path in (os.path.join(tempfile.gettempdir(), "timeline-output-%d.jsonl" % os.getpid()),):
        run([lister, "--format", "jsonl", "--output", path, image])
        with open(path, "rb") as f:
            if f.read() != raw_json:
                fail("%s: --output differs from standard output" % image)
        os.remove(path)
    return rows


ISTAT_TIME = re.compile(r"^(Created|File Modified|MFT Modified|Accessed):\s+(\S+ \S+) \(UTC\)$")


def istat_times(image, entry):
    """{'si': [4 ticks], names: {name: [4 ticks]}} from istat, in UTC."""
    env = dict(os.environ, TZ="UTC")
    text = run(["istat", image, str(entry)], env=env).decode("utf-8", "replace")
    blocks, current, name = {"fn": {}}, None, None
    for line in text.splitlines():
        if line.startswith("$STANDARD_INFORMATION Attribute Values"):
            current, name = "si", None
            blocks["si"] = []
        elif line.startswith("$FILE_NAME Attribute Values"):
            current, name = "fn", None
        elif line.startswith("Name: ") and current == "fn":
            name = line[len("Name: "):]
            blocks["fn"][name] = []
        elif current and (m := ISTAT_TIME.match(line)):
            stamp = m.group(2)
            if stamp.startswith("0000-00-00"):
                value = None
            else:
                day, clock = stamp.split(" ")
                whole, frac = clock.split(".")
                t = datetime.strptime(day + " " + whole, "%Y-%m-%d %H:%M:%S").replace(tzinfo=timezone.utc)
                secs = int((t - datetime(1601, 1, 1, tzinfo=timezone.utc)).total_seconds())
                value = secs * 10000000 + int(frac[:7])
            (blocks["si"] if current == "si" else blocks["fn"][name]).append(value)
    return blocks


def compare_times(image, rows):
    # The table: every entry of the image past the metafiles with a row of its
    # own name, in use or deleted, with at most one row per entry.
    chosen = {}
    for row in rows:
        if row["entry"] >= 16 and row["name"] and "\ufffd" not in row["name"] and row["fn_created"]:
            chosen.setdefault((row["entry"], row["name"]), row)
    checked = 0
    for (entry, name), row in sorted(chosen.items())[:60]:
        blocks = istat_times(image, entry)
        # istat shows a time up to 1970-01-01 00:00:00 as 0000-00-00, and wraps
        # one outside 32-bit seconds as fls does: those are left out.
        def same(fields, values):
            for field, theirs in zip(fields, values):
                ft = ticks(row[field]) if row[field] is not None else None
                if ft is not None and not in_body_range(ft):
                    continue
                if ft is not None and ft <= EPOCH_TICKS:
                    ft = None
                if ft != theirs:
                    return False
            return True

        si_fields = ["si_created", "si_modified", "si_changed", "si_accessed"]
        if blocks.get("si") is not None and not same(si_fields, blocks["si"]):
            fail("%s: entry %d SI times %s, istat %s" % (image, entry, [row[f] for f in si_fields], blocks["si"]))
        fn_fields = ["fn_created", "fn_modified", "fn_changed", "fn_accessed"]
        if name in blocks["fn"] and not same(fn_fields, blocks["fn"][name]):
            fail("%s: entry %d name %s FN times %s, istat %s" % (image, entry, name, [row[f] for f in fn_fields],
                                                                 blocks["fn"][name]))
        checked += 1
    print("%s: times of %d names against istat" % (image, checked))
    if checked == 0:
        fail("%s: no names to check the times of" % image)


def compare_mft_copy(image, lister, raw_csv):
    """The same volume's $MFT copied off it (icat) gives the same CSV rows."""
    with tempfile.NamedTemporaryFile(prefix="timeline-mft-") as copy:
        copy.write(run(["icat", image, "0"]))
        copy.flush()
        from_copy = run([lister, "--format", "csv", "--mft", copy.name])
    # A file's extension records come in record order rather than its list's.
    a = Counter(raw_csv.decode("utf-8").splitlines())
    b = Counter(from_copy.decode("utf-8").splitlines())
    for line in sorted((a - b).elements())[:20]:
        fail("%s: the volume's CSV has, its $MFT copy's has not: %s" % (image, line))
    for line in sorted((b - a).elements())[:20]:
        fail("%s: the $MFT copy's CSV has, the volume's has not: %s" % (image, line))
    print("%s: CSV of its $MFT copy compared" % image)


def main():
    lister, images = sys.argv[1], sys.argv[2:]
    for image in images:
        rows = read_tables(image, lister)
        compare_body(image, lister, rows, "/")
        if image == images[0]:
            compare_body(image, lister, rows, "C:")
        compare_times(image, rows)
        compare_mft_copy(image, lister, run([lister, "--format", "csv", image]))
    if failures:
        print("%d differences" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
