"""What each label says, read from the sheet another way: a short model of the README's rules for
spreadsheets (Python's csv reads the cells, the blanks before a quote that opens one skipped;
headers are found in any case and without the blanks around them, the first of the template's
names that the sheet has winning, and the first such column; a cell prints without the blanks at
its ends, so that a cell of blanks is empty; a row with a cell past the header's that is not
blank cannot print, whatever else it holds; then a row of empty cells is skipped, a quantity
cell is judged, and a quantity of 0 skips the row; each cell the template prints that the label
font or the symbology cannot take is a fault of the row, and each such cell left empty a note on
a row that prints) predicts each row's fate, faults and notes and each label's name, price and
barcode. Generated sheets have the shapes spreadsheet programs write: rows shifted right or by
an unquoted decimal comma, trailing empty cells, cells of blanks and cells padded with them,
cells quoted after blanks, headers padded, in other cases and repeated, LF, CRLF, CR and mixed
line ends, byte-order marks, quantity cells of every kind. Their cell values have fates that do
not hang on the stock's size. `check` must name each fault of the rows the model fails, in
order, note each empty cell of a row that prints, skip what it skips and count its labels; `job`
must end as the model says, and its labels, read by the tests' decoders (job_decode), must say
what the model says: ZPL by its text and barcode fields, the raster languages and TSPL dot for
dot against the preview of a clean sheet holding the predicted cells."""
import csv
import os
import random
import re
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import oracle  # noqa: E402
import sheets  # noqa: E402

# The README's header names of each role, in its order.
ROLE_NAMES = {
    "name": ["Name", "Product", "Item", "Title", "Description", "Variant", "SKU name", "名称", "品名", "商品名",
             "商品名称", "商品", "产品", "产品名", "名字"],
    "price": ["Price", "Retail", "Amount", "Unit price", "Sell price", "MSRP", "价格", "售价", "单价", "价钱", "零售价",
              "定价", "金额"],
    "barcode": ["Barcode", "EAN", "UPC", "SKU", "Code", "GTIN", "ISBN", "条码", "条形码", "条型码", "编码", "商品编码",
                "货号"],
}
QUANTITY_NAMES = ["Quantity", "Qty", "Copies", "Count"]
TEMPLATE_ROLES = {"price": ["name", "price"], "plain": ["name", "price"], "barcode": ["name", "barcode"],
                  "name": ["name"]}

# Printers: their language and the widest stock they take, in mm; stocks by width in mm.
PRINTERS = {"zebra-zd230": ("zpl", 104), "zebra-zd421-300": ("zpl", 108), "tsc-da210": ("tspl", 104),
            "tsc-da310": ("tspl", 104), "brother-ql-800": ("brother-ql", 62), "brother-ql-820nwb": ("brother-ql", 62),
            "brother-ql-1100": ("brother-ql", 103), "dymo-lw-450": ("dymo", 57), "dymo-lw-4xl": ("dymo", 106)}
STOCKS = {"2x1": 50.8, "2.25x1.25": 57.15, "1x2": 25.4, "1.25x2.25": 31.75, "jewelry-tail": 12.7, "a4-3x8": 63.5}

BLANKS = " \t"
GOOD_NAMES = ["Green tea", "Earl Grey, 50 g", "Mug", "Teapot 600 ml", 'Tea "Gold"', "50% off ^~\\", "a;b",
              "Blue Flower Earl Grey Second Flush Darjeeling Long Leaf Estate Tea", "Tea\tbag", "Tea\nbag",
              "Tea\r\nbag"]
BAD_NAMES = ["Caf\u00e9", "Tea\u00a0bag", "\U0001F375 tea", "Gr\u00fcner Tee", "\u00a0Tea"]
GOOD_PRICES = ["4.50", "$3.00", "0.99", "12.00", "1,50", "4"]
BAD_PRICES = ["\u20ac4", "\u00a32.00", "4\u00a0000", "4.50\u00a0"]
EMPTY_CELLS = ["", "", " ", "\t", " \t "]
GOOD_CODES = {"code128": ["TEA-0001", "4006381333931", "A>B", "a^b~c\\d", "x", "1E-3", "2024E-01", "400638133393"],
              "ean13": ["4006381333931", "5901234123457", "400638133393", "036000291452"],
              "upca": ["036000291452", "012345678905", "03600029145"]}
