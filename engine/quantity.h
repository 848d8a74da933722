// How many labels each row prints, and the job's total under the limits of one row and one job.
// The words name the quantity cell and its column; which row it is, the callers say.
#pragma once

#include <cstddef>
#include <cstdint>

#include "csv.h"
#include "job.h"

enum { QUANTITY_MAX_PER_ROW = 500, QUANTITY_MAX_PER_JOB = 5000 };

// What counting the rows of a job found.
struct quantity_count {
    int64_t labels;        // in all, past the job's limit too
    int32_t skipped;       // rows of quantity 0
    int32_t printed_once;  // rows with a blank quantity cell
    int32_t empty;         // rows skipped because every cell is empty (csv_row_is_empty)
};

// The labels the row's cell in `column` asks for: 1 for a blank cell (*blank then true), else
// 0 to 500, or -1 with why in msg, quoting the cell as written (its first 40 bytes, the blanks
// around it left out) and its column, both marked (words_mark), so that the line that shows the
// message (words_line) names what each hides:
//   the quantity "2.5" in column Qty is not a whole number
//   the quantity "abc" in column Qty is not a number
//   the quantity " 5" in column Qty is not a number; it starts with a no-break space (U+00A0)
//   the quantity "-2" in column Qty cannot be printed: quantities are whole numbers from 0 to 500
//   the quantity "501" in column Qty is more than 500 of one label
int32_t quantity_of_cell(const csv_table* table, int32_t row, int32_t column, bool* blank, char* msg,
                         size_t msg_size);

// The labels a copy count gives each row: 1 for 0 or less, else itself up to 500; -1 with
// "501 copies is more than 500 of one label" past it.
int32_t quantity_of_copies(int32_t copies, char* msg, size_t msg_size);

// The words of a job past the limit, for `labels` labels.
void quantity_limit_message(int64_t labels, char* msg, size_t msg_size);
