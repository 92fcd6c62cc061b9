#!/usr/bin/env python3
"""Prints the include graph between the source folders and checks its shape.

Layers, bottom to top:

    streams  ->  source  ->  registers  ->  rules  ->  flow, dataseg, expand, combine  ->  driver  ->  prove

A file may include headers of its own folder and of the folders below it.
rules/ holds what the rule families share (the run they work on, the
handler contract, the current-line conventions), so the other families
sit above it and may include one another as long as the folders form no
cycle.  Exits with 1 on an upward include or a cycle between folders.

    tools/include_graph.py            the folder graph and any faults
    tools/include_graph.py --files    every include edge between folders
"""
import os
import re
import subprocess
import sys
from collections import defaultdict

RANK = {
    "streams": 0,
    "source": 1,
    "registers": 2,
    "rules": 3,
    "flow": 4,
    "dataseg": 4,
    "expand": 4,
    "combine": 4,
    "driver": 5,
    "prove": 6,
}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def sources(root):
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                            cwd=root, capture_output=True, text=True, check=True).stdout.split()
    return [p for p in listed if p.split("/")[0] in RANK and p.endswith((".h", ".cpp", ".def"))]


def folder_of(path):
    return path.split("/")[0]


def find_cycles(edges):
    """Folder cycles, each as a list of folders (Tarjan's components)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in sorted(edges[v]):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            component = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                component.append(w)
                if w == v:
                    break
            if len(component) > 1:
                found.append(sorted(component))

    for v in sorted(edges):
        if v not in index:
            visit(v)
    return found


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    show_files = "--files" in sys.argv[1:]
    file_edges = []
    for path in sources(root):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = f.read()
        for target in INCLUDE.findall(text):
            if "/" in target and folder_of(target) in RANK and folder_of(target) != folder_of(path):
                file_edges.append((path, target))

    edges = defaultdict(set)
    counts = defaultdict(int)
    for source, target in file_edges:
        a, b = folder_of(source), folder_of(target)
        edges[a].add(b)
        edges.setdefault(b, set())
        counts[(a, b)] += 1

    upward = [(s, t) for s, t in file_edges if RANK[folder_of(t)] > RANK[folder_of(s)]]
    cycles = find_cycles(edges)

    print("include graph between folders (edges: files that include)")
    for a in sorted(RANK, key=lambda f: (RANK[f], f)):
        targets = sorted(edges.get(a, ()), key=lambda f: (RANK[f], f))
        if targets:
            print("  %-10s -> %s" % (a, ", ".join("%s (%d)" % (b, counts[(a, b)]) for b in targets)))
    if show_files:
        for source, target in sorted(file_edges):
            print("  %s -> %s" % (source, target))
    for source, target in sorted(upward):
        print("upward include: %s -> %s" % (source, target))
    for cycle in cycles:
        print("cycle between folders: %s" % " <-> ".join(cycle))
    if upward or cycles:
        print("%d upward includes, %d folder cycles" % (len(upward), len(cycles)))
        print("A lower layer reaches a higher one through a declaration it owns: a hook in its")
        print("state (source/pipeline.h LevelRewrites), a step declared in rules/steps.h or a")
        print("handler in rules/handlers.h; or the caller moves up to driver/.")
        return 1
    print("no upward include, no cycle")
    return 0


if __name__ == "__main__":
    sys.exit(main())
