// The console tool's command line and the steps every command shares: reading the words into
// one options record, the usage text, the streams the tool's own lines go to, loading the table
// and resolving the label model. Each step prints its own reason on failure; exit codes and
// output lines are left to the commands.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/csv.h"
#include "engine/errors.h"
#include "engine/job.h"
#include "engine/label_model.h"
#include "engine/words.h"

// The most values a command takes (barcode its one).
enum { CLI_MAX_POSITIONAL = 1 };

// One run's options. The strings point into the command line and are not copied.
struct cli_options {
    const char* csv;
    const char* out;  // --out, or the --dry-run file
    const char* queue;
    const char* size;    // default "2x1"
    const char* layout;  // default "price"
    const char* printer;
    const char* proto;
    const char* media;  // "WxL", read when the job options are made
    const char* sym;
    const char* quantity_column;
    const char* module;  // --module as typed, read when the model is resolved
    int32_t copies;
    int32_t dpi;
    int32_t row;
    int32_t row_given;
    int32_t rows_first;
    int32_t rows_count;
    int32_t rows_given;
    const char* positional[CLI_MAX_POSITIONAL];
    int32_t positional_count;
    int32_t dry_run;
};

// --- The command line ---

// The usage text, every line ended by a line feed.
void cli_print_usage(FILE* out);

// One line on `out`: the prefix, the line the message makes (words_line) and a line feed. Every
// line the tool writes but its usage goes through here: the words the message marks are shown in
// their place with what they hide named at the line's end, and its control characters, separators
// and bidirectional controls escaped, so that it stays one line that cannot drive the terminal.
[[gnu::format(ENGINE_PRINTF, 3, 4)]] void cli_line(FILE* out, const char* prefix, const char* fmt, ...);

// A person's word that a line quotes (a path, a word of the command line, a queue's name), marked
// for it into out (words_mark, cut past WORDS_PATH_BYTES) with the subject that names what it
// hides ("it", "the name"); out_size WORDS_PATH_SIZE holds any. Returns out.
const char* cli_word(char* out, size_t out_size, const char* subject, const char* word);

// One error line on cli_error_stream: "tagmoor: " and the message, as cli_line writes them.
[[gnu::format(ENGINE_PRINTF, 1, 2)]] void cli_error(const char* fmt, ...);

// Where the tool's errors and notes go: the error stream, or the standard output once
// cli_lines_beside has been told of an output written to the error stream.
FILE* cli_error_stream();

// Keeps the tool's errors and notes out of an output named `out`: while it is the error stream
// (file_standard_stream), they go to the standard output.
void cli_lines_beside(const char* out);

// true when the standard output and the error stream are open; false after saying which is
// closed, on the error stream when that is open (a closed error stream is not said: the output
// may be carrying a job).
bool cli_streams_open();

// Why a write failed, from errno, in the system's words but where they say little: a pipe
// whose reader has gone is "the program reading it closed it".
const char* cli_write_reason(int reason);

// Flushes the standard output at the end of a run: true when every line the run printed was
// written, on it and on the error stream; false after saying why the output failed, where the
// errors go.
bool cli_output_written();

// Reads the words from argv[2] on into the record (defaults first) for the command argv[1]; words
// after "--" are values however they begin, and before it no option's value is one of the tool's
// own words (an option, -h, --help, -V, --version or "--"). Each command takes the words it uses:
// barcode its value, and the options of its own that the usage text lists with those of the
// model and the job where it lays a label out; sizes, printers, layouts and version take none.
// 1 when all were read. 0 after naming the word that stops it (an unknown option, an option the
// command does not take, an option without its value, a value more than the command takes), when
// the caller shows the usage. -1 after saying what an option takes that its value is not: numbers
// are whole (--module decimal), read to the end and in their range, which the line names, quoting
// the value as typed.
int cli_parse_options(int argc, char** argv, cli_options* options);

// "code128", "ean13" or "upca": 1 and the barcode_symbology in *out; 0 otherwise.
int cli_symbology_parse(const char* id, uint32_t* out);

// The job settings of the options: copies, the quantity column and the Brother media.
job_options cli_job_options(const cli_options* options);

// --- Steps shared by the commands (each prints its reason and returns 0 on failure) ---

// Reads --csv into the table, which the caller frees in every case.
int cli_load_csv(const cli_options* options, csv_table* table);

// Builds the label model for the stock, printer, resolution, language and template of the
// options over the table's header, and hands out the printer language. A --module under one dot
// at the resolution is refused; 0 keeps the template's width.
int cli_resolve_model(const cli_options* options, label_model* model, const csv_table* table, uint32_t* out_lang);