BAD_CODES = {"code128": ["\u00e9t\u00e9", "\u00a0TEA-0001"],
             "ean13": ["4006381333932", "12345", "TEA-0001", "40063813339312", "4006381333931\u00a0"],
             "upca": ["036000291453", "4006381333931", "1234", "\u00a0036000291452"]}
SHORTENED = ["4.00638E+12", "5,90123E+12", " 4.00638E+12 ", "4E+12", "5.9E+123", "4.E+12", "5,E+12"]
QUANTITIES = ["", " ", "0", "00", "1", "2", "3", " 4 ", "\t7", "0500", "500", "501", "-1", "-0", "+3", "2.5", "2,0",
              "3 un", "\u00a04", "99999999999999999999", "abc"]
# Raster jobs repeat a label's every line for each copy: they keep to small quantities.
RASTER_QUANTITIES = [q for q in QUANTITIES if q not in ("500", "0500")]


# --- The model ---

def blank(text):
    return text.strip(BLANKS) == ""


def column_of(header, names):
    """The first column whose header, in any case and without blanks around it, is the first of
    the names that the header has; None when none is."""
    cleaned = [h.strip(BLANKS).lower() for h in header]
    for name in names:
        if name.lower() in cleaned:
            return cleaned.index(name.lower())
    return None


def quantity_of(cell):
    """The labels a quantity cell asks for; None when it cannot be counted."""
    text = cell.strip(BLANKS)
    if text == "":
        return 1
    if not re.fullmatch("[0-9]+", text) or int(text) > 500:
        return None
    return int(text)


def printed(cell):
    """A text cell as the label prints it: without the blanks at its ends, a line break or TAB
    inside it a space."""
    return re.sub("\r\n|[\t\r\n]", " ", cell.strip(BLANKS))


def check_digit(digits, odd_weight):
    total = sum(int(d) * (odd_weight if i % 2 == 0 else 4 - odd_weight) for i, d in enumerate(digits))
    return str((10 - total % 10) % 10)


def barcode_of(cell, sym):
    """The whole number a barcode cell prints under the symbology (check digit added), without the
    blanks at the cell's ends; None when it cannot print."""
    cell = cell.strip(BLANKS)
    if cell == "" or re.fullmatch("[0-9]([.,][0-9]{0,5})?E\\+[0-9]{2,}", cell):
        return None
    if sym == "code128":
        return cell
    length, odd_weight = (13, 1) if sym == "ean13" else (12, 3)
    if not re.fullmatch("[0-9]+", cell) or len(cell) not in (length - 1, length):
        return None
    whole = cell[:length - 1] + check_digit(cell[:length - 1], odd_weight)
    return whole if whole == cell or len(cell) == length - 1 else None


def unknown(role, text, sym):
    """Whether the fate of a text the label can print hangs on the stock: a price longer than
    every stock's line takes, a Code 128 value longer than its narrowest holds."""
    if role == "price":
        return len(text) > 5
    return role == "barcode" and sym == "code128" and len(text) > (13 if text.isdigit() else 8)


def row_fate(cells, width, columns, quantity_column, copies, sym):
    """("fails", [causes, in the order they are named]), ("empty",), ("zero",), ("prints", labels,
    {role: text}, blank quantity, [roles of the empty cells it prints without]), or ("unknown",)
    when the stock decides."""
    if not all(blank(c) for c in cells[width:]):
        return ("fails", ["cells"])
    cells = (cells + [""] * width)[:width]
    if all(blank(c) for c in cells):
        return ("empty",)
    labels, causes = copies, []
    if quantity_column is not None:
        labels = quantity_of(cells[quantity_column])
        if labels == 0:
            return ("zero",)
        if labels is None:
            causes.append("quantity")
    texts = {}
    for role, column in columns.items():
        text = barcode_of(cells[column], sym) if role == "barcode" else printed(cells[column])
        if text is None or not all(" " <= c <= "~" for c in text):
            causes.append("barcode" if role == "barcode" else "font")
        elif unknown(role, text, sym):
            return ("unknown",)
        texts[role] = text
    if causes:
        return ("fails", causes)
    empty = [role for role, text in texts.items() if text == "" and role != "barcode"]
    return ("prints", labels, texts, quantity_column is not None and blank(cells[quantity_column]), empty)


