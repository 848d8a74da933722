"""One verdict from every command and the window: over generated sheets (a fixed seed) with
headers from the names the templates look for, in any case, padded and repeated, cells of every
kind a label cannot print and cells padded with blanks, rows of empty or blank cells, rows longer and shorter than the header,
quantities within and past their limits and of every form, LF, CRLF, CR and mixed line ends and
byte-order marks (the shapes of tests/support/sheets.py), and random choices of stock, template,
printer, language, resolution, media, run of rows, copies and quantity column, `check`,
`preview`, `job` and `print --dry-run` end with the same exit code and the same first line on
the error stream. A refused job leaves an existing output file as it was and, natively, sends
no byte down a pipe; a job that prints sends down the pipe the bytes it writes to a file. A
sample of the sheets goes through the window (its header's reason, its print sheet, the labels
its Print offers, its problem report), which must agree with `job` and `check`: its reason in
words (window_says)."""
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import oracle  # noqa: E402
import sheets  # noqa: E402

# The names a template looks for, in any case, and now and then one it does not know.
NAMES = (["Name", "name", "PRODUCT", "Item", "Title", "Description"], "Produkt")
PRICES = (["Price", "retail", "Amount", "Unit price", "MSRP"], "Preis")
CODES = (["Barcode", "EAN", "upc", "SKU", "Code", "GTIN"], "Kod")
QUANTITIES = ["Quantity", "Qty", "copies", "COUNT"]  # the window finds these by itself

STOCKS = ["2x1", "2.25x1.25", "1x2", "1.25x2.25", "jewelry-tail", "a4-3x8"]
LAYOUTS = ["price", "barcode", "name", "plain"]
PRINTERS = ["zebra-zd230", "zebra-zd421-300", "tsc-da210", "tsc-da310", "brother-ql-800", "brother-ql-820nwb",
            "brother-ql-1100", "dymo-lw-450", "dymo-lw-450-turbo", "dymo-lw-4xl"]

GOOD_NAMES = ["Green tea", "Earl Grey, 50 g", "Mug", "Teapot 600 ml"]
BAD_NAMES = ["Caf\u00e9", "Blue Flower Earl Grey Second Flush Darjeeling Long Leaf Estate Tea", "Tea\u00a0bag", ""]
GOOD_PRICES = ["4.50", "12.00", "$3.00", "0.99"]
BAD_PRICES = ["12345678901234.56", "\u20ac4", "\u20ba12", "", "4.50\u00a0"]
GOOD_CODES = ["4006381333931", "5901234123457", "400638133393", "TEA-0001"]
BAD_CODES = ["4006381333932", "4.00638E+12", "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", "12345", "\u00e9t\u00e9", "4.E+12",
             "\u00a05901234123457"]
GOOD_QUANTITIES = ["", " ", "0", "00", "1", "2", "3", " 4 ", "500"]
BAD_QUANTITIES = ["501", "abc", "2.5", "2,0", "-1", "-0", "+3", "3 un", "\u00a04", "99999999999999999999", "1,000"]
POOLS = {"name": (GOOD_NAMES, BAD_NAMES), "price": (GOOD_PRICES, BAD_PRICES), "barcode": (GOOD_CODES, BAD_CODES),
         "quantity": (GOOD_QUANTITIES, BAD_QUANTITIES)}
KEPT = b"^XA^FDkept^FS^XZ\n"


def cell(rng, role, many):
    """A cell of the role's column: now and then one a label cannot print, or one typed with
    blanks around it."""
    if role == "quantity" and many:
        return "500"
    if role not in POOLS:
        return "x"
    good, bad = POOLS[role]
    return sheets.padded(rng, rng.choice(bad) if rng.random() < 0.12 else rng.choice(good))


def make_sheet(rng):
    """A sheet's text, its quantity header (None without one) and its rows. Its headers are in
    any case, padded with blanks now and then, and a role's column may come twice; its rows
    have the shapes of sheets.line but for a sheet of 500 labels a row, which keeps to the job's
    limit."""
    header = []
    for role, (known, foreign) in (("name", NAMES), ("price", PRICES), ("barcode", CODES)):
        if rng.random() < 0.96:
            name = foreign if rng.random() < 0.04 else rng.choice(known)
            header.append((role, sheets.spelled(rng, name)))
            if rng.random() < 0.15:
                header.append((role, sheets.spelled(rng, name)))
    many = rng.random() < 0.2
    quantity = rng.choice(QUANTITIES) if many or rng.random() < 0.45 else None
    if quantity:
        header.append(("quantity", sheets.spelled(rng, quantity)))
    if rng.random() < 0.2:
        header.append(("other", "Note"))
    rng.shuffle(header)
    if not header:
        header = [("other", "Note")]
    delimiter = rng.choice([",", ",", ";", "\t"])
    roles = [role for role, _ in header]
    lines = [delimiter.join(sheets.field(h, delimiter) for _, h in header)]
    # Eleven rows of 500 labels are past a job's limit.
    for _ in range(11 if many else rng.randint(1, 8)):
        values = [cell(rng, role, many) for role in roles]
        lines.append(delimiter.join(sheets.field(v, delimiter) for v in values) if many else
                     sheets.line(rng, roles, values, delimiter))
    text = sheets.text(rng, lines)
    return text, quantity, len(sheets.read(text)[1])


