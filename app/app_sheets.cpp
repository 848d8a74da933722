// The print sheet and the problem dialog.
#include "app/app_sheets.h"

#include "app/data_source.h"
#include "app/job_actions.h"
#include "app/job_checks.h"
#include "app/preview.h"
#include "app/problem_report.h"
#include "app/shown_text.h"
#include "app/ui_parts.h"
#include "engine/catalog.h"
#include "engine/quantity.h"
#include "qel/qel.h"

namespace {

// Formats into the frame's arena with one decimal for each side: a 50 by 30 mm stock reads
// "<description>, 50.0 × 30.0 mm".
const char* stock_text(qel_context* ctx, const stock_def* stock)
{
    return qel_arena_sprintf(ctx, "%s, %.1f \u00D7 %.1f mm", stock->description, (double)stock->width_mm,
                             (double)stock->height_mm);
}

void muted_count(qel_context* ctx, int32_t n, const char* what)
{
    // A zero or negative count draws nothing; 1 reads "1 row …", and 3 reads "3 rows …".
    if (n > 0) qel_text_muted(ctx, qel_arena_sprintf(ctx, "%d row%s %s", n, app_plural(n), what));
}

// "One each" and every header of the sheet, item c + 1 for column c.
void quantity_choice(qel_context* ctx, app_state* state)
{
    const int32_t columns = state->table.columns;
    const char** items = (const char**)qel_arena_alloc(ctx, ((size_t)columns + 1) * sizeof(const char*));
    items[0] = "One each";
    for (int32_t c = 0; c < columns; c++) items[c + 1] = state->table.header[c];
    const int32_t in_use = state->quantity_column;
    // Item c + 1 stands for column c, so column 2 is item 3; -1, or any column past the sheet's
    // last, selects "One each" at item 0.
    int32_t chosen = in_use >= 0 && in_use < columns ? in_use + 1 : 0;
    app_column_begin(ctx, 4);
    qel_text_muted(ctx, "Quantity column");
    // Applied only for an item in range that names a column other than the one in use; item 0 sets
    // -1, which means no quantity column, and the preview is forgotten after either change.
    if (app_choice(ctx, "qty", items, columns + 1, &chosen) && chosen >= 0 && chosen <= columns &&
        chosen - 1 != in_use) {
        state->quantity_column = chosen - 1;
        app_preview_forget(state);
    }
    qel_container_end(ctx);
}

const char* labels_text(qel_context* ctx, const app_state* state, const app_label_count* count)
{
    // The one-label source reads as one label whatever the count holds; for a file, 12 labels from
    // 5 rows read "12 from 5 rows", with the limit added when the count passed it.
    if (state->source == APP_SOURCE_ONE_LABEL) return "1, the one you typed";
    const int64_t labels = count->labels;
    if (labels < 1) return "none";
    const int32_t rows = count->rows;
    const char* counted = qel_arena_sprintf(ctx, "%lld from %d row%s", (long long)labels, rows, app_plural(rows));
    if (!count->past_limit) return counted;
    return qel_arena_sprintf(ctx, "%s; %d is the limit", counted, (int)QUANTITY_MAX_PER_JOB);
}

const char* print_label(qel_context* ctx, app_state* state, const app_label_count* count)
{
    // All three texts end in the same ###print-job, so the button keeps one id as its words
    // change. A total equal to the row count shows only the number, as in "Print 5"; 7 labels from
    // 5 rows read "Print 7 labels".
    const int32_t total = app_label_total(state);
    if (total < 1) return "Print###print-job";
    if (total == count->rows) return qel_arena_sprintf(ctx, "Print %d###print-job", total);
    return qel_arena_sprintf(ctx, "Print %d label%s###print-job", total, app_plural(total));
}

void sheet_footer(qel_context* ctx, app_state* state, const app_label_count* count)
{
    qel_divider(ctx);
    app_spread_row_begin(ctx, 8, QEL_JUSTIFY_END);
    if (app_small_button(ctx, "Print came out wrong?", QEL_BUTTON_AUTO, false)) {
        state->print_sheet_open = 0;
        app_report_problem(state);
    }
    if (app_small_button(ctx, "Cancel", QEL_BUTTON_AUTO, false)) state->print_sheet_open = 0;
    // One answer of the gate disables whichever primary button is drawn, Print or Save job.
    const bool cannot_print = !app_can_print(state);
    // With a queue found, the job goes to it; with none, the only way out is saving the job to a
    // file, and the sheet is shut before the chooser opens.
    if (state->queue_count > 0) {
        if (app_small_button(ctx, print_label(ctx, state, count), QEL_BUTTON_PRIMARY, cannot_print)) app_print(state);
        // As wide as its longest label, so that the buttons before it stay as its count changes.
        app_keep_width_of(ctx, qel_arena_sprintf(ctx, "Print %d labels", (int)QUANTITY_MAX_PER_JOB));
    } else if (app_small_button(ctx, "Save job\u2026###save-job", QEL_BUTTON_PRIMARY, cannot_print)) {
        state->print_sheet_open = 0;
        app_save_job(state, app_ui_choose_file, nullptr);
    }
    qel_container_end(ctx);
}

void print_sheet_body(qel_context* ctx, app_state* state)
{
    app_label_count count;
    app_count_labels(state, &count);
    const stock_def* stock = catalog_stock_at(state->stock);
    // The queue index is checked against the count before it names a slot; an index past the list
    // reads "none found".
    const bool queue = state->queue_count > 0 && state->queue < (uint32_t)state->queue_count;
    app_column_begin(ctx, 10);
    app_caption_row(ctx, "Printer", catalog_printer_at(state->printer)->description);
    app_caption_row(ctx, "Queue", queue ? state->queue_names[state->queue] : "none found");
    app_caption_row(ctx, "Label", stock_text(ctx, stock));
    app_caption_row(ctx, "Template", catalog_layout_description(state->layout));
    qel_container_end(ctx);
    // The quantity column is offered only for a loaded file that has at least one column.
    if (state->source == APP_SOURCE_FILE && state->loaded && state->table.columns > 0) quantity_choice(ctx, state);
    app_caption_row(ctx, "Labels", labels_text(ctx, state, &count));
    char why[APP_STATUS_SIZE];
    // The gate writes its reason into why, and the alert shows it only when the gate refuses.
    if (!app_print_gate(state, why, sizeof why)) {
        qel_alert_opts o = {};
        o.text = app_shown_text(ctx, why);
        o.kind = QEL_SEMANTIC_DANGER;
        qel_alert(ctx, "This cannot be printed yet", &o);
    }
    // Each of these lines shows only when its count is above zero.
    muted_count(ctx, count.empty, "with every cell empty left out");
    muted_count(ctx, count.skipped, "with quantity 0 left out");
    muted_count(ctx, count.once, "with no quantity print once");
    if (state->queue_count == 0)
        qel_text_muted(ctx, "No printer queue on this machine. Choose one on the left, or save the job and copy the "
                            "bytes to the printer.");
    sheet_footer(ctx, state, &count);
}

void copy_row(qel_context* ctx, const char* caption, const char* id, const char* text)
{
    // The caption sits at one end and the copy button at the other; the row shows the caption, not
    // the text the button copies.
    app_spread_row_begin(ctx, 8, QEL_JUSTIFY_BETWEEN);
    qel_text_muted(ctx, caption);
    qel_copy_button(ctx, id, text);
    qel_container_end(ctx);
}

}  // namespace

