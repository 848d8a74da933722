#!/usr/bin/env python3
"""The Wine drive's bookkeeping of the cases it runs again, without Wine: a fake program hangs on
its first starts, and a case that starts it gets no answer while it hangs. Hanging once, the case
passes on its second run and is named in the closing line and the lost-runs log; hanging twice,
it fails; answering at once, it is run once and named nowhere."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import app_under_wine as drive  # noqa: E402

# Hangs on as many first starts as its first word says, counting them in the file of its second.
FAKE = """import sys, time
hangs, starts = int(sys.argv[1]), sys.argv[2]
with open(starts, "a") as f:
    f.write("start\\n")
if sum(1 for _ in open(starts)) <= hangs:
    time.sleep(600)
"""


def fake_case(folder, name, hangs):
    """A case whose program answers by ending within two seconds, and the file counting its starts."""
    fake, starts = os.path.join(folder, "fake.py"), os.path.join(folder, name + ".starts")
    with open(fake, "w") as f:
        f.write(FAKE)

    def run(case, work):
        program = subprocess.Popen([sys.executable, fake, str(hangs), starts])
        try:
            program.wait(2)
        except subprocess.TimeoutExpired:
            program.kill()
            program.wait()
            raise drive.Unanswered("the fake program never ended")
    return run, starts


def starts_of(path):
    with open(path) as f:
        return sum(1 for _ in f)


def check(what, ok):
    if not ok:
        sys.exit(f"app_under_wine_retries: {what}")
    print(f"app_under_wine_retries: {what}")


def main():
    with tempfile.TemporaryDirectory() as folder:
        os.chdir(folder)
        log = os.path.join(folder, "wine-lost.log")

        run, starts = fake_case(folder, "alone", 0)
        again = drive.run_cases(["answers"], run, log)
        check("a case that answers at once is run once and named nowhere",
              again == [] and starts_of(starts) == 1 and not os.path.exists(log)
              and drive.summary(["answers"], again) == "app_under_wine: 1 case passed")

        cases = {"answers": fake_case(folder, "answers", 0), "hangs-once": fake_case(folder, "hangs-once", 1)}
        again = drive.run_cases(list(cases), lambda case, work: cases[case][0](case, work), log)
        with open(log) as f:
            logged = f.read().splitlines()
        check("a case that hangs on its first start passes on its second and is named",
              again == [("hangs-once", "the fake program never ended")]
              and [starts_of(starts) for _, starts in cases.values()] == [1, 2]
              and drive.summary(list(cases), again)
              == "app_under_wine: 2 cases passed, run again: hangs-once (the fake program never ended)"
              and len(logged) == 1
              and logged[0].endswith(" app_under_wine hangs-once: the fake program never ended; run again"))

        run, starts = fake_case(folder, "hangs-twice", 2)
        try:
            drive.run_cases(["hangs-twice"], run, log)
            failed = None
        except SystemExit as end:
            failed = str(end.code)
        check("a case that hangs on its first two starts fails, and is not started a third time",
              failed == "app_under_wine: hangs-twice: the fake program never ended, on its second run too"
              and starts_of(starts) == 2)
        os.chdir("/")


if __name__ == "__main__":
    main()
