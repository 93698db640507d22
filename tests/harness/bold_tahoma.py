#!/usr/bin/env python3
"""Makes a Tahoma Bold whose outlines are bold, for the test prefixes.

Wine's own tahomabd.ttf has bold widths and a few bold bitmap sizes, but
the outlines of the regular face: a bold Tahoma at most sizes (a 14-point
title, say) is drawn with regular strokes, spaced as bold. This copy keeps
its metrics and names, thickens every outline and drops the bitmaps, so
screenshots show bold where a program asks for bold.

Usage: bold_tahoma.py TAHOMA_TTF TAHOMABD_TTF OUT_TTF
"""
import math
import struct
import sys

# Growth of each side of a stroke, in font units (2048 per em): stems get
# about two thirds thicker, horizontals less, as in the real bold face.
GROW_X, GROW_Y = 64, 26


def tables(data):
    count = struct.unpack(">H", data[4:6])[0]
    found = {}
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", data[12 + 16 * i:28 + 16 * i])
        found[tag] = data[offset:offset + length]
    return found


def glyph_count(t):
    return struct.unpack(">H", t[b"maxp"][4:6])[0]


def glyphs(t):
    n = glyph_count(t)
    long_loca = struct.unpack(">h", t[b"head"][50:52])[0]
    loca = t[b"loca"]
    if long_loca:
        at = [struct.unpack(">I", loca[4 * i:4 * i + 4])[0] for i in range(n + 1)]
    else:
        at = [2 * struct.unpack(">H", loca[2 * i:2 * i + 2])[0] for i in range(n + 1)]
    return [t[b"glyf"][at[i]:at[i + 1]] for i in range(n)]


def metrics(t):
    n = glyph_count(t)
    long_count = struct.unpack(">H", t[b"hhea"][34:36])[0]
    hmtx = t[b"hmtx"]
    out = []
    for i in range(n):
        if i < long_count:
            out.append(list(struct.unpack(">Hh", hmtx[4 * i:4 * i + 4])))
        else:
            lsb = struct.unpack(">h", hmtx[4 * long_count + 2 * (i - long_count):][:2])[0]
            out.append([out[-1][0], lsb])
    return out, long_count


def char_map(t):
    """Character code to glyph from the Windows Unicode (format 4) subtable."""
    cmap = t[b"cmap"]
    count = struct.unpack(">H", cmap[2:4])[0]
    for i in range(count):
        platform, encoding, offset = struct.unpack(">HHI", cmap[4 + 8 * i:12 + 8 * i])
        if platform == 3 and encoding == 1 and struct.unpack(">H", cmap[offset:offset + 2])[0] == 4:
            sub = cmap[offset:]
            segments = struct.unpack(">H", sub[6:8])[0] // 2
            def array(at):
                return [struct.unpack(">H", sub[at + 2 * j:at + 2 * j + 2])[0]
                        for j in range(segments)]
            ends = array(14)
            starts = array(16 + 2 * segments)
            deltas = array(16 + 4 * segments)
            range_base = 16 + 6 * segments
            ranges = array(range_base)
            result = {}
            for s in range(segments):
                for c in range(starts[s], ends[s] + 1):
                    if c == 0xFFFF:
                        continue
                    if ranges[s] == 0:
                        g = (c + deltas[s]) & 0xFFFF
                    else:
                        at = range_base + 2 * s + ranges[s] + 2 * (c - starts[s])
                        g = struct.unpack(">H", sub[at:at + 2])[0]
                        g = (g + deltas[s]) & 0xFFFF if g else 0
                    if g:
                        result[c] = g
            return result
    return {}


def read_simple(g):
    contours = struct.unpack(">h", g[:2])[0]
    ends = struct.unpack(">%dH" % contours, g[10:10 + 2 * contours])
    at = 10 + 2 * contours
    ilen = struct.unpack(">H", g[at:at + 2])[0]
    instructions = g[at + 2:at + 2 + ilen]
    at += 2 + ilen
    n = ends[-1] + 1 if contours else 0
    flags = []
    while len(flags) < n:
        f = g[at]
        at += 1
        flags.append(f)
        if f & 8:
            flags.extend([f] * g[at])
            at += 1
    coords = []
    for short, same in ((2, 16), (4, 32)):
        value, values = 0, []
        for f in flags:
            if f & short:
                d = g[at]
                at += 1
                value += d if f & same else -d
            elif not f & same:
                value += struct.unpack(">h", g[at:at + 2])[0]
                at += 2
            values.append(value)
        coords.append(values)
    points = [[x, y, f & 1] for x, y, f in zip(coords[0], coords[1], flags)]
    return list(ends), instructions, points