def predict(text, layout, sym, quantity_name, copies):
    """What the job of the sheet comes to: each row's fate, the counts, and what its last line
    must say ("end", None when it prints)."""
    header, rows = sheets.read(text)
    columns = {role: column_of(header, ROLE_NAMES[role]) for role in TEMPLATE_ROLES[layout]}
    quantity_column = column_of(header, [quantity_name]) if quantity_name else None
    missing = next((role for role, column in columns.items() if column is None), None)
    p = {"rows": len(rows), "quantity": quantity_column is not None, "walked": False, "fates": []}
    if missing:
        p["end"] = "holds the " + missing
    elif quantity_name and quantity_column is None:
        p["end"] = f'no column is named "{quantity_name}"'
    else:
        p["walked"] = True
        p["fates"] = [row_fate(cells, len(header), columns, quantity_column, copies, sym) for cells in rows]
    p["failing"] = [i for i, f in enumerate(p["fates"]) if f[0] == "fails"]
    p["empty"] = sum(f[0] == "empty" for f in p["fates"])
    p["zero"] = sum(f[0] == "zero" for f in p["fates"])
    p["once"] = sum(f[0] == "prints" and f[3] for f in p["fates"])
    p["labels"] = sum(f[1] for f in p["fates"] if f[0] == "prints")
    if p["walked"]:
        p["end"] = (f"row {p['failing'][0]}: " if p["failing"] else f"would print {p['labels']} labels"
                    if p["labels"] > 5000 else "nothing to print" if p["labels"] == 0 else None)
    return p


# --- The sheets ---

def make_header(rng):
    """Columns as (role, header) pairs: each role under one of its names, now and then again under
    another spelling or a later name, and a quantity column half the time."""
    columns = []
    for role, names in ROLE_NAMES.items():
        if rng.random() < 0.03:
            continue
        name = rng.choice(names[:6] if rng.random() < 0.9 else names)
        columns.append((role, sheets.spelled(rng, name)))
        if rng.random() < 0.3:
            again = rng.choice([name, name.upper(), name.lower(), rng.choice(names)])
            columns.append(("decoy-" + role, sheets.spelled(rng, again)))
    quantity = rng.choice(QUANTITY_NAMES) if rng.random() < 0.5 else None
    if quantity:
        columns.append(("quantity", sheets.spelled(rng, quantity)))
    if rng.random() < 0.2:
        columns.append(("other", "Note"))
    rng.shuffle(columns)
    return columns, quantity


def cell_value(rng, role, sym, quantities):
    if role == "quantity":
        return rng.choice(quantities)
    if rng.random() < 0.08:
        return rng.choice(EMPTY_CELLS)
    bad = rng.random() < 0.12
    role = role.replace("decoy-", "")
    if role == "name":
        value = rng.choice(BAD_NAMES if bad else GOOD_NAMES)
    elif role == "price":
        value = rng.choice(BAD_PRICES if bad else GOOD_PRICES)
    elif role == "barcode":
        value = rng.choice(BAD_CODES[sym] + SHORTENED if bad else GOOD_CODES[sym])
    else:
        return "x"
    return sheets.padded(rng, value)


def make_sheet(rng, language, sym):
    """A sheet's text and the header its quantity column has (None without one)."""
    columns, quantity = make_header(rng)
    delimiter = rng.choice([",", ",", ",", ";", "\t"])
    quantities = QUANTITIES if language in ("zpl", "tspl") else RASTER_QUANTITIES
    many = language == "zpl" and quantity and rng.random() < 0.05
    lines = [delimiter.join(sheets.field(h, delimiter) for _, h in columns)]
    roles = [role for role, _ in columns]
    for _ in range(11 if many else rng.randint(1, 8)):
        values = [cell_value(rng, role, sym, ["500"] if many else quantities) for role in roles]
        lines.append(sheets.line(rng, roles, values, delimiter))
    return sheets.text(rng, lines), quantity


