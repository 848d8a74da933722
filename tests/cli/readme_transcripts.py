"""Runs every console transcript that the README and the documents it links show, and compares
what the tool prints, and how it exits, with the text. A transcript is a `text` block whose lines
starting `$ tagmoor ` are commands; the lines after one, up to the next command, are what it
prints (standard output and error stream as a terminal shows them), and a last line `[exit N]`
says that it exits with N (no such line: with 0). The blocks of a document run in order in one
folder holding the samples and the sheets the text names, with a private print scheduler holding
the queues the text shows."""
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(HERE, "..", "support"))
sys.path.insert(0, os.path.join(HERE, "..", "engine"))
import oracle  # noqa: E402
import print_through_cups as rig  # noqa: E402

SHEETS = os.path.join(ROOT, "tests", "data", "readme")
# The queues the README's transcripts show; the first is the machine's default.
QUEUES = [("Zebra_ZD230", "zebra.bin", "Idle", "Yes"), ("Front_counter_TSC", "tsc.bin", "Idle", "Yes")]
EXIT = re.compile(r"^\[exit (\d+)\]$")


def documents():
    """The README and the Markdown documents of this tree that it links, as paths."""
    readme = os.path.join(ROOT, "README.md")
    with open(readme, encoding="utf-8") as f:
        links = re.findall(r"\]\(([^)#\s]+\.md)\)", f.read())
    found = [readme] + [os.path.normpath(os.path.join(ROOT, link)) for link in links
                        if "://" not in link]
    return list(dict.fromkeys(found))


def transcripts(path):
    """(line number, command words, expected output, expected exit code) for each command."""
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    cases, block, current = [], False, None
    for number, line in enumerate(lines, 1):
        if line.startswith("```"):
            block = line == "```text"
            if current:
                cases.append(current)
            current = None
        elif block and line.startswith("$ "):
            if current:
                cases.append(current)
            words = shlex.split(line[2:])
            current = (number, words, [], 0) if words[0] == "tagmoor" else None
        elif current and EXIT.match(line):
            current = (current[0], current[1], current[2], int(EXIT.match(line).group(1)))
        elif current:
            current[2].append(line)
    return cases


def run(args, scheduler, folder, words):
    env = dict(scheduler.environment(), LC_ALL="C.UTF-8")
    # One file for both streams, as a terminal interleaves them.
    with tempfile.TemporaryFile() as out:
        done = subprocess.run([args.tool] + words[1:], stdout=out, stderr=out, cwd=folder, env=env,
                              check=False)
        out.seek(0)
        return done.returncode, out.read().decode("utf-8", errors="replace")


def check_document(args, scheduler, path):
    folder = tempfile.mkdtemp(prefix="readme-", dir=os.getcwd())
    shutil.copytree(os.path.join(ROOT, "samples"), os.path.join(folder, "samples"))
    for name in os.listdir(SHEETS):
        shutil.copyfile(os.path.join(SHEETS, name), os.path.join(folder, name))
    failures, cases = [], transcripts(path)
    for number, words, expected, code in cases:
        got_code, got = run(args, scheduler, folder, words)
        want = "".join(line + "\n" for line in expected)
        if (got_code, got) != (code, want):
            failures.append(f"{os.path.relpath(path, ROOT)}:{number}: {shlex.join(words)}\n"
                            f"  exit {got_code}, expected {code}\n  printed:\n{got}  expected:\n{want}")
    shutil.rmtree(folder, ignore_errors=True)
    return failures, len(cases)


def main():
    args = oracle.arguments(__doc__, "--backend")
    args.tool = os.path.abspath(args.tool)
    root = tempfile.mkdtemp(prefix="readme-cups-", dir=os.getcwd())
    scheduler = rig.Scheduler(root, args.backend, QUEUES, QUEUES[0][0])
    failures, checked = [], 0
    try:
        scheduler.start()
        for path in documents():
            found, count = check_document(args, scheduler, path)
            failures += found
            checked += count
    finally:
        scheduler.stop()
    for failure in failures:
        print(failure)
    if failures or not checked:
        sys.exit(f"{len(failures)} of {checked} transcript lines differ from the program")
    shutil.rmtree(root, ignore_errors=True)
    print(f"all {checked} transcript commands print what the documents say")


if __name__ == "__main__":
    main()
