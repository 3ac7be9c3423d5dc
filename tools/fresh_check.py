#!/usr/bin/env python3
"""Finds a new engine object handed to a retaining member as a raw pointer.

A retaining member (Held, HeldVector, HeldMap: engine/include/base/CCHeld.h)
retains what it takes, so the reference `new` made stays behind unless the
code gives it back. The member takes a `Fresh` instead (`makeFresh<T>()`, or
`Fresh<T>(new T...)`), which hands that reference over. This check reads the
sources and names every place where, in a class's own functions,

  - a `new` expression goes straight into one of the class's retaining
    members (`_m = new T`, `_m.reset(new T)`, `_m.pushBack(new T)`,
    `_m.insert(i, new T)`, `_m.set(k, new T)`, `_m.replace(i, new T)`), or
  - a variable made by `new` goes into one later in the same function, and
    the function neither releases nor autoreleases it.

Usage: fresh_check.py [source root]   (exit status 1 when something is found)
"""
import os
import re
import sys

ROOT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
FOLDERS = ["engine", "manual"]

CLASS_RE = re.compile(r"\b(?:class|struct)\s+(?:CC_DLL\s+)?(\w+)\s*(?:final\s*)?(?::\s*([^{;]+))?\{")
HELD_RE = re.compile(r"\b(?:Held|HeldVector|HeldMap)<[^;]*>\s+(\w+)\s*[{;=]")
FUNC_RE = re.compile(r"^[\w:<>*&, ]*?\b(\w+)::~?\w+\s*\([^;]*$")
TAKE = r"(?:\s*=\s*|\s*\.\s*(?:reset|pushBack)\(\s*|\s*\.\s*(?:insert|set|replace)\([^;]*?,\s*)"


def sources(exts):
    for folder in FOLDERS:
        for d, _, files in os.walk(os.path.join(ROOT, folder)):
            for f in files:
                if f.endswith(exts):
                    yield os.path.join(d, f)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


def read_classes():
    """Class name -> (base names, retaining member names)."""
    classes = {}
    for path in sources((".h", ".hpp", ".cpp")):
        text = strip_comments(open(path, errors="ignore").read())
        for m in CLASS_RE.finditer(text):
            name, bases = m.group(1), m.group(2) or ""
            depth, i = 1, m.end()
            while i < len(text) and depth:
                depth += {"{": 1, "}": -1}.get(text[i], 0)
                i += 1
            body = text[m.end():i]
            # members of nested classes belong to those
            flat, depth = [], 0
            for ch in body:
                if ch == "{":
                    depth += 1
                elif ch == "}":
                    depth -= 1
                flat.append(ch if depth == 0 or ch in "{}" else " ")
            members = set(HELD_RE.findall("".join(flat)))
            base_names = {b.split("::")[-1].split("<")[0] for b in re.findall(r"[\w:<>]+", bases)} - {
                "public", "protected", "private", "virtual"}
            old = classes.get(name, (set(), set()))
            classes[name] = (old[0] | base_names, old[1] | members)
    return classes


def held_members(classes, name, seen=None):
    seen = seen or set()
    if name in seen or name not in classes:
        return set()
    seen.add(name)
    bases, members = classes[name]
    result = set(members)
    for base in bases:
        result |= held_members(classes, base, seen)
    return result


def check(classes):
    found = []
    for path in sources((".cpp", ".h")):
        lines = strip_comments(open(path, errors="ignore").read()).split("\n")
        current = None
        for i, line in enumerate(lines):
            fm = FUNC_RE.match(line)
            if fm and not line.startswith(" "):
                current = fm.group(1)
            if current is None:
                continue
            members = held_members(classes, current)
            if not members:
                continue
            names = "|".join(sorted(members))
            if re.search(r"\b(?:" + names + r")\b" + TAKE + r"new\b", line):
                found.append((path, i + 1, line.strip()))
                continue
            vm = re.search(r"\b(\w+)\s*=\s*new\b", line)
            if not vm:
                continue
            var = vm.group(1)
            body = []
            for later in lines[i + 1:]:
                if later.startswith("}"):
                    break
                body.append(later)
            text = "\n".join(body)
            taken = re.search(r"\b(?:" + names + r")\b" + TAKE + re.escape(var) + r"\b", text)
            given_back = re.search(re.escape(var) + r"\s*->\s*(?:release|autorelease)\(\)|"
                                   r"(?:CC_SAFE_RELEASE|finishCreate|autoreleaseIf|Fresh<\w+>)\(\s*" + re.escape(var) + r"\b",
                                   text)
            if taken and not given_back:
                found.append((path, i + 1, line.strip()))
    return found


def main():
    found = check(read_classes())
    for path, line, text in found:
        print("%s:%d: a new object goes into a retaining member without giving back the reference of `new` "
              "(take a Fresh: makeFresh<T>()): %s" % (os.path.relpath(path, ROOT), line, text))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
