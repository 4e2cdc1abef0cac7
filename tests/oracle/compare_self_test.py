#!/usr/bin/env python3
"""The comparison with fls must catch faults: it is run with listings spoiled
on purpose (a record left out, listed twice, under a wrong name, a metafile
listed, the lister disagreeing with oracle-list) and must fail on each with
the matching message, and pass on the listing as it is.

Usage: compare_self_test.py ORACLE-LIST LISTER IMAGE
(internally also: compare_self_test.py --fake MODE ORACLE-LIST WHICH ARGS...)
"""
import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def spoil(mode, items, lister_side):
    """items: oracle-list's "RECORD\\tFLAG\\tPATH" byte strings."""
    if mode == "drop":
        return items[:3] + items[4:]
    if mode == "twice":
        return items + [items[0]]
    if mode == "rename":
        record, flag, path = items[1].split(b"\t", 2)
        return [items[0], b"\t".join([record, flag, path + b"-renamed"])] + items[2:]
    if mode == "metafile":
        return items + [b"24\t-\tD:\\$Extend\\$Quota"]
    if mode == "disagree" and lister_side:
        return items[1:] + items[:1]
    return items


def fake(mode, oracle_list, which, args):
    image = args[-1]
    items = subprocess.run([oracle_list, image], check=True, capture_output=True).stdout.split(b"\0")[:-1]
    items = spoil(mode, items, which == "lister")
    if which == "lister":
        items = [i.split(b"\t", 2)[2] for i in items]
    sys.stdout.buffer.write(b"".join(i + b"\0" for i in items))
    return 0


def write_fake(folder, mode, oracle_list, which):
    path = os.path.join(folder, "%s-%s" % (which, mode))
    with open(path, "w") as f:
        f.write('#!/bin/sh\nexec "%s" "%s" --fake %s "%s" %s "$@"\n'
                % (sys.executable, os.path.abspath(__file__), mode, oracle_list, which))
    os.chmod(path, 0o755)
    return path


def main(argv):
    if len(argv) > 1 and argv[1] == "--fake":
        return fake(argv[2], argv[3], argv[4], argv[5:])
    oracle_list, lister, image = argv[1:4]
    folder = os.environ.get("TMPDIR", "/tmp")
    folder = subprocess.run(["mktemp", "-d", "-p", folder], check=True, capture_output=True,
                            text=True).stdout.strip()
    cases = [
        ("none", True, "0 differences"),
        ("drop", False, "missing: record"),
        ("twice", False, "listed twice: record"),
        ("rename", False, "-renamed', fls has"),
        ("metafile", False, "listed but not an allocated name of fls: record 24"),
        ("disagree", False, "the lister's listing (%s lines) differs from oracle-list's"),
    ]
    failed = 0
    try:
        for mode, should_pass, message in cases:
            fake_list = write_fake(folder, mode, oracle_list, "list")
            fake_lister = write_fake(folder, mode, oracle_list, "lister")
            done = subprocess.run([sys.executable, os.path.join(HERE, "compare_with_fls.py"), fake_list,
                                   fake_lister, image], capture_output=True, text=True)
            passed = done.returncode == 0
            wanted = message.split("%s")[0]
            if passed != should_pass or wanted not in done.stdout:
                failed += 1
                print("FAIL: %s: exit %d, wanted %s and %r in:\n%s%s"
                      % (mode, done.returncode, "a pass" if should_pass else "a failure", wanted,
                         done.stdout, done.stderr))
            else:
                print("ok: %s" % mode)
    finally:
        subprocess.run(["rm", "-rf", folder], check=False)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
