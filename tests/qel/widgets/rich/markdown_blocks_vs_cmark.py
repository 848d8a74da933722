#!/usr/bin/env python3
"""The blocks our Markdown viewer draws against cmark's document tree, on documents where the two
must agree: list items whose marker is followed by a tab, and code fences closed by a longer,
shorter or other fence. Both sides are written as one line: paragraphs and headings with their
text, code blocks, rules, quotes, and lists with their first marker, tightness and items."""
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "support"))
import oracle  # noqa: E402

DOCUMENTS = [
    # A tab after a marker stops at the next multiple of 4 counted from the line's start.
    "-\tfoo\n\n    bar",
    "-\tfoo\n\n   bar",
    "1.\tfoo\n\n    bar",
    "1.\tfoo\n\n   bar",
    "1)\tfoo\n\n    bar",
    "10.\tfoo\n\n    bar",
    "10.\tfoo\n\n     bar",
    "- \tfoo\n\n    bar",
    "*\tfoo\n*\tbar",
    "  -\tfoo\n\n    bar",
    "- a\n\n  -\tb\n\n      c",
    "- a\n\n  -\tb\n\n    c",
    "> -\tfoo\n>\n>     bar",
    ">-\tfoo\n>\n>    bar",
    "-\tfoo\n\tbar",
    "1.\tfoo\n\n\tbar",
    # A fence closes at a run of its own character at least as long as the opening one.
    "```\na\n````\nb",
    "~~~\na\n~~~~~\nb",
    "````\na\n```\nb",
    "~~~\na\n```\nb",
    "```\na\n``` x\nb",
    "   ```\na\n```\nb",
    "- ```\n  a\n  ````\n- b",
]

NS = "{http://commonmark.org/xml/1.0}"


def inline_text(node):
    out = ""
    for child in node:
        tag = child.tag[len(NS):]
        if tag in ("text", "code"):
            out += child.text or ""
        elif tag == "softbreak":
            out += " "
        elif tag == "linebreak":
            out += "/"
        else:
            out += inline_text(child)
    return out


def cmark_blocks(node):
    out = ""
    for child in node:
        tag = child.tag[len(NS):]
        if tag == "paragraph":
            out += f' P:"{inline_text(child)}"'
        elif tag == "heading":
            out += f' H:"{inline_text(child)}"'
        elif tag == "code_block":
            out += " code"
        elif tag == "thematic_break":
            out += " ---"
        elif tag == "block_quote":
            out += " >[" + cmark_blocks(child) + " ]"
        elif tag == "list":
            if child.get("type") == "ordered":
                head = " ol" + child.get("start") + ("." if child.get("delim") == "period" else ")")
            else:
                head = " ul"
            tight = ",tight[" if child.get("tight") == "true" else ",loose["
            out += head + tight + "".join(" item[" + cmark_blocks(item) + " ]" for item in child) + " ]"
    return out


def cmark(text):
    xml = subprocess.run(["cmark", "-t", "xml"], input=text.encode(), stdout=subprocess.PIPE, check=True).stdout
    return cmark_blocks(ET.fromstring(xml))


def main():
    args = oracle.arguments(__doc__)
    with tempfile.NamedTemporaryFile(delete=False) as f:
        for text in DOCUMENTS:
            data = text.encode()
            f.write(b"%d\n" % len(data) + data)
    try:
        ours = oracle.run_tool(args, ["--blocks", f.name]).decode().split("\n")
    finally:
        os.unlink(f.name)
    failures = []
    for text, mine in zip(DOCUMENTS, ours):
        theirs = cmark(text)
        if mine != theirs:
            failures.append(f"{text!r}:\n  ours  {mine}\n  cmark {theirs}")
    print(f"{len(DOCUMENTS)} documents compared")
    oracle.finish(failures, len(DOCUMENTS))


if __name__ == "__main__":
    main()
