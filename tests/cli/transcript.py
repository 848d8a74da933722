"""Transcripts of the console tool: each case runs one command line in a folder of spreadsheets
and compares the standard output, the error stream and the exit code with what they must be,
and the files the command leaves with those it must write (none after a failure)."""
import argparse
import os
import re
import shlex
import shutil
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import oracle  # noqa: E402

SAMPLES = os.path.join(os.path.dirname(__file__), "..", "..", "samples")

USAGE = """tagmoor - labels from a spreadsheet, printed in the printer's own language

  tagmoor preview  --csv FILE [--out FILE.png] [--row N]
  tagmoor job      --csv FILE --out FILE [--rows FIRST:COUNT]
  tagmoor print    --csv FILE --queue NAME [--rows FIRST:COUNT] [--dry-run FILE]
  tagmoor check    --csv FILE
  tagmoor barcode  --sym code128|ean13|upca VALUE [--out FILE.png]
  tagmoor sizes | printers | layouts
  tagmoor version

Shared options
  --size ID        the label stock, default 2x1               (tagmoor sizes)
  --layout ID      what goes on the label, default price      (tagmoor layouts)
  --printer ID     sets dpi and protocol                      (tagmoor printers)
  --proto ID       zpl | tspl | brother-ql | dymo, overrides the printer
  --dpi N          print resolution, overrides the printer
  --module MM      barcode narrow bar width, default from the layout
  --media WxL      Brother media in mm, L=0 for continuous tape
  --quantity-column NAME
                   print each row as many times as this column says
  --copies N       print every row N times (ignored with --quantity-column)
  --sym ID         code128 | ean13 | upca; overrides the layout's choice
  --queue NAME     CUPS queue (macOS, Linux) or Windows printer name
  --dry-run FILE   write the job bytes instead of printing

Exit codes: 0 ok, 2 bad arguments, 3 the data cannot make a valid label.
"""

VERSION = "tagmoor 0.9.0-beta.3 (2026-11-10, b6c6179)\n"

SIZES = """2x1            2 \u00d7 1 in, landscape price tag 50.80 x 25.40 mm
2.25x1.25      2.25 \u00d7 1.25 in, landscape price tag 57.15 x 31.75 mm
1x2            1 \u00d7 2 in, portrait (address) 25.40 x 50.80 mm
1.25x2.25      1.25 \u00d7 2.25 in, portrait (address) 31.75 x 57.15 mm
jewelry-tail   Jewelry tail, 0.5 \u00d7 2 in, portrait 12.70 x 50.80 mm
a4-3x8         A4 sheet, 3 \u00d7 8 grid (63.5 \u00d7 38.1 mm each) 63.50 x 38.10 mm
"""

LAYOUTS = """price      Price
barcode    Barcode
name       Name only
plain      Name and price, one line
"""

PRINTERS = """zebra-zd230          Zebra ZD230 (203 dpi, ZPL)         203 dpi, zpl, up to 104 mm
zebra-zd421-300      Zebra ZD421 (300 dpi, ZPL)         300 dpi, zpl, up to 108 mm
tsc-da210            TSC DA210 (203 dpi, TSPL)          203 dpi, tspl, up to 104 mm
tsc-da310            TSC DA310 (300 dpi, TSPL)          300 dpi, tspl, up to 104 mm
brother-ql-800       Brother QL-800 (300 dpi)           300 dpi, brother-ql, up to 62 mm
brother-ql-820nwb    Brother QL-820NWB (300 dpi)        300 dpi, brother-ql, up to 62 mm
brother-ql-1100      Brother QL-1100 (300 dpi, 4 in)    300 dpi, brother-ql, up to 103 mm
dymo-lw-450          DYMO LabelWriter 450 (300 dpi)     300 dpi, dymo-lw, up to 57 mm
dymo-lw-450-turbo    DYMO LabelWriter 450 Turbo (300 dpi) 300 dpi, dymo-lw, up to 57 mm
dymo-lw-4xl          DYMO LabelWriter 4XL (300 dpi, 4 in) 300 dpi, dymo-lw, up to 106 mm
"""

TAG = "2 \u00d7 1 in, landscape price tag"


def png(width, height):
    """The start of a PNG file of that size in pixels."""
    return b"\x89PNG\r\n\x1a\n\x00\x00\x00\rIHDR" + struct.pack(">II", width, height)


def pbm(width, height):
    return b"P4\n%d %d\n" % (width, height)


def err(line):
    return "tagmoor: " + line + "\n"


# The folder every command runs in: shop.csv and qty.csv are the committed samples, bad.csv has
# a row the font cannot show and one that EAN-13 cannot carry, with a quantity of 2.5; ctl.csv
# has a header with a line feed and a terminal's colour command, and a quantity that clears the
# screen.
FIXTURES = {
    "bad.csv": "Name,Price,Barcode,Quantity\nCaf\u00e9 Cr\u00e8me,$3.00,5901234120111,2\nTea,$1.00,12345,2.5\n".encode(),
    "empty.csv": b"",
    "header.csv": b"Name,Price\n",
    "prices.csv": b"Name,Price,Barcode\nTea,1234.56,\nTea,12345678901234.56,4006381333932\n",
    "ansi.csv": "Name,Price\nCr\u00e8me,1.00\n".encode("cp1252"),
    "book.csv": b"PK\x03\x04\x14\x00\x06\x00\x08\x00\x00\x00!\x00",
    "binary.bin": bytes(range(256)) * 4,
    "utf16.txt": "\ufeffName\tPrice\tBarcode\r\nSencha\t4.50\t4006381333931\r\n".encode("utf-16-le"),
    "nocode.csv": b"Item,Cost\nGreen tea,4.50\n",
    "nocols.csv": b"Product,Cost\nGreen tea,4.50\n",
    "spaced.csv": b"Name ,Price ,Barcode\nGreen tea,4.50,123\n",
    "preis.csv": b"Name;Preis;EAN\nGreen tea;4,50;123\n",
    "many.csv": b"Name,Price,Qty\n" + b"Tea,1.00,500\n" * 11,
    "long.csv": b"Name,Barcode\nTea,ABCDEFGHIJKLM\n",
    "ctl.csv": b'Name,Price,"Code\n\x1b[31m",Qty\nTea,4.50,123,"2\x1b[2J"\n',
    # A price with a blank after it; a row of a quantity alone; a number shortened with no decimal
    # after its point; files of nothing but line ends, and of delimiters; a decimal comma unquoted.
    "ring.csv": b"Name,Price\nRing,5.10 \n",
    "qty-only.csv": b"Name,Price,Qty\n,,3\n",
    "point.csv": b"Name,Barcode\nTea,4.E+12\n",
    "lines.csv": b"\n\n\n",
    "delimiters.csv": b",,\r\n,,\r\n",
    # Separators of another kind than the first line chooses, and of every kind, after a mark.
    "semicolons.csv": b"\n;;\n",
    "mixed.csv": b"\xef\xbb\xbf\r\n,;\r;\t\n",
    "decimal.csv": b"Name,Price\nTea,4,50\n",
    # Characters a quote would hide: in headers, a barcode cell and a quantity cell.
    "hidden.csv": "Name,Price\u00a0,\ufeffBarcode\nTea,1.50,5901234123457\n".encode(),
    "unseen.csv": "Name,Price,Barcode,Qty\nTea,1.50,\ufeff5901234123457,\u00a05\nMug,4.00,5901234123457,-1\n".encode(),
    # A sheet's name, a header, a quoted cell past the header's and a quantity that hide
    # characters; headers of blanks and then a name whose characters cross a quote's 40 bytes.
    "lager\u00a0.csv": b"Nom,Price\nTea,1.50\n",
    "qty-hidden.csv": "Name,Price,Barcode,Qty\u00a0\nTea,1.50,5901234123457,2\n".encode(),
    "tail.csv": 'Name,Price,Barcode\nTea,1.50,5901234123457,"\u00a0"\n'.encode(),
    "three.csv": "Name,Price,Qty\nTea,1.50,\u00a05\u200b\u2060\u2028\n".encode(),
    "blanks146.csv": (" " * 146 + "\u540d\u79f0,Price\nCaf\u00e9,1.50\n").encode(),
    "blanks37.csv": (" " * 37 + "\u540d\u79f0,Price\nCaf\u00e9,1.50\n").encode(),
    # An old spreadsheet's lone CRs, with commas in its names.
    "cr.csv": b"Name;Price\rTea, green, loose;1.50\rMug, big, blue;4.00\r",
    os.path.join("donn\u00e9es", "prix.csv"): None,  # a copy of the sample
}

def hidden_cases():
    """Every line that quotes a person's word names what the word hides, whole, at the line's end,
    and shows a character that breaks or turns the line escaped: each kind of word (a command, an
    option's value, a sheet's and an output's name, a header, a cell, a barcode's value) through
    each command that quotes it. A quote is cut at a whole character: 40 bytes of a header of
    blanks then "\u540d\u79f0" hold the blanks alone, 37 blanks and "\u540d"."""
    lager = no_column("lager\u00a0.csv", "name", '"Nom", "Price"') + "; the name holds a no-break space (U+00A0)"
    qty = ('no column is named "Qty"; its headers are "Name", "Price", "Barcode", "Qty\u00a0"; "Qty\u00a0" ends with a '
           "no-break space (U+00A0)")
    tail = ("row 0: it has 4 cells where the header has 3; a cell holding a comma must be quoted; cell 4 is a no-break "
            "space (U+00A0)")
    three = ('row 0: the quantity "\u00a05\u200b\u2060\\u2028" in column Qty is not a number; it starts with a no-break '
             "space (U+00A0) and holds a zero-width space (U+200B) and holds a word joiner (U+2060)")
    blanks = 'row 0: the label font has no "\u00e9" in column ' + " " * 40 + "\u2026"
    return [
        ("'job\u00a0' --csv shop.csv --out o.zpl", 2, "",
         err("unknown command job\u00a0; it ends with a no-break space (U+00A0)") + USAGE),
        ("check --csv shop.csv --size '\u202e2x1\u2028'", 2, "", err(r"unknown size \u202e2x1\u2028 (see: tagmoor sizes)")),
        ("check --csv 'lager\u00a0.csv'", 3,
         checked("lager\u00a0.csv: 2 columns, 1 row; the name holds a no-break space (U+00A0)",
                 ['text     literal "{Name}"', "text     <- column Price"], lager), err(lager)),
        ("job --csv 'lager\u00a0.csv' --out o.zpl", 3, "", err(lager)),
        ("print --csv 'lager\u00a0.csv' --dry-run o.zpl", 3, "", err(lager)),
        ("preview --csv 'lager\u00a0.csv' --out p.png", 3, "", err(lager)),
        ("job --csv qty-hidden.csv --quantity-column Qty --out o.zpl", 3, "", err(qty)),
        ("print --csv tail.csv --dry-run o.zpl", 3, "", err(tail)),
        ("check --csv three.csv --quantity-column Qty", 3,
         "three.csv: 3 columns, 1 row\n  text     <- column Name\n  text     <- column Price\n  " + three
         + "\n1 of 1 row cannot print as laid out\n", err(three)),
        ("job --csv blanks146.csv --out o.zpl", 3, "", err(blanks)),
        ("preview --csv blanks37.csv --out p.png", 3, "", err(blanks[:-4] + "\u540d\u2026")),
        ("barcode 'Caf\u00e9\u00a0'", 3, "",
         err('Code128 cannot encode "Caf\u00e9\u00a0": it holds "\u00e9", which Code 128 cannot carry; it ends with a '
             "no-break space (U+00A0)")),
        ("preview --csv shop.csv --out 'p\u00a0.png'", 0,
         re.compile(r".* -> p\u00a0\.png; the name holds a no-break space \(U\+00A0\)\n"), "",
         {"p\u00a0.png": png(406, 203)}),
        ("barcode 123 --out 'b\u00a0.png'", 0,
         'Code128 123: 88 modules, human readable "123"\nwrote b\u00a0.png; the name holds a no-break space (U+00A0)\n',
         "", {"b\u00a0.png": b"\x89PNG"}),
    ]


# A Code 128 value that the portrait stock's length cannot hold.
LONG = ("the barcode ABCDEFGHIJKLM in column Barcode is too long for this stock: its symbol is 50.3 mm long with its "
        "quiet zones, and this stock has room for 45.5 mm")
# Why bad.csv's rows cannot print: the first's name, the second's barcode as an EAN-13.
ACCENT = "the label font has no \"\u00e9\" or \"\u00e8\" in column Name"
SHORT_EAN = "the barcode 12345 in column Barcode: it has 5 digits; EAN-13 takes 12, or 13 with its check digit"
BAD_ROWS = f"  row 0: {ACCENT}\n  row 1: {SHORT_EAN}\n"

