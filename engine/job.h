// Printer jobs: the per-job settings, what each printer language takes of a label, the plan a job
// prints by, the choice of writer by printer language, and building a whole job in memory. The
// languages' bytes are their writers' (zpl.h, tspl.h, brother_ql.h, dymo.h); whether a job prints,
// and its plan, are verdict.h's; sending a job to a file or a queue is spool.h's.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "byte_buffer.h"
#include "csv.h"
#include "errors.h"
#include "label_model.h"

// Per-job settings, filled by the caller; a NULL pointer means all defaults, one label a row.
struct job_options {
    int32_t copies;               // labels a row without a quantity column; below 1 means 1
    const char* quantity_column;  // header of the per-row quantity column; NULL for none; borrowed
    int32_t media_width_mm;       // Brother QL: media width; below 1 derives it from line_bytes
    int32_t media_length_mm;      // Brother QL: die-cut label length; below 1 is continuous tape
    int32_t line_bytes;           // Brother QL: bytes per raster line; below 1 means 90, at most 162
    int32_t feed_margin_dots;     // Brother QL: feed margin; below 1 means 35
    bool quantity_by_index;       // the quantity column is quantity_index, not quantity_column's
    int32_t quantity_index;       // name: a column chosen among headers that may repeat its name
};

// A job that prints holds at most 5000 labels, so as many rows.
enum { JOB_PLAN_MAX_ROWS = 5000 };

// A row of a job that prints, and its labels (1 to 500).
struct job_plan_row {
    int32_t row;
    int32_t labels;
};

// What a job prints, in order: the rows that print and their labels, as the verdict on the job
// decided them (verdict.h). The writers print exactly these; nothing else decides a row.
struct job_plan {
    int32_t count;
    job_plan_row rows[JOB_PLAN_MAX_ROWS];
};

// --- Checking ---

// What the language's writer refuses before it looks at any row, with the reason in msg: a
// label whose raster cannot be made (outside 1 x 1 to 32768 x 65535 dots), and the language's
// own limits (Brother QL: the line length, the media and feed margin its header holds, media
// narrower or shorter than the label, a label wider than the line; DYMO: a line of more than
// 255 bytes, a length outside 1 to 65,534 dots). 0; 1 for a NULL model or an unknown language;
// 2 with a message.
engine_error job_check(uint32_t language, const label_model* model, const job_options* options, char* msg,
                       size_t msg_size);

// --- Jobs ---
// A job covers the data rows first_row .. first_row + row_count - 1 (0-based; rows past the
// table's end are left out), printed as the verdict on it plans them; `language` is a
// printer_lang. A job that the verdict refuses is not written at all: 2, and nothing of it is made.

// The extension of the language's job files, without its dot: "zpl", "tspl", "bin" (Brother
// QL) or "dymo"; NULL for an unknown language.
const char* job_file_extension(uint32_t language);

// Writes the job to a stream open for writing bytes. 1 for a NULL model, table or stream, a
// negative first row or row count, or an unknown language; 2 for a job the verdict refuses; else
// the writer's result, or 4 when the stream did not take every byte. After a failure part of the
// job may be on the stream.
engine_error job_write(uint32_t language, const label_model* model, const csv_table* table, int32_t first_row,
                       int32_t row_count, const job_options* options, FILE* stream);
engine_error job_write_plain(uint32_t language, const label_model* model, const csv_table* table, int32_t first_row,
                             int32_t row_count, FILE* stream);

// Writes the plan's labels through a sink, as they are made: peak memory is one label's. 1 for a
// NULL argument or an unknown language; else as job_write. The sink's `written` counts the job's
// bytes.
engine_error job_write_plan(uint32_t language, const label_model* model, const csv_table* table, const job_plan* plan,
                            const job_options* options, byte_sink* sink);

// Builds the same bytes in memory, in one block allocated once where the language's job size is
// known ahead (TSPL, Brother QL). On success *data is a heap block of *length bytes that the
// caller releases with free(). 1 for a NULL out-pointer, 3 when memory runs out, else as
// job_write; nothing is handed out on failure.
engine_error job_build(uint32_t language, const label_model* model, const csv_table* table, int32_t first_row,
                       int32_t row_count, const job_options* options, uint8_t** data, size_t* length);
engine_error job_build_plain(uint32_t language, const label_model* model, const csv_table* table, int32_t first_row,
                             int32_t row_count, uint8_t** data, size_t* length);

// --- For the writers ---

// Prints one data row as `labels` labels (at least 1); 0 or a failure code.
typedef engine_error (*job_row_printer)(void* writer, int32_t row, int32_t labels);

// Hands each row of the plan, in order, to `print`: the first failure of `print`, else 0.
engine_error job_plan_each(const job_plan* plan, job_row_printer print, void* writer);

// The check every language shares: the label's raster can be made.
engine_error job_check_label_size(const label_model* model, char* msg, size_t msg_size);

// The labels of the plan.
int64_t job_plan_labels(const job_plan* plan);
