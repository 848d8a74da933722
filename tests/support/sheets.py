"""Spreadsheet text in the shapes spreadsheet programs and shops write, for the generators of the
console's tests: headers in other cases and padded with blanks, cells padded with blanks and
quoted where they must be, now and then after blanks, rows shifted right, split by an unquoted
decimal comma, with trailing empty or blank cells, cut short or blank, and LF, CRLF, CR or mixed
line ends after byte-order marks or none; and the cells such text holds, as the README says they
are read."""
import csv
import io
import re

LINE_ENDS = ["\n", "\r\n", "\r"]


def delimiter_of(text):
    """Comma, TAB or semicolon, whichever the first line (ended at LF or CR) holds most of outside
    quotes; the earlier on a tie."""
    counts, quoted = {",": 0, "\t": 0, ";": 0}, False
    for c in re.split("[\r\n]", text, maxsplit=1)[0]:
        if c == '"':
            quoted = not quoted
        elif c in counts and not quoted:
            counts[c] += 1
    return max(counts, key=counts.get)


def read(text):
    """The header and the data rows of a sheet's text, as lists of cells, read as the README
    says: Python's csv splits the cells at the delimiter the first line holds most of, and skips
    the blanks before a quote that opens a cell. It skips spaces alone, and those at the start of
    any cell, which print without them all the same; so the TABs before a quote that follows a
    delimiter or a line end are made spaces first (inside a quoted cell too, where no generated
    cell has them)."""
    for _ in range(2):
        text = text[1:] if text.startswith("\ufeff") else text
    delimiter = delimiter_of(text)
    if delimiter != "\t":
        text = re.sub(f'(^|[{delimiter}\r\n])[ \t]+(?=")', lambda m: m.group(1) + " ", text)
    records = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter, skipinitialspace=True))
    if len(records) > 1 and records[-1] == []:
        records.pop()  # a blank last line
    return (records[0] if records else [""]), records[1:]


def spelled(rng, name):
    """A header as a shop may type it: in another case, with blanks around it."""
    name = rng.choice([name, name, name.upper(), name.lower(), name.title()])
    if rng.random() < 0.25:
        name = rng.choice(["", " ", "\t"]) + name + rng.choice([" ", "  ", "\t", ""])
    return name


def field(text, delimiter):
    """A cell as a spreadsheet writes it: quoted when it holds the delimiter, a quote or a line
    break."""
    if any(c in text for c in delimiter + '"\r\n'):
        return '"' + text.replace('"', '""') + '"'
    return text


def padded(rng, value):
    """A cell as a shop may type it: now and then with blanks before or after it, which the label
    does not print."""
    if rng.random() < 0.15:
        value = rng.choice(["", " ", "\t", "  "]) + value + rng.choice(["", " ", "\t"])
    return value


def quoted_after_blanks(rng, cell, delimiter):
    """A cell typed after a separator's blank, quoted as it must be or as it need not be (`Tea,
    "4.99"`): blanks before its opening quote, TABs among them but in a sheet of TABs."""
    if cell == "" or rng.random() >= 0.1:
        return cell
    if not cell.startswith('"'):
        cell = '"' + cell.replace('"', '""') + '"'
    return rng.choice([" ", "  "] if delimiter == "\t" else [" ", "\t", " \t"]) + cell


def line(rng, roles, values, delimiter):
    """A data line of the cells (values under the columns of roles, "price" and "quantity" among
    them), some quoted after blanks, as it is or shifted right by empty cells, with a price whose
    decimal comma is not quoted, with trailing empty or blank cells, cut short, blank but for its
    quantity, or a line of blanks or delimiters alone."""
    shape = rng.random()
    if shape < 0.06:
        return rng.choice(["", delimiter * (len(roles) - 1), (" " + delimiter) * (len(roles) - 1)])
    cells = [quoted_after_blanks(rng, field(value, delimiter), delimiter) for value in values]
    if shape < 0.12:
        cells = [""] * rng.randint(1, 2) + cells
    elif shape < 0.20 and delimiter == "," and "price" in roles:
        cells[roles.index("price")] = rng.choice(["4,00", "12,50", "0,99"])
    elif shape < 0.28:
        cells += rng.choice([[""], ["", ""], [" ", "\t"], ["", " "]])
    elif shape < 0.32:
        cells = cells[:rng.randint(1, len(cells))]
    elif shape < 0.36:
        cells = [c if role == "quantity" else rng.choice(["", " ", "\t"]) for role, c in zip(roles, cells)]
    return delimiter.join(cells)


def text(rng, lines):
    """The lines ended by LF, CRLF, CR or a mix of them, the last now and then without its end,
    after no byte-order mark, one or (rarely) two."""
    ends = rng.choice([["\n"], ["\r\n"], ["\r"], LINE_ENDS])
    whole = "".join(one + rng.choice(ends) for one in lines)
    if rng.random() < 0.15:
        whole = whole.rstrip("\r\n")
    bom = rng.random()
    return "\ufeff" * (2 if bom < 0.03 else 1 if bom < 0.3 else 0) + whole