# The sample's names that the jewelry tail's name lines cut, at 203 dpi.
JEWELRY_CUTS = "".join(f"  row {row}: the name in column Name is cut after \"{last}\"\n" for row, last in (
    (0, "Green Tea"), (1, "First Flush"), (2, "Blue Flower"), (4, "Breakfast"), (5, "Vanilla 100"), (6, "Guan Yin"),
    (7, "Leaves 40"), (8, "Ceremonial"), (9, "Blend 100"), (10, "Teapot 600")))

# The header names the templates take for each role, as the README's table lists them.
ROLE_NAMES = {
    "name": "Name, Product, Item, Title, Description, Variant, SKU name, \u540d\u79f0, \u54c1\u540d, \u5546\u54c1\u540d, "
            "\u5546\u54c1\u540d\u79f0, \u5546\u54c1, \u4ea7\u54c1, \u4ea7\u54c1\u540d or \u540d\u5b57",
    "price": "Price, Retail, Amount, Unit price, Sell price, MSRP, \u4ef7\u683c, \u552e\u4ef7, \u5355\u4ef7, \u4ef7\u94b1, "
             "\u96f6\u552e\u4ef7, \u5b9a\u4ef7 or \u91d1\u989d",
    "barcode": "Barcode, EAN, UPC, SKU, Code, GTIN, ISBN, \u6761\u7801, \u6761\u5f62\u7801, \u6761\u578b\u7801, \u7f16\u7801, "
               "\u5546\u54c1\u7f16\u7801 or \u8d27\u53f7",
}


def no_column(sheet, role, headers):
    """The job's line for a sheet that lacks a column the template prints."""
    return (f"no column of {sheet} holds the {role}; its headers are {headers}; the template looks for a header named "
            f"{ROLE_NAMES[role]}: rename the sheet's {role} column to one of them and it prints")


# Sheets that lack a column the template prints, as the job names them.
NOCODE_BARCODE = no_column("nocode.csv", "barcode", '"Item", "Cost"')
NOCOLS_PRICE = no_column("nocols.csv", "price", '"Product", "Cost"')
PREIS_PRICE = no_column("preis.csv", "price", '"Name", "Preis", "EAN"')
CTL_BARCODE = no_column("ctl.csv", "barcode", r'"Name", "Price", "Code\n\x1b[31m", "Qty"')
NO_QTY = 'no column is named "Qty"; its headers are "Name", "Price", "Barcode", "Quantity"'
LIMIT_5500 = "this job would print 5500 labels; 5000 is the limit - split it with --rows FIRST:COUNT"


def checked(head, bindings, refusal):
    """check's report of a job that the table refuses as a whole: no row is looked at."""
    return "".join(line + "\n" for line in [head] + ["  " + b for b in bindings] + ["  " + refusal,
                                                                                     "the job as a whole cannot print"])

# What a whole number out of its option's range is told, before the value as typed.
ROW_TAKES = "--row takes a whole number from 0 to 2147483647, not "
ROWS_TAKES = "--rows takes FIRST:COUNT, two whole numbers from 0 to 2147483647, not "
DPI_TAKES = "--dpi takes a whole number of dots per inch from 0 to 32767, not "
COPIES_TAKES = "--copies takes a whole number from 0 to 500, not "

