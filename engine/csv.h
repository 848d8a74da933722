// Spreadsheets saved as delimited text, parsed into a rectangular table of owned UTF-8 strings,
// with cell and column access. What the columns mean is left to the label model.
#pragma once

#include <cstddef>
#include <cstdint>

#include "errors.h"

// A data row with more fields than the header where those past the header's width are not all
// blank: the table keeps its first `columns` fields and drops the rest, so its cells are likely
// shifted (a decimal comma that is not quoted splits a price into two fields).
struct csv_long_row {
    int32_t row;    // the data row, 0-based
    int32_t cells;  // its fields, up to the last that is not blank
    int32_t tail;   // where in the table's strings the first field past the header's lies, when
                    // it is not quoted (a plain field's next lies after its terminator); else -1
    int32_t unseen;       // where the first field past the header's that hides a character lies
                          // (bitmap_font_unseen_words), quoted or not; -1 for none
    int32_t unseen_cell;  // which cell of the row that field is, from 0
};

// A parsed spreadsheet: the first record is the header, every further record one data row.
// Its strings are NUL-terminated and lie in one block that the table owns; cells that the text
// does not supply are "" and cost nothing of their own. A table is thus about its text's size
// plus one pointer a cell, and 20 bytes for each row that is longer than the header.
struct csv_table {
    int32_t columns;  // header fields, at least 1 in a parsed table
    int32_t rows;     // data rows, may be 0
    char** header;    // `columns` strings
    char** cells;     // rows * columns strings, row-major; never NULL
    char* strings;    // the block holding the strings
    csv_long_row* long_rows;  // the rows longer than the header, in order; NULL for none
    int32_t long_row_count;
    char delimiter;   // ',', '\t' or ';'
    bool typed;       // csv_table_one_label's: its cells are fields typed in, not a sheet's
};

enum {
    CSV_MAX_FILE_SIZE = 64 * 1024 * 1024,
    // Cells of a table, the header's and those padding short rows included: 128 MiB of
    // pointers at most.
    CSV_MAX_CELLS = 16 * 1024 * 1024,
};

// --- Reading ---

// Parses `length` bytes (need not be NUL-terminated): optional UTF-8 byte-order mark, delimiter
// detected from the first line (comma, TAB or semicolon), double-quoted fields; the blanks
// (spaces, and TABs but for the delimiter) before an opening quote and after a closing one are
// no part of a field. The table is zeroed first and stays so on failure. 0 ok; 2 with a message
// for a table of more than CSV_MAX_CELLS cells; 3 out of memory; 5 with a message for text that
// is not UTF-8 (UTF-16, a workbook file, NUL bytes, or bytes of another encoding, such as a
// Windows code page's), which says what to do about it.
engine_error csv_parse(csv_table* table, const char* text, size_t length, char* msg, size_t msg_size);

// As csv_parse, but 1 for a NULL table or text.
engine_error csv_parse_memory(csv_table* table, const char* text, size_t length, char* msg, size_t msg_size);

// Reads and parses a whole regular file of at most 64 MiB. 1 NULL arguments; 4 with "cannot
// open %s", a message for a folder, device or pipe (refused without waiting on it), "unusable
// file size" or "cannot read %s"; 3 with "not enough memory to read %s"; 5 with "the file is
// empty" for a file of nothing but line ends, separators (commas, TABs and semicolons in any
// mix, whichever the first line would choose), blanks and quoted cells of blanks, however many
// lines it has; else as csv_parse. The path is marked (words_mark) as "the name".
engine_error csv_read_file(csv_table*
table, const char* path, char* msg, size_t msg_size);

// A table of one row under the header Name, Price, Barcode (NULL values read as ""), marked as
// typed so that messages name its fields rather than columns.
engine_error csv_table_one_label(csv_table* table, const char* name, const char* price, const char* barcode);

// --- Releasing ---

// Frees the strings and both arrays and zeroes the record; csv_table_free also takes NULL.
void csv_table_clear(csv_table* table);
void csv_table_free(csv_table* table);

// --- Looking up ---

// The text of a cell; "" outside the table or for a NULL table.
const char* csv_cell(const csv_table* table, int32_t row, int32_t column);

// The first header field equal to name ignoring ASCII case and the spaces and TABs around either
// ("Name, Price" has " Price"), whichever way it is spelt: a sheet's first such column is the one
// every lookup takes. -1 for none.
int32_t csv_find_column(const csv_table* table, const char* name);

// Whether a text holds nothing but spaces and TABs, the empty text included: a cell of blanks is
// an empty cell wherever a cell is looked at.
bool csv_text_is_blank(const char* text);

// The text without the blanks (spaces and TABs) at its ends, as the label prints a cell: its
// first byte that is not a blank, with the bytes up to its last one in *length (0 for a blank
// text).
const char* csv_text_trimmed(const char* text, size_t* length);

// Whether every cell of the row is empty or blank: a blank line, or a line of delimiters alone
// (with blanks between them), which spreadsheet programs write for formatted rows that hold
// nothing. False outside the table.
bool csv_row_is_empty(const csv_table* table, int32_t row);

// Whether the row cannot print because it has more fields than the header, those past the
// header's width not all blank (csv_long_row): true with the words in msg, which say how many
// cells it has against the header's and the likely cause, in the sheet's delimiter, without the
// row's number, and the first cell past the header's that hides a character marked for the line
// to name (words_mark_unshown, "cell 4"):
//   it has 4 cells where the header has 3; a cell holding a comma must be quoted, as "12,50"
//   it has 3 cells where the header has 2; a cell holding a semicolon must be quoted
// False (msg "") for any other row, a row outside the table or a NULL table.
bool csv_explain_long_row(const csv_table* table, int32_t row, char* msg, size_t msg_size);
