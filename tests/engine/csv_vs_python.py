"""Differential test: random spreadsheets parsed by our reader and by Python's csv module.
Python splits records and fields; the table rules (delimiter detection, byte-order mark, blanks
before an opening quote, dropping a blank last line, padding and cutting rows to the header,
which rows are longer than the header with fields past it that are not blank, and a file of
separators of any kind, blanks and quoted blanks alone being empty) are applied here."""
import csv
import io
import json
import os
import random
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import oracle  # noqa: E402

PLAIN = ["a", "b", "Z", "7", " ", "\u00e9", "\u20ac", "\u8336", "x y", "-", "."]
LINE_ENDS = ["\n", "\r\n", "\r"]
# A text of nothing but line ends, separators of any kind, blanks and quoted cells of blanks with
# nothing but spaces between their closing quote and the next separator.
NO_CELL = re.compile(r'(?:[,;\t \r\n]|"[ \t]*" *(?=[,;\t\r\n]|\Z))*')


def random_field(rnd, delimiter):
    kind = rnd.random()
    if kind < 0.15:
        return ""
    if kind < 0.55:
        text = "".join(rnd.choice(PLAIN + [",", ";", "\t"]) for _ in range(rnd.randint(1, 6)))
        text = text.replace(delimiter, "")
        return "x" + text if text.startswith('"') else text
    inner = "".join(rnd.choice(PLAIN + [delimiter, '""', "\n", "\r\n", "\r", ",;"]) for _ in range(rnd.randint(0, 6)))
    tail = rnd.choice(["", "", "", "q", "zz"])  # bytes after the closing quote
    blanks = rnd.choice(["", "", "", " ", "\t", " \t"])  # before the opening quote
    return blanks + '"' + inner + '"' + tail


def random_text(rnd):
    while True:
        delimiter = rnd.choice([",", "\t", ";"])
        text = random_records(rnd, delimiter)
        # Keep inputs whose detected delimiter is the one they were written with.
        if detect(first_line(text)) == delimiter:
            return text


def random_records(rnd, delimiter):
    width = rnd.randint(1, 5)
    records = []
    for _ in range(rnd.randint(1, 8)):
        n = rnd.choice([width, width, width, rnd.randint(1, 7)])
        records.append(delimiter.join(random_field(rnd, delimiter) for _ in range(n)))
    text = ""
    for record in records:
        text += record + rnd.choice(LINE_ENDS)
    if rnd.random() < 0.3:
        text = text[: -rnd.randint(1, 2)] if len(text) > 2 else text  # no final line end
    if rnd.random() < 0.2:
        text += rnd.choice(LINE_ENDS)  # a blank last line
    if rnd.random() < 0.1:
        text += '"unterminated' + delimiter
    if rnd.random() < 0.2:
        text = "\ufeff" + text
    return text


def first_line(text):
    """The bytes before the first line end, CR or LF."""
    return re.split("[\r\n]", text, maxsplit=1)[0]


def detect(line):
    counts = {",": 0, "\t": 0, ";": 0}
    quoted = False
    for ch in line:
        if ch == '"':
            quoted = not quoted
        elif not quoted and ch in counts:
            counts[ch] += 1
    best = ","
    for candidate in (",", "\t", ";"):
        if counts[candidate] > counts[best]:
            best = candidate
    return best


def without_blanks_before_quotes(text, delimiter):
    """The text without the blanks (spaces, and TABs but for a TAB delimiter) between a field's
    start and the quote that opens it, which are no part of the field. Every quote of these texts
    opens or closes a quoted field or is doubled in one, so a quoted field is one run from its
    opening quote, and the blanks are those after a delimiter or a line end outside such runs."""
    blanks = re.escape(" \t".replace(delimiter, ""))
    field = re.compile(f'("(?:[^"]|"")*"?)|((?:^|[{re.escape(delimiter)}\r\n]))[{blanks}]+(?=")')
    return field.sub(lambda m: m.group(1) or m.group(2), text)


def python_records(text, delimiter):
    text = without_blanks_before_quotes(text, delimiter)
    reader = csv.reader(io.StringIO(text, newline=""), delimiter=delimiter, strict=False)
    return [record if record else [""] for record in reader]


def ends_inside_quotes(text, delimiter):
    """Whether Python reads the text's end inside a quoted field: a record added after it then
    runs into that field rather than standing on its own."""
    sentinel = "\x01end"
    return python_records(text + "\n" + sentinel, delimiter)[-1] != [sentinel]


def expected_table(data):
    if len(data) >= 3 and data[:3] == b"\xef\xbb\xbf":
        data = data[3:]
    text = data.decode("utf-8")
    # However many lines it has and whichever separator its first line chose, it is empty.
    if NO_CELL.fullmatch(text):
        return {"error": 5}
    delimiter = detect(first_line(text))
    # A quoted field that runs to the end would take every later row: the sheet is refused.
    if ends_inside_quotes(text, delimiter):
        return {"error": 5}
    records = python_records(text, delimiter)
    if not records:
        records = [[""]]
    if len(records) > 1 and records[-1] == [""]:
        records.pop()
    header = records[0]
    rows = [(r + [""] * len(header))[: len(header)] for r in records[1:]]
    cells = [filled_width(r) for r in records[1:]]
    long_rows = [[row, n] for row, n in enumerate(cells) if n > len(header)]
    return {"header": header, "rows": rows, "long": long_rows}


def filled_width(record):
    """The fields of a record up to the last that holds more than spaces and TABs."""
    filled = [i + 1 for i, field in enumerate(record) if field.strip(" \t")]
    return filled[-1] if filled else 0


def main():
    args = oracle.arguments(__doc__)
    rnd = random.Random(args.seed)
    with tempfile.TemporaryDirectory() as folder:
        paths, inputs = [], []
        for i in range(args.count):
            data = random_text(rnd).encode("utf-8")
            path = os.path.join(folder, f"t{i}.csv")
            with open(path, "wb") as f:
                f.write(data)
            paths.append(path)
            inputs.append(data)
        lines = oracle.run_tool(args, paths).decode("utf-8").splitlines()
    failures = []
    for data, line in zip(inputs, lines):
        ours, theirs = json.loads(line), expected_table(data)
        if ours != theirs:
            failures.append(f"input {data!r}\n  ours   {ours}\n  python {theirs}")
    if len(lines) != len(inputs):
        failures.append(f"{len(lines)} tables for {len(inputs)} files")
    oracle.finish(failures, len(inputs))


if __name__ == "__main__":
    main()