# (words, exit code, standard output, error stream, files written with how they begin);
# an expected text may be a pattern that the whole output must match.
CASES = [
    # The command line.
    ("", 2, "", USAGE),
    ("--help", 0, USAGE, ""),
    ("-h", 0, USAGE, ""),
    ("version", 0, VERSION, ""),
    ("--version", 0, VERSION, ""),
    ("-V", 0, VERSION, ""),
    # Each command takes the words it uses, and names any other.
    ("version extra", 2, "", err("one word too many: extra") + USAGE),
    ("-V extra words", 2, "", err("one word too many: extra") + USAGE),
    ("check --csv shop.csv --out x.zpl", 2, "", err("check does not take --out") + USAGE),
    ("sizes --csv foo", 2, "", err("sizes does not take --csv") + USAGE),
    ("job --csv shop.csv --out e.zpl --dry-run f.zpl", 2, "", err("job does not take --dry-run") + USAGE),
    ("print --csv shop.csv --dry-run f.zpl --out g.zpl", 2, "", err("print does not take --out") + USAGE),
    ("barcode 123 --module 0.3", 2, "", err("barcode does not take --module") + USAGE),
    ("job --help", 2, "", err("unknown option --help") + USAGE),
    ("frobnicate", 2, "", err("unknown command frobnicate") + USAGE),
    ("--csv shop.csv", 2, "", err("unknown command --csv") + USAGE),
    ("preview --csv shop.csv --out", 2, "", err("--out needs a value") + USAGE),
    ("preview -x 1 --csv shop.csv", 2, "", err("unknown option -x (a value that begins with - goes after --)") + USAGE),
    # An option's value is never another option: the option is named as one without its value,
    # and no file is written under the next option's name.
    ("preview --out --csv", 2, "", err("--out needs a value") + USAGE),
    ("job --csv shop.csv --out --copies", 2, "", err("--out needs a value") + USAGE),
    ("job --csv --out labels.zpl", 2, "", err("--csv needs a value") + USAGE),
    ("print --dry-run -h --dry-run dry.zpl", 2, "", err("--dry-run needs a value") + USAGE),
    ("job --csv shop.csv --out --", 2, "", err("--out needs a value") + USAGE),
    ("barcode --out -- 5901234123457", 2, "", err("--out needs a value") + USAGE),
    ("job --csv shop.csv --out ./--", 0, "zpl job: 12 labels, 2802 bytes -> ./--\n", "", {"--": b"^XA"}),
    ("job --csv shop.csv --out -labels.zpl", 0, "zpl job: 12 labels, 2802 bytes -> -labels.zpl\n", "",
     {"-labels.zpl": b"^XA"}),
    # What a word hides is named by its code, and a bidirectional override never reaches the
    # terminal as it is.
    ("check --csv 'tea-shop\u00a0.csv'", 2, "",
     err("tea-shop\u00a0.csv: cannot open tea-shop\u00a0.csv: no such file; the name holds a no-break space (U+00A0)")),
    ("check --csv shop.csv \u200b", 2, "", err("one word too many: \u200b; it is a zero-width space (U+200B)") + USAGE),
    # Each hidden character of a word is named, once, so that it is mended in one round.
    ("check --csv '\u00a0tea\u200bshop\u00a0.csv'", 2, "",
     err("\u00a0tea\u200bshop\u00a0.csv: cannot open \u00a0tea\u200bshop\u00a0.csv: no such file; the name starts "
         "with a no-break space (U+00A0) and holds a zero-width space (U+200B)")),
    ("check --csv 'a\u202eb.csv'", 2, "", err(r"a\u202eb.csv: cannot open a\u202eb.csv: no such file")),
    ("job --csv shop.csv --out 'x\u00a0.zpl'", 0,
     "zpl job: 12 labels, 2802 bytes -> x\u00a0.zpl; the name holds a no-break space (U+00A0)\n", "",
     {"x\u00a0.zpl": b"^XA"}),
    ("check --csv shop.csv --size '2x1\u00a0'", 2, "",
     err("unknown size 2x1\u00a0 (see: tagmoor sizes); it ends with a no-break space (U+00A0)")),
    ("check --csv shop.csv --copies '\ufeff5'", 2, "",
     err('--copies takes a whole number from 0 to 500, not "\ufeff5"; it starts with a zero-width no-break space '
         "(U+FEFF)")),
    ("preview --csv shop.csv -\u00a0x", 2, "",
     err("unknown option -\u00a0x (a value that begins with - goes after --); it holds a no-break space (U+00A0)")
     + USAGE),
    ("barcode A\u0301", 3, "",
     err('Code128 cannot encode "A\u0301": it holds combining mark (U+0301), which Code 128 cannot carry')),
    ("job --csv shop.csv --rows 5", 2, "", err('--rows takes FIRST:COUNT, two whole numbers from 0 to 2147483647, not "5"')),
    ("job --csv shop.csv --rows 5:", 2, "", err('--rows takes FIRST:COUNT, two whole numbers from 0 to 2147483647, not "5:"')),
    ("job --csv shop.csv --rows :5", 2, "", err('--rows takes FIRST:COUNT, two whole numbers from 0 to 2147483647, not ":5"')),
    # Each command takes the values it uses (barcode its one), and none after them, however they
    # begin after "--".
    ("sizes a", 2, "", err("one word too many: a") + USAGE),
    ("check --csv shop.csv stray", 2, "", err("one word too many: stray") + USAGE),
    ("barcode ABC DEF", 2, "", err("one word too many: DEF") + USAGE),
    ("barcode -- -ABC --out x.png", 2, "", err("one word too many: --out") + USAGE),
    ("barcode --out x.png -- -ABC", 0, 'Code128 -ABC: 99 modules, human readable "-ABC"\nwrote x.png\n', "",
     {"x.png": png(2 * 246, 2 * 160)}),
    ("sizes", 0, SIZES, ""),
    ("layouts", 0, LAYOUTS, ""),

    # preview: images, their scale and format, rows and the model's options.
    ("preview --csv shop.csv", 0,
     TAG + ": 406x203 dots at 203 dpi (50.8 x 25.4 mm), 3250 ticks of ink -> label.png\n", "",
     {"label.png": png(406, 203)}),
    ("preview --csv shop.csv --size 1x2 --dpi 399 --out n.png --row 11", 0,
     re.compile(r"1 \u00d7 2 in, portrait \(address\): 399x798 dots at 399 dpi \(25\.4 x 50\.8 mm\), \d+ ticks of ink "
                r"-> n\.png\n"), "", {"n.png": png(798, 1596)}),
    ("preview --csv shop.csv --layout barcode --out a.pbm --row 11", 0,
     re.compile(TAG + r": 406x203 dots at 203 dpi \(50\.8 x 25\.4 mm\), \d+ ticks of ink -> a\.pbm\n"), "",
     {"a.pbm": pbm(406, 203)}),
    ("preview --csv shop.csv --out a.PBM", 0, re.compile(r".* -> a\.PBM\n"), "", {"a.PBM": png(406, 203)}),
    ("preview --csv shop.csv --out .pbm", 0, re.compile(r".* -> \.pbm\n"), "", {".pbm": png(406, 203)}),
    ("preview --csv donn\u00e9es/prix.csv --out \u00e9tiquette.png", 0,
     TAG + ": 406x203 dots at 203 dpi (50.8 x 25.4 mm), 3250 ticks of ink -> \u00e9tiquette.png\n", "",
     {"\u00e9tiquette.png": png(406, 203)}),
    ("preview --csv shop.csv --printer zebra-zd421-300 --dpi 0 --out p.png", 0,
     re.compile(TAG + r": 600x300 dots at 300 dpi .* -> p\.png\n"), "", {"p.png": png(600, 300)}),
    ("preview --csv shop.csv --printer dymo-lw-4xl --proto zpl --size a4-3x8 --out d.png", 0,
     re.compile(r"A4 sheet, .*: 750x450 dots at 300 dpi \(63\.5 x 38\.1 mm\), .*\n"), "", {"d.png": png(750, 450)}),
    # A label wider than the printer takes is the job's refusal, and no label is drawn for it.
    ("preview --csv shop.csv --printer dymo-lw-450 --size a4-3x8", 3, "",
     err("the 63.5 mm label is wider than the 56.9 mm this printer takes")),
    # Widths are shown as they are compared.
    ("preview --csv shop.csv --printer dymo-lw-450 --size 2.25x1.25", 3, "",
     err("the 57.15 mm label is wider than the 56.9 mm this printer takes")),
    ("check --csv shop.csv --printer dymo-lw-450 --size 2.25x1.25", 3,
     "shop.csv: 3 columns, 12 rows\n  text     <- column Name\n  text     <- column Price\n"
     "  the 57.15 mm label is wider than the 56.9 mm this printer "
     "takes\nall 12 rows render, but the job as a whole cannot print\n",
     err("the 57.15 mm label is wider than the 56.9 mm this printer takes")),
    ("job --csv shop.csv --printer dymo-lw-450 --size 2x1 --out w.bin", 0,
     re.compile(r"dymo-lw job: 12 labels, \d+ bytes -> w\.bin\n"), "", {"w.bin": b"\x1b"}),
    # Without a printer, a language whose printers all print at one resolution prints at it.
    ("preview --csv shop.csv --proto brother-ql --out q.png", 0,
     re.compile(TAG + r": 600x300 dots at 300 dpi .* -> q\.png\n"), "", {"q.png": png(600, 300)}),
    ("preview --csv shop.csv --proto dymo --out q.png", 0,
     re.compile(TAG + r": 600x300 dots at 300 dpi .* -> q\.png\n"), "", {"q.png": png(600, 300)}),
    ("preview --csv shop.csv --proto dymo --dpi 203 --out q.png", 0,
     re.compile(TAG + r": 406x203 dots at 203 dpi .* -> q\.png\n"), "", {"q.png": png(406, 203)}),
    ("preview --csv shop.csv --proto tspl --out q.png", 0,
     re.compile(TAG + r": 406x203 dots at 203 dpi .* -> q\.png\n"), "", {"q.png": png(406, 203)}),
    ("preview --csv shop.csv --row 12", 2, "", err("row 12 is outside the 12 data rows")),
    ("preview --csv shop.csv --row -1", 2, "", err(ROW_TAKES + '"-1"')),
    ("preview --csv shop.csv --row 2147483647", 2, "", err("row 2147483647 is outside the 12 data rows")),
    ("preview --csv shop.csv --row 2147483648", 2, "", err(ROW_TAKES + '"2147483648"')),
    ("preview --csv shop.csv --row 99999999999999999999", 2, "", err(ROW_TAKES + '"99999999999999999999"')),
    # A sheet without rows ends as the job would; a row past the last of a job that prints is the
    # options' fault.
    ("preview --csv header.csv", 3, "", err("there is nothing to print: the sheet has no data rows")),
    ("preview --csv header.csv --row 3", 3, "", err("there is nothing to print: the sheet has no data rows")),
    ("preview --csv empty.csv", 2, "", err("empty.csv: the file is empty")),
    # A preview ends as the job would, with the job's line: the first row that cannot print.
    ("preview --csv bad.csv", 3, "", err("row 0: " + ACCENT)),
    ("preview --csv bad.csv --row 1 --layout barcode --sym ean13", 3, "", err("row 0: " + ACCENT)),
    ("preview --csv bad.csv --row 1 --rows 1:1 --layout barcode --sym ean13", 3, "", err("row 1: " + SHORT_EAN)),
    # Without --row a preview shows the first row of the run, the job's; a row outside the run is no
    # row of the job.
    ("preview --csv bad.csv --rows 1:1 --out r.png", 0, re.compile(r".* -> r\.png\n"), "", {"r.png": png(406, 203)}),
    ("preview --csv bad.csv --row 0 --rows 1:1", 2, "", err("row 0 is not among the rows --rows 1:1 prints")),
    ("preview --csv shop.csv --row 3 --rows 1:2", 2, "", err("row 3 is not among the rows --rows 1:2 prints")),
    ("preview --csv shop.csv --row 2 --rows 1:2 --out r.png", 0, re.compile(r".* -> r\.png\n"), "",
     {"r.png": png(406, 203)}),
    ("preview --csv shop.csv --dpi 99999999999", 2, "", err(DPI_TAKES + '"99999999999"')),
    ("preview --csv shop.csv --layout barcode --module 1e999", 3, "",
     err("row 0: the barcode 5901234120111 in column Barcode is too long for this stock: its narrowest bar is wider "
         "than the 50.8 mm this stock has room for")),
    ("preview --csv shop.csv --out nofolder/x.png", 2, "", err("cannot write nofolder/x.png: No such file or directory")),
    ("preview --csv shop.csv --size a4-3x8 --dpi 12000 --out hi.png", 2, "",
     err("cannot write hi.png: a picture of 30000x18000 pixels is too large for a PNG; a .pbm file takes it")),

    # Resolving the model, in its order.
    ("preview --csv shop.csv --size 2X1", 2, "", err("unknown size 2X1 (see: tagmoor sizes)")),
    ("preview --csv shop.csv --printer zebra", 2, "", err("unknown printer zebra (see: tagmoor printers)")),
    ("preview --csv shop.csv --size 2X1 --printer zebra", 2, "", err("unknown size 2X1 (see: tagmoor sizes)")),
    ("preview --csv shop.csv --proto Brother", 2, "", err("unknown protocol Brother")),
    ("preview --csv shop.csv --printer brother-ql-800 --size a4-3x8", 3, "",
     err("the 63.5 mm label is wider than the 62 mm this printer takes")),
    ("preview --csv shop.csv --layout Price", 2, "", err("unknown layout Price (see: tagmoor layouts)")),
    ("preview --csv shop.csv --layout barcode --sym foo", 2, "", err("unknown symbology foo")),
    # A value is checked whether or not the template uses it.
    ("preview --csv shop.csv --layout plain --sym foo --out q.png", 2, "", err("unknown symbology foo")),
    ("check --csv shop.csv --sym nonsense", 2, "", err("unknown symbology nonsense")),
    ("preview --csv shop.csv --layout plain --sym ean13 --out q.png", 0, re.compile(r".* -> q\.png\n"), "",
     {"q.png": png(406, 203)}),

    # Spreadsheets that cannot be read.
    ("preview", 2, "", err("--csv is required")),
    ("check --csv nothere.csv", 2, "", err("nothere.csv: cannot open nothere.csv: no such file")),
    ("check --csv huge.csv", 2, "",
     err("huge.csv: the file is 73400320 bytes, more than the 67108864 (64 MiB) that can be read")),
    ("check --csv folder.csv", 2, "", err("folder.csv: folder.csv is a folder, not a file")),
    ("check --csv /dev/zero", 2, "", err("/dev/zero: /dev/zero is a device or a pipe, not a file")),
    # A pipe that nobody writes to is refused, not waited on.
    ("check --csv pipe.csv", 2, "", err("pipe.csv: pipe.csv is a device or a pipe, not a file")),
    ("check --csv binary.bin", 2, "", err("binary.bin: holds NUL bytes, so it is not UTF-8 text")),
    ("check --csv utf16.txt", 2, "", err("utf16.txt: UTF-16 text; save the spreadsheet as UTF-8 CSV")),
    ("job --csv utf16.txt --out u.zpl", 2, "", err("utf16.txt: UTF-16 text; save the spreadsheet as UTF-8 CSV")),
    ("check --csv ansi.csv", 2, "",
     err("ansi.csv: not UTF-8 text (line 2 holds the byte 0xE8); save the spreadsheet as CSV UTF-8")),
    ("check --csv book.csv", 2, "", err("book.csv: a workbook file, not CSV text; save the spreadsheet as CSV UTF-8")),

    # check.
    ("check --csv cr.csv", 0,
     "cr.csv: 2 columns, 2 rows\n  text     <- column Name\n  text     <- column Price\nall 2 rows render\n", ""),
    ("check --csv shop.csv", 0,
     "shop.csv: 3 columns, 12 rows\n  text     <- column Name\n  text     <- column Price\nall 12 rows render\n", ""),
    ("check --csv bad.csv --layout barcode --sym ean13", 3,
     "bad.csv: 4 columns, 2 rows\n  text     <- column Name\n  barcode  <- column Barcode\n" + BAD_ROWS
     + "2 of 2 rows cannot print as laid out\n", err("row 0: " + ACCENT)),
    ("check --csv empty.csv", 2, "", err("empty.csv: the file is empty")),
    # A price too wide for its line even at the name's size; an empty barcode cell and a wrong
    # check digit.
    ("check --csv prices.csv", 3,
     "prices.csv: 3 columns, 2 rows\n  text     <- column Name\n  text     <- column Price\n"
     "  row 1: the price 12345678901234.56 in column Price is too wide for this label\n"
     "1 of 2 rows cannot print as laid out\n",
     err("row 1: the price 12345678901234.56 in column Price is too wide for this label")),
    ("check --csv prices.csv --layout barcode --sym ean13", 3,
     "prices.csv: 3 columns, 2 rows\n  text     <- column Name\n  barcode  <- column Barcode\n"
     "  row 0: the barcode cell in column Barcode is empty\n"
     "  row 1: the barcode 4006381333932 in column Barcode: its check digit should be 1, not 2\n"
     "2 of 2 rows cannot print as laid out\n", err("row 0: the barcode cell in column Barcode is empty")),

    # Names that the jewelry tail's two lines cannot hold: the rows still print, without the words
    # after the last line, and say so, and the job carries the lines the preview draws; its turned
    # barcode's bars are shortened to the label, in the job as in the preview.
    ("check --csv shop.csv --size jewelry-tail --layout barcode", 0,
     "shop.csv: 3 columns, 12 rows\n  text     <- column Name\n  barcode  <- column Barcode\n" + JEWELRY_CUTS
     + "all 12 rows render\n", ""),
    ("job --csv shop.csv --size jewelry-tail --layout barcode --rows 2:1 --out j.zpl", 0,
     "zpl job: 1 label, 243 bytes -> j.zpl\n", "",
     {"j.zpl": b"^XA\n^CI28\n^PW101\n^LL406\n^LH0,0\n^FO8,6^A0N,17,9^FB86,1,0,L^FH\\^FDEarl Grey^FS\n"
               b"^FO8,24^A0N,17,9^FB86,1,0,L^FH\\^FDBlue Flower^FS\n"
               b"^FO27,85^BY2,2,66^BCR,66,N,N,N^FH\\^FD>:>5590123412025>68^FS\n"
               b"^FO8,65^A0R,20,11^FB308,1,0,C^FH\\^FD5901234120258^FS\n^XZ\n"}),
    ("job --csv shop.csv --size jewelry-tail --layout barcode --sym ean13 --printer zebra-zd421-300 --rows 2:1 "
     "--out j.zpl", 0, "zpl job: 1 label, 243 bytes -> j.zpl\n", "",
     {"j.zpl": b"^XA\n^CI28\n^PW150\n^LL600\n^LH0,0\n^FO12,9^A0N,24,13^FB126,1,0,L^FH\\^FDEarl Grey^FS\n"
               b"^FO12,34^A0N,24,13^FB126,1,0,L^FH\\^FDBlue Flower^FS\n"
               b"^FO48,186^BY3,2,90^BER,90,N,N^FH\\^FD590123412025^FS\n"}),

    ("check --csv qty.csv --quantity-column Quantity", 0,
     "qty.csv: 4 columns, 12 rows\n  text     <- column Name\n  text     <- column Price\n"
     "  quantity: 46 labels from 12 rows, 1 skipped, 2 printed once\nall 11 rows render\n", ""),
    # Every fault of a row is named, its quantity's as well, and the row counts once.
    ("check --csv bad.csv --layout barcode --sym ean13 --quantity-column Quantity", 3,
     "bad.csv: 4 columns, 2 rows\n  text     <- column Name\n  barcode  <- column Barcode\n  row 0: " + ACCENT
     + "\n  row 1: the quantity \"2.5\" in column Quantity is not a whole number\n  row 1: " + SHORT_EAN
     + "\n2 of 2 rows cannot print as laid out\n", err("row 0: " + ACCENT)),

    # job and print: the four languages, runs of rows, quantities and limits.
    ("job --csv shop.csv", 2, "", err("--out is required")),
    ("job --csv nothere.csv", 2, "", err("nothere.csv: cannot open nothere.csv: no such file")),
    ("job --csv shop.csv --out a.zpl", 0, "zpl job: 12 labels, 2802 bytes -> a.zpl\n", "", {"a.zpl": b"^XA"}),
    ("job --csv shop.csv --printer tsc-da210 --out \u00e9tiquettes.tspl", 0,
     re.compile(r"tspl job: 12 labels, \d+ bytes -> \u00e9tiquettes\.tspl\n"), "", {"\u00e9tiquettes.tspl": b"SIZE "}),
    ("job --csv shop.csv --printer brother-ql-800 --media 62 --out b.bin", 0,
     re.compile(r"brother-ql job: 12 labels, \d+ bytes -> b\.bin\n"), "", {"b.bin": b"\x1b@"}),
    ("job --csv shop.csv --printer dymo-lw-450 --out d.bin", 0,
     re.compile(r"dymo-lw job: 12 labels, \d+ bytes -> d\.bin\n"), "", {"d.bin": b"\x1b"}),
    # A job without labels is refused, never written as nothing.
    ("job --csv shop.csv --rows 0:0 --out e.zpl", 3, "", err("there is nothing to print: the run holds no rows")),
    ("job --csv shop.csv --rows 5:0 --proto tspl --out e.tspl", 3, "",
     err("there is nothing to print: the run holds no rows")),
    ("job --csv shop.csv --rows 10:5 --out t.zpl", 0, re.compile(r"zpl job: 2 labels, \d+ bytes -> t\.zpl\n"), "",
     {"t.zpl": b"^XA"}),
    ("job --csv shop.csv --rows -1:3 --out n.zpl", 2, "", err(ROWS_TAKES + '"-1:3"')),
    ("job --csv shop.csv --rows 0:99999999999 --out n.zpl", 2, "", err(ROWS_TAKES + '"0:99999999999"')),
    ("job --csv shop.csv --rows 0:2147483648 --out n.zpl", 2, "", err(ROWS_TAKES + '"0:2147483648"')),
    ("job --csv shop.csv --rows 11:2147483647 --out t.zpl", 0, re.compile(r"zpl job: 1 label, \d+ bytes -> t\.zpl\n"),
     "", {"t.zpl": b"^XA"}),
    ("job --csv qty.csv --quantity-column Quantity --out q.zpl", 0, "zpl job: 46 labels, 2611 bytes -> q.zpl\n",
     "note: 1 row skipped (quantity 0)\nnote: 2 rows printed once (no quantity)\n", {"q.zpl": b"^XA"}),
    ("job --csv qty.csv --quantity-column Quantity --rows 2:2 --out q.zpl", 0,
     re.compile(r"zpl job: 1 label, \d+ bytes -> q\.zpl\n"),
     "note: 1 row skipped (quantity 0)\nnote: 1 row printed once (no quantity)\n", {"q.zpl": b"^XA"}),
    ("job --csv qty.csv --quantity-column Qty --out q.zpl", 3, "", err(NO_QTY)),
    ("job --csv bad.csv --quantity-column Quantity --layout name --rows 1:1 --out q.zpl", 3, "",
     err("row 1: the quantity \"2.5\" in column Quantity is not a whole number")),
    ("job --csv shop.csv --copies 500 --out big.zpl", 3, "",
     err("this job would print 6000 labels; 5000 is the limit - split it with --rows FIRST:COUNT")),
    ("job --csv shop.csv --copies 500 --rows 2:10 --out big.zpl", 0,
     re.compile(r"zpl job: 5000 labels, \d+ bytes -> big\.zpl\n"), "", {"big.zpl": b"^XA"}),
    ("job --csv shop.csv --copies 99999999999 --out c.zpl", 2, "", err(COPIES_TAKES + '"99999999999"')),
    ("job --csv bad.csv --rows 0:1 --printer dymo-lw-450 --out x.bin", 3, "",
     err("row 0: " + ACCENT)),
    ("job --csv bad.csv --rows 1:1 --layout barcode --sym ean13 --printer brother-ql-800 --out x.bin", 3, "",
     err("row 1: " + SHORT_EAN)),
    ("job --csv shop.csv --out nofolder/x.zpl", 2, "", err("cannot write nofolder/x.zpl: No such file or directory")),
    ("print --csv shop.csv", 2, "", err("--queue is required unless you pass --dry-run")),
    ("print --csv shop.csv --out p.zpl", 2, "", err("print does not take --out") + USAGE),
    ("print --csv shop.csv --queue Q --dry-run p.zpl", 0,
     "zpl job: 12 labels, 2802 bytes -> p.zpl (dry run, nothing sent to a printer)\n", "", {"p.zpl": b"^XA"}),
    ("print --csv shop.csv --dry-run nofolder/p.zpl", 2, "", err("cannot write nofolder/p.zpl: No such file or directory")),
    ("print --csv shop.csv --copies 501 --queue nope", 2, "", err(COPIES_TAKES + '"501"')),
    # No scheduler natively; Wine then lists no queues at all.
    ("print --csv shop.csv --queue nope", 2, "",
     re.compile(r"tagmoor: print failed: (the print system cannot be reached at .*no-scheduler\.sock: .+"
                r"|there is no print queue named nope)\n")),
    # A job without labels is not sent, on every system alike.
    ("print --csv shop.csv --queue nope --rows 0:0", 3, "", err("there is nothing to print: the run holds no rows")),
    ("print --csv qty.csv --quantity-column Quantity --rows 3:1 --queue nope", 3, "",
     err("there is nothing to print: every row is skipped (1 of quantity 0)")),

    # Output that would overwrite the spreadsheet, however it is named.
    ("job --csv shop.csv --out shop.csv", 2, "", err("shop.csv is the spreadsheet being read; write to another file")),
    ("job --csv shop.csv --out ./shop.csv", 2, "", err("./shop.csv is the spreadsheet being read; write to another file")),
    ("print --csv donn\u00e9es/prix.csv --dry-run donn\u00e9es/../donn\u00e9es/prix.csv", 2, "",
     err("donn\u00e9es/../donn\u00e9es/prix.csv is the spreadsheet being read; write to another file")),
    ("preview --csv shop.csv --out shop.csv", 2, "", err("shop.csv is the spreadsheet being read; write to another file")),
    # Devices are written directly.
    ("job --csv shop.csv --out /dev/null", 0, "zpl job: 12 labels, 2802 bytes -> /dev/null\n", ""),

    # A column the template prints that no header names: the job would print its placeholder.
    ("job --csv nocode.csv --layout barcode --out n.zpl", 3, "",
     err(NOCODE_BARCODE)),
    ("print --csv nocode.csv --dry-run n.zpl", 3, "",
     err(no_column("nocode.csv", "price", '"Item", "Cost"'))),
    # check and preview refuse it as job does.
    ("check --csv nocode.csv --layout barcode", 3,
     checked("nocode.csv: 2 columns, 1 row", ["text     <- column Item", 'barcode  literal "{Barcode}"'],
             NOCODE_BARCODE),
     err(NOCODE_BARCODE)),
    ("check --csv nocols.csv", 3,
     checked("nocols.csv: 2 columns, 1 row", ["text     <- column Product", 'text     literal "{Price}"'],
             NOCOLS_PRICE),
     err(NOCOLS_PRICE)),
    ("preview --csv nocols.csv", 3, "",
     err(NOCOLS_PRICE)),
    # Blanks around a header are no part of it.
    ("check --csv spaced.csv", 0,
     "spaced.csv: 3 columns, 1 row\n  text     <- column Name \n  text     <- column Price \n1 row renders\n", ""),
    ("preview --csv preis.csv --out p.png", 3, "",
     err(PREIS_PRICE)),
    ("job --csv preis.csv --out p.zpl", 3, "",
     err(PREIS_PRICE)),
    ("check --csv preis.csv", 3,
     checked("preis.csv: 3 columns, 1 row", ["text     <- column Name", 'text     literal "{Price}"'], PREIS_PRICE),
     err(PREIS_PRICE)),
    # Headers that hide a character say which, at the line's end.
    ("job --csv hidden.csv --out h.zpl", 3, "",
     err(no_column("hidden.csv", "price", '"Name", "Price\u00a0", "\ufeffBarcode"') + '; "Price\u00a0" ends with a '
         'no-break space (U+00A0); "\ufeffBarcode" starts with a zero-width no-break space (U+FEFF)')),
    # A quantity column that is not there stops the job as a whole, in check as in job.
    ("job --csv qty.csv --quantity-column 'Quantity\u00a0' --out q.zpl", 3, "",
     err('no column is named "Quantity\u00a0"; its headers are "Name", "Price", "Barcode", "Quantity"; the name ends '
         'with a no-break space (U+00A0)')),
    ("check --csv unseen.csv --layout barcode --sym ean13 --quantity-column Qty", 3,
     "unseen.csv: 4 columns, 2 rows\n  text     <- column Name\n  barcode  <- column Barcode\n"
     '  row 0: the quantity "\u00a05" in column Qty is not a number; it starts with a no-break space (U+00A0)\n'
     "  row 0: the barcode \ufeff5901234123457 in column Barcode: it is not all digits, as EAN-13 needs; it starts with "
     "a zero-width no-break space (U+FEFF)\n"
     '  row 1: the quantity "-1" in column Qty cannot be printed: quantities are whole numbers from 0 to 500\n'
     "2 of 2 rows cannot print as laid out\n",
     err('row 0: the quantity "\u00a05" in column Qty is not a number; it starts with a no-break space (U+00A0)')),
    ("check --csv qty.csv --quantity-column Qty", 3,
     checked("qty.csv: 4 columns, 12 rows", ["text     <- column Name", "text     <- column Price"], NO_QTY),
     err(NO_QTY)),

    # What the printer refuses before any row, with the limit and what changes it.
    ("check --csv shop.csv --printer brother-ql-1100 --size a4-3x8", 3,
     "shop.csv: 3 columns, 12 rows\n  text     <- column Name\n  text     <- column Price\n"
     "  brother-ql: the label is 750 dots wide, more than the 720 of a 90-byte raster line; --media with a width "
     "above 102 mm gives 162-byte lines\nall 12 rows render, but the job as a whole cannot print\n",
     err("brother-ql: the label is 750 dots wide, more than the 720 of a 90-byte raster line; --media with a width "
         "above 102 mm gives 162-byte lines")),
    ("check --csv many.csv --quantity-column Qty", 3,
     "many.csv: 3 columns, 11 rows\n  text     <- column Name\n  text     <- column Price\n  " + LIMIT_5500
     + "\n  quantity: 5500 labels from 11 rows\nall 11 rows render, but the job as a whole cannot print\n",
     err(LIMIT_5500)),
    # Brother QL media narrower than the label, or die-cut labels shorter than it.
    ("job --csv shop.csv --printer brother-ql-800 --media 29 --out b.bin", 3, "",
     err("brother-ql: the 50.8 mm label is wider than the 29 mm media")),
    ("print --csv shop.csv --printer brother-ql-800 --media 62x20 --dry-run b.bin", 3, "",
     err("brother-ql: the 25.4 mm label is longer than the 20 mm die-cut labels of the media")),
    ("check --csv bad.csv --layout barcode --sym ean13 --printer brother-ql-800 --media 29", 3,
     "bad.csv: 4 columns, 2 rows\n  text     <- column Name\n  barcode  <- column Barcode\n"
     "  brother-ql: the 50.8 mm label is wider than the 29 mm media\n" + BAD_ROWS
     + "2 of 2 rows cannot print as laid out, and the job as a whole cannot print\n",
     err("brother-ql: the 50.8 mm label is wider than the 29 mm media")),
    ("job --csv shop.csv --printer brother-ql-1100 --size a4-3x8 --out b.bin", 3, "",
     err("brother-ql: the label is 750 dots wide, more than the 720 of a 90-byte raster line; --media with a width "
         "above 102 mm gives 162-byte lines")),
    ("job --csv shop.csv --printer brother-ql-1100 --size a4-3x8 --media 103 --out b.bin", 0,
     re.compile(r"brother-ql job: 12 labels, \d+ bytes -> b\.bin\n"), "", {"b.bin": b"\x1b@"}),
    ("job --csv shop.csv --printer brother-ql-800 --media 300x300 --out b.bin", 2, "",
     err("--media 300x300: width and length are 0 to 255 mm")),
    ("job --csv shop.csv --printer brother-ql-800 --media 256x0 --out b.bin", 2, "",
     err("--media 256x0: width and length are 0 to 255 mm")),
    ("job --csv shop.csv --printer brother-ql-800 --media 62x-1 --out b.bin", 2, "",
     err("--media 62x-1: width and length are 0 to 255 mm")),

    # Media no wider than the printer takes, on both sides of its width.
    ("job --csv shop.csv --printer brother-ql-800 --media 62 --out b.bin", 0,
     re.compile(r"brother-ql job: 12 labels, \d+ bytes -> b\.bin\n"), "", {"b.bin": b"\x1b@"}),
    ("job --csv shop.csv --printer brother-ql-800 --media 63 --out b.bin", 3, "",
     err("brother-ql: the 63 mm media is wider than the 62 mm this printer takes")),
    ("print --csv shop.csv --printer brother-ql-820nwb --media 103 --dry-run b.bin", 3, "",
     err("brother-ql: the 103 mm media is wider than the 62 mm this printer takes")),
    ("check --csv shop.csv --printer brother-ql-1100 --media 104", 3,
     "shop.csv: 3 columns, 12 rows\n  text     <- column Name\n  text     <- column Price\n"
     "  brother-ql: the 104 mm media is wider than the 103 mm this printer takes\n"
     "all 12 rows render, but the job as a whole cannot print\n",
     err("brother-ql: the 104 mm media is wider than the 103 mm this printer takes")),
    ("preview --csv shop.csv --printer brother-ql-800 --media 255 --out b.png", 3, re.compile(r".* -> b\.png\n"),
     err("brother-ql: the 255 mm media is wider than the 62 mm this printer takes"), {"b.png": png(600, 300)}),
    # --media at its own limit of 255 mm, on either side, is taken.
    ("job --csv shop.csv --proto brother-ql --media 255x0 --out b.bin", 0,
     re.compile(r"brother-ql job: 12 labels, \d+ bytes -> b\.bin\n"), "", {"b.bin": b"\x1b@"}),
    ("job --csv shop.csv --printer brother-ql-800 --media 62x255 --out b.bin", 0,
     re.compile(r"brother-ql job: 12 labels, \d+ bytes -> b\.bin\n"), "", {"b.bin": b"\x1b@"}),

    # ZPL refuses what the other languages refuse.
    ("job --csv bad.csv --rows 0:1 --out z.zpl", 3, "", err("row 0: " + ACCENT)),
    ("job --csv shop.csv --layout barcode --dpi 40 --out z.zpl", 3, "",
     err("row 0: the narrowest bar of the barcode in column Barcode is under one dot at 40 dpi")),
    ("job --csv shop.csv --dpi 32767 --out z.zpl", 3, "",
     err("zpl: a 50.8 x 25.4 mm label at 32767 dpi is 65534 x 32767 dots; a label takes 1 x 1 to 32768 x 65535")),
    ("job --csv shop.csv --dpi 32768 --out z.zpl", 2, "", err(DPI_TAKES + '"32768"')),
    # The most dots per inch at which a stock can still be drawn.
    ("job --csv shop.csv --size 1x2 --dpi 32767 --rows 0:1 --out z.zpl", 0,
     re.compile(r"zpl job: 1 label, \d+ bytes -> z\.zpl\n"), "", {"z.zpl": b"^XA"}),
    # A bar width under one dot at the resolution is refused as typed; 0 keeps the template's.
    ("job --csv shop.csv --layout barcode --module 0.1 --dpi 96 --out z.zpl", 2, "",
     err("--module 0.1 is under one dot at 96 dpi")),
    ("preview --csv shop.csv --layout barcode --module 1e-50", 2, "",
     err("--module 1e-50 is under one dot at 203 dpi")),
    ("preview --csv shop.csv --layout barcode --module 1e-999", 2, "",
     err("--module 1e-999 is under one dot at 203 dpi")),
    ("check --csv shop.csv --layout barcode --module 0.0625", 2, "",
     err("--module 0.0625 is under one dot at 203 dpi")),
    ("check --csv shop.csv --layout barcode --module 0.0626", 0, re.compile(r".*\nall 12 rows render\n", re.S), ""),
    ("check --csv shop.csv --layout barcode --module 0e5", 0, re.compile(r".*\nall 12 rows render\n", re.S), ""),
    # Also where the template prints no barcode.
    ("check --csv shop.csv --module 1e-50", 2, "", err("--module 1e-50 is under one dot at 203 dpi")),
    ("check --csv shop.csv --module 0.0625", 2, "", err("--module 0.0625 is under one dot at 203 dpi")),
    ("check --csv shop.csv --module 0.0626", 0, re.compile(r".*\nall 12 rows render\n", re.S), ""),
    # A symbol that fits the label's length but would run off its end from where it is placed.
    ("job --csv long.csv --size 1x2 --printer zebra-zd421-300 --layout barcode --out z.zpl", 3, "",
     err("row 0: " + LONG)),
    ("preview --csv long.csv --size 1x2 --printer zebra-zd421-300 --layout barcode --out z.png", 3, "",
     err("row 0: " + LONG)),

    # Spreadsheet text in messages keeps them on their lines and away from the terminal.
    ("job --csv ctl.csv --layout barcode --out c.zpl", 3, "",
     err(CTL_BARCODE)),
    ("job --csv ctl.csv --quantity-column Qty --out q.zpl", 3, "",
     err(r'row 0: the quantity "2\x1b[2J" in column Qty is not a number')),
    ("check --csv ctl.csv --layout barcode --quantity-column Qty", 3,
     checked("ctl.csv: 4 columns, 1 row", ["text     <- column Name", 'barcode  literal "{Barcode}"'], CTL_BARCODE),
     err(CTL_BARCODE)),
    ("check --csv ctl.csv --layout name --quantity-column Qty", 3,
     "ctl.csv: 4 columns, 1 row\n  text     <- column Name\n"
     + r'  row 0: the quantity "2\x1b[2J" in column Qty is not a number' + "\n1 of 1 row cannot print as laid out\n",
     err(r'row 0: the quantity "2\x1b[2J" in column Qty is not a number')),

    # barcode.
    ("barcode", 2, "", err("barcode needs a value")),
    ("barcode --sym qr 1", 2, "", err("--sym code128|ean13|upca")),
    ("barcode --sym upca 12345", 3, "",
     err("UPC-A cannot encode \"12345\": it has 5 digits; UPC-A takes 11, or 12 with its check digit")),
    ("barcode --sym ean13 4006381333932", 3, "",
     err("EAN-13 cannot encode \"4006381333932\": its check digit should be 1, not 2")),
    ("barcode T\u00e9a", 3, "", err("Code128 cannot encode \"T\u00e9a\": it holds \"\u00e9\", which Code 128 cannot carry")),
    ("barcode Hello-123", 0, "Code128 Hello-123: 154 modules, human readable \"Hello-123\"\n", ""),
    ("barcode --sym ean13 590123412011 --out b.png", 0,
     "EAN-13 5901234120111: 113 modules, human readable \"5901234120111\"\nwrote b.png\n", "",
     {"b.png": png(2 * 274, 2 * 160)}),
    ("barcode --sym upca 03600029145 --dpi 300 --out u.png", 0,
     "UPC-A 036000291452: 113 modules, human readable \"036000291452\"\nwrote u.png\n", "",
     {"u.png": png(2 * 405, 2 * 236)}),
    ("barcode --dpi 50 ABC --out c.png", 3, "Code128 ABC: 88 modules, human readable \"ABC\"\n",
     err("cannot draw this barcode: out of range")),
    ("barcode ABC --out nofolder/c.png", 2, "Code128 ABC: 88 modules, human readable \"ABC\"\n",
     err("cannot write nofolder/c.png: No such file or directory")),
]


