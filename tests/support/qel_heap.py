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
import shutil
import sys
import tempfile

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


def self_test():
    """The real tree passes; a copy with a runtime allocation planted in a widget fails, naming it."""
    root = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    clean = check(root)
    if clean:
        print("qel_heap: the tree itself fails:\n" + "\n".join(clean))
        return 1
    planted = "qel/src/widgets/editors/timeline_tracks.cpp"
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copytree(os.path.join(root, "qel"), os.path.join(tmp, "qel"))
        with open(os.path.join(tmp, planted), "a") as f:
            f.write("// free(no) in a comment is no call\nstatic void* scratch(size_t n) { return malloc(n); }\n")
        found = check(tmp)
    if len(found) != 1 or not found[0].startswith(planted + ":"):
        print("qel_heap: the planted allocation was not found as it should be:\n" + "\n".join(found or ["(none)"]))
        return 1
    print("qel_heap: the planted allocation fails the check:\n" + found[0])
    return 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    problems = check(sys.argv[1])
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
