#!/usr/bin/env python3
"""Draws the program's layers from its includes and checks that they stay layers.

Every product folder is one layer; a file may include headers of its own layer and of
the layers below it, never of a layer above or of another layer on the same level.
The script prints the folder-level include graph (how many includes run along each
edge) and fails when

  - an include runs upward or sideways (from a layer to one that is not below it),
  - a layer includes one that UsedOnlyBy keeps for other layers,
  - the folders include one another in a circle,
  - a source file, of the layers or of OtherFolders, holds more than MaxLines lines
    (generated data is built into the build tree and never counted; LongFileReasons
    lists the few files allowed more, each with its reason).

KnownUpward lists the upward includes that remain, each with its reason; they are
printed, and left out of the circle test, but any other fails.

Usage: tools/layers.py [--graph] [source root]; --graph prints the graph in dot form.
"""

import os
import re
import sys

# The layers from the bottom up. Layers on the same level are independent of each
# other; each may use every layer of a lower level.
Levels = [
    ["platform"],        # screen, keys, ticks, tone: terminal or headless, chosen when linking
    ["screen", "model"], # the text-screen toolkit; the board, pieces, examples, problem record
    ["poly"],            # any polyomino set
    ["solver"],          # the search, the solution store, symmetry
    ["files"],           # the PDT and BIN formats, file access, the example dump
    ["print"],           # the print kinds, pages, the settings record
    ["shell", "solve"],  # the interactive program (every screen, dialog and command); the batch program
]

# Layers that only the layers named may use, however low they lie: the text-screen
# toolkit is the interactive program's, so that quadr-solve and the benchmark carry
# no screen code (their link lines hold no screen library).
UsedOnlyBy = {"screen": ["shell"]}

# Files that belong to another layer than their folder says.
FileLayers = {
    "screen/platform.h": "platform",  # the platform's interface, implemented below it
    "screen/cp437.h": "platform",     # the code page the platform translates to and from
    "screen/cp437.cpp": "platform",
}

# Folders whose own subfolder is a layer of its own.
SubfolderLayers = {"screen/platform": "platform"}

MaxLines = 600

# Source files allowed more than MaxLines lines, and why. Each is one concern today;
# the list only shrinks.
LongFileReasons = {
}

# Includes that still run upward, each with the call that needs it; the list only
# shrinks, and any include not in it that runs upward fails.
KnownUpward = {
}

SourceExtensions = (".cpp", ".h")
# Folders outside the layers whose files are held to MaxLines too: the tests, the
# benchmarks, the build's tools and the fuzz targets.
OtherFolders = ["tests", "bench", "tools", "fuzz"]
IncludePattern = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def LayerOf(path):
    """The layer of a file given by its path from the root, None outside the layers."""
    if path in FileLayers:
        return FileLayers[path]
    for folder, layer in SubfolderLayers.items():
        if path.startswith(folder + "/"):
            return layer
    head = path.split("/", 1)[0]
    return head if head in LevelOf else None


LevelOf = {layer: level for level, names in enumerate(Levels) for layer in names}


def SourceFiles(root):
    for layer in list(LevelOf) + OtherFolders:
        top = os.path.join(root, layer)
        if layer == "platform" or not os.path.isdir(top):
            continue
        for folder, _, names in os.walk(top):
            for name in sorted(names):
                if name.endswith(SourceExtensions):
                    yield os.path.relpath(os.path.join(folder, name), root)


def Circles(edges):
    """The strongly connected groups of more than one folder (Tarjan)."""
    index, low, stack, onStack, groups = {}, {}, [], set(), []
    counter = [0]
    nodes = sorted({a for a, _ in edges} | {b for _, b in edges})
    following = {n: sorted(b for a, b in edges if a == n) for n in nodes}

    def Visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        onStack.add(node)
        for next_ in following[node]:
            if next_ not in index:
                Visit(next_)
                low[node] = min(low[node], low[next_])
            elif next_ in onStack:
                low[node] = min(low[node], index[next_])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                onStack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in nodes:
        if node not in index:
            Visit(node)
    return groups


def main(argv):
    dot = "--graph" in argv
    args = [a for a in argv if a != "--graph"]
    root = args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    edges = {}
    upward = []
    known = []
    counted_long = set()
    long = []
    for path in SourceFiles(root):
        layer = LayerOf(path)
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            lines = f.read().split("\n")
        count = len(lines) - (1 if lines and lines[-1] == "" else 0)
        if count > MaxLines and path not in LongFileReasons:
            long.append((path, count))
        if count > MaxLines:
            counted_long.add(path)
        if layer is None:
            continue
        for number, line in enumerate(lines, 1):
            match = IncludePattern.match(line)
            if not match:
                continue
            target = LayerOf(match.group(1))
            if target is None or target == layer:
                continue
            edges[(layer, target)] = edges.get((layer, target), 0) + 1
            if target in UsedOnlyBy and layer not in UsedOnlyBy[target]:
                upward.append(f"{path}:{number}: {layer} includes {match.group(1)} ({target} is for "
                              f"{', '.join(UsedOnlyBy[target])} only)")
                continue
            if LevelOf[target] >= LevelOf[layer]:
                if (path, match.group(1)) in KnownUpward:
                    known.append(f"{path}: {match.group(1)} ({KnownUpward[(path, match.group(1))]})")
                    continue
                upward.append(f"{path}:{number}: {layer} includes {match.group(1)} ({target} is not below {layer})")

    if dot:
        print("digraph layers {")
        for (a, b), n in sorted(edges.items()):
            print(f'  "{a}" -> "{b}" [label={n}];')
        print("}")
    else:
        for level, names in reversed(list(enumerate(Levels))):
            for name in names:
                below = sorted(f"{b} ({n})" for (a, b), n in edges.items() if a == name)
                print(f"{level} {name:9} -> {', '.join(below) if below else '-'}")
    known_edges = {(LayerOf(p), LayerOf(h)) for p, h in KnownUpward}
    circles = Circles(set(edges) - known_edges)
    for problem in known:
        print("known upward include:", problem)
    for problem in upward:
        print("upward include:", problem)
    for group in circles:
        print("circle between folders:", " <-> ".join(group))
    for path in sorted(LongFileReasons):
        if path not in counted_long:
            print(f"note: {path} is listed as long but is no longer over {MaxLines} lines: drop it from the list")
    for path, count in long:
        print(f"long file: {path} has {count} lines (at most {MaxLines})")
    print(f"{len(upward)} upward includes ({len(known)} known), {len(circles)} circles, "
          f"{len(long)} files over {MaxLines} lines ({len(LongFileReasons)} known)")
    return 1 if upward or circles or long else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