# check agrees with job over sheets, templates and printers with their stocks: it ends with 3
# exactly where job does, and what job refuses before its rows check refuses in job's own line.
AGREEMENT_SHEETS = ("shop.csv", "bad.csv", "nocode.csv", "nocols.csv", "preis.csv")
AGREEMENT_LAYOUTS = ("price", "barcode", "name", "plain")
AGREEMENT_PRINTERS = ("--printer zebra-zd230", "--printer brother-ql-800 --media 29",
                      "--printer dymo-lw-4xl --size 1x2")


def agreement(args, folder):
    problems = []
    for sheet in AGREEMENT_SHEETS:
        for layout in AGREEMENT_LAYOUTS:
            for printer in AGREEMENT_PRINTERS:
                words = shlex.split(f"--csv {sheet} --layout {layout} {printer}")
                job = oracle.run(args, ["job", *words, "--out", "agree.job"], cwd=folder)
                check = oracle.run(args, ["check", *words], cwd=folder)
                if os.path.exists(os.path.join(folder, "agree.job")):
                    os.remove(os.path.join(folder, "agree.job"))
                if check[0] != job[0]:
                    problems.append(f"{' '.join(words)}: check ends with {check[0]}, job with {job[0]}")
                elif not check[1] and check[2] != job[2]:
                    problems.append(f"{' '.join(words)}: check says {check[2]!r}, job {job[2]!r}")
    return problems