def make_options(rng):
    """The stock, template, printer and symbology, within what the printer takes."""
    printer = rng.choice(list(PRINTERS))
    language, widest = PRINTERS[printer]
    stocks = [s for s, w in STOCKS.items() if w <= widest and not (language == "brother-ql" and s == "a4-3x8")]
    size = rng.choice(stocks)
    layout = rng.choice([t for t in TEMPLATE_ROLES if not (t == "plain" and size == "jewelry-tail")])
    sym = rng.choice(["code128", "code128", "ean13", "upca"]) if layout == "barcode" else "code128"
    return printer, size, layout, sym


# --- The comparisons ---

def first_line(error):
    """The first line the tool says as itself, "" for none."""
    lines = [line for line in error.decode(errors="replace").splitlines() if line.startswith("tagmoor: ")]
    return lines[0] if lines else ""


# How a line that names a row's fault begins, by the model's cause; and the words of check's notes
# on rows that print.
CAUSES = {"cells": "it has ", "quantity": "the quantity ", "font": "the label font has no ", "barcode": "the barcode "}
NOTE = re.compile(r"no (name|price|barcode) in column |is cut after \"")
MISSING = re.compile(r"^no (name|price) in column ")


def cause_of(words):
    """The model's cause of a fault check names, by how its words begin; None for another."""
    return next((cause for cause, start in CAUSES.items() if words.startswith(start)), None)


def compare_check(p, code, out, error):
    """What differs between check's end, rows and counts and the model's; and the notes it gives
    each row, by row."""
    problems = []
    expected = 0 if p["end"] is None else 3
    if code != expected:
        problems.append(f"check ends {code}, expected {expected} ({p['end']})")
    faults, notes = {}, {}
    for row, words in re.findall(r"^  row (\d+): (.*)$", out.decode(errors="replace"), re.M):
        if NOTE.search(words):
            notes.setdefault(int(row), []).append(words)
        else:
            faults.setdefault(int(row), []).append(cause_of(words))
    if not p["walked"]:
        return problems, notes
    if sorted(faults) != p["failing"]:
        problems.append(f"check fails rows {sorted(faults)}, expected {p['failing']}")
    for row in p["failing"]:
        if faults.get(row, []) != p["fates"][row][1]:
            problems.append(f"check names row {row}'s faults as {faults.get(row)}, expected {p['fates'][row][1]}")
    for row, fate in enumerate(p["fates"]):
        missing = [MISSING.match(n).group(1) for n in notes.get(row, []) if MISSING.match(n)]
        if fate[0] == "prints" and missing != fate[4]:
            problems.append(f"check notes row {row} without {missing}, expected {fate[4]}")
    text = out.decode(errors="replace")
    said = re.search(r"^  (\d+) rows? skipped \(every cell empty\)$", text, re.M)
    if (int(said.group(1)) if said else 0) != p["empty"]:
        problems.append(f"check skips {said.group(1) if said else 0} empty rows, expected {p['empty']}")
    printing = p["rows"] - p["empty"] - p["zero"]
    summary = re.search(r"^(?:(\d+) of (\d+) rows? cannot print|(?:all )?(\d+) rows? renders?)", text, re.M)
    seen = summary and (int(summary.group(1) or 0), int(summary.group(2) or summary.group(3)))
    # With no row that prints, the summary says only that the job cannot print.
    if seen != (len(p["failing"]), printing) and (summary or printing > 0):
        problems.append(f"check's summary {summary and summary.group(0)!r}, expected {len(p['failing'])} of {printing}")
    if p["quantity"] and not p["failing"]:
        counts = re.search(r"^  quantity: (\d+) labels? from (\d+) rows?(?:, (\d+) skipped)?(?:, (\d+) printed once)?$",
                           text, re.M)
        seen = counts and tuple(int(n or 0) for n in counts.groups())
        if seen != (p["labels"], p["rows"], p["zero"], p["once"]):
            problems.append(f"check's quantity line {counts and counts.group(0)!r}, expected "
                            f"{p['labels']} labels from {p['rows']} rows, {p['zero']} skipped, {p['once']} printed once")
    return problems, notes


