"""Differential test: how messages name every character, against Python's Unicode database. One
of the general categories that cannot be seen (Cc, Zs, Zl, Zp, Cf), a combining mark (Mn, Mc, Me:
quoted alone it would draw on the quote mark) and the letters Unicode ignores where a font lacks
them (the Hangul fillers) are named with their code, by Unicode's own name where they are not
named by their kind; any other is quoted as it stands."""
import os
import sys
import unicodedata

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "support"))
import oracle  # noqa: E402

UNSEEN = {"Cc", "Zs", "Zl", "Zp", "Cf", "Mn", "Mc", "Me"}
# Default_Ignorable_Code_Point letters, which Python's database does not tell.
FILLERS = {0x115F, 0x1160, 0x3164, 0xFFA0}
KINDS = {"control character", "format character", "tag character", "combining mark", "variation selector",
         "Hangul filler", "Khmer inherent vowel"}
# The engine's table follows this version; another Python's may class newer characters too.
TABLE_VERSION = "14.0.0"


def same_name(ours, unicode_name):
    return ours.replace("-", " ").lower() == unicode_name.replace("-", " ").lower()


def failure(code, words, strict):
    ch = chr(code)
    if unicodedata.category(ch) not in UNSEEN and code not in FILLERS:
        return None if words == f'"{ch}"' else "should be quoted"
    name, _, tail = words.rpartition(" (")
    if not name and not strict:
        return None
    if tail != f"U+{code:04X})":
        return "should be named with its code"
    if name not in KINDS and not same_name(name, unicodedata.name(ch, "")):
        return f"is named {unicodedata.name(ch, '')} by Unicode"
    return None


def main():
    args = oracle.arguments(__doc__)
    codes = [code for code in range(0x110000) if not 0xD800 <= code <= 0xDFFF]
    lines = oracle.run_tool_on_lines(args, ["names 0 10FFFF"]).split("\n")
    strict = unicodedata.unidata_version == TABLE_VERSION
    failures = []
    for code, line in zip(codes, lines):
        shown, _, words = line.partition(" ")
        why = "is shown as " + shown if shown != f"{code:04X}" else failure(code, words, strict)
        if why:
            failures.append(f"U+{code:04X} {words!r}: {why}")
    if len(lines) != len(codes) + 1:
        failures.append(f"{len(lines) - 1} lines for {len(codes)} characters")
    oracle.finish(failures, len(codes))


if __name__ == "__main__":
    main()