# --- The command line names what it refuses; standard output carries an output's bytes alone;
# a print system that cannot be reached is said to be so. ---
TO_JOB = "job --csv shop.csv --out n.zpl "
DASH_VALUE = err("unknown option -ABC (a value that begins with - goes after --)")
CASES += [
    (TO_JOB + "--copies 1e9", 2, "", err('--copies takes a whole number from 0 to 500, not "1e9"')),
    (TO_JOB + "--copies abc", 2, "", err('--copies takes a whole number from 0 to 500, not "abc"')),
    (TO_JOB + "--copies -3", 2, "", err(COPIES_TAKES + '"-3"')),
    (TO_JOB + "--copies 99999999999999999999", 2, "", err(COPIES_TAKES + '"99999999999999999999"')),
    ("job --csv shop.csv --copies 0 --out c.zpl", 0, "zpl job: 12 labels, 2802 bytes -> c.zpl\n", "",
     {"c.zpl": b"^XA"}),
    (TO_JOB + "--dpi abc", 2, "", err('--dpi takes a whole number of dots per inch from 0 to 32767, not "abc"')),
    (TO_JOB + "--dpi -5", 2, "", err(DPI_TAKES + '"-5"')),
    ("preview --csv shop.csv --row abc", 2, "", err('--row takes a whole number from 0 to 2147483647, not "abc"')),
    ("preview --csv shop.csv --row -99999999999", 2, "", err(ROW_TAKES + '"-99999999999"')),
    (TO_JOB + "--layout barcode --module nan", 2, "", err('--module takes a width in mm, 0 or more, not "nan"')),
    (TO_JOB + "--rows 1:2:3", 2, "", err('--rows takes FIRST:COUNT, two whole numbers from 0 to 2147483647, not "1:2:3"')),
    (TO_JOB + "--media abc", 2, "", err('--media takes WxL or W, whole millimetres, not "abc"')),
    (TO_JOB + "--media 62x", 2, "", err('--media takes WxL or W, whole millimetres, not "62x"')),
    # A run past the last row leaves the file as it was (see KEPT).
    ("job --csv shop.csv --rows 12:1 --out kept.zpl", 2, "", err("--rows 12:1: row 12 is outside the 12 data rows")),
    ("print --csv shop.csv --rows 12:0 --dry-run kept.zpl", 2, "",
     err("--rows 12:0: row 12 is outside the 12 data rows")),
    ("job --quantity-colum Qty --csv qty.csv --out q.zpl", 2, "", err("unknown option --quantity-colum") + USAGE),
    ("barcode -ABC", 2, "", DASH_VALUE + USAGE),
    ("barcode -- -ABC", 0, 'Code128 -ABC: 99 modules, human readable "-ABC"\n', ""),
    ("barcode --sym ean13 7", 3, "",
     err('EAN-13 cannot encode "7": it has 1 digit; EAN-13 takes 12, or 13 with its check digit')),
    # An odd run of digits ends with one digit in code B: 80 digits are encoded, 79 are not.
    ("barcode " + "7" * 80, 0, f'Code128 {"7" * 80}: 495 modules, human readable "{"7" * 80}"\n', ""),
    ("barcode " + "7" * 79, 3, "",
     err(f'Code128 cannot encode "{"7" * 79}": it needs 44 symbol characters, start and check included; a Code 128 '
         "symbol holds at most 43")),
]
# Natively no scheduler answers, and /dev/stdout names the standard output; Wine's spooler
# answers and lists no queues, and Windows has no name for the standard output.
NATIVE_CASES = [
    ("printers", 2, PRINTERS + "\nqueues on this machine:\n",
     re.compile(r"tagmoor: the print system cannot be reached at .*no-scheduler\.sock\n")),
    # Nothing of a refused job reaches the standard output, however late in it the fault.
    ("job --csv late.csv --out /dev/stdout", 3, "", err("row 1600: the label font has no \"\u00e9\" in column Name")),
    ("print --csv late.csv --dry-run /dev/stdout", 3, "",
     err("row 1600: the label font has no \"\u00e9\" in column Name")),
    ("job --csv shop.csv --out /dev/stdout", 0, re.compile(r"\^XA.*\^XZ\n", re.S),
     "zpl job: 12 labels, 2802 bytes -> /dev/stdout\n"),
    ("print --csv shop.csv --dry-run /dev/stdout", 0, re.compile(r"\^XA.*\^XZ\n", re.S),
     "zpl job: 12 labels, 2802 bytes -> /dev/stdout (dry run, nothing sent to a printer)\n"),
    # A path written as every line writes it, its control characters escaped (Linux's file names
    # may hold them).
    ("job --csv shop.csv --out 'x\ny.zpl'", 0, "zpl job: 12 labels, 2802 bytes -> x\\ny.zpl\n", "",
     {"x\ny.zpl": b"^XA"}),
    ("print --csv shop.csv --dry-run 'd\x1b[2Je.zpl'", 0,
     "zpl job: 12 labels, 2802 bytes -> d\\x1b[2Je.zpl (dry run, nothing sent to a printer)\n", "",
     {"d\x1b[2Je.zpl": b"^XA"}),
    ("preview --csv shop.csv --out 'p\tq.png'", 0, re.compile(r".* -> p\\tq\.png\n"), "",
     {"p\tq.png": png(406, 203)}),
    ("barcode 12 --out 'b\rc.png'", 0, 'Code128 12: 77 modules, human readable "12"\nwrote b\\rc.png\n', "",
     {"b\rc.png": png(2 * 202, 2 * 160)}),
    # A device that takes the bytes but fails as it is closed has not been written.
    ("preview --csv shop.csv --out /dev/full", 2, "", err("cannot write /dev/full: No space left on device")),
    ("barcode 123456 --out /dev/full", 2, 'Code128 123456: 88 modules, human readable "123456"\n',
     err("cannot write /dev/full: No space left on device")),
    ("job --csv shop.csv --out /dev/full", 2, "", err("cannot write /dev/full: No space left on device")),
]
WINE_CASES = [("printers", 0, PRINTERS + "\nqueues on this machine:\n  (none)\n", "")]
KEPT = b"^XA^FDkept^FS^XZ\n"
PNG_END = b"IEND\xaeB`\x82"