def make_options(rng, quantity, rows):
    """The console's words for a job of the sheet, and the row its preview shows."""
    words = []
    for option, values, chance in (("--size", STOCKS, 0.7), ("--layout", LAYOUTS, 0.8), ("--printer", PRINTERS, 0.7),
                                   ("--proto", ["zpl", "tspl", "brother-ql", "dymo"], 0.1),
                                   ("--dpi", ["96", "203", "300", "600"], 0.1),
                                   ("--module", ["0.1", "0.2", "0.33"], 0.1),
                                   ("--media", ["62", "29", "62x29", "103x0", "255"], 0.15),
                                   ("--copies", ["0", "1", "2", "500", "501"], 0.2),
                                   ("--sym", ["ean13", "upca", "code128"], 0.15)):
        if rng.random() < chance:
            words += [option, rng.choice(values)]
    if quantity and rng.random() < (0.9 if rows == 11 else 0.7):
        words += ["--quantity-column", quantity]
    elif rng.random() < 0.05:
        words += ["--quantity-column", "Menge"]
    row = 0
    if rng.random() < 0.25:
        first = rng.randint(0, rows)
        count = rng.randint(0, rows + 1)
        words += ["--rows", f"{first}:{count}"]
        row = min(first, rows - 1)
    return words, row


def refusal(error):
    """The first line the tool says as itself, "" for none."""
    for line in error.decode(errors="replace").splitlines():
        if line.startswith("tagmoor: "):
            return line
    return ""


def contents(path):
    with open(path, "rb") as f:
        return f.read()


def run_commands(args, folder, words, row):
    """Each command's (exit code, first line), and what else went wrong."""
    problems, ends = [], {}
    for name in ("kept.zpl", "dry.zpl"):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(KEPT)
    commands = {
        "check": ["check"] + words,
        "preview": ["preview"] + words + ["--row", str(row), "--out", "p.png"],
        "job": ["job"] + words + ["--out", "kept.zpl"],
        "print --dry-run": ["print"] + words + ["--dry-run", "dry.zpl"],
    }
    for command, tool_words in commands.items():
        code, _, error = oracle.run(args, tool_words, cwd=folder)
        ends[command] = (code, refusal(error))
    code = ends["job"][0]
    for name in ("kept.zpl", "dry.zpl"):
        if code != 0 and contents(os.path.join(folder, name)) != KEPT:
            problems.append(f"{name} was written over by a refused job")
    if not args.emulator:
        piped = subprocess.run([args.tool, "job"] + words + ["--out", "/dev/stdout"], cwd=folder,
                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=False)
        expected = contents(os.path.join(folder, "kept.zpl")) if code == 0 else b""
        if piped.stdout != expected:
            problems.append(f"job into a pipe sent {len(piped.stdout)} bytes, expected {len(expected)}")
    firsts = set(ends.values())
    if len(firsts) > 1:
        problems.append("the commands differ: " + "; ".join(f"{c} ends {e[0]} {e[1]!r}" for c, e in ends.items()))
    return problems, ends["job"]


def window_words(size, layout, printer, quantity):
    """Choices the window has too, as the console's words, the printer and the window's words:
    stock, template and printer; its quantity column it finds by itself, as --quantity-column
    names it."""
    console = ["--size", size, "--layout", layout, "--printer", printer]
    return console + (["--quantity-column", quantity] if quantity else []), printer, ["--size", size, "--layout", layout]


def escaped(text):
    """Text with its control characters shown as the console's lines show them."""
    return re.sub("[\x00-\x1f\x7f]", lambda m: {"\t": "\\t", "\n": "\\n", "\r": "\\r"}.get(
        m.group(0), f"\\x{ord(m.group(0)):02x}"), text)


def coded(text):
    """Text with each character past ASCII that stands alone in quotes named by its code, as the
    window names one its fonts lack ("\u20ba" in quotes is "u+20ba")."""
    return re.sub(r'"([^\x00-\x7f])"', lambda m: f"u+{ord(m.group(1)):04x}", text)


def window_says(reason, line, rows, failing, printing):
    """What differs between the window's reason and job's line. The window words job's refusal as
    a sentence of its own, which, lower-cased, with control characters shown as the console shows
    them and characters alone in quotes by their codes (coded), holds job's words past the row or
    the printer's language and before the first ':' or ';'; a row job counts from 0 it counts from
    1 among the sheet's rows, and it counts rows as check does ("row 2: X" is "FAILING row(s) of
    PRINTING cannot print. Row 3: X. ..." as check's "FAILING of PRINTING rows cannot print"); a
    stock wider than the printer both say "is wider than" with the printer's width."""
    said = line.removeprefix("tagmoor: ")
    row = re.match(r"row (\d+): ", said)
    if row:
        first = int(row.group(1)) + 1
        named = re.match(rf"(\d+) rows? of (\d+) cannot print\. Row {first}: ", reason)
        if not (named and (int(named.group(1)), int(named.group(2))) == (failing, printing)):
            return [f"the window says {reason!r} where job ends {line!r}, and check counts {rows} rows, "
                    f"{failing} of {printing} that cannot print"]
        said = said[row.end():]
    words = coded(re.split("[:;]", re.sub("^[a-z-]+: ", "", said))[0].lower())
    wider = re.search(r"mm label (is wider than) the ([0-9.]+ mm)", words)
    needed = [wider.group(1), f"({wider.group(2)})"] if wider else [words]
    if not all(w in coded(escaped(reason).lower()) for w in needed):
        return [f"the window says {reason!r} where job ends {line!r}"]
    return []


