#!/usr/bin/env python3
"""Writes a Windows icon file with 32x32 and 16x16 images of 16 colours
(4 bits a pixel and a transparency mask: about 1 KB, which the installer can
carry) from a picture ImageMagick can read, with an alpha channel.
Usage: make_icon.py PICTURE OUTPUT.ico"""
import struct
import subprocess
import sys


def magick(picture, size, *options):
    return subprocess.run(["convert", picture, "-resize", "%dx%d!" % (size, size), *options],
                          check=True, capture_output=True).stdout


def image(picture, size):
    rgb = magick(picture, size, "-background", "black", "-alpha", "remove", "+dither",
                 "-colors", "16", "-depth", "8", "rgb:-")
    alpha = magick(picture, size, "-alpha", "extract", "-depth", "8", "gray:-")
    colours = [rgb[i:i + 3] for i in range(0, len(rgb), 3)]
    palette = sorted(set(colours))
    if len(palette) > 16 or len(colours) != size * size or len(alpha) != size * size:
        sys.exit("make_icon: %s did not reduce to 16 colours at %d pixels" % (picture, size))
    index = {c: i for i, c in enumerate(palette)}
    palette += [b"\0\0\0"] * (16 - len(palette))
    xor_row = (size // 2 + 3) & ~3
    and_row = ((size + 31) // 32) * 4
    xor, mask = bytearray(), bytearray()
    for y in reversed(range(size)):  # bottom-up rows
        row = bytearray(xor_row)
        bits = bytearray(and_row)
        for x in range(size):
            at = y * size + x
            transparent = alpha[at] < 128
            value = 0 if transparent else index[colours[at]]
            row[x // 2] |= value << (4 if x % 2 == 0 else 0)
            if transparent:
                bits[x // 8] |= 0x80 >> (x % 8)
        xor += row
        mask += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask),
                         0, 0, 16, 0)
    quads = b"".join(bytes((c[2], c[1], c[0], 0)) for c in palette)
    return header + quads + bytes(xor) + bytes(mask)


picture, output = sys.argv[1], sys.argv[2]
images = [(size, image(picture, size)) for size in (32, 16)]
data = struct.pack("<HHH", 0, 1, len(images))
offset = 6 + 16 * len(images)
for size, body in images:
    data += struct.pack("<BBBBHHII", size, size, 16, 0, 1, 4, len(body), offset)
    offset += len(body)
data += b"".join(body for _, body in images)
open(output, "wb").write(data)