def run_to(args, words, folder, to, stream=1):
    """Runs the tool with one of its standard streams (1 the output, 2 the error stream) sent to
    all.zpl in the folder (to "file", or to "append" to it) or to a pipe: the exit code, what went
    to the file or the pipe, and what the other stream said. Under Wine the command prompt sends
    the stream to the file, as a user's > or >> does (the emulator keeps what a program writes to
    pass it on)."""
    path = os.path.join(folder, "all.zpl")
    command = [args.tool] + shlex.split(words)
    if args.emulator:
        tool = "Z:" + os.path.abspath(args.tool).replace("/", "\\")
        command = [args.emulator, "cmd", "/c", f"{tool} {words} {stream}{'>>' if to == 'append' else '>'} all.zpl"]
    with tempfile.TemporaryFile() as other, open(path, "ab" if to == "append" else "wb") as f:
        sent = subprocess.PIPE if to == "pipe" else subprocess.DEVNULL if args.emulator else f
        streams = {"stdout": sent, "stderr": other} if stream == 1 else {"stdout": other, "stderr": sent}
        done = subprocess.run(command, **streams, cwd=folder, env=dict(os.environ, LC_ALL="C.UTF-8"), check=False)
        other.seek(0)
        said = other.read().replace(b"\r\n", b"\n").decode(errors="replace")
    caught = done.stdout if stream == 1 else done.stderr
    return done.returncode, caught if to == "pipe" else contents(folder, "all.zpl"), said


QTY_NOTES = "note: 1 row skipped (quantity 0)\nnote: 1 row printed once (no quantity)\n"


def no_mark_cases(args, folder):
    """No line the tool writes shows the marks of the words it quotes, nor a character that breaks
    or turns a line as it is: each command over sheets, file names, values and a queue's name that
    hold hidden characters, separators, overrides and bytes that look like marks."""
    marks = "\x01it\x03x\x04\x02cell 9\x03\u00a0\x04"
    sheets = {"m\u00a0\u2028.csv": f"Nom{marks},Price\u202e\nTea,1\n",
              "m\u202e.csv": f'Name,Price,Qty\u00a0{marks}\nT\u2028,1,"{marks}"\nU,2,3,"{marks}"\n'}
    for name, text in sheets.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
            f.write(text)
    failures = []
    for name in sheets:
        for words in (["check"], ["job", "--out", "o\u2028.zpl"], ["print", "--dry-run", "o.zpl"],
                      ["preview", "--out", "p.png"], ["job", "--quantity-column", "Qty" + marks, "--out", "o.zpl"],
                      ["print", "--queue", "q" + marks]):
            _, out, said = oracle.run(args, [words[0], "--csv", name, *words[1:]], cwd=folder,
                                      env={"CUPS_SERVER": os.path.join(folder, "no-scheduler.sock")})
            shown = [c for c in ("\x01", "\x02", "\x03", "\x04", "\u2028", "\u202e") if c.encode() in out + said]
            if shown:
                failures.append(f"tagmoor {' '.join(words)} over {name!r} shows {shown}: {out + said!r}")
    _, out, said = oracle.run(args, ["barcode", "--sym", "ean13", marks + "\u2028"], cwd=folder)
    if any(c in out + said for c in (b"\x01", b"\x04", "\u2028".encode())):
        failures.append(f"tagmoor barcode shows {out + said!r}")
    for name in list(sheets) + ["o\u2028.zpl", "o.zpl", "p.png"]:
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    return failures


def standard_stream_cases(args, folder):
    """An output that is a standard stream (/dev/stdout or /dev/stderr, or the file that stream
    was sent to, by its name) is written where that stream stands, appending where it appends, and
    the tool's own lines, notes and errors among them, go to the other stream: twice into a file
    opened to append (a log, for the error stream), into a file, and natively into a pipe."""
    failures = []
    job = "job --csv qty.csv --quantity-column Quantity --rows 2:2 --out "
    run_to(args, job + "one.zpl", folder, "file")
    one = contents(folder, "one.zpl")
    whole_png = lambda out: out.startswith(b"\x89PNG\r\n") and out.endswith(PNG_END)  # noqa: E731
    kept = lambda out: out == b"before\n"  # noqa: E731
    # Windows has no name for the standard streams; a pipe from Wine's programs stays open while
    # its wineserver runs.
    for stream, device in ((1, "/dev/stdout"), (2, "/dev/stderr")):
        for name in ([] if args.emulator else [device]) + ["all.zpl"]:
            line = QTY_NOTES + f"zpl job: 1 label, {len(one)} bytes -> {name}\n"
            with open(os.path.join(folder, "all.zpl"), "wb") as f:
                f.write(b"before\n")
            for _ in range(2):
                code, out, said = run_to(args, job + name, folder, "append", stream)
                if (code, said) != (0, line):
                    failures.append(f"tagmoor {job}{name} {stream}>> all.zpl: exit {code}, said {said!r}")
            if out != b"before\n" + one + one:
                failures.append(f"two jobs to {name} appended to all.zpl left {out[:40]!r}...")
            written = [(job + name, lambda out: out == one, line, "file"),
                       ("preview --csv shop.csv --out " + name, whole_png,
                        TAG + f": 406x203 dots at 203 dpi (50.8 x 25.4 mm), 3250 ticks of ink -> {name}\n", "file"),
                       ("barcode ABC --out " + name, whole_png,
                        f'Code128 ABC: 88 modules, human readable "ABC"\nwrote {name}\n', "file"),
                       ("job --csv nothere.csv --out " + name, kept,
                        err("nothere.csv: cannot open nothere.csv: no such file"), "append")]
            for words, right, said_right, to in written:
                for how in [to] + (["pipe"] if name == device and to == "file" else []):
                    with open(os.path.join(folder, "all.zpl"), "wb") as f:
                        f.write(b"before\n")
                    code, out, said = run_to(args, words, folder, how, stream)
                    if code != (2 if right is kept else 0) or not right(out) or said != said_right:
                        failures.append(f"tagmoor {words}, stream {stream} to a {how}: exit {code}, said {said!r}, "
                                        f"wrote {out[:16]!r}...{out[-16:]!r}")
    for name in ("one.zpl", "all.zpl"):
        os.remove(os.path.join(folder, name))
    return failures


def run_closed(args, words, folder, stream):
    """Runs the tool natively with one standard stream (0, 1 or 2) closed: the exit code, and what
    the standard output and the error stream got."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as error:
        done = subprocess.run([args.tool] + shlex.split(words), stdout=out, stderr=error, cwd=folder, check=False,
                              env=dict(os.environ, LC_ALL="C.UTF-8"), preexec_fn=lambda: os.close(stream))
        got = []
        for f in (out, error):
            f.seek(0)
            got.append(f.read())
        return done.returncode, got[0], got[1].decode(errors="replace")


def closed_stream_cases(args, folder):
    """A closed standard stream is refused before anything is written: its number would go to the
    next file opened, and its name (/dev/stdout) would name no file, a job's temporary moved over
    it. The closed error stream leaves nowhere to say so. First a link of the test's own to the
    stream's descriptor; once that is known to be kept, the system's own name, which as root
    could otherwise be replaced. A closed input is none of the tool's: the number it frees may
    be the one the output's writing gets."""
    failures = []
    for stream, device in ((1, "/dev/stdout"), (2, "/dev/stderr")):
        said_right = err("standard output is closed") if stream == 1 else ""
        link = os.path.join(folder, "stream.zpl")
        os.symlink(f"/proc/self/fd/{stream}", link)
        for name in ("stream.zpl", device):
            if failures or not os.path.islink(device):
                break
            for words in ("job --csv shop.csv --out " + name, "sizes"):
                code, out, error = run_closed(args, words, folder, stream)
                said = error if stream == 1 else out.decode(errors="replace")
                if (code, said) != (2, said_right):
                    failures.append(f"tagmoor {words} {stream}>&-: exit {code}, said {said!r}")
            if not os.path.islink(os.path.join(folder, name) if name == "stream.zpl" else name):
                failures.append(f"tagmoor job --out {name} {stream}>&- replaced {name}")
        os.remove(link)
    code, out, error = run_closed(args, "job --csv shop.csv --rows 0:1 --out /dev/stdout", folder, 0)
    if code != 0 or not out.startswith(b"^XA") or error != "zpl job: 1 label, 234 bytes -> /dev/stdout\n":
        failures.append(f"tagmoor job --out /dev/stdout <&-: exit {code}, said {error!r}, wrote {out[:16]!r}")
    return failures


# What a run prints is written, or it fails: to a full device natively, and under Wine to the
# same device through the command prompt.
FULL_COMMANDS = ("check --csv shop.csv", "sizes", "layouts", "version", "--help", "barcode ABC",
                 "preview --csv shop.csv --out full.png", "job --csv shop.csv --out full.zpl")


def full_output_cases(args, folder):
    failures = []
    for words in FULL_COMMANDS:
        if args.emulator:
            tool = "Z:" + os.path.abspath(args.tool).replace("/", "\\")
            code, _, said = oracle.run(argparse.Namespace(tool="cmd", emulator=args.emulator),
                                       ["/c", f"{tool} {words} > Z:\\dev\\full"], cwd=folder)
        else:
            with open("/dev/full", "wb") as full, tempfile.TemporaryFile() as error:
                done = subprocess.run([args.tool] + shlex.split(words), stdout=full, stderr=error, cwd=folder,
                                      check=False)
                error.seek(0)
                code, said = done.returncode, error.read()
        said = said.decode(errors="replace")
        reason = r"(: .+)?" if args.emulator else ": No space left on device"
        if code != 2 or not re.fullmatch(f"tagmoor: cannot write the standard output{reason}\n", said):
            failures.append(f"tagmoor {words} > /dev/full: exit {code}, said {said!r}")
    for name in ("full.png", "full.zpl"):
        if os.path.exists(os.path.join(folder, name)):
            os.remove(os.path.join(folder, name))
    # A failed note, on the error stream, leaves nowhere to say so: the exit code does.
    if not args.emulator:
        with open("/dev/full", "wb") as full:
            done = subprocess.run([args.tool, "job", "--csv", "qty.csv", "--quantity-column", "Quantity", "--out",
                                   "full.zpl"], stdout=subprocess.DEVNULL, stderr=full, cwd=folder, check=False)
        if done.returncode != 2:
            failures.append(f"tagmoor job whose notes could not be written: exit {done.returncode}")
        if os.path.exists(os.path.join(folder, "full.zpl")):
            os.remove(os.path.join(folder, "full.zpl"))
    return failures