def compare_job(p, code, out, error):
    """What differs between job's end, labels and notes and the model's."""
    problems = []
    expected = 0 if p["end"] is None else 3
    line = first_line(error)
    if code != expected:
        problems.append(f"job ends {code} {line!r}, expected {expected} ({p['end']})")
    elif p["end"] is not None and p["end"] not in line:
        problems.append(f"job ends {line!r}, expected it to say {p['end']!r}")
    elif p["failing"] and CAUSES[p["fates"][p["failing"][0]][1][0]] not in line:
        problems.append(f"job ends {line!r}, expected a row {p['fates'][p['failing'][0]][1][0]} fault")
    if code != 0 or expected != 0:
        return problems
    said = re.match(r"\S+ job: (\d+) labels?", out.decode(errors="replace"))
    if not said or int(said.group(1)) != p["labels"]:
        problems.append(f"job says {out.decode(errors='replace').strip()!r}, expected {p['labels']} labels")
    notes = error.decode(errors="replace")
    for count, what in ((p["empty"], "skipped (every cell empty)"), (p["zero"], "skipped (quantity 0)"),
                        (p["once"], "printed once (no quantity)")):
        note = re.search(r"note: (\d+) rows? " + re.escape(what), notes)
        if (int(note.group(1)) if note else 0) != count:
            problems.append(f"job notes {note and note.group(0)!r}, expected {count} rows {what}")
    return problems


def labels_expected(p):
    """Each printed label's texts, in the job's order, a row's as many times as it prints."""
    return [f[2] for f in p["fates"] if f[0] == "prints" for _ in range(f[1])]


def code128_text(data):
    """A ZPL Code 128 field's characters, its code-set invocations read."""
    out, i, digits = "", 0, False
    while i < len(data):
        if data.startswith("><", i):
            out, i = out + ">", i + 2
        elif data[i] == ">":
            digits, i = data[i + 1:i + 2] in (";", "5"), i + 2
        elif digits:
            out, i = out + data[i:i + 2], i + 2
        else:
            out, i = out + data[i], i + 1
    return out


def squeezed(text):
    return "".join(text.split())


def zpl_labels(lines):
    """Each label of a decoded ZPL job as its count and its fields (kind, data)."""
    labels = []
    for line in lines:
        if line.startswith("label "):
            labels.append((int(line.split()[1]), []))
        else:
            data = re.sub(r"\\x([0-9A-F]{2})", lambda m: chr(int(m.group(1), 16)), line[2:]).replace("\\\\", "\\")
            labels[-1][1].append((line[0], data))
    return labels


def compare_zpl_label(texts, fields, layout, sym, cut):
    """What differs between a ZPL label's fields and the texts it must print."""
    texts_a = [d for k, d in fields if k == "A"]
    bars = [i for i, (k, _) in enumerate(fields) if k == "B"]
    problems = []
    if layout in ("price", "plain"):
        name_lines, price = texts_a[:-2], texts_a[-2:]
        if price != [texts["price"]] * 2:
            problems.append(f"price {price!r}, expected {texts['price']!r}")
    elif layout == "barcode":
        name_lines = [d for k, d in fields[:bars[0]] if k == "A"] if bars else texts_a
        data = fields[bars[0]][1] if bars else None
        whole = texts["barcode"]
        wanted = whole if sym == "code128" else whole[:-1]
        got = code128_text(data) if sym == "code128" and data is not None else data
        readable = fields[bars[0] + 1][1] if bars and bars[0] + 1 < len(fields) else None
        if got != wanted or readable not in (None, whole):
            problems.append(f"barcode {data!r} reading {readable!r}, expected {whole!r}")
    else:
        name_lines = texts_a
    name = " ".join(name_lines)
    whole, shown = squeezed(texts["name"]), squeezed(name)
    if name != texts["name"] and not (shown != whole and whole.startswith(shown) and cut):
        problems.append(f"name {name_lines!r}, expected {texts['name']!r}" + ("" if cut else " (check notes no cut)"))
    return problems