def write_simple(ends, instructions, points):
    flags, xs, ys = bytearray(), bytearray(), bytearray()
    last = [0, 0]
    for x, y, on in points:
        f = on
        for axis, value, short, same, out in ((0, x, 2, 16, xs), (1, y, 4, 32, ys)):
            d = value - last[axis]
            last[axis] = value
            if d == 0:
                f |= same
            elif -255 <= d <= 255:
                f |= short | (same if d > 0 else 0)
                out.append(abs(d))
            else:
                out += struct.pack(">h", d)
        flags.append(f)
    xs_all = [p[0] for p in points]
    ys_all = [p[1] for p in points]
    head = struct.pack(">hhhhh", len(ends), min(xs_all), min(ys_all), max(xs_all), max(ys_all))
    body = (head + struct.pack(">%dH" % len(ends), *ends) +
            struct.pack(">H", len(instructions)) + instructions + flags + xs + ys)
    return body + b"\0" * (-len(body) % 4)


def embolden(ends, points):
    """Moves every edge outwards; TrueType outer contours run clockwise, so
    the outward normal of a direction (dx, dy) is (-dy, dx)."""
    out = [list(p) for p in points]
    start = 0
    for end in ends:
        contour = points[start:end + 1]
        n = len(contour)
        for i in range(n):
            x, y = contour[i][0], contour[i][1]
            def neighbour(step):
                for k in range(1, n):
                    q = contour[(i + step * k) % n]
                    if (q[0], q[1]) != (x, y):
                        return q
                return None
            before, after = neighbour(-1), neighbour(1)
            if before is None or after is None:
                continue
            normals = []
            for dx, dy in ((x - before[0], y - before[1]), (after[0] - x, after[1] - y)):
                length = math.hypot(dx, dy)
                normals.append((-dy / length, dx / length))
            (ax, ay), (bx, by) = normals
            denominator = max(1 + ax * bx + ay * by, 0.35)  # limits sharp spikes
            out[start + i][0] = round(x + (ax + bx) / denominator * GROW_X)
            out[start + i][1] = round(y + (ay + by) / denominator * GROW_Y)
        start = end + 1
    return out


def checksum(data):
    data = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def main(regular_path, bold_path, out_path):
    regular = tables(open(regular_path, "rb").read())
    bold = tables(open(bold_path, "rb").read())
    bold_glyphs = glyphs(bold)
    bold_metrics, long_count = metrics(bold)
    regular_metrics, _ = metrics(regular)
    regular_glyph = char_map(regular)
    # The regular width of each glyph, where both faces map a character to it.
    regular_width = {}
    for c, g in char_map(bold).items():
        if c in regular_glyph:
            regular_width[g] = regular_metrics[regular_glyph[c]][0]

    glyf, loca = bytearray(), []
    for i, g in enumerate(bold_glyphs):
        loca.append(len(glyf))
        if len(g) < 10:
            continue
        if struct.unpack(">h", g[:2])[0] < 0:  # composite: its parts are done
            glyf += g + b"\0" * (-len(g) % 4)
            continue
        ends, instructions, points = read_simple(g)
        points = embolden(ends, points)
        advance = bold_metrics[i][0]
        if i in regular_width:
            shift = (advance - regular_width[i]) // 2
        else:
            shift = GROW_X
        for p in points:
            p[0] += shift
        glyf += write_simple(ends, instructions, points)
        bold_metrics[i][1] = min(p[0] for p in points)
    loca.append(len(glyf))

    hmtx = bytearray()
    for i, (advance, lsb) in enumerate(bold_metrics):
        hmtx += struct.pack(">Hh", advance, lsb) if i < long_count else struct.pack(">h", lsb)
    head = bytearray(bold[b"head"])
    head[8:12] = b"\0\0\0\0"
    head[50:52] = struct.pack(">h", 1)  # long offsets
    x_min, y_min, x_max, y_max = struct.unpack(">hhhh", head[36:44])
    head[36:44] = struct.pack(">hhhh", x_min - 2 * GROW_X, y_min - GROW_Y,
                              x_max + 2 * GROW_X, y_max + GROW_Y)
    # Some of the bitmap sizes have regular strokes too: outlines only.
    for tag in (b"EBDT", b"EBLC", b"EBSC", b"BDF "):
        bold.pop(tag, None)
    bold[b"glyf"] = bytes(glyf)
    bold[b"loca"] = struct.pack(">%dI" % len(loca), *loca)
    bold[b"hmtx"] = bytes(hmtx)
    bold[b"head"] = bytes(head)

    tags = sorted(bold)
    n = len(tags)
    power = 1 << (n.bit_length() - 1)
    header = struct.pack(">IHHHH", 0x00010000, n, 16 * power, power.bit_length() - 1,
                         16 * n - 16 * power)
    directory, body = b"", b""
    offset = 12 + 16 * n
    for tag in tags:
        data = bold[tag]
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(header + directory + body)
    # checkSumAdjustment: the whole file sums to 0xB1B0AFBA.
    for tag, _, at, _ in (struct.unpack(">4sIII", directory[16 * k:16 * k + 16]) for k in range(n)):
        if tag == b"head":
            font[at + 8:at + 12] = struct.pack(">I", (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    open(out_path, "wb").write(font)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    main(*sys.argv[1:])