void app_print_sheet(qel_context* ctx, app_state* state)
{
    qel_side_sheet_options o = {};
    o.side = QEL_SHEET_RIGHT;
    o.size = 420;
    // Both titles end in ###print-sheet, so switching the source keeps the same sheet under a new
    // title.
    const char* title = state->source == APP_SOURCE_ONE_LABEL ? "Print this label###print-sheet"
                                                              : "Print labels###print-sheet";
    // A false begin means the sheet is not shown: nothing is drawn and qel_side_sheet_end is not
    // called for it.
    if (!qel_side_sheet_begin(ctx, title, &state->print_sheet_open, &o)) return;
    print_sheet_body(ctx, state);
    qel_side_sheet_end(ctx);
}

void app_problem_dialog(qel_context* ctx, app_state* state)
{
    qel_dialog_options o = {};
    o.description = "Nothing has been sent. These are the facts, and the printer job is written to disk.";
    o.width = 520;
    // As with the sheet, a closed dialog returns before any content or end call.
    if (!qel_dialog_begin(ctx, "Print came out wrong?", &state->problem_dialog_open, &o)) return;
    const int64_t labels = state->report_labels;
    app_column_begin(ctx, 10);
    app_caption_row(ctx, "Printer", catalog_printer_at(state->printer)->description);
    app_caption_row(ctx, "Stock", stock_text(ctx, catalog_stock_at(state->stock)));
    app_caption_row(ctx, "Template", catalog_layout_description(state->layout));
    // The label count is from the last report, with its plural: one reads "1 label", zero "0
    // labels".
    app_caption_row(ctx, "Tagmoor", qel_arena_sprintf(ctx, "%s, %lld label%s", APP_VERSION, (long long)labels,
                                                      app_plural(labels)));
    qel_divider(ctx);
    app_caption_row(ctx, "Job file", app_path_file_name(state->report.job_path));
    copy_row(ctx, "Copy the message to send by hand", "copy-body", state->report.body);
    copy_row(ctx, "Copy the job file path", "copy-path", state->report.job_path);
    qel_container_end(ctx);
    qel_dialog_footer_begin(ctx);
    if (app_small_button(ctx, "Close", QEL_BUTTON_PRIMARY, false)) state->problem_dialog_open = 0;
    qel_dialog_footer_end(ctx);
    qel_dialog_end(ctx);
}
