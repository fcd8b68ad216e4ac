#!/usr/bin/env python3
"""Checks that the program's classes do not include each other in circles, and that its folders
are layers that only include downwards.

A class is a header and its source (src/components/TForm.h and .cpp are one). Two classes that
reach each other through their includes, directly or through others, are a circle; the only
ones allowed are a browser and the popup window that holds one, and a page control and its
sheets. A folder may include from itself and from the layers below it (LAYERS), never from one
above it or beside it. Prints every other circle and every such include, and exits 1 if there is
one.

    check-includes.py [SRC_DIR]
"""
import os
import re
import sys

ALLOWED = [
    {"components/TWebBrowser", "components/TBrowserWindow"},
    {"components/TcxPageControl", "components/TcxTabSheet"},
]
# From the top: the program's main() and main window, the component layer, the parts it is made
# of, the engine's services (the profile, what the engine does without saying), what it takes
# from the operating system.
LAYERS = [{""}, {"components"}, {"browser", "skin"}, {"webservices"}, {"system"}]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)\.h"', re.MULTILINE)


def graph(src):
    edges = {}
    for folder, _, files in os.walk(src):
        for name in files:
            stem, ext = os.path.splitext(name)
            if ext not in (".h", ".cpp"):
                continue
            module = os.path.relpath(os.path.join(folder, stem), src)
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                targets = set(INCLUDE.findall(f.read()))
            edges.setdefault(module, set()).update(targets)
    # Only the program's own classes count: Qt's headers and generated ones are left out.
    return {m: {t for t in ts if t in edges and t != m} for m, ts in edges.items()}


def circles(edges):
    """Strongly connected components of more than one class (Tarjan)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        on_stack.add(node)
        for nxt in sorted(edges[node]):
            if nxt not in index:
                visit(nxt)
                low[node] = min(low[node], low[nxt])
            elif nxt in on_stack:
                low[node] = min(low[node], index[nxt])
        if low[node] == index[node]:
            component = set()
            while True:
                member = stack.pop()
                on_stack.discard(member)
                component.add(member)
                if member == node:
                    break
            if len(component) > 1:
                found.append(component)

    for node in sorted(edges):
        if node not in index:
            visit(node)
    return found


def layer(module):
    folder = os.path.dirname(module)
    for depth, folders in enumerate(LAYERS):
        if folder in folders:
            return depth
    return None


def upward(edges):
    """Includes from a folder to one above or beside it, and classes in no known layer."""
    found = []
    for module in sorted(edges):
        if layer(module) is None:
            found.append("%s is in no layer" % module)
            continue
        for target in sorted(edges[module]):
            same = os.path.dirname(target) == os.path.dirname(module)
            if not same and layer(target) <= layer(module):
                found.append("%s includes %s, a layer above or beside it" % (module, target))
    return found


def main():
    src = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "src")
    edges = graph(src)
    if not edges:
        print("no sources under %s" % src)
        return 1
    bad = [c for c in circles(edges) if c not in ALLOWED]
    for component in bad:
        print("classes that include each other: " + ", ".join(sorted(component)))
    arrows = upward(edges)
    for arrow in arrows:
        print(arrow)
    print("%d classes, %d includes between them, %d circles outside the allowed pairs, %d includes "
          "against the layers" % (len(edges), sum(len(t) for t in edges.values()), len(bad), len(arrows)))
    return 1 if bad or arrows else 0


if __name__ == "__main__":
    sys.exit(main())
