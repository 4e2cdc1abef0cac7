#!/usr/bin/env python3
"""Compares the lister's listing of an NTFS image with The Sleuth Kit's.

Usage: compare_with_fls.py ORACLE-LIST LISTER IMAGE...

For each image: the lister's listing (-0) must equal the listing oracle-list
prints with record numbers; `fls -r -p -u` gives the allocated names. Per
record number: our path for record N is one of fls's paths for N (hard
links), every allocated record of fls is listed exactly once, and nothing
else is listed. The metafiles (records below 16, and records fls names only
as metafiles) and $Extend's contents are left out on both sides. Control
characters are compared as fls prints them, as ^; paths with unpaired
surrogates (which fls mangles) by record number only. A record fls names but
istat shows free is noted, not counted: fls can take a stale index entry for
an allocated name. Prints every difference and exits 1 when there is any.
"""
import subprocess
import sys
from collections import defaultdict

FIRST_USER_RECORD = 16
# The root's metafiles. fls can name a record past 15 as one of them: $MFT's
# extension record that holds its $FILE_NAME when $MFT has an attribute list.
METAFILES = {"$MFT", "$MFTMirr", "$LogFile", "$Volume", "$AttrDef", "$Bitmap", "$Boot", "$BadClus", "$Secure",
             "$UpCase", "$Extend"}
PREFIX = "D:\\"


def run(args):
    done = subprocess.run(args, capture_output=True)
    if done.returncode != 0 or done.stderr:
        raise RuntimeError("%s: exit %d: %s" % (" ".join(args), done.returncode,
                                               done.stderr.decode("utf-8", "replace").strip()))
    return done.stdout


def as_fls_prints(path):
    return "".join("^" if ord(c) < 0x20 else c for c in path)


def ours(oracle_list, lister, image):
    """[(record, has_lone_surrogate, path relative to the root with \\)]."""
    raw = run([oracle_list, image])
    lines = []
    for item in raw.split(b"\0")[:-1]:
        record, flag, path = item.decode("utf-8").split("\t", 2)
        if not path.startswith(PREFIX):
            raise RuntimeError("%s: a path outside the drive: %r" % (image, path))
        lines.append((int(record), flag == "S", path[len(PREFIX):]))
    listed = run([lister, "-0", image]).split(b"\0")[:-1]
    listed = [p.decode("utf-8") for p in listed]
    if listed != [PREFIX + p for _, _, p in lines]:
        first = next((i for i, (a, b) in enumerate(zip(listed, lines)) if a != PREFIX + b[2]),
                     min(len(listed), len(lines)))
        raise RuntimeError("%s: the lister's listing (%d lines) differs from oracle-list's (%d lines) at line %d"
                           % (image, len(listed), len(lines), first + 1))
    return lines


def theirs(image):
    """{record: set of paths with \\ as separator}, streams and virtual entries dropped."""
    paths = defaultdict(set)
    for line in run(["fls", "-r", "-p", "-u", image]).decode("utf-8", "surrogateescape").split("\n"):
        if not line:
            continue
        head, path = line.split("\t", 1)
        kind, address = head.split(" ", 1)
        if kind == "V/V":
            continue
        record = int(address.rstrip(":").split("-")[0])
        paths[record].add(path)
    result = {}
    for record, found in paths.items():
        # A stream line is a name of the same record followed by ":STREAM"
        # (a folder's stream as "FOLDER/.:STREAM").
        names = {p for p in found
                 if not any(p.startswith(q + ":") or p.startswith(q + "/.:") for q in found if q != p)}
        if record < FIRST_USER_RECORD or all(p in METAFILES or p.startswith("$Extend/") for p in names):
            continue
        result[record] = {p.replace("/", "\\") for p in names}
    return result


def record_is_free(image, record):
    return b"\nNot Allocated File\n" in run(["istat", image, str(record)])


def compare(oracle_list, lister, image):
    differences = []
    listed = ours(oracle_list, lister, image)
    expected = theirs(image)
    if not expected:
        differences.append("fls lists no files: nothing to compare")
    seen = set()
    for record, lone, path in listed:
        if record in seen:
            differences.append("listed twice: record %d: %r" % (record, path))
        seen.add(record)
        if record not in expected:
            differences.append("listed but not an allocated name of fls: record %d: %r" % (record, path))
        elif not lone and as_fls_prints(path) not in expected[record]:
            differences.append("record %d: listed as %r, fls has %s"
                               % (record, path, sorted(expected[record])))
    stale = []
    for record in sorted(set(expected) - seen):
        # fls can take a name left in a folder's index for allocated while
        # its record is free (seen on volumes with many deletions; The Sleuth
        # Kit's issue 2735): istat, which reads the record itself, settles it.
        if record_is_free(image, record):
            stale.append(record)
        else:
            differences.append("missing: record %d: fls has %s" % (record, sorted(expected[record])))
    print("%s: %d lines, %d records of fls, %d differences" % (image, len(listed), len(expected), len(differences)))
    if stale:
        print("  (fls names %d records that istat shows free, not counted: %s)"
              % (len(stale), " ".join(map(str, stale[:20]))))
    for text in differences[:200]:
        print("  " + text)
    return not differences


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip().split("\n")[2], file=sys.stderr)
        return 2
    oracle_list, lister = argv[1], argv[2]
    ok = True
    for image in argv[3:]:
        try:
            ok = compare(oracle_list, lister, image) and ok
        except RuntimeError as error:
            print("FAIL: %s" % error)
            ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
