#!/usr/bin/env python3
"""The manifest's JSON Schema against the manifest reader.

- Every object the reader reads (packbuild --list-fields) is a closed object
  of the schema with exactly the reader's keys, and every closed object of
  the schema is one the reader reads.
- The sample manifest and every manifest the builder tests give the reader
  and it accepts are valid; every one it refuses for its shape (an unknown
  field, a wrong type, an unknown name) is invalid.
- A few broken manifests are refused by the schema at the field at fault,
  and by packbuild with an error that names the manifest and that field.

Usage: schema_check.py SCHEMA PACKBUILD PACKBUILD_TESTS SAMPLE_MANIFEST
(FIXTURE_DIR as for the builder tests).
"""
import json
import os
import subprocess
import sys
import tempfile

try:
    import jsonschema
except ImportError:
    print("FAIL: Python's jsonschema module is missing (Debian: python3-jsonschema)",
          file=sys.stderr)
    sys.exit(1)

schema_path, packbuild, packbuild_tests, sample_path = map(os.path.abspath, sys.argv[1:5])
failures = []


def fail(message):
    failures.append(message)
    print("FAIL: " + message, file=sys.stderr)


with open(schema_path, encoding="utf-8") as f:
    schema = json.load(f)
jsonschema.Draft202012Validator.check_schema(schema)
validator = jsonschema.Draft202012Validator(schema)


def resolve(node):
    """The definition a "$ref" names, followed to the end."""
    while isinstance(node, dict) and "$ref" in node:
        ref = node["$ref"]
        assert ref.startswith("#/$defs/"), ref
        node = schema["$defs"][ref[len("#/$defs/"):]]
    return node


def parts(node):
    """The node and every subschema that applies with it: its "$ref", "allOf"."""
    out = [node]
    if "$ref" in node:
        out += parts(resolve(node))
    for sub in node.get("allOf", []):
        out += parts(sub)
    return out


def object_node(node):
    """Of a node that may be one of several shapes, the closed object one."""
    node = resolve(node)
    if any(p.get("type") == "object" for p in parts(node)):
        return node
    for sub in node.get("anyOf", []) + node.get("oneOf", []):
        found = object_node(sub)
        if found is not None:
            return found
    return None


def items_node(node):
    for p in parts(resolve(node)):
        if "items" in p:
            return p["items"]
    for sub in resolve(node).get("anyOf", []):
        if resolve(sub).get("type") == "array":
            return items_node(sub)
    return None


def properties(node):
    keys = set()
    for p in parts(node):
        keys |= set(p.get("properties", {}))
    return keys


def closed(node):
    return any(p.get("additionalProperties") is False for p in parts(node))


def at_place(place):
    """The schema's object at a place of --list-fields: "languages[].files[]"."""
    node = schema
    for step in place.split(".") if place else []:
        name, array = (step[:-2], True) if step.endswith("[]") else (step, False)
        holder = object_node(node)
        found = None
        for p in parts(holder) if holder is not None else []:
            found = found or p.get("properties", {}).get(name)
        if found is None:
            return None
        node = items_node(found) if array else found
        if node is None:
            return None
    return object_node(node)


# 1. The reader's keys and the schema's.
listed = subprocess.run([packbuild, "--list-fields"], capture_output=True, text=True)
if listed.returncode != 0 or not listed.stdout.strip():
    fail("packbuild --list-fields: exit %d, %s" % (listed.returncode, listed.stderr))
reached = []
for line in listed.stdout.splitlines():
    place, _, keys = line.partition(":")
    keys = set(keys.split())
    node = at_place(place)
    label = place or "the manifest"
    if node is None:
        fail("%s: no object in the schema" % label)
        continue
    reached.append(node)
    if not closed(node):
        fail("%s: the schema allows other keys (additionalProperties is not false)" % label)
    if properties(node) != keys:
        fail("%s: only the reader accepts %s; only the schema has %s"
             % (label, sorted(keys - properties(node)), sorted(properties(node) - keys)))


def closed_objects(node):
    if isinstance(node, dict):
        if node.get("additionalProperties") is False:
            yield node
        for value in node.values():
            yield from closed_objects(value)
    elif isinstance(node, list):
        for value in node:
            yield from closed_objects(value)


for node in closed_objects(schema):
    if not any(node is p for r in reached for p in parts(r)):
        fail("the schema's object with keys %s is no object the reader reads"
             % sorted(node.get("properties", {})))


# 2. Manifests the reader accepted or refused.
def errors_of(manifest):
    return sorted(validator.iter_errors(manifest), key=lambda e: list(e.absolute_path))


