// The constant catalog tables and their lookups.
#include "catalog.h"

#include <cstring>

namespace {

// Sizes are in millimetres; the last row is a sheet, so its gap is 0, as stock_def asks for
// sheets.
const stock_def stocks[] = {
    {"2x1", "2 \xC3\x97 1 in, landscape price tag", 50.8f, 25.4f, 1.0f},
    {"2.25x1.25", "2.25 \xC3\x97 1.25 in, landscape price tag", 57.15f, 31.75f, 1.0f},
    {"1x2", "1 \xC3\x97 2 in, portrait (address)", 25.4f, 50.8f, 1.0f},
    {"1.25x2.25", "1.25 \xC3\x97 2.25 in, portrait (address)", 31.75f, 57.15f, 1.0f},
    {"jewelry-tail", "Jewelry tail, 0.5 \xC3\x97 2 in, portrait", 12.7f, 50.8f, 1.0f},
    {"a4-3x8", "A4 sheet, 3 \xC3\x97 8 grid (63.5 \xC3\x97 38.1 mm each)", 63.5f, 38.1f, 0.0f},
};

// printer_lang_dpi reads this table, so adding a model at a new resolution can turn its language's
// answer to 0.
const printer_def printers[] = {
    {"zebra-zd230", "Zebra ZD230 (203 dpi, ZPL)", 203, PRINTER_LANG_ZPL, 104.0f},
    {"zebra-zd421-300", "Zebra ZD421 (300 dpi, ZPL)", 300, PRINTER_LANG_ZPL, 108.0f},
    {"tsc-da210", "TSC DA210 (203 dpi, TSPL)", 203, PRINTER_LANG_TSPL, 104.0f},
    {"tsc-da310", "TSC DA310 (300 dpi, TSPL)", 300, PRINTER_LANG_TSPL, 104.0f},
    {"brother-ql-800", "Brother QL-800 (300 dpi)", 300, PRINTER_LANG_BROTHER_QL, 62.0f},
    {"brother-ql-820nwb", "Brother QL-820NWB (300 dpi)", 300, PRINTER_LANG_BROTHER_QL, 62.0f},
    {"brother-ql-1100", "Brother QL-1100 (300 dpi, 4 in)", 300, PRINTER_LANG_BROTHER_QL, 103.0f},
    // Their heads: 672 dots at 300 dpi, and 1248 on the 4XL.
    {"dymo-lw-450", "DYMO LabelWriter 450 (300 dpi)", 300, PRINTER_LANG_DYMO, 56.9f},
    {"dymo-lw-450-turbo", "DYMO LabelWriter 450 Turbo (300 dpi)", 300, PRINTER_LANG_DYMO, 56.9f},
    {"dymo-lw-4xl", "DYMO LabelWriter 4XL (300 dpi, 4 in)", 300, PRINTER_LANG_DYMO, 105.7f},
};

const layout_def layouts[] = {
    {"price", "Price"},
    {"barcode", "Barcode"},
    {"name", "Name only"},
    {"plain", "Name and price, one line"},
};

// N is deduced from the array itself, so each table's length is checked without a separate count,
// and an index at or past N gives NULL rather than a read beyond the table.
template <typename T, uint32_t N>
const T* catalog_at(const T (&table)[N], uint32_t index)
{
    return index < N ? &table[index] : nullptr;
}

// A linear scan with exact, case-sensitive comparison; the first row whose id matches wins, so ids
// are expected to be unique within a table.
template <typename T, uint32_t N>
const T* catalog_find(const T (&table)[N], const char* id)
{
    // A NULL id gives NULL before strcmp is reached.
    if (!id) return nullptr;
    for (const T& row : table)
        if (strcmp(row.id, id) == 0) return &row;
    return nullptr;
}

}  // namespace

// Counts come from sizeof, so a row added to a table is counted with no other change.
uint32_t catalog_stock_count() { return sizeof stocks / sizeof stocks[0]; }
const stock_def* catalog_stock_at(uint32_t index) { return catalog_at(stocks, index); }
const stock_def* catalog_stock_find(const char* id) { return catalog_find(stocks, id); }

uint32_t catalog_printer_count() { return sizeof printers / sizeof printers[0]; }
const printer_def* catalog_printer_at(uint32_t index) { return catalog_at(printers, index); }
const printer_def* catalog_printer_find(const char* id) { return catalog_find(printers, id); }

uint32_t catalog_layout_count() { return sizeof layouts / sizeof layouts[0]; }

const char* catalog_layout_id(uint32_t index)
{
    const layout_def* row = catalog_at(layouts, index);
    return row ? row->id : nullptr;
}

const char* catalog_layout_description(uint32_t index)
{
    const layout_def* row = catalog_at(layouts, index);
    return row ? row->description : nullptr;
}

const char* printer_lang_name(uint32_t lang)
{
    // Indexed by the printer_lang values 0 to 3, which the check of lang against 4 keeps inside
    // the array.
    static const char* const names[] = {"zpl", "tspl", "brother-ql", "dymo-lw"};
    return lang < 4 ? names[lang] : "?";
}

int printer_lang_parse(const char* text, uint32_t* out)
{
    // Brother and DYMO each have two accepted spellings; the match is exact, so "ZPL" is refused.
    static const struct {
        const char* word;
        uint32_t lang;
    } words[] = {
        {"zpl", PRINTER_LANG_ZPL},       {"tspl", PRINTER_LANG_TSPL}, {"brother-ql", PRINTER_LANG_BROTHER_QL},
        {"brother", PRINTER_LANG_BROTHER_QL}, {"dymo", PRINTER_LANG_DYMO}, {"dymo-lw", PRINTER_LANG_DYMO},
    };
    if (!text || !out) return 0;
    for (const auto& w : words) {
        if (strcmp(w.word, text) == 0) {
            *out = w.lang;
            return 1;
        }
    }
    return 0;
}

// The first printer of the language sets dpi; a later one at a different dpi returns 0 at once.
// For TSPL, 203 then 300 gives 0; for DYMO, three at 300 give 300; a language with no printer
// keeps 0.
uint32_t printer_lang_dpi(uint32_t lang)
{
    uint32_t dpi = 0;
    for (const printer_def& printer : printers) {
        if (printer.language != lang) continue;
        if (dpi != 0 && printer.dpi != dpi) return 0;
        dpi = printer.dpi;
    }
    return dpi;
}
