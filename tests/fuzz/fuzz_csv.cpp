// Parses arbitrary bytes as a spreadsheet and checks the table's promises.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/csv.h"

// Whether the bytes are UTF-8 without NUL, by decoding each character's code point.
static bool is_utf8(const uint8_t* p, size_t size)
{
    for (size_t i = 0; i < size;) {
        const uint8_t lead = p[i];
        const size_t n = lead < 0x80 ? 1 : (lead & 0xE0) == 0xC0 ? 2 : (lead & 0xF0) == 0xE0 ? 3 : (lead & 0xF8) == 0xF0 ? 4 : 0;
        if (n == 0 || lead == 0 || i + n > size) return false;
        uint32_t code = n == 1 ? lead : lead & (0x7F >> n);
        for (size_t k = 1; k < n; k++) {
            if ((p[i + k] & 0xC0) != 0x80) return false;
            code = code << 6 | (p[i + k] & 0x3F);
        }
        static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < least[n] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
        i += n;
    }
    return true;
}

// Whether the text ends inside a quoted field: then one more quote closes it, as the quotes
// after an opening one pair up or close it, and the text so closed reads.
static bool closes_with_a_quote(const uint8_t* data, size_t size)
{
    auto* closed = (char*)malloc(size + 1);
    if (!closed) abort();
    memcpy(closed, data, size);
    closed[size] = '"';
    csv_table t = {};
    const bool read = csv_parse(&t, closed, size + 1, nullptr, 0) == ERR_OK;
    csv_table_clear(&t);
    free(closed);
    return read;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    csv_table t = {};
    const char* text = (const char*)data;
    char msg[512];
    engine_error e = csv_parse(&t, text, size, msg, sizeof msg);
    // Only what is not UTF-8 text, or ends inside quotes, is refused (a table of this size never
    // passes the cell limit).
    bool utf16 = size >= 2 && (memcmp(text, "\xFF\xFE", 2) == 0 || memcmp(text, "\xFE\xFF", 2) == 0);
    bool workbook = size >= 4 && memcmp(text, "PK\x03\x04", 4) == 0;
    bool refused = utf16 || workbook || !is_utf8(data, size);
    bool unclosed = !refused && e == ERR_FORMAT && strstr(msg, "is never closed");
    if (unclosed && !closes_with_a_quote(data, size)) abort();
    if (e != (refused || unclosed ? ERR_FORMAT : ERR_OK)) abort();
    if (refused || unclosed) {
        if (t.header || t.cells || t.strings) abort();
        return 0;
    }
    if (t.columns < 1 || t.rows < 0 || !t.header || (t.rows && !t.cells)) abort();
    for (int32_t c = 0; c < t.columns; c++)
        if (!t.header[c]) abort();
    size_t bytes = 0;
    for (int32_t r = 0; r < t.rows; r++)
        for (int32_t c = 0; c < t.columns; c++) {
            if (!t.cells[(size_t)r * (size_t)t.columns + (size_t)c]) abort();
            bytes += strlen(csv_cell(&t, r, c));
        }
    // Cells hold input bytes less quotes and separators; a cell never invents bytes.
    if (bytes > size) abort();
    // The rows longer than the header are in order, each with more cells than the header, and
    // each says why it cannot print.
    for (int32_t i = 0; i < t.long_row_count; i++) {
        const csv_long_row& r = t.long_rows[i];
        if (r.row < 0 || r.row >= t.rows || r.cells <= t.columns || (i > 0 && r.row <= t.long_rows[i - 1].row))
            abort();
        if (!csv_explain_long_row(&t, r.row, msg, sizeof msg)) abort();
    }
    csv_table_clear(&t);
    return 0;
}
