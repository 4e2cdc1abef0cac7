#!/usr/bin/env python3
"""Writes the seeds of the journal corpus: a small $MFT copy (the first 32
records of a fresh mkntfs volume's $MFT, given as the first argument) with
journals of each record version, zeros, garbage and renames, and the real
journal piece from go-ntfs (second argument)."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = (5 << 48) | 5


def ref(entry, seq):
    return (seq << 48) | entry


def v2(usn, file_ref, parent_ref, name, reasons=0x100, attributes=0x20, time=132483828929284395):
    units = name.encode("utf-16-le", "surrogatepass")
    length = (60 + len(units) + 7) & ~7
    head = struct.pack("<IHHQQqqIIIIHH", length, 2, 0, file_ref, parent_ref, usn, time, reasons, 0, 0x100,
                       attributes, len(units), 60)
    return (head + units).ljust(length, b"\0")


def v3(usn, file_ref, parent_ref, name, reasons=0x2000, attributes=0x10, time=132483828929284395):
    units = name.encode("utf-16-le", "surrogatepass")
    length = (76 + len(units) + 7) & ~7
    head = struct.pack("<IHHQQQQqqIIIIHH", length, 3, 0, file_ref, 0, parent_ref, 0, usn, time, reasons, 0, 0x100,
                       attributes, len(units), 76)
    return (head + units).ljust(length, b"\0")


def v4(usn, file_ref, parent_ref, extents):
    length = 64 + 16 * len(extents)
    head = struct.pack("<IHHQQQQqIIIHH", length, 4, 0, file_ref, 0, parent_ref, 0, usn, 0x2, 0, 0, len(extents), 16)
    return head + b"".join(struct.pack("<qq", o, n) for o, n in extents)


def seed(name, mft, journal):
    units = len(mft) // 64
    data = struct.pack("<HBH", units, 0x05, 0xFFFF) + mft[: units * 64] + journal
    with open(os.path.join(HERE, "corpus", "journal", name), "wb") as out:
        out.write(data)


def main():
    mft = open(sys.argv[1], "rb").read()[: 32 * 1024]
    sample = open(sys.argv[2], "rb").read()
    os.makedirs(os.path.join(HERE, "corpus", "journal"), exist_ok=True)
    seed("seed-sample", mft, sample)
    history = (v2(0, ref(40, 1), ROOT, "Old", 0x100, 0x10) + v2(0x48, ref(41, 1), ref(40, 1), "a.txt")
               + b"\0" * 64 + v3(0x100, ref(40, 1), ROOT, "Old", 0x1000) + v3(0x160, ref(40, 1), ROOT, "New")
               + b"garbage!" * 5 + v4(0x200, ref(41, 1), ref(40, 1), [(0, 4096), (8192, 4096)])
               + v2(0x260, ref(41, 1), ref(40, 1), "a.txt", 0x200) + v2(0x2c0, ref(40, 1), ROOT, "New", 0x200)
               + v2(0x320, ref(40, 2), ref(11, 11), "reused"))
    seed("seed-history", mft, history)
    seed("seed-nomft", b"", history)


if __name__ == "__main__":
    main()
