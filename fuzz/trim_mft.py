#!/usr/bin/env python3
"""Turns an NTFS image into an input of the mft_file fuzz target: its $MFT as
a triage collection copies it off (the data, record 0 first), the records
past the last one in use zeroed, written like the volume target's inputs:
the file's size, then its pieces without their runs of zeros. With
--from-seed, IN is an input of the volume target instead of an image.
    trim_mft.py [--from-seed] IN OUT"""
import struct
import sys

from trim_volume import attributes, fixed_record, pieces, runs


def from_seed(seed):
    """The image a volume target's input describes."""
    size = struct.unpack_from("<Q", seed, 0)[0]
    image = bytearray(size)
    at = 8
    while at + 6 <= len(seed):
        offset, length = struct.unpack_from("<IH", seed, at)
        image[offset:offset + length] = seed[at + 6:at + 6 + length]
        at += 6 + length
    return bytes(image)


def mft_of(data):
    bps, spc = struct.unpack_from("<HB", data, 0x0B)
    cluster = bps * spc
    mft_lcn = struct.unpack_from("<Q", data, 0x30)[0]
    cpr = struct.unpack_from("<b", data, 0x40)[0]
    record = 2 ** -cpr if cpr < 0 else cpr * cluster
    rec0 = fixed_record(data, mft_lcn * cluster, record)
    mft = bytearray()
    for kind, attr in attributes(rec0):
        if kind == 0x80 and attr[8]:
            size = struct.unpack_from("<Q", attr, 0x30)[0]
            for lcn, n in runs(attr):
                mft += data[lcn * cluster:(lcn + n) * cluster]
            mft = mft[:size]
    return bytes(mft), record


def main(args):
    from_volume_seed = args[0] == "--from-seed"
    src, dst = args[1:] if from_volume_seed else args
    data = open(src, "rb").read()
    mft, record = mft_of(from_seed(data) if from_volume_seed else data)
    last = 0
    for i in range(len(mft) // record):
        if mft[i * record:i * record + 4] == b"FILE" and struct.unpack_from("<H", mft, i * record + 0x16)[0] & 1:
            last = i
    kept = mft[:(last + 1) * record] + bytes(len(mft) - (last + 1) * record)
    open(dst, "wb").write(struct.pack("<Q", len(kept)) + pieces(kept))


if __name__ == "__main__":
    main(sys.argv[1:])
