#!/usr/bin/env python3
"""Writes the hand-made seeds of the scanner_answers, build_full_paths and
run_list corpora. Inputs that the fuzzers found stay in the corpora beside them;
running this again only rewrites the files it names."""
import os
import struct
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def record(file_ref, parent_ref, name, force_length=None, name_length=None, name_offset=60):
    units = name.encode("utf-16-le", "surrogatepass")
    length = (60 + len(units) + 7) & ~7
    head = struct.pack("<IHHQQqqIIIIHH", length if force_length is None else force_length, 2, 0, file_ref,
                       parent_ref, 0, 0, 0, 0, 0, 0, len(units) if name_length is None else name_length,
                       name_offset)
    body = head + units
    return body + b"\0" * (length - len(body))


def answer(next_start, *records):
    return struct.pack("<Q", next_start) + b"".join(records)


def chunk(data, fail=None):
    if fail is not None:
        return bytes([1 | (fail << 1)]) + struct.pack("<H", 0)
    return bytes([0]) + struct.pack("<H", len(data)) + data


def scan_input(answers, setup=0x10, throw_at=0, next_usn=0x1000):
    return bytes([setup, throw_at]) + struct.pack("<q", next_usn) + b"".join(answers)


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


def scanner_seeds():
    t = "scanner_answers"
    users = answer(100, record(40, 7, "Users"), record(41, 40, "Ann"), record(90, 41, "notes.txt"))
    write(t, "example", scan_input([chunk(users)]))
    write(t, "two-answers", scan_input([chunk(answer(64, record(70, 5, "a"))),
                                        chunk(answer(0xAB00000000000080, record(71, 5, "b")))]))
    write(t, "later-failure", scan_input([chunk(users), chunk(b"", fail=1)]))
    write(t, "head-only", scan_input([chunk(answer(16)), chunk(answer(32, record(33, 5, "x")))]))
    write(t, "short-head", scan_input([chunk(b"\x01\x02\x03")]))
    write(t, "zero-length-record",
          scan_input([chunk(answer(200, record(50, 5, "z", force_length=0), record(51, 5, "skipped")))]))
    write(t, "length-past-end", scan_input([chunk(answer(200, record(50, 5, "ok"), record(51, 5, "long",
                                                                                             force_length=4096)))]))
    write(t, "name-past-end", scan_input([chunk(answer(200, record(52, 5, "n", name_length=400)))]))
    write(t, "odd-name-length", scan_input([chunk(answer(200, record(53, 5, "ab", name_length=3)))]))
    write(t, "name-offset-far", scan_input([chunk(answer(200, record(54, 5, "q", name_offset=0xFFFF)))]))
    write(t, "surrogates", scan_input([chunk(answer(200, record(55, 5, "\U0001F600\ud800"), record(56, 55, "x")))]))
    truncated = answer(200, record(57, 5, "cut"))
    write(t, "truncated-record", scan_input([chunk(truncated[:40])]))
    write(t, "journal-created", scan_input([chunk(users)], setup=0x01))
    write(t, "query-refused", scan_input([chunk(users)], setup=0x02))
    write(t, "create-refused", scan_input([chunk(users)], setup=0x03))
    write(t, "open-refused", scan_input([chunk(users)], setup=0x04))
    write(t, "not-ntfs", scan_input([chunk(users)], setup=0x08))
    write(t, "out-of-memory", scan_input([chunk(users), chunk(users)], throw_at=2))
    write(t, "cycle", scan_input([chunk(answer(300, record(60, 61, "a"), record(61, 60, "b"), record(62, 62, "self")))]))


def ref(value):
    return bytes([value]) if value < 0xFF else b"\xff" + struct.pack("<Q", value)


def entry(file_ref, parent_ref, name):
    units = name.encode("latin-1")
    return ref(file_ref) + ref(parent_ref) + bytes([len(units)]) + units


def graph_seeds():
    t = "build_full_paths"
    write(t, "example", bytes([1]) + entry(90, 41, "notes.txt") + entry(41, 40, "Ann") + entry(40, 7, "Users"))
    write(t, "top-bit", bytes([1]) + entry(0x8000000000000005, 7, "top") + entry(9, 0x8000000000000005, "kid"))
    write(t, "self-parent", bytes([1]) + entry(5, 5, "self") + entry(6, 5, "kid"))
    write(t, "ring", bytes([1]) + entry(1, 3, "a") + entry(2, 1, "b") + entry(3, 2, "c") + entry(4, 3, "d"))
    write(t, "shared-number", bytes([1]) + entry(8, 1, "first") + entry(8, 2, "second") + entry(9, 8, "kid"))
    write(t, "sorted-list", bytes([0x11]) + entry(3, 2, "z") + entry(2, 1, "y") + entry(1, 0, "x"))
    chain = bytes([2]) + b"".join(entry(i, i - 1, "d") for i in range(1, 200))
    write(t, "deep-chain", chain)
    write(t, "separators", bytes([3]) + entry(4, 3, "a\xf0b\xf1") + entry(3, 1, "\xf3\xf4\xf2"))


def run_input(shift, clusters, first_vcn, offset, size, pairs):
    return bytes([shift]) + struct.pack("<QQQH", clusters, first_vcn, offset, size) + bytes(pairs)


def run_list_seeds():
    t = "run_list"
    four_k = 3  # 512 << 3
    write(t, "example", run_input(four_k, 1024, 0, 100, 5000, [0x11, 0x04, 0x10, 0x01, 0x02, 0x21, 0x03, 0x40, 0x00]))
    # A sparse run of 2^52 clusters: its bytes wrap to 0 at 4 KiB a cluster.
    write(t, "sparse-wrapping", run_input(four_k, 1024, 0, 0, 4096, [0x07, 0, 0, 0, 0, 0, 0, 0x10]))
    write(t, "sparse-2-40", run_input(four_k, 16384, 0, 1 << 40, 4096,
                                      [0x11, 0x7F, 0x04, 0x08, 0, 0, 0, 0, 0, 1, 0, 0]))
    # $MFT's first clusters mapped again, delta 0.
    write(t, "repeated", run_input(four_k, 1024, 0, 64 * 4096, 4096, [0x11, 0x7F, 0x04] + [0x11, 0x08, 0x00] * 20))
    write(t, "near-2-63", run_input(0, 1 << 62, (1 << 63) - 8, (1 << 64) - 4096, 8000,
                                    [0x08, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0x7f]))


if __name__ == "__main__":
    scanner_seeds()
    graph_seeds()
    run_list_seeds()
    sys.exit(0)