def run_window(args, folder, printer, words, job, counts):
    """What the window says of the sheet against job's end and check's counts (sheet_counts); the
    problems, and the labels it offers."""
    command = ([args.emulator] if args.emulator else []) + [args.window, printer, "--demo", "sheet.csv"] + words
    env = dict(os.environ, TMPDIR=folder, QEL_SCREENSHOT="1", LC_ALL="C.UTF-8")
    done = subprocess.run(command, cwd=folder, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          check=False)
    lines = done.stdout.decode(errors="replace").replace("\r\n", "\n").split("\n")
    if done.returncode != 0 or len(lines) < 4:
        return [f"the window ended {done.returncode} saying {lines!r}"], None
    reason, alert, labels, report = lines[:4]
    code, line = job
    prints = code == 0
    if (reason == "") != prints or (alert == "alert") == prints or (report == "report") != prints:
        return [f"the window says {reason!r}, {alert!r}, {report!r} where job ends {code} {line!r}"], labels
    return ([] if prints else window_says(reason, line, *counts)), labels


def sheet_counts(listing):
    """The sheet's rows, those that cannot print and those that print or cannot (not skipped), as
    check's listing counts them."""
    text = listing.decode(errors="replace")
    rows = re.search(r"^sheet\.csv: \d+ columns?, (\d+) rows?", text, re.M)
    failing = re.search(r"^(\d+) of (\d+) rows? cannot print", text, re.M)
    return (int(rows.group(1)) if rows else None), *(tuple(map(int, failing.groups())) if failing else (0, 0))


def window_case(args, folder, console, printer, window):
    """The window's verdict on sheet.csv against the console's for the same choices (console
    words, the printer model and the window's words); the problems."""
    _, listing, _ = oracle.run(args, ["check", "--csv", "sheet.csv"] + console, cwd=folder)
    code, out, error = oracle.run(args, ["job", "--csv", "sheet.csv"] + console + ["--out", "w.zpl"], cwd=folder)
    problems, labels = run_window(args, folder, printer, window, (code, refusal(error)), sheet_counts(listing))
    said = re.match(rb"\S+ job: (\d+) labels?", out)
    if said and labels is not None and said.group(1).decode() != labels:
        problems.append(f"the window offers {labels} labels, job made {said.group(1).decode()}")
    return problems


def write_sheet(folder, text):
    with open(os.path.join(folder, "sheet.csv"), "w", encoding="utf-8", newline="") as f:
        f.write(text)


# The window names a row that cannot print among the rows that print, with rows skipped before it
# and with none skipped, a character its own fonts lack by its code, and says the job's count past
# the limit and what the printer's language does not take.
WINDOW_EDGES = [("Name,Price\n,\n,\n,\nCaf\u00e9,1.00\n", "2x1", "zebra-zd230", None),
                ("Name;Price\nLokum;\u20ba12,50\n", "2x1", "zebra-zd230", None),
                ("Name,Price\nTea,2.00\nCaf\u00e9,1.00\n", "2x1", "zebra-zd230", None),
                ("Name,Price,Qty\n" + "Tea,1.00,500\n" * 11, "2x1", "zebra-zd230", "Qty"),
                ("Name,Price\nTea,1.00\n", "a4-3x8", "brother-ql-1100", None)]


def main():
    args = oracle.arguments(__doc__, "--window")
    rng = random.Random(args.seed)
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for text, size, printer, quantity in WINDOW_EDGES if args.window else []:
            write_sheet(folder, text)
            choices = window_words(size, "price", printer, quantity)
            failures += [f"edge: sheet {text!r}\n    {p}" for p in window_case(args, folder, *choices)]
        for case in range(args.count):
            # A preview needs a row.
            text, quantity, rows = make_sheet(rng)
            while rows == 0:
                text, quantity, rows = make_sheet(rng)
            write_sheet(folder, text)
            words, row = make_options(rng, quantity, rows)
            words = ["--csv", "sheet.csv"] + words
            problems, _ = run_commands(args, folder, words, row)
            if args.window and case % 8 == 0:
                choices = window_words(rng.choice(STOCKS), rng.choice(LAYOUTS), rng.choice(PRINTERS), quantity)
                problems += window_case(args, folder, *choices)
            failures += [f"case {case}: {' '.join(words)}\n    sheet {text!r}\n    {p}" for p in problems]
    oracle.finish(failures, args.count + (len(WINDOW_EDGES) if args.window else 0))


if __name__ == "__main__":
    main()