def run_decoder(args, words):
    code, out, _ = oracle.run(args, words, tool=args.decode)
    return code, out.decode(errors="replace").splitlines()


def compare_labels(args, folder, p, language, options, layout, sym, notes):
    """The decoded job's labels against the model's."""
    expected = labels_expected(p)
    job = os.path.join(folder, "job.out")
    if language == "zpl":
        code, lines = run_decoder(args, ["zpl", job])
        if code != 0:
            return [f"the job does not decode: {lines[-1:]}"]
        printed_labels = [fields for count, fields in zpl_labels(lines) for _ in range(count)]
        if len(printed_labels) != len(expected):
            return [f"the job decodes to {len(printed_labels)} labels, expected {len(expected)}"]
        rows = [i for i, f in enumerate(p["fates"]) if f[0] == "prints" for _ in range(f[1])]
        problems = []
        for row, texts, fields in zip(rows, expected, printed_labels):
            cut = any("cut after" in n for n in notes.get(row, []))
            problems += [f"row {row}: {d}" for d in compare_zpl_label(texts, fields, layout, sym, cut)]
        return problems[:3]
    # The clean sheet: each label's predicted texts, one row each, under plain headers.
    distinct = []
    for texts in expected:
        if texts not in distinct:
            distinct.append(texts)
    with open(os.path.join(folder, "clean.csv"), "w", encoding="utf-8", newline="") as f:
        writer = csv.writer(f, lineterminator="\n")
        writer.writerow(["Name", "Price", "Barcode", "Note"])
        for texts in distinct:
            writer.writerow([texts.get("name", ""), texts.get("price", ""), texts.get("barcode", ""), "x"])
    images = []
    for i in range(len(distinct)):
        image = f"clean-{i}.pbm"
        code, _, error = oracle.run(args, ["preview", "--csv", "clean.csv", "--row", str(i), "--out", image] + options,
                                    cwd=folder)
        if code != 0:
            return [f"the clean sheet's row {i} does not preview: {first_line(error)!r}"]
        images.append(os.path.join(folder, image))
    with open(images[0], "rb") as f:
        width = f.read(32).split()[1].decode()
    code, lines = run_decoder(args, [language, job, width])
    code_pbm, pictures = run_decoder(args, ["pbm"] + images)
    if code != 0 or code_pbm != 0:
        return [f"the job or the clean previews do not decode: {lines[-1:]} {pictures[-1:]}"]
    dots = [line.split(" ", 2)[2] for line in lines for _ in range(int(line.split()[1]))]
    wanted = [pictures[distinct.index(texts)].split(" ", 2)[2] for texts in expected]
    if len(dots) != len(wanted):
        return [f"the job decodes to {len(dots)} labels, expected {len(wanted)}"]
    differ = [i for i, (a, b) in enumerate(zip(dots, wanted)) if a != b]
    return [f"label {differ[0]} of the job differs from the clean preview of {expected[differ[0]]!r}"] if differ else []


# Sheets on both sides of each edge the model draws: rows longer than the header by a cell that
# is not blank and by blank ones, a row shifted right past the header and one of blanks there;
# headers in two cases, the same header twice, one header in another case; the first line ended
# by CR and by LF; quotes after blanks and after text.
EDGES = [
    ("Name,Price,Qty\nTea,4,00,3\nCake,2.50,1\n", "price", "Qty"),
    ("Name,Price,Qty\nTea,4,50,3\nCake,2.50,1\n", "price", "Qty"),
    ("Name,Price,Qty\nTea,4.00,3,,\nCake,2.50,1, \t\n", "price", "Qty"),
    ("Name,Price,Barcode\n,,,Tea\nCake,2.50,1\n", "price", None),
    ("Name,Price,Barcode\n,,, \nCake,2.50,1\n", "price", None),
    ("Name,Price,price\nTea,1.00,2.00\n", "price", None),
    ("NAME,Price,name\nTea,1.00,Cake\n", "price", None),
    ("Name,Price,Name\nTea,1.00,Cake\n", "price", None),
    ("name, PRICE \nTea,1.00\n", "price", None),
    ("Name;Price\rTea, green, loose;1.50\rMug, big, blue;4.00\r", "price", None),
    ("Name;Price\nTea, green, loose;1.50\nMug, big, blue;4.00\n", "price", None),
    # A quote after blanks opens the cell; after other text it is a character of it.
    ('Name,Price\nTea, "4,99"\nCake,\t"1,50" \n', "price", None),
    ('Name;Price;Qty\n  "Tea; green";4.50; "2"\nTea "Gold";1.00;1\n', "price", "Qty"),
]


