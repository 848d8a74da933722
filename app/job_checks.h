// The checks a job passes before the program prints, saves or reports it, as the console tool
// makes them: the printer is wide enough for the stock, every column the template prints is in
// the header, the printer takes the label, the quantities count within the limits, and every
// printing row lays out, with the row that stops a job and why. Each says why in words for the
// status line, the header and the print sheet.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/app_state.h"
#include "engine/job.h"
#include "engine/label_model.h"

// False with the reason in msg (may be null) when the model would print a template's
// placeholder: no column of the current table holds a name, price or barcode it prints.
bool app_check_columns(const app_state* state, const label_model* model, char* msg, size_t msg_size);

// False with the reason in msg when app_check_columns fails or the printer's language refuses
// the label (its size, the Brother QL line and media); msg may be null.
bool app_check_job(const app_state* state, const label_model* model, char* msg, size_t msg_size);

// False with the reason in msg (may be null) when the stock is wider than the printer takes,
// naming both by the catalogs' short names and with their widths.
bool app_check_stock(const app_state* state, char* msg, size_t msg_size);

// Counts the labels of the current table by its quantity column when the table, the column or the
// source changed since they were last counted, and keeps the count in the state for the frames
// after: a frame then costs the same for any number of rows.
void app_keep_label_count(app_state* state);

// What counting the current table's labels by the quantity rules finds: the kept count while it
// is of the same table, column and source, else counted afresh.
void app_label_count_of(const app_state* state, app_label_count* out);

// The labels the current table prints by the quantity rules; 0 with why in msg (may be null)
// in the window's words: the row and cell of a quantity that cannot be counted, a job over the
// limit and what to do about it, or nothing to print.
int32_t app_count_job(const app_state* state, char* msg, size_t msg_size);

// The labels of the job Print sends, once the console tool's checks pass, the labels count within
// the limits and every printing row lays out; else 0 after saying why in the status line, after
// lead.
int32_t app_job_labels(app_state* state, const label_model* model, const char* lead);
