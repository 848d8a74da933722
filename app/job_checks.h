// The verdict on the job the window would send, as the console tool reaches it (the engine's
// verdict.h decides it), kept while the table and the choices stay, and the window's words for
// it: the header's reason Print is off, the print sheet's alert, and the line an action leaves
// when it cannot send its job.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/app_state.h"
#include "engine/job.h"
#include "engine/label_model.h"
#include "engine/verdict.h"

// The job of the current table over the model: every row, with the job settings of the source
// (app_make_job_options) in *options, which the request points to.
void app_job_request(const app_state* state, const label_model* model, job_options* options, job_request* request);

// The verdict on the current job, decided again only when the table, the source, the quantity
// column, the stock, the template or the printer changed since it was last decided: a frame then
// costs the same for any number of rows.
const app_verdict* app_keep_verdict(app_state* state);

// Whether the current source can print, else why not in the window's words in msg (may be null):
// a table is loaded and the verdict is to print; in the one-label source, something is typed and
// every barcode the label prints has a value.
bool app_print_gate(app_state* state, char* msg, size_t msg_size);

// The gate without its words.
bool app_can_print(app_state* state);

// True when only the counts of the file's quantity column stop the job: the print sheet, where
// that column is chosen, is then the way to a job that prints.
bool app_print_sheet_mends(app_state* state);

// The labels of the current job as the header and the print sheet count them, from the verdict:
// none while a row's quantity cannot be counted; the sheet's rows and what its rows left out.
struct app_label_count {
    int64_t labels;
    bool past_limit;  // more than one job takes
    int32_t rows, skipped, once, empty;
};
void app_count_labels(app_state* state, app_label_count* count);

// The labels a print sends: 1 in the one-label source, else the count while it is within the
// job's limit; 0 when there is none.
int32_t app_label_total(app_state* state);

// The labels of the job an action sends when the verdict is to print; else 0 after saying why in
// the status line, after lead (a text that lasts), with the row stepper on the first row that
// cannot print.
int32_t app_job_labels(app_state* state, const char* lead);

// Every fault of a row of the current table laid out by the model, as the verdict tells them,
// "; " between them, into out; "" when it has none. Faults past a status line's room are cut at a
// whole character and marked "…".
void app_row_faults(const app_state* state, const label_model* model, int32_t row, char* out, size_t out_size);

// The window whose fonts the words are fitted to from now on (shown_text.h). A line about the
// job that stands, worded before there was one, is worded again.
void app_words_fit(app_state* state, qel_context* window);
