// Where the labels come from: the built-in sample, a spreadsheet the user opens, or one label
// typed into three fields; switching between them without losing the file's table; the label
// model for the chosen stock, printer and template, and the job settings of the source.
// Showing the choices is the window's; whether the job prints is job_checks.h's; rendering and
// printing are the preview's and actions'.
#pragma once

#include "app/app_state.h"
#include "engine/job.h"
#include "engine/label_model.h"

// The typed fields of the one-label source, in the order the window shows them.
enum app_field : int {
    APP_FIELD_NAME = 0,
    APP_FIELD_PRICE = 1,
    APP_FIELD_BARCODE = 2,
    APP_FIELD_COUNT = 3,
};

// The typed text of the field (an app_field).
const char* app_typed_field(const app_state* state, int field);

// --- Filling the current table ---

// The twenty-row sample as the current table, named "shop.csv (sample)", with a status line.
// Nothing changes when it cannot be parsed. The row and the preview are the caller's.
void app_load_sample_csv(app_state* state);

// A spreadsheet file as the current table, in the file source, at row 0, with a status line;
// the table set aside for the one-label source is dropped. A file that cannot be read leaves
// everything as it was and says why; false then.
bool app_open_csv(app_state* state, const char* path);

// The same, but a file that cannot be read leaves the status line too, with why in why (the
// reader's words); false then.
bool app_read_csv(app_state* state, const char* path, char* why, size_t why_size);

// The one-label table from the typed fields as the current table, at row 0.
void app_rebuild_one_label_table(app_state* state);

// Switches to the source (an app_source) when it differs from the current one, keeping the
// file table and its row aside while one label is shown and bringing them back (or the sample
// at its first row) after.
void app_switch_source(app_state* state, uint32_t source);

// Which typed fields the one-label source shows: those whose column the current label model
// reads; all three when the model cannot be built.
void app_one_label_fields(const app_state* state, bool shown[APP_FIELD_COUNT]);

// --- Labels ---

// The label model of the chosen stock, printer and template over the current table's header.
// False when a choice is missing or the template cannot be built. Whether the printer takes the
// label is the job's verdict (job_checks.h).
bool app_build_label_model(const app_state* state, label_model* model);

// The job settings of the current source: in the file source, the quantity column by its index.
void app_make_job_options(job_options* options, const app_state* state);

// True when a barcode of the model would print nothing for the row of the current table.
bool app_barcode_missing(const app_state* state, const label_model* model, int32_t row);
