// Markdown texts the viewer's benchmarks share: a unit of a mixed document (headings, emphasis,
// links, a quote, lists with task items, a table, a code block, a rule) and its repetition.
#pragma once

#include <string>

inline const char* const MARKDOWN_MIXED =
    "## Labels for the tea shop\n"
    "Every row prints **one label** with the *name*, the `price` and a [barcode](https://example.org/code128).\n"
    "Rows without a price are skipped; see www.example.org/help for ~~old~~ new rules.\n"
    "\n"
    "> The printer must be loaded with 2x1 stock.\n"
    "\n"
    "1. Open the sheet\n"
    "2. Check the columns\n"
    "   - [x] name\n"
    "   - [ ] price\n"
    "\n"
    "| Tea | Price | Stock |\n"
    "|:----|:-----:|------:|\n"
    "| Sencha | 4.50 | 12 |\n"
    "| Oolong | 5.20 | 3 |\n"
    "\n"
    "```c\n"
    "int main(void) { return print_labels(); }\n"
    "```\n"
    "---\n";

// The unit over and over until the text holds at least size bytes.
inline std::string markdown_repeated(const char* unit, size_t size)
{
    std::string s;
    while (s.size() < size) s += unit;
    return s;
}
