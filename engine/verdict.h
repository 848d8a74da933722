// Whether a job prints, and why not, decided in one place before any byte of it is made: the
// refusals of the job as a whole (the template's columns, the quantity column, the run of rows,
// what the printer's language takes, the copy count, the label limit, a job without labels) and
// every row's own (a quantity that cannot be counted, a label that cannot be laid out), with the
// notes on rows that print. Both programs take their verdict from here and only word it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "csv.h"
#include "job.h"
#include "label_model.h"
#include "quantity.h"

// A job as it is asked for: the rows first_row .. first_row + row_count - 1 of the table (rows
// past its end are left out), laid out by the model, in a printer_lang.
struct job_request {
    uint32_t language;
    const label_model* model;
    const csv_table* table;
    const char* table_name;  // how the words name the table ("shop.csv"); NULL: "the table"
    int32_t first_row;
    int32_t row_count;
    const job_options* options;  // NULL: one label a row
    float printer_width_mm;      // the widest media the printer takes; 0 when not known
};

// What stops a job, in the order the verdict looks: the first found is the verdict's.
enum verdict_stop : uint32_t {
    VERDICT_PRINTS = 0,
    VERDICT_COLUMNS = 1,          // the template prints a role that no header names
    VERDICT_QUANTITY_COLUMN = 2,  // the options name a quantity column the table lacks
    VERDICT_RUN = 3,              // the run of rows starts past the table's last row
    VERDICT_PRINTER = 4,          // the printer does not take the label: its width, size, line or media
    VERDICT_COPIES = 5,           // more copies than one label takes
    VERDICT_ROWS = 6,             // rows that cannot print
    VERDICT_LIMIT = 7,            // more labels than one job takes
    VERDICT_NOTHING = 8,          // no row of the run prints a label
};

// What a row comes to.
enum row_state : uint32_t {
    ROW_PRINTS = 0,
    ROW_EMPTY = 1,  // every cell empty or blank: skipped
    ROW_ZERO = 2,   // quantity 0: skipped
    ROW_FAILS = 3,  // cannot print: why says why
};

// One row's verdict.
struct row_verdict {
    uint32_t state;      // row_state
    int32_t labels;      // labels it prints; 0 when skipped, and when its quantity is at fault
    bool blank_quantity; // its quantity cell is blank, so it prints once
    bool quantity_fault; // its quantity cannot be counted
    bool cells_shifted;  // it has cells past the header, so its cells are not under their headers
    char why[256];       // why it cannot print, the row not named ("" when it can): the first of its
                         // faults (cells past the header, which is then its only one; its
                         // quantity; each element of its layout that cannot be laid out)
    char note[256];      // what it prints without, when it prints ("" for nothing): the first of its
                         // notes (each cell the template prints left empty, each text's words its
                         // lines cannot hold)
};

// The verdict on a whole job. `why` holds the first refusal's words without the row's number, the
// option that gave the run, or the language, which each program words as it names them. Its
// words and a row's quote the sheet's names and cells marked (words_mark): a program shows them
// through words_line.
struct job_verdict {
    uint32_t stop;           // verdict_stop
    char why[1024];          // "" when the job prints
    int32_t row;             // VERDICT_ROWS: the first row that cannot print; else -1
    const char* role;        // VERDICT_COLUMNS: the role ("name", "price", "barcode") no header names
    bool wider_line_takes;   // VERDICT_PRINTER: a Brother QL line of the longest length would take the label
    bool wider_than_printer; // VERDICT_PRINTER: the label is wider than the printer takes
    bool rows_walked;        // the rows were looked at (not after a refusal of the columns or the run)
    int32_t printing_rows;   // rows of the run that are not skipped: they print or cannot
    int32_t failing_rows;    // rows that cannot print
    int32_t quantity_rows;   // of those, rows whose quantity is at fault
    quantity_count count;    // labels of the rows that count (past the limit too) and the rows skipped
    bool past_limit;         // those labels are more than one job takes, whatever else stops it
};

// Told each finding as the walk reaches it, in the verdict's order: refusals of the job as a whole
// with row -1 and stop their verdict_stop, a row's faults and notes with its row and stop
// VERDICT_ROWS (a note with `fault` false). A row may give a fault for its quantity and one for
// each element of its layout that cannot be laid out, and a row that prints a note for each cell
// it leaves empty; it counts once. The words are the verdict's (see job_verdict).
typedef void (*verdict_listener)(void* user, int32_t row, uint32_t stop, bool fault, const char* why);

// Decides the verdict on the job; `listen` (may be NULL) hears every finding. A NULL request, model
// or table, or a negative first row or row count, gives VERDICT_RUN with words for them.
void verdict_decide(const job_request* request, job_verdict* out, verdict_listener listen, void* user);

// Decides the verdict as verdict_decide does and hands out the plan the writers print by: the
// rows that print, in order, with their labels, when the verdict is to print; else no row.
void verdict_plan(const job_request* request, job_verdict* out, job_plan* plan);

// What the job makes of one row of the table: skipped, printed (with its labels and any note), or
// refused with why. The row must be inside the table.
void verdict_row(const job_request* request, int32_t row, row_verdict* out);
