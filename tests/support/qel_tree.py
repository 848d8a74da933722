"""What the checks of the toolkit's source share: the tree they read, their command line, and the
self-test that plants faults in a copy of the toolkit and expects each one found."""
import os
import shutil
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def planted_self_test(name, check, plants, what):
    """The real tree passes check; a copy of its toolkit with each plant's text added to the end of
    its file fails, once a plant, naming the file. what names the plants in the messages."""
    clean = check(ROOT)
    if clean:
        print(f"{name}: the tree itself fails:\n" + "\n".join(clean))
        return 1
    with tempfile.TemporaryDirectory() as tmp:
        shutil.copytree(os.path.join(ROOT, "qel"), os.path.join(tmp, "qel"))
        for file, text in plants.items():
            with open(os.path.join(tmp, file), "a") as f:
                f.write(text)
        found = check(tmp)
    missed = [file for file in plants if not any(p.startswith(file + ":") for p in found)]
    if missed or len(found) != len(plants):
        print(f"{name}: not every planted {what} was found as it should be:\n" + "\n".join(found or ["(none)"]))
        return 1
    print(f"{name}: each planted {what} fails the check:\n" + "\n".join(found))
    return 0


def command(doc, check, self_test):
    """A check's command line: ROOT checks that tree, --self-test runs the self-test."""
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    if len(sys.argv) != 2:
        print(doc.strip(), file=sys.stderr)
        return 2
    problems = check(sys.argv[1])
    for p in problems:
        print(p)
    return 1 if problems else 0
