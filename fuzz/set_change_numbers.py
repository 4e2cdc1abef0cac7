#!/usr/bin/env python3
"""Gives records of an NTFS image the 72-byte $STANDARD_INFORMATION Windows
writes (mkntfs and ntfs-3g write 48 bytes, without a change number), holding
the change numbers named, and moves the attributes after it. Assumes 1 KiB
records whose $STANDARD_INFORMATION comes first.
    set_change_numbers.py IN.img OUT.img RECORD=USN..."""
import struct
import sys

RECORD = 1024


def main(src, dst, pairs):
    data = bytearray(open(src, "rb").read())
    bps, spc = struct.unpack_from("<HB", data, 0x0B)
    mft = struct.unpack_from("<Q", data, 0x30)[0] * bps * spc
    for index, usn in pairs:
        at = mft + index * RECORD
        rec = bytearray(data[at:at + RECORD])
        usa, count = struct.unpack_from("<HH", rec, 4)
        for i in range(1, count):
            rec[i * 512 - 2:i * 512] = rec[usa + 2 * i:usa + 2 * i + 2]
        attr = struct.unpack_from("<H", rec, 0x14)[0]
        kind, length = struct.unpack_from("<II", rec, attr)
        value_length, value_offset = struct.unpack_from("<IH", rec, attr + 0x10)
        used = struct.unpack_from("<I", rec, 0x18)[0]
        assert kind == 0x10 and value_length == 48 and used + 24 <= RECORD
        rec[attr + length:used + 24] = bytes(24) + rec[attr + length:used]
        struct.pack_into("<I", rec, attr + 4, length + 24)
        struct.pack_into("<I", rec, attr + 0x10, 72)
        struct.pack_into("<q", rec, attr + value_offset + 64, usn)
        struct.pack_into("<I", rec, 0x18, used + 24)
        sequence = rec[usa:usa + 2]
        for i in range(1, count):
            rec[usa + 2 * i:usa + 2 * i + 2] = rec[i * 512 - 2:i * 512]
            rec[i * 512 - 2:i * 512] = sequence
        data[at:at + RECORD] = rec
    open(dst, "wb").write(data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2], [tuple(int(v) for v in p.split("=")) for p in sys.argv[3:]])
