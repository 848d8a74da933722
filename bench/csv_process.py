"""The spreadsheet reader's whole process against /usr/bin/python3's csv module, on a product
file of 64 MiB: ours is csv_count, which reads the file into its table as the programs do (every
record split into its fields) and prints the record count; python's reader splits each record
into a list of fields, and the records are counted. Both are the same work, start to exit; the
console tool's `tagmoor check`, which also checks every row against the template, is timed too.
The runs alternate on one CPU; each pair's CPU times (user and system) give the ratio python's
over ours, and the median is printed. A run whose record count differs from python's fails.

    python3 bench/csv_process.py [--build build/native] [--runs 11] [--mib 64]"""
import argparse
import itertools
import os
import re
import statistics
import subprocess
import sys
import tempfile

PYTHON_COUNT = ("import csv, sys\n"
                "print(sum(1 for _ in csv.reader(open(sys.argv[1], newline='', encoding='utf-8'))))\n")


def ean13(body):
    total = sum(int(d) * (3 if i % 2 == 0 else 1) for i, d in enumerate(reversed(body)))
    return body + str((10 - total % 10) % 10)


def write_products(path, limit):
    """Name, price, EAN-13 barcode and quantity, as many rows as fit in `limit` bytes; every
    eighth name is quoted, with a comma and doubled quotes in it (as csv_peers_bench makes it)."""
    rows, size = ["Name,Price,Barcode,Quantity\n"], 0
    size = len(rows[0])
    for i in itertools.count():
        name = (f'"Tea ""Gyokuro"", Loose leaf tea blend no. {i}, 50 g"' if i % 8 == 0
                else f"Loose leaf tea blend no. {i}")
        row = f"{name},{3 + i % 40}.{i % 100:02d},{ean13('2%011d' % (i % 100000000000))},{i % 7}\n"
        if size + len(row) > limit:
            break
        rows.append(row)
        size += len(row)
    with open(path, "w", newline="") as f:
        f.write("".join(rows))
    return len(rows)


def cpu_run(command):
    """The standard output and the CPU seconds (user and system) of one run. A check that ends
    refusing the job (exit 3: the file's rows are past a job's label limit) has still read and
    checked every row."""
    with tempfile.TemporaryFile() as out:
        child = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        if os.waitstatus_to_exitcode(status) not in (0, 3):
            sys.exit(f"csv_process: {command[0]} failed")
        out.seek(0)
        return out.read().decode(), usage.ru_utime + usage.ru_stime


def main():
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", default=os.path.join(root, "build", "native"))
    parser.add_argument("--runs", type=int, default=11)
    parser.add_argument("--mib", type=int, default=64)
    args = parser.parse_args()
    os.sched_setaffinity(0, {os.sched_getaffinity(0).pop()})
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "products.csv")
        records = write_products(path, args.mib << 20)
        ours = {
            "reader (csv_count)": ([os.path.join(args.build, "bench", "csv_count"), path],
                                   lambda out: int(out)),
            "tagmoor check": ([os.path.join(args.build, "cli", "tagmoor"), "check", "--csv", path],
                              lambda out: int(re.search(r"(\d+) rows", out).group(1)) + 1),
        }
        python = ["/usr/bin/python3", "-c", PYTHON_COUNT, path]
        failed = False
        for name, (command, count_of) in ours.items():
            ratios, times = [], []
            for i in range(args.runs):
                pair = [command, python] if i % 2 == 0 else [python, command]
                (a_out, a_time), (b_out, b_time) = cpu_run(pair[0]), cpu_run(pair[1])
                (our_out, our_time), (py_out, py_time) = ((a_out, a_time), (b_out, b_time)) if i % 2 == 0 \
                    else ((b_out, b_time), (a_out, a_time))
                if count_of(our_out) != records or int(py_out) != records:
                    print(f"{name}: {count_of(our_out)} records, python {int(py_out)}, the file {records}")
                    failed = True
                    break
                ratios.append(py_time / our_time)
                times.append((our_time, py_time))
            if ratios:
                print(f"{name:20} ratio {statistics.median(ratios):5.2f}   ours {statistics.median(t[0] for t in times):6.3f} s"
                      f"   python {statistics.median(t[1] for t in times):6.3f} s   ({len(ratios)} pairs, {records} records)")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