def describe(errors):
    return "; ".join("%s: %s" % (e.json_path, e.message[:160]) for e in errors[:3])


with open(sample_path, encoding="utf-8") as f:
    sample = json.load(f)
if errors_of(sample):
    fail("%s: %s" % (sample_path, describe(errors_of(sample))))

# Refusals for a manifest's shape, which the schema must make too.
SHAPE = ("unknown field", "unknown value", "expected one of", "expected an object",
         "expected an array", "expected a string", "expected true or false",
         "expected an integer", "expected a name or an integer")

with tempfile.TemporaryDirectory() as log:
    run = subprocess.run([packbuild_tests, "--gtest_brief=1"], capture_output=True, text=True,
                         env=dict(os.environ, PACKBUILD_MANIFEST_LOG=log))
    if run.returncode != 0:
        fail("the builder tests failed while their manifests were logged:\n" + run.stdout[-2000:])
    names = sorted(n[:-5] for n in os.listdir(log) if n.endswith(".json"))
    accepted = refused = 0
    for name in names:
        with open(os.path.join(log, name + ".json"), encoding="utf-8", errors="replace") as f:
            text = f.read()
        with open(os.path.join(log, name + ".txt"), encoding="utf-8", errors="replace") as f:
            outcome = f.read().split("\n")
        try:
            manifest = json.loads(text)
        except ValueError:
            if outcome[0] == "accepted":
                fail("the reader accepted what is no JSON: %s" % text[:200])
            continue
        errors = errors_of(manifest)
        if outcome[0] == "accepted":
            accepted += 1
            if errors:
                fail("the schema refuses a manifest the reader accepts: %s\n  %s"
                     % (describe(errors), text[:300]))
        elif outcome[2].startswith(SHAPE):
            refused += 1
            if not errors:
                fail("the schema accepts a manifest the reader refuses (%s: %s):\n  %s"
                     % (outcome[1], outcome[2], text[:300]))
    print("logged: %d accepted, %d refused for their shape" % (accepted, refused))
    # Not the count of any test: that the log was written at all.
    if accepted < 50 or refused < 20:
        fail("only %d accepted and %d refused manifests logged" % (accepted, refused))


# 3. Broken manifests: the field the schema names and packbuild names.
BASE = {"languages": [{"version_name": "English",
                       "files": [{"path": "a.txt", "hex": "61"}],
                       "registry_entries": [{"root": "HKCU", "key": "Software\\Maker\\A"}]}]}
BROKEN = [
    # (what, change, field packbuild names, schema path)
    ("a misspelled top-level key", lambda m: m.update(langauges=[]), "langauges", "$"),
    ("a misspelled file key",
     lambda m: m["languages"][0]["files"][0].update(souce="a.bin"),
     "languages[0].files[0].souce", "$.languages[0].files[0]"),
    ("a misspelled registry key",
     lambda m: m["languages"][0]["registry_entries"][0].update(nmae="x"),
     "languages[0].registry_entries[0].nmae", "$.languages[0].registry_entries[0]"),
    ("a number for a text", lambda m: m["languages"][0].update(version_name=1),
     "languages[0].version_name", "$.languages[0].version_name"),
    ("a text for a flag", lambda m: m["languages"][0]["files"][0].update(uninstaller="yes"),
     "languages[0].files[0].uninstaller", "$.languages[0].files[0].uninstaller"),
    ("an unknown storage", lambda m: m.update(storage="lzma"), "storage", "$.storage"),
    ("an object for an array", lambda m: m["languages"][0].update(files={}),
     "languages[0].files", "$.languages[0].files"),
]
with tempfile.TemporaryDirectory() as work:
    for what, change, field, path in BROKEN:
        manifest = json.loads(json.dumps(BASE))
        change(manifest)
        errors = errors_of(manifest)
        if not any(e.json_path == path for e in errors):
            fail("%s: the schema does not refuse it at %s (%s)" % (what, path, describe(errors)))
        name = os.path.join(work, "broken.json")
        with open(name, "w", encoding="utf-8") as f:
            json.dump(manifest, f)
        run = subprocess.run([packbuild, "--stub", "none.exe", "-o", "none-setup.exe", name],
                             capture_output=True, text=True, cwd=work)
        if run.returncode != 1 or not run.stderr.startswith("%s: %s: " % (name, field)):
            fail("%s: packbuild says (exit %d) %s" % (what, run.returncode, run.stderr.strip()))

if failures:
    sys.exit(1)
print("schema_check: ok")