# Cells typed with blanks around them (leading, trailing, TABs) in every language and symbology,
# beside cells whose no-break space is a character the font and the symbologies lack; a price that
# fits the jewelry tail's line only without its blank.
PADDED_CODES = {"code128": (" TEA-0001\t", "\t5901234120111 "), "ean13": ("\t4006381333931 ", " 590123412345"),
                "upca": (" 03600029145", "036000291452\t")}
PADDED_PRINTERS = ["zebra-zd230", "tsc-da210", "brother-ql-800", "dymo-lw-450"]


def padded_sheet(sym):
    first, second = PADDED_CODES[sym]
    return ("Name,Price,Barcode\n"
            f" Green tea,5.10 ,{first}\n"
            f"\"\tMug\t\",\t$3.00 ,{second}\n"
            f"Tea\u00a0,\u00a01.00,{first}\n"
            f"Pot,1.00,\u00a0{second.strip()}\n")


PADDED = [(padded_sheet(sym), None, printer, "2x1", "barcode", sym, None)
          for printer in PADDED_PRINTERS for sym in PADDED_CODES]
PADDED += [(padded_sheet("code128"), None, printer, "jewelry-tail", "price", "code128", None)
           for printer in PADDED_PRINTERS]


def make_case(rng):
    """A generated sheet with options the printer takes."""
    printer, size, layout, sym = make_options(rng)
    copies = rng.choice([0, 1, 2, 3]) if rng.random() < 0.2 else None
    # A sheet whose cells have landed where the stock decides their fate is made again.
    while True:
        text, quantity = make_sheet(rng, PRINTERS[printer][0], sym)
        if ("unknown",) not in predict(text, layout, sym, quantity, 1)["fates"]:
            return text, quantity, printer, size, layout, sym, copies


def run_case(args, folder, text, quantity, printer, size, layout, sym, copies):
    """The words of the job, and how check and the job differ from the model."""
    with open(os.path.join(folder, "sheet.csv"), "w", encoding="utf-8", newline="") as f:
        f.write(text)
    options = ["--size", size, "--layout", layout, "--printer", printer] + (["--sym", sym] if layout == "barcode" else [])
    words = ["--csv", "sheet.csv"] + options + (["--quantity-column", quantity] if quantity else []) + \
        (["--copies", str(copies)] if copies is not None else [])
    p = predict(text, layout, sym, quantity, max(copies or 1, 1))
    code, out, error = oracle.run(args, ["check"] + words, cwd=folder)
    problems, notes = compare_check(p, code, out, error)
    code, out, error = oracle.run(args, ["job"] + words + ["--out", "job.out"], cwd=folder)
    problems += compare_job(p, code, out, error)
    if code == 0 and p["end"] is None:
        problems += compare_labels(args, folder, p, PRINTERS[printer][0], options, layout, sym, notes)
    return words, problems


def main():
    args = oracle.arguments(__doc__, "--decode")
    rng = random.Random(args.seed)
    cases = [(text, quantity, "zebra-zd230", "2x1", layout, "code128", None) for text, layout, quantity in EDGES]
    cases += PADDED
    cases += [make_case(rng) for _ in range(args.count)]
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        for number, case in enumerate(cases):
            words, problems = run_case(args, folder, *case)
            if problems:
                failures.append(f"case {number}: tagmoor job {' '.join(words)}\n    sheet {case[0]!r}\n    " +
                                "\n    ".join(problems))
    oracle.finish(failures, len(cases))


if __name__ == "__main__":
    main()
