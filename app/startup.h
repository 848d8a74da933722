// Everything the program does before its window opens: the state's first values, the catalog
// defaults, the print queues, the sample, and the command line read and applied. The window,
// its frame loop and what follows are app_main's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/app_state.h"
#include "qel/app.h"

// --- Records ---

enum {
    APP_EXIT_OK = 0,
    APP_EXIT_FAILED = 1,  // no state or no window
    APP_EXIT_USAGE = 2,   // a bad command line
};

// The command line as read. Strings point into the words and are not copied; a word not given
// is null (flags and numbers 0).
struct app_command_line {
    uint8_t print_sheet;  // --print-sheet: the print sheet is open in the first frame
    uint8_t report;       // --report: a problem report before the window
    uint8_t one;          // --one: the one-label source
    const char* demo;     // a spreadsheet in place of the sample
    const char* size;     // a stock id
    const char* layout;   // a template id
    uint32_t zoom;        // 0 Fit, 1 1:1, 2 2x, 3 3x
    const char* row;      // the first data row shown, 0-based: a whole number as typed
    const char* name;     // the typed fields
    const char* price;
    const char* barcode;
};

// --- Starting ---

// Allocates the state and does every step before the window: 0 with *out the state, else the
// exit code (1 without memory, 2 for a bad command line after its line is shown by
// app_show_start_error, on one line with what it quotes escaped) with nothing left allocated.
int app_start(int argc, char** argv, app_state** out);

// The same but for the print queues, which the program lists once its first frame is on the
// screen: the spooler's first use holds up a start under Wine by some 50 ms.
int app_start_unlisted(int argc, char** argv, app_state** out);

// What lists the machine's print queues, as spool_list_queues does; null puts the spooler back.
typedef int (*app_queue_lister)(void* user, char (*names)[SPOOL_NAME_SIZE], int max);
void app_set_queue_lister(app_queue_lister list, void* user);

// Lists the machine's print queues into the state (at most 32), keeping the chosen queue while
// it is still listed, else choosing the system's default queue when it is listed.
void app_list_queues(app_state* state);

// Chooses the listed queue of that name; false, with the choice as it was, when none is.
bool app_choose_queue(app_state* state, const char* name);

// The window the program opens: its title, first size and least size.
void app_window_config(qel_app_config* config);

// --- The command line ---

// Reads the words from argv[1] on. 0, or 2 with the line for the error stream in msg, worded as
// the console tool words it: a word that is no option's value is "one word too many", a word
// that begins with a dash and is no option is an "unknown option", an option as the last word or
// before an option or "--" "needs a value", and --zoom and --row take whole numbers written out
// (an optional sign and decimal digits), --zoom only 0 to 3. A repeated option keeps its last
// value.
int app_command_line_read(int argc, char** argv, app_command_line* line, char* msg, size_t msg_size);

// Applies what was read, in the program's order: stock, template, zoom, spreadsheet, row,
// report, typed fields and last the one-label source. 0, or 2 with the line in msg, and the
// state then half made, when the catalog has no such stock or template (checked before the
// spreadsheet is read), the spreadsheet named cannot be read ("shop.csv: " and the reader's
// words) or the row is none of the data rows of the spreadsheet then loaded.
int app_command_line_apply(app_state* state, const app_command_line* line, char* msg, size_t msg_size);
