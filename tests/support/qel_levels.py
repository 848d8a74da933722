#!/usr/bin/env python3
"""Fails when an include in the toolkit points up a level.

A file's level is its folder under qel/src; a public header's is the one the index at the top of
qel/include/qel/qel.h gives it. Each level may include its own headers and those of the levels
listed for it below. The families may use the public headers of the foundation widgets, editing
and overlays, but none of their internal ones. Usage:

    qel_levels.py ROOT          check the tree at ROOT (the repository's top folder)
    qel_levels.py --self-test   show that a planted upward include fails the check
"""
import os
import re
import sys

from qel_tree import command, planted_self_test

BASE = ["core", "text", "layout"]
KIT = BASE + ["kit"]
WIDGET_LEVELS = ["foundation", "editing", "overlays"]


def family(*built_on):
    return {"internal": KIT + list(built_on), "public": KIT + WIDGET_LEVELS + list(built_on)}


def level(*below):
    return {"internal": list(below), "public": list(below)}


LEVELS = {
    "core": level(),
    "text": level("core"),
    "layout": level("core", "text"),
    "kit": level(*BASE),
    "foundation": level(*KIT),
    "editing": level(*KIT, "foundation"),
    "overlays": level(*KIT, "foundation", "editing"),
    "basic": family(),
    "pickers": family("basic"),
    "charts": family("basic", "pickers"),
    "editors": family("basic", "pickers", "charts"),
    "rich": family("basic", "pickers", "charts", "editors"),
    "render": level("core"),
    # The back ends stand below the widgets: the umbrella header would make them depend on all.
    "platform": level(*BASE, "render"),
    "toolkit": level(*KIT, *WIDGET_LEVELS, "basic", "pickers", "charts", "editors", "rich"),
}

# The context holds the records of the base levels by value, its life and frame cycle run the
# text and layout passes, and the interaction works on the layout's nodes, hit rectangles and
# scroll state: of the levels above it, the core sees these headers and nothing else.
CONTEXT_RECORDS = {"text/font_state.h", "text/text_fields.h", "layout/layout_tree.h", "qel/layout.h"}

INDEX_LINE = re.compile(r"^// (\w+)\s+(qel/\w+\.h)\s")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def public_levels(root):
    """{'qel/x.h': level} from the index of qel.h."""
    levels = {}
    with open(os.path.join(root, "qel/include/qel/qel.h")) as f:
        for line in f:
            if not line.startswith("//"):
                break
            m = INDEX_LINE.match(line)
            if m:
                levels[m.group(2)] = m.group(1)
    return levels


def source_level(relative):
    """The level of a file under qel/src from its folder."""
    parts = relative.split("/")
    return parts[1] if parts[0] == "widgets" else parts[0]


def check(root):
    """The problems found, one line each."""
    problems = []
    public = public_levels(root)
    include_dir = os.path.join(root, "qel/include")
    for name in sorted(os.listdir(os.path.join(include_dir, "qel"))):
        if "qel/" + name not in public:
            problems.append(f"qel/include/qel/{name}: not in the index of qel.h")
    for header, lvl in sorted(public.items()):
        if lvl not in LEVELS:
            problems.append(f"qel/include/qel/qel.h: {header} has the unknown level {lvl}")
        if not os.path.exists(os.path.join(include_dir, header)):
            problems.append(f"qel/include/qel/qel.h: the index names {header}, which does not exist")

    src = os.path.join(root, "qel/src")
    files = []
    for folder, _, names in os.walk(src):
        for name in names:
            if name.endswith((".h", ".cpp")):
                relative = os.path.relpath(os.path.join(folder, name), src)
                if "/" not in relative:
                    problems.append(f"qel/src/{relative}: every file lives in a level's folder")
                    continue
                files.append((os.path.join(folder, name), "qel/src/" + relative, source_level(relative)))
    for header, lvl in public.items():
        files.append((os.path.join(include_dir, header), "qel/include/" + header, lvl))

    for path, shown, lvl in files:
        rules = LEVELS.get(lvl)
        if rules is None:
            problems.append(f"{shown}: {lvl} is not a level")
            continue
        with open(path, encoding="utf-8", errors="replace") as f:
            text = f.read()
        for line, target in ((text.count("\n", 0, m.start()) + 1, m.group(1)) for m in INCLUDE.finditer(text)):
            if target.startswith("qel/"):
                target_level, kind = public.get(target), "public"
                if target_level is None:
                    continue  # a header of no level (a missing one fails the build)
            elif os.path.exists(os.path.join(src, target)):
                target_level, kind = source_level(target), "internal"
            elif os.path.exists(os.path.join(os.path.dirname(path), target)):
                target_level, kind = lvl, "internal"
            else:
                continue  # not the toolkit's: the files library, a dependency, the system
            if target_level == lvl or target_level in rules[kind]:
                continue
            if lvl == "core" and target in CONTEXT_RECORDS:
                continue
            problems.append(f"{shown}:{line}: {lvl} includes {target} ({kind}, {target_level})")
    return problems


PLANTS = {
    "qel/src/core/context.cpp": '#include "kit/widget_nodes.h"\n',
    "qel/src/widgets/basic/lists.cpp": '#include "editing/text_field.h"\n',
    "qel/src/platform/frame_pacing.cpp": '#include "qel/qel.h"\n',  # the umbrella in a back end
}


def self_test():
    return planted_self_test("qel_levels", check, PLANTS, "upward include")


if __name__ == "__main__":
    sys.exit(command(__doc__, check, self_test))