# Sheets as spreadsheet programs write them: a quote never closed, rows of empty cells (a blank
# line and a line of delimiters), a barcode column saved as numbers, a second byte-order mark.
SHEETS = {
    "unclosed.csv": b'Name,Price\n"Tea,1.00\nCoffee,2.00\n',
    "blanks.csv": b"Name,Price,Barcode\nTea,1.00,4006381333931\n,,\n\nCoffee,2.00,5901234123457\n",
    "sci.csv": b"Name,Price,EAN\nTea,1.00,4.00638E+12\n",
    "marks.csv": b"\xef\xbb\xbf\xef\xbb\xbfName,Price\nTea,1.00\n",
    # Sheets whose verdict every command must give alike: a name the font lacks after 1,600 good
    # rows, 5,001 rows of one label each, 3,000 rows of two, quantities that add up to no label
    # and to one, and a quantity column of names.
    "late.csv": b"Name,Price\n" + b"Tea,4.99\n" * 1600 + "Caf\u00e9,1.00\n".encode(),
    "rows-5001.csv": b"Name,Price\n" + b"Tea,1.00\n" * 5001,
    "twos.csv": b"Name,Price,Qty\n" + b"Tea,1.00,2\n" * 3000,
    "zeros.csv": b"Name,Price,Qty\nTea,1.00,0\nMug,2.00,0\n",
    "one-label.csv": b"Name,Price,Qty\nTea,1.00,0\nMug,2.00,1\n",
    # Sheets as a shop writing decimal commas saves them: a price's comma left unquoted, a row
    # without the price, cells of blanks, a thousands separator of a no-break space, and numbers
    # the spreadsheet shortened with a blank beside them.
    "polish.csv": b"Name,Price,Barcode\nMaslo,12,50,5901234123457\nChleb,4.50,5901234123457,,\n",
    "short.csv": b"Name;Price\nTea;1.00\nChleb\n",
    "blank-cells.csv": b"Name,Price,Barcode\n , , \n\t,\t,\t\nTea,1.00,4006381333931\n",
    "nbsp.csv": 'Name,Price\nTea,"1\u00a0299,00"\n'.encode(),
    "codes.csv": b"Name,Barcode\nTea,1E-3\nMug,4.00638E+12 \n",
    # A decimal comma that shifts the quantity to "00", a row shifted right past the header, and
    # headers that differ only in case, of which the first is the column.
    "shifted.csv": b"Name,Price,Qty\nTea,4,00,3\nCake,2.50,1\n",
    "shifted-right.csv": b"Name,Price,Barcode\n,,,Tea\nMug,2.00,4006381333931,,\n",
    "cases.csv": b"Name,Price,price\nTea,1.00,2.00\n",
    "names.csv": b"NAME,Price,name\nTea,1.00,Coffee\n",
    # One column of one row, a name with two letters the font lacks, one of them twice.
    "acucar.csv": "Name\nA\u00e7\u00facar \u00e7\n".encode(),
    # Characters that show nothing of their own: a variation selector after a name, an accent
    # written apart as a Mac writes it, a no-break space past the header, and a decimal point
    # before a quantity, which is no decimal comma.
    "accents.csv": "Name,Price\nTea\ufe0f,1.00\nCafe\u0301,2.00\n".encode(),
    "long-rows.csv": "Name,Price,Qty\nTea,4.00,0,x\nTea,4.00,3,\u00a0\n".encode(),
    # A quantity and a header cut at their 40th byte, inside a two-byte character.
    "turkish.csv": 'Name,Price,Qty\nTea,1.00,"xiki\u015fer tane al\u0131nacak, \u00fc\u00e7\u00fcnc\u00fc raf\u0131 sol"\n'
                   .encode(),
    "header-39.csv": ("Name," + "P" * 39 + "\u00e9\nTea,1.00\n").encode(),
    # Cells typed with blanks around them, as the header is; a row with a fault in each cell.
    "padded.csv": b"Name, Price, Barcode\nTea, 4.99, 5901234120111\n",
    "cafe.csv": "Name,Price\nCaf\u00e9,\u20ac5\n".encode(),
}
SHEETS_WITH = "  text     <- column Name\n  text     <- column Price\n"
LIMIT = "this job would print {} labels; 5000 is the limit - split it with --rows FIRST:COUNT"
ALL_RENDER = "  text     <- column Name\n  text     <- column Price\n"
UNCLOSED = err("unclosed.csv: the quote that opens on line 2 is never closed, so the rows after it would run into "
               "one cell; close it and save the sheet again")
SHORTENED = ("the barcode 4.00638E+12 in column EAN is a number the spreadsheet shortened; format the column as text "
             "and save the sheet again")
BLANKS = "note: 2 rows skipped (every cell empty)\n"
ACUCAR = "the label font has no \"\u00e7\" or \"\u00fa\" in column Name"
SHEET_CASES = [
    ("check --csv unclosed.csv", 2, "", UNCLOSED),
    ("job --csv unclosed.csv --out u.zpl", 2, "", UNCLOSED),
    # Empty rows print no blank labels, and keep the sheet's row numbers.
    ("job --csv blanks.csv --layout barcode --out b.zpl", 0, re.compile(r"zpl job: 2 labels, \d+ bytes -> b\.zpl\n"),
     BLANKS, {"b.zpl": b"^XA"}),
    ("job --csv blanks.csv --rows 1:2 --out e.zpl", 3, "",
     err("there is nothing to print: every row is skipped (2 with every cell empty)")),
    ("print --csv blanks.csv --printer tsc-da210 --copies 2 --dry-run p.tspl", 0,
     re.compile(r"tspl job: 4 labels, \d+ bytes -> p\.tspl \(dry run, nothing sent to a printer\)\n"), BLANKS,
     {"p.tspl": b"SIZE "}),
    ("check --csv blanks.csv --layout barcode", 0,
     "blanks.csv: 3 columns, 4 rows\n  text     <- column Name\n  barcode  <- column Barcode\n"
     "  2 rows skipped (every cell empty)\nall 2 rows render\n", ""),
    ("preview --csv blanks.csv --row 3 --out c.png", 0,
     re.compile(re.escape(TAG) + r": 406x203 dots at 203 dpi \(50\.8 x 25\.4 mm\), \d+ ticks of ink -> c\.png\n"), "",
     {"c.png": png(406, 203)}),
    # A barcode the spreadsheet shortened, in every symbology and language.
    ("check --csv sci.csv --layout barcode", 3,
     "sci.csv: 3 columns, 1 row\n  text     <- column Name\n  barcode  <- column EAN\n  row 0: " + SHORTENED
     + "\n1 of 1 row cannot print as laid out\n", err("row 0: " + SHORTENED)),
    ("job --csv sci.csv --layout barcode --out s.zpl", 3, "", err("row 0: " + SHORTENED)),
    ("job --csv sci.csv --layout barcode --sym ean13 --printer tsc-da210 --out s.tspl", 3, "", err("row 0: " + SHORTENED)),
    ("preview --csv sci.csv --layout barcode --sym upca", 3, "", err("row 0: " + SHORTENED)),
    # One verdict: check, preview, job and print end alike, with the same line.
    ("check --csv rows-5001.csv", 3,
     "rows-5001.csv: 2 columns, 5001 rows\n" + ALL_RENDER + "  " + LIMIT.format(5001)
     + "\nall 5001 rows render, but the job as a whole cannot print\n", err(LIMIT.format(5001))),
    ("check --csv rows-5001.csv --rows 1:5000", 0, "rows-5001.csv: 2 columns, 5001 rows\n" + ALL_RENDER
     + "all 5000 rows render\n", ""),
    ("check --csv shop.csv --copies 501", 2, "", err(COPIES_TAKES + '"501"')),
    ("check --csv shop.csv --copies 500", 3,
     "shop.csv: 3 columns, 12 rows\n" + ALL_RENDER + "  " + LIMIT.format(6000)
     + "\nall 12 rows render, but the job as a whole cannot print\n", err(LIMIT.format(6000))),
    ("check --csv twos.csv --quantity-column Qty --rows 0:100", 0,
     "twos.csv: 3 columns, 3000 rows\n" + ALL_RENDER + "  quantity: 200 labels from 100 rows\nall 100 rows render\n",
     ""),
    ("job --csv twos.csv --quantity-column Qty --rows 0:100 --out t.zpl", 0,
     re.compile(r"zpl job: 200 labels, \d+ bytes -> t\.zpl\n"), "", {"t.zpl": b"^XA"}),
    ("check --csv zeros.csv --quantity-column Qty", 3,
     "zeros.csv: 3 columns, 2 rows\n" + ALL_RENDER
     + "  there is nothing to print: every row is skipped (2 of quantity 0)\n"
     "  quantity: 0 labels from 2 rows, 2 skipped\nthe job as a whole cannot print\n",
     err("there is nothing to print: every row is skipped (2 of quantity 0)")),
    ("check --csv one-label.csv --quantity-column Qty", 0,
     "one-label.csv: 3 columns, 2 rows\n" + ALL_RENDER + "  quantity: 1 label from 2 rows, 1 skipped\n"
     "1 row renders\n", ""),
    ("job --csv zeros.csv --quantity-column Qty --out kept.zpl", 3, "",
     err("there is nothing to print: every row is skipped (2 of quantity 0)")),
    ("preview --csv shop.csv --copies 500 --out p.png", 3, re.compile(r".* -> p\.png\n"), err(LIMIT.format(6000)),
     {"p.png": png(406, 203)}),
    ("preview --csv shop.csv --printer brother-ql-800 --media 29 --out p.png", 3, re.compile(r".* -> p\.png\n"),
     err("brother-ql: the 50.8 mm label is wider than the 29 mm media"), {"p.png": png(600, 300)}),
    ("preview --csv shop.csv --quantity-column Nope --out p.png", 3, re.compile(r".* -> p\.png\n"),
     err('no column is named "Nope"; its headers are "Name", "Price", "Barcode"'), {"p.png": png(406, 203)}),
    ("preview --csv shop.csv --quantity-column Name --out p.png", 3, re.compile(r".* -> p\.png\n"),
     err("row 0: the quantity \"Jasmine Green Tea 100 g\" in column Name is not a number"), {"p.png": png(406, 203)}),
    ("preview --csv zeros.csv --quantity-column Qty", 3, "",
     "note: row 0 prints no label (quantity 0)\n" + err("there is nothing to print: every row is skipped (2 of quantity 0)")),
    ("preview --csv blanks.csv --row 1 --out b.png", 0, "", "note: row 1 prints no label (every cell empty)\n"),
    ("check --csv polish.csv --layout barcode", 3,
     "polish.csv: 3 columns, 2 rows\n  text     <- column Name\n  barcode  <- column Barcode\n"
     "  row 0: it has 4 cells where the header has 3; a cell holding a comma must be quoted, as \"12,50\"\n"
     "1 of 2 rows cannot print as laid out\n",
     err('row 0: it has 4 cells where the header has 3; a cell holding a comma must be quoted, as "12,50"')),
    ("job --csv polish.csv --rows 1:1 --layout barcode --out p.zpl", 0, "zpl job: 1 label, 196 bytes -> p.zpl\n", "",
     {"p.zpl": b"^XA"}),
    ("check --csv short.csv", 0, "short.csv: 2 columns, 2 rows\n" + SHEETS_WITH + "  row 1: no price in column Price\n"
     "all 2 rows render\n", ""),
    ("job --csv blank-cells.csv --out b.zpl", 0, re.compile(r"zpl job: 1 label, \d+ bytes -> b\.zpl\n"), BLANKS,
     {"b.zpl": b"^XA"}),
    ("check --csv nbsp.csv", 3, "nbsp.csv: 2 columns, 1 row\n" + SHEETS_WITH
     + "  row 0: the label font has no no-break space (U+00A0) in column Price\n1 of 1 row cannot print as laid out\n",
     err("row 0: the label font has no no-break space (U+00A0) in column Price")),
    ("check --csv codes.csv --layout barcode --size a4-3x8", 3,
     "codes.csv: 2 columns, 2 rows\n  text     <- column Name\n  barcode  <- column Barcode\n  row 1: the barcode "
     "4.00638E+12 in column Barcode is a number the spreadsheet shortened; format the column as text and save the "
     "sheet again\n1 of 2 rows cannot print as laid out\n",
     err("row 1: the barcode 4.00638E+12 in column Barcode is a number the spreadsheet shortened; format the column "
         "as text and save the sheet again")),
    ("job --csv shifted.csv --quantity-column Qty --out s.zpl", 3, "",
     err('row 0: it has 4 cells where the header has 3; a cell holding a comma must be quoted, as "4,00"')),
    ("job --csv shifted.csv --quantity-column Qty --rows 1:1 --out s.zpl", 0, "zpl job: 1 label, 172 bytes -> s.zpl\n",
     "", {"s.zpl": b"^XA"}),
    ("check --csv shifted-right.csv --layout barcode", 3,
     "shifted-right.csv: 3 columns, 2 rows\n  text     <- column Name\n  barcode  <- column Barcode\n"
     "  row 0: it has 4 cells where the header has 3; a cell holding a comma must be quoted\n"
     "1 of 2 rows cannot print as laid out\n",
     err("row 0: it has 4 cells where the header has 3; a cell holding a comma must be quoted")),
    # A row shifted right is not drawn: its words would land under the wrong headers.
    ("preview --csv shifted-right.csv --layout barcode --out r.png", 3, "",
     err("row 0: it has 4 cells where the header has 3; a cell holding a comma must be quoted")),
    ("check --csv cases.csv", 0, "cases.csv: 3 columns, 1 row\n" + SHEETS_WITH + "1 row renders\n", ""),
    ("job --csv cases.csv --out c.zpl", 0, re.compile(r"zpl job: 1 label, \d+ bytes -> c\.zpl\n"), "",
     {"c.zpl": b"^XA"}),
    ("check --csv names.csv", 0,
     "names.csv: 3 columns, 1 row\n  text     <- column NAME\n  text     <- column Price\n1 row renders\n", ""),
    ("check --csv marks.csv", 0,
     "marks.csv: 2 columns, 1 row\n  text     <- column Name\n  text     <- column Price\n1 row renders\n", ""),
    ("check --csv accents.csv", 3,
     "accents.csv: 2 columns, 2 rows\n" + SHEETS_WITH + "  row 0: the label font has no variation selector (U+FE0F) in "
     "column Name\n  row 1: the label font has no combining mark (U+0301) in column Name\n"
     "2 of 2 rows cannot print as laid out\n",
     err("row 0: the label font has no variation selector (U+FE0F) in column Name")),
    ("check --csv long-rows.csv", 3,
     "long-rows.csv: 3 columns, 2 rows\n" + SHEETS_WITH
     + "  row 0: it has 4 cells where the header has 3; a cell holding a comma must be quoted\n"
     "  row 1: it has 4 cells where the header has 3; a cell holding a comma must be quoted; cell 4 is a no-break "
     "space (U+00A0)\n2 of 2 rows cannot print as laid out\n",
     err("row 0: it has 4 cells where the header has 3; a cell holding a comma must be quoted")),
    ("job --csv turkish.csv --quantity-column Qty --out t.zpl", 3, "",
     err('row 0: the quantity "xiki\u015fer tane al\u0131nacak, \u00fc\u00e7\u00fcnc\u00fc raf\u2026" in column Qty '
         "is not a number")),
    ("job --csv header-39.csv --out h.zpl", 3, "",
     err(no_column("header-39.csv", "price", '"Name", "' + "P" * 39 + '\u2026"'))),
    # A cell prints without the blanks around it, in every symbology, as wide as it is typed.
    ("check --csv padded.csv --layout barcode --sym ean13", 0,
     "padded.csv: 3 columns, 1 row\n  text     <- column Name\n  barcode  <- column  Barcode\n1 row renders\n", ""),
    ("check --csv padded.csv --layout barcode --sym upca", 3,
     "padded.csv: 3 columns, 1 row\n  text     <- column Name\n  barcode  <- column  Barcode\n  row 0: the barcode "
     "5901234120111 in column  Barcode: it has 13 digits; UPC-A takes 11, or 12 with its check digit\n"
     "1 of 1 row cannot print as laid out\n",
     err("row 0: the barcode 5901234120111 in column  Barcode: it has 13 digits; UPC-A takes 11, or 12 with its check "
         "digit")),
    ("check --csv ring.csv --size jewelry-tail", 0, "ring.csv: 2 columns, 1 row\n" + SHEETS_WITH + "1 row renders\n",
     ""),
    # Each fault of a row is named, and the row counts once.
    ("check --csv cafe.csv", 3,
     "cafe.csv: 2 columns, 1 row\n" + SHEETS_WITH + "  row 0: the label font has no \"\u00e9\" in column Name\n"
     "  row 0: the label font has no \"\u20ac\" in column Price\n1 of 1 row cannot print as laid out\n",
     err("row 0: the label font has no \"\u00e9\" in column Name")),
    ("check --csv qty-only.csv --quantity-column Qty", 0,
     "qty-only.csv: 3 columns, 1 row\n" + SHEETS_WITH + "  row 0: no name in column Name\n"
     "  row 0: no price in column Price\n  quantity: 3 labels from 1 row\n1 row renders\n", ""),
    ("check --csv point.csv --layout barcode", 3,
     "point.csv: 2 columns, 1 row\n  text     <- column Name\n  barcode  <- column Barcode\n  row 0: the barcode "
     "4.E+12 in column Barcode is a number the spreadsheet shortened; format the column as text and save the sheet "
     "again\n1 of 1 row cannot print as laid out\n",
     err("row 0: the barcode 4.E+12 in column Barcode is a number the spreadsheet shortened; format the column as text "
         "and save the sheet again")),
    # However many lines of nothing a file has, whatever separators fill them, it is empty.
    ("check --csv lines.csv", 2, "", err("lines.csv: the file is empty")),
    ("job --csv delimiters.csv --out d.zpl", 2, "", err("delimiters.csv: the file is empty")),
    ("check --csv semicolons.csv", 2, "", err("semicolons.csv: the file is empty")),
    ("job --csv mixed.csv --out m.zpl", 2, "", err("mixed.csv: the file is empty")),
    # A row longer than the header is not drawn, though its first cells would lay out.
    ("preview --csv decimal.csv --out d.png", 3, "",
     err('row 0: it has 3 cells where the header has 2; a cell holding a comma must be quoted, as "4,50"')),
    ("job --csv shop.csv --rows 40:1 --out r.zpl", 2, "", err("--rows 40:1: row 40 is outside the 12 data rows")),
    ("check --csv acucar.csv --layout name", 3,
     "acucar.csv: 1 column, 1 row\n  text     <- column Name\n  row 0: " + ACUCAR + "\n1 of 1 row cannot print as laid out\n",
     err("row 0: " + ACUCAR)),
]

