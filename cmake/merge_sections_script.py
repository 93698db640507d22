#!/usr/bin/env python3
"""Writes the installer's linker script: the linker's own default script
(from `ld --verbose`, on standard input) with the read-only data and the
import tables moved into the code section. Each section of a PE file is
padded to 512 bytes in the file, and with three sections instead of five
the headers fit in 512 bytes too: about 1 KB less for the stub. Windows
(and Wine) make the import address table writable while they fill it, as
they do for programs whose tables lie in read-only data.
Usage: ld --verbose | merge_sections_script.py OUTPUT"""
import re
import sys

text = sys.stdin.read()
start, end = text.find("\n=====", 0), text.rfind("\n=====")
script = text[text.index("\n", start + 1) + 1:end] if start >= 0 and end > start else text


def fail(message):
    sys.exit("merge_sections_script: " + message)


def take_section(script, name):
    """Removes the output section `name` and returns (script, its body)."""
    match = re.search(r"\n  \%s BLOCK\(__section_alignment__\) :\n  \{\n(.*?)\n  \}\n" % name,
                      script, re.S)
    if not match:
        fail("no %s output section in the default script" % name)
    return script[:match.start()] + "\n" + script[match.end():], match.group(1)


script, rdata = take_section(script, ".rdata")
script, idata = take_section(script, ".idata")
# The run-time pseudo-relocation list follows the read-only data.
tail = re.search(r"\n  __rt_psrelocs_size = [^\n]*\n(?:  _+RUNTIME_PSEUDO_RELOC_LIST[^\n]*\n)+", script)
if not tail:
    fail("no pseudo-relocation symbols after the read-only data")
script = script[:tail.start()] + "\n" + script[tail.end():]
pseudo = "\n".join("  " + line.strip() for line in tail.group(0).strip().splitlines())

text_section = re.search(r"\n  \.text  [^\n]*:\n  \{\n(.*?)\n  \}\n", script, re.S)
if not text_section:
    fail("no .text output section in the default script")
# The linker finds the import directory and the import address table by the
# output section named .idata, or else by these four symbols, which it takes
# as relative addresses.
for part in ("2", "4", "5", "6"):
    marker = "KEEP (SORT(*)(.idata$%s))" % part if part != "5" else "__IAT_start__ = .;"
    if idata.count(marker) != 1:
        fail("no .idata$%s in the import tables" % part)
    idata = idata.replace(marker, '".idata$%s" = ABSOLUTE(.) - __image_base__;\n    %s' % (part, marker))
body = text_section.group(1) + "\n    . = ALIGN(4);\n" + rdata + "\n" + pseudo + "\n    . = ALIGN(8);\n" + idata
script = script[:text_section.start(1)] + body + script[text_section.end(1):]
open(sys.argv[1], "w").write(script)
