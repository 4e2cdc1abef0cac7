#!/usr/bin/env python3
"""Turns an NTFS image into an input of the volume fuzz target: the image's
size, then the pieces that enumerating it reads (the boot sector, $MFT's
data, the clusters of attribute lists kept outside their records) without
their runs of zeros, each as a 32-bit offset, a 16-bit length and the bytes.
The target reads zeros wherever no piece lies.
    trim_volume.py IN.img OUT"""
import struct
import sys


def runs(attr):
    """(first byte of the run list) -> [(lcn, clusters)], sparse runs left out."""
    at = struct.unpack_from("<H", attr, 0x20)[0]
    out, lcn = [], 0
    while at < len(attr) and attr[at] != 0:
        head = attr[at]
        ls, os_ = head & 15, head >> 4
        length = int.from_bytes(attr[at + 1:at + 1 + ls], "little")
        delta = int.from_bytes(attr[at + 1 + ls:at + 1 + ls + os_], "little", signed=True) if os_ else None
        at += 1 + ls + os_
        if delta is not None:
            lcn += delta
            out.append((lcn, length))
    return out


def fixed_record(data, off, size):
    rec = bytearray(data[off:off + size])
    if rec[:4] != b"FILE":
        return None
    usa, count = struct.unpack_from("<HH", rec, 4)
    for i in range(1, count):
        rec[i * 512 - 2:i * 512] = rec[usa + 2 * i:usa + 2 * i + 2]
    return bytes(rec)


def attributes(rec):
    at = struct.unpack_from("<H", rec, 0x14)[0]
    while at + 8 <= len(rec):
        kind, length = struct.unpack_from("<II", rec, at)
        if kind == 0xFFFFFFFF or length == 0:
            return
        yield kind, rec[at:at + length]
        at += length


def pieces(image):
    """The image's bytes without their runs of zeros: each piece a 32-bit
    offset, a 16-bit length and the bytes."""
    out = bytearray()
    at = 0
    while at < len(image):
        if image[at] == 0:
            at += 1
            continue
        # A piece ends at a run of 32 zeros or at 64 KiB.
        end = at
        while end < len(image) and end - at < 0xFFFF and any(image[end:end + 32]):
            end += 1
        out += struct.pack("<IH", at, end - at) + image[at:end]
        at = end
    return bytes(out)


def main(src, dst):
    data = open(src, "rb").read()
    bps, spc = struct.unpack_from("<HB", data, 0x0B)
    cluster = bps * spc
    mft_lcn = struct.unpack_from("<Q", data, 0x30)[0]
    cpr = struct.unpack_from("<b", data, 0x40)[0]
    record = 2 ** -cpr if cpr < 0 else cpr * cluster
    keep = [(0, cluster)]
    rec0 = fixed_record(data, mft_lcn * cluster, record)
    mft = []
    for kind, attr in attributes(rec0):
        if kind == 0x80 and attr[8]:
            mft = runs(attr)
    mft_bytes = bytearray()
    for lcn, n in mft:
        keep.append((lcn * cluster, n * cluster))
        mft_bytes += data[lcn * cluster:(lcn + n) * cluster]
    for i in range(len(mft_bytes) // record):
        rec = fixed_record(mft_bytes, i * record, record)
        if rec is None:
            continue
        for kind, attr in attributes(rec):
            if kind == 0x20 and attr[8]:
                keep += [(lcn * cluster, n * cluster) for lcn, n in runs(attr)]
    image = bytearray(len(data))
    for start, size in keep:
        image[start:start + size] = data[start:start + size]
    open(dst, "wb").write(struct.pack("<Q", len(data)) + pieces(image))


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2])