# check agrees with job over these sheets too.
AGREEMENT_SHEETS += tuple(SHEETS)


def run_denied(args, folder):
    """A sheet the user may not read. Root reads every file, so the tool runs as nobody then."""
    path = os.path.join(folder, "denied.csv")
    with open(path, "wb") as f:
        f.write(b"Name\nTea\n")
    os.chmod(path, 0)
    runner = args
    if os.geteuid() == 0:
        os.chmod(folder, 0o755)
        runner = argparse.Namespace(tool="setpriv", emulator=None)
    case = ("check --csv denied.csv", 2, "", err("denied.csv: cannot open denied.csv: permission denied"))
    prefix = ["--reuid=65534", "--regid=65534", "--clear-groups", args.tool] if runner is not args else []
    problems = run_case(runner, folder, case, prefix)
    os.remove(path)
    return problems


def run_no_new_file(args, folder):
    """A file that may be written in a folder that takes no new file: a job replaces its file
    through a temporary beside it, so the folder is the reason, for a file there or a new one; a
    file that may not be written in a folder that takes one is its own reason. Root writes
    anywhere, so the tool runs as nobody then."""
    shut = os.path.join(folder, "ro")
    os.makedirs(shut)
    for path, mode in ((os.path.join(shut, "labels.zpl"), 0o666), (os.path.join(folder, "locked.zpl"), 0o444)):
        with open(path, "wb") as f:
            f.write(KEPT)
        os.chmod(path, mode)
    os.chmod(shut, 0o555)
    runner, prefix = args, []
    if os.geteuid() == 0:
        os.chmod(folder, 0o755)
        runner = argparse.Namespace(tool="setpriv", emulator=None)
        prefix = ["--reuid=65534", "--regid=65534", "--clear-groups", args.tool]
    folder_said = "its folder takes no new file (Permission denied)"
    cases = [("job --csv shop.csv --out ro/labels.zpl", 2, "", err("cannot write ro/labels.zpl: " + folder_said)),
             ("preview --csv shop.csv --out ro/new.png", 2, "", err("cannot write ro/new.png: " + folder_said)),
             ("job --csv shop.csv --out locked.zpl", 2, "", err("cannot write locked.zpl: Permission denied"))]
    problems = [p for case in cases for p in run_case(runner, folder, case, prefix)]
    problems += [f"{name} changed" for name in ("ro/labels.zpl", "locked.zpl") if contents(folder, name) != KEPT]
    os.chmod(shut, 0o755)
    shutil.rmtree(shut)
    os.remove(os.path.join(folder, "locked.zpl"))
    return problems


def run_held(args, folder):
    """A sheet that the spreadsheet program holds open, as Windows lets it."""
    path = os.path.join(folder, "held.csv")
    shutil.copy(os.path.join(SAMPLES, "tea-shop.csv"), path)
    holder = subprocess.Popen([args.emulator, args.holder, "held.csv"], cwd=folder, stdout=subprocess.DEVNULL,
                              stderr=subprocess.DEVNULL)
    for _ in range(3000):
        if os.path.exists(path + ".held") or holder.poll() is not None:
            break
        time.sleep(0.02)
    case = ("check --csv held.csv", 2, "",
            err("held.csv: held.csv is open in another program; close it there or save a copy"))
    problems = run_case(args, folder, case)
    open(path + ".release", "wb").close()
    holder.wait(timeout=120)
    for name in (path, path + ".held", path + ".release"):
        if os.path.exists(name):
            os.remove(name)
    return problems


def make_folder(folder):
    for name, data in {**FIXTURES, **SHEETS}.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        if data is None:
            shutil.copy(os.path.join(SAMPLES, "tea-shop.csv"), path)
        else:
            with open(path, "wb") as f:
                f.write(data)
    shutil.copy(os.path.join(SAMPLES, "tea-shop.csv"), os.path.join(folder, "shop.csv"))
    shutil.copy(os.path.join(SAMPLES, "tea-shop-quantities.csv"), os.path.join(folder, "qty.csv"))
    with open(os.path.join(folder, "huge.csv"), "wb") as f:
        f.truncate(70 << 20)
    os.mkdir(os.path.join(folder, "folder.csv"))
    os.mkfifo(os.path.join(folder, "pipe.csv"))


def contents(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def differs(what, expected, actual):
    text = actual.decode(errors="replace")
    same = expected.fullmatch(text) if isinstance(expected, re.Pattern) else expected == text
    return None if same else f"{what}: expected {expected!r}\n    got {text!r}"


def run_case(args, folder, case, prefix=()):
    words, code, out, error = case[:4]
    files = case[4] if len(case) > 4 else {}
    before = set(os.listdir(folder))
    # No print queues: the scheduler named is not there.
    no_scheduler = {"CUPS_SERVER": os.path.join(folder, "no-scheduler.sock")}
    actual_code, actual_out, actual_err = oracle.run(args, [*prefix, *shlex.split(words)], cwd=folder,
                                                     env=no_scheduler)
    problems = [p for p in (differs("standard output", out, actual_out), differs("error stream", error, actual_err))
                if p]
    if actual_code != code:
        problems.append(f"exit code {actual_code}, expected {code}")
    made = set(os.listdir(folder)) - before
    if made != set(files):
        problems.append(f"files written: {sorted(made)}, expected {sorted(files)}")
    for name in made:
        path = os.path.join(folder, name)
        with open(path, "rb") as f:
            start = f.read(max(64, len(files.get(name, b""))))
        if name in files and not start.startswith(files[name]):
            problems.append(f"{name} begins {start[:24]!r}, expected {files[name]!r}")
        os.remove(path)
    return [f"tagmoor {words}\n    " + p for p in problems]


def main():
    args = oracle.arguments(__doc__, "--holder")
    failures = []
    with tempfile.TemporaryDirectory() as folder:
        make_folder(folder)
        inputs = {name: contents(folder, name) for name in ("shop.csv", os.path.join("donn\u00e9es", "prix.csv"))}
        with open(os.path.join(folder, "kept.zpl"), "wb") as f:
            f.write(KEPT)
        cases = CASES + SHEET_CASES + hidden_cases() + (WINE_CASES if args.emulator else NATIVE_CASES)
        for case in cases:
            failures += run_case(args, folder, case)
        # The system's reasons a sheet cannot be opened: Wine, run by root, reads a file of no
        # permissions; only Windows holds files against reading.
        if not args.emulator:
            failures += run_denied(args, folder) + run_no_new_file(args, folder)
        if args.holder:
            failures += run_held(args, folder)
        failures += agreement(args, folder)
        # No command wrote over a spreadsheet it read, nor over a file a refused job named.
        failures += [f"{name} changed" for name, data in inputs.items() if contents(folder, name) != data]
        failures += [] if contents(folder, "kept.zpl") == KEPT else ["kept.zpl changed"]
        failures += standard_stream_cases(args, folder) + full_output_cases(args, folder) + no_mark_cases(args, folder)
        if not args.emulator:
            failures += closed_stream_cases(args, folder)
    oracle.finish(failures, len(cases) + 4 + 5 * (not args.emulator) + bool(args.holder))


if __name__ == "__main__":
    main()
