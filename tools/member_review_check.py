#!/usr/bin/env python3
"""Every retaining member that keeps a node is named and reviewed.

A member of the engine (Held<T>, HeldVector<T>, HeldMap<K, T> in
engine/include) whose T is a node class takes no node that holds the node its
owner belongs to (base/CCHeld.h). Each such member gives its name (the second
argument of its initialiser, which the refusal's line shows), and each is a
row of the review's table in tests/script/member_holds.js (holder, member, how
it is set), so that a member added later shows up here until it has its row.

Usage: member_review_check.py [--list]   (--list: the members found)
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
HEADERS = ROOT / "engine" / "include"
TABLE = ROOT / "tests" / "script" / "member_holds.js"

CLASS = re.compile(r"\b(?:class|struct)\s+(?:CC_DLL\s+)?(\w+)\s*(?:final\s*)?:\s*([^{;]*)\{")
MEMBER = re.compile(r"\b(Held|HeldVector|HeldMap)<\s*(?:[^<>,]+,\s*)?((?:[\w:]+))\s*>\s+(_?\w+)\s*\{\s*this\s*(?:,\s*\"(\w+)\"\s*)?\}")


def short(name):
    return name.split("::")[-1]


def main():
    bases = {}
    members = []  # (class, member, name, file)
    for path in sorted(HEADERS.rglob("*.h")):
        text = path.read_text(errors="replace")
        # Members are attributed to the nearest class declared above them.
        classes = [(m.start(), m.group(1)) for m in CLASS.finditer(text)]
        for m in CLASS.finditer(text):
            parents = [short(p.strip().split()[-1]) for p in m.group(2).split(",") if p.strip()]
            bases.setdefault(m.group(1), []).extend(parents)
        for m in MEMBER.finditer(text):
            owner = None
            for start, name in classes:
                if start < m.start():
                    owner = name
            members.append((owner, m.group(3), short(m.group(2)), m.group(4), path.relative_to(ROOT)))

    def is_node(name, seen=()):
        if name == "Node":
            return True
        if name in seen:
            return False
        return any(is_node(b, seen + (name,)) for b in bases.get(name, []))

    node_members = [m for m in members if is_node(m[2])]
    if "--list" in sys.argv:
        for owner, member, kind, name, path in node_members:
            print(f"{owner}\t{member}\t{kind}\t{name}\t{path}")
        return 0
    table = TABLE.read_text() if TABLE.exists() else ""
    rows = set(re.findall(r'\[\s*"(\w+)",\s*"(\w+)"', table))
    faults = []
    for owner, member, kind, name, path in node_members:
        if not name:
            faults.append(f"{path}: {owner}::{member} keeps a {kind} but has no name ({{this, \"...\"}})")
        elif (owner, name) not in rows:
            faults.append(f"{path}: {owner}::{member} (\"{name}\") has no row in {TABLE.relative_to(ROOT)}")
    for fault in faults:
        print(fault)
    if not node_members:
        print("no member found: the pattern no longer matches the headers")
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
