#!/usr/bin/env python3
"""Compares the lister's listing of a $MFT file copied off an NTFS image
(`icat IMAGE 0`) with its listing of the image itself.

Usage: compare_mft_file.py ORACLE-LIST LISTER IMAGE...

Both listings must hold the same records in the same order, with the same
paths. One difference is allowed, and counted: a file whose attribute list
lies outside $MFT (which the copy lacks) is named from its own records, and
when it has several links that may be another of them than the volume's
choice; its path must then be one of the file's names as fls gives them.
The lister must report those files, and no damaged record. Prints every
difference and exits 1 when there is any.
"""
import os
import re
import subprocess
import sys
import tempfile

from compare_with_fls import PREFIX, as_fls_prints, run, theirs

OUTSIDE = re.compile(rb": (\d+) files? keeps? (?:their|its) attribute list outside the \$MFT file")


def listing(oracle_list, args):
    """[(record, path relative to the root)] as oracle-list prints them."""
    lines = []
    for item in run([oracle_list] + args).split(b"\0")[:-1]:
        record, _, path = item.decode("utf-8").split("\t", 2)
        lines.append((int(record), path[len(PREFIX):]))
    return lines


def compare(oracle_list, lister, image, folder):
    mft = os.path.join(folder, os.path.basename(image) + ".mft")
    with open(mft, "wb") as out:
        out.write(run(["icat", image, "0"]))
    volume = listing(oracle_list, [image])
    copied = listing(oracle_list, ["--mft", mft])
    differences = []

    done = subprocess.run([lister, "-0", "--mft", mft], capture_output=True)
    listed = [p.decode("utf-8") for p in done.stdout.split(b"\0")[:-1]]
    if done.returncode != 0 or listed != [PREFIX + p for _, p in copied]:
        differences.append("the lister's listing of the $MFT file differs from oracle-list's (exit %d)"
                           % done.returncode)
    if b"damaged" in done.stderr:
        differences.append("damaged records reported: %s" % done.stderr.decode("utf-8", "replace").strip())
    found = OUTSIDE.search(done.stderr)
    outside = int(found.group(1)) if found else 0

    if [r for r, _ in volume] != [r for r, _ in copied]:
        differences.append("the records differ: %d in the volume's listing, %d in the $MFT file's"
                           % (len(volume), len(copied)))
    renamed = [(r, a, b) for (r, a), (_, b) in zip(volume, copied) if a != b]
    if renamed:
        names = theirs(image)
        for record, ours, copy in renamed:
            if as_fls_prints(copy) not in names.get(record, set()):
                differences.append("record %d: %r in the volume's listing, %r from the $MFT file, "
                                   "which is none of its names" % (record, ours, copy))
    if len(renamed) > outside:
        differences.append("%d files named otherwise, but only %d reported with their list outside $MFT"
                           % (len(renamed), outside))
    print("%s: %d lines, %d files with their list outside $MFT, %d of them named by another link, "
          "%d differences" % (image, len(copied), outside, len(renamed), len(differences)))
    for text in differences[:200]:
        print("  " + text)
    return not differences


def main(argv):
    if len(argv) < 4:
        print(__doc__.strip().split("\n")[3], file=sys.stderr)
        return 2
    oracle_list, lister = argv[1], argv[2]
    ok = True
    with tempfile.TemporaryDirectory() as folder:
        for image in argv[3:]:
            try:
                ok = compare(oracle_list, lister, image, folder) and ok
            except RuntimeError as error:
                print("FAIL: %s" % error)
                ok = False
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
