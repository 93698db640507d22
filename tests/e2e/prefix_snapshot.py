#!/usr/bin/env python3
"""What a Wine prefix holds, as sorted text lines, so that two states can be
compared with diff.

  prefix_snapshot.py files DRIVE_C OUT   every folder, file (size and SHA-1)
                                         and link below DRIVE_C, Temp folders
                                         left out (copies of running programs
                                         wait there for the next start)
  prefix_snapshot.py registry EXPORT OUT a `reg export` file (UTF-16) as one
                                         line per value: key, name, data
"""
import hashlib
import os
import sys


def files(root, out):
    lines = []
    for folder, dirs, names in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = [d for d in dirs if d.lower() != "temp" or os.path.islink(os.path.join(folder, d))]
        for d in dirs:
            path = os.path.join(folder, d)
            kind = "link" if os.path.islink(path) else "dir"
            lines.append("%s %s" % (kind, os.path.join(rel, d)))
        for n in names:
            path = os.path.join(folder, n)
            if os.path.islink(path):
                lines.append("link %s -> %s" % (os.path.join(rel, n), os.readlink(path)))
                continue
            h = hashlib.sha1()
            with open(path, "rb") as f:
                for chunk in iter(lambda: f.read(1 << 20), b""):
                    h.update(chunk)
            lines.append("file %s %d %s" % (os.path.join(rel, n), os.path.getsize(path), h.hexdigest()))
    out.write("\n".join(sorted(lines)) + "\n")


def registry(export, out):
    text = open(export, "rb").read().decode("utf-16")
    lines, key, pending = [], "", ""
    for raw in text.splitlines():
        line = pending + raw.strip()
        pending = ""
        if line.endswith("\\"):  # a value continued on the next line
            pending = line[:-1]
            continue
        if line.startswith("[") and line.endswith("]"):
            key = line[1:-1]
            lines.append("key " + key)
        elif line and not line.startswith("Windows Registry Editor") and not line.startswith(";"):
            lines.append("value %s | %s" % (key, line))
    out.write("\n".join(sorted(lines)) + "\n")


if __name__ == "__main__":
    kind, source, target = sys.argv[1:4]
    with open(target, "w", encoding="utf-8") as out:
        (files if kind == "files" else registry)(source, out)
