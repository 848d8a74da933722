#!/usr/bin/env python3
"""Fails when the toolkit takes memory from the runtime library's heap behind its context's back.

Everything the toolkit's levels and widget families allocate goes through the allocator hooks a
program gives its context. Only the hooks' own defaults call the runtime library's allocator: the
context's (core/context.cpp) and the diff engine's default record (widgets/rich/diff.cpp). The back
ends (render, platform) live outside any context and keep their own memory. Usage:

    qel_heap.py ROOT          check the tree at ROOT (the repository's top folder)
    qel_heap.py --self-test   show that a planted allocation fails the check
"""
import os
import re
import sys

from qel_tree import command, planted_self_test

BACK_ENDS = ("render/", "platform/")
DEFAULT_HOOKS = {"core/context.cpp", "widgets/rich/diff.cpp"}
CALL = re.compile(r"(?<![\w.>:])(?:std::)?(malloc|calloc|realloc|free|aligned_alloc)\s*\(")
COMMENT = re.compile(r"//[^\n]*|/\*.*?\*/", re.S)


def check(root):
    """The problems found, one line each."""
    src = os.path.join(root, "qel/src")
    problems = []
    for folder, _, names in os.walk(src):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp")):
                continue
            relative = os.path.relpath(os.path.join(folder, name), src).replace(os.sep, "/")
            if relative.startswith(BACK_ENDS) or relative in DEFAULT_HOOKS:
                continue
            with open(os.path.join(folder, name), encoding="utf-8", errors="replace") as f:
                text = f.read()
            # Comments are blanked, keeping their line breaks, so that lines still count.
            code = COMMENT.sub(lambda m: re.sub(r"[^\n]", " ", m.group(0)), text)
            for m in CALL.finditer(code):
                line = code.count("\n", 0, m.start()) + 1
                problems.append(f"qel/src/{relative}:{line}: {m.group(1)} bypasses the context's allocator hooks")
    return problems


# The comment must not count: the check reads code, not what is said about it.
PLANTS = {
    "qel/src/widgets/editors/timeline_tracks.cpp":
        "// free(no) in a comment is no call\nstatic void* scratch(size_t n) { return malloc(n); }\n",
}


def self_test():
    return planted_self_test("qel_heap", check, PLANTS, "allocation")


if __name__ == "__main__":
    sys.exit(command(__doc__, check, self_test))
