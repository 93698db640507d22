#!/usr/bin/env python3
"""Packs libbzip2's 512 randomisation numbers (all below 1024) into 10 bits
each, as a C header the installer unpacks at run time.
Usage: pack_rand_table.py randtable.c output.h"""
import re
import sys

source = open(sys.argv[1]).read()
body = source[source.index("{", source.index("BZ2_rNums")):]
numbers = [int(n) for n in re.findall(r"\d+", body[:body.index("}")])]
if len(numbers) != 512 or max(numbers) >= 1024:
    sys.exit("pack_rand_table: unexpected table in " + sys.argv[1])
bits = 0
for i, n in enumerate(numbers):
    bits |= n << (10 * i)
packed = bits.to_bytes(640, "little") + b"\0\0"  # room for the last 3-byte read
lines = ["// Generated from libbzip2's randtable.c by cmake/pack_rand_table.py.",
         "static const unsigned char kPackedRandNumbers[%d] = {" % len(packed)]
for at in range(0, len(packed), 16):
    lines.append("  " + ", ".join(str(b) for b in packed[at:at + 16]) + ",")
lines.append("};")
open(sys.argv[2], "w").write("\n".join(lines) + "\n")
