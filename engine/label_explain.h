// Why an element of a label cannot be laid out for a row, in words a shop can act on: the text
// and the column it comes from, marked (words_mark), and what is wrong with it. The codes are
// rendering's; showing the words (words_line) is left to the programs.
#pragma once

#include <cstddef>

#include "csv.h"
#include "errors.h"
#include "label_model.h"

// Writes into msg why the element, given its printed text, fails with `error` (as the layout of
// row rendering gives it), naming the column that the text comes from, or the field for a typed
// table (csv_table_one_label: "in the Name field", "no barcode typed"); every character of the
// text that the font lacks is named once, a character that cannot be seen by its name and code,
// as many as msg has room for whole and the rest counted (bitmap_font_missing_words):
//   the label font has no "é" in column Name
//   the label font has no "ç" or "ú" in column Name
//   the label font has no no-break space (U+00A0) in column Price
//   the price 1234.56 in column Price is too wide for this label
//   the barcode cell in column Barcode is empty
//   the barcode 12345678901234567890123 in column Barcode is too long for this stock: its symbol
//   is 52.4 mm long with its quiet zones, and this stock has room for 50.2 mm
//   the barcode WWWWWWWWWWWWWWWWWWWWWWWWWWWW in column Barcode does not fit this stock with its
//   number under it
//   the barcode 4006381333932 in column Barcode: its check digit should be 1, not 2
//   the barcode 4.00638E+12 in column EAN is a number the spreadsheet shortened; format the
//   column as text and save the sheet again
void label_explain_failure(const label_model* model, const csv_table* table, const label_element* element,
                           const char* text, engine_error error, char* msg, size_t msg_size);

// Writes into msg that the element's text loses the words after the last line it draws (its first
// `length` bytes at `line`), naming the column it comes from:
//   the name in column Name is cut after "Blue Flower"
void label_explain_cut(const csv_table* table, const label_element* element, const char* line, size_t length,
                       char* msg, size_t msg_size);

// Writes into msg that the row leaves the cell of the element's column empty, naming its role
// (layout_column_role, else "text") and column, or the field for a typed table:
//   no price in column Price
//   no price typed
void label_explain_missing(const csv_table* table, const label_element* element, char* msg, size_t msg_size);
