// The kept verdict and the window's words for it.
#include "app/job_checks.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/data_source.h"
#include "app/shown_text.h"
#include "engine/catalog.h"
#include "engine/quantity.h"
#include "engine/words.h"

void app_job_request(const app_state* state, const label_model* model, job_options* options, job_request* request)
{
    app_make_job_options(options, state);
    const printer_def* printer = catalog_printer_at(state->printer);
    *request = {printer->language, model, &state->table, state->shown_name, 0, state->table.rows, options,
                printer->max_width_mm};
}

static bool verdict_holds(const app_state* state, const app_verdict* v)
{
    return v->kept && v->table_serial == state->table_serial && v->source == state->source &&
           v->quantity_column == state->quantity_column && v->stock == state->stock && v->layout == state->layout &&
           v->printer == state->printer;
}

// Adds a fault's words to those of its row, "; " between them. Words past the row's room are cut
// at a whole character and marked as a message is, so that no fault is left out unmarked.
static void join_fault(char (&joined)[APP_STATUS_SIZE], const char* why)
{
    if (!joined[0]) return engine_message(joined, sizeof joined, "%s", why);
    char before[APP_STATUS_SIZE];
    memcpy(before, joined, sizeof before);
    engine_message(joined, sizeof joined, "%s; %s", before, why);
}

// Keeps the first rows that cannot print, each once with every fault the verdict's walk tells of
// it.
static void name_row(void* user, int32_t row, uint32_t, bool fault, const char* why)
{
    auto* v = (app_verdict*)user;
    if (!fault || row < 0) return;
    if (v->named == 0 || v->named_rows[v->named - 1] != row) {
        if (v->named == APP_ROWS_NAMED) return;
        v->named_rows[v->named] = row;
        v->named_why[v->named][0] = '\0';
        v->named++;
    }
    // Each fault's line with what its own words hide, before the next fault's words.
    char line[APP_STATUS_SIZE];
    words_line(line, sizeof line, why);
    join_fault(v->named_why[v->named - 1], line);
}

void app_row_faults(const app_state* state, const label_model* model, int32_t row, char* out, size_t out_size)
{
    job_options options;
    job_request request;
    app_job_request(state, model, &options, &request);
    request.first_row = row;
    request.row_count = 1;
    app_verdict named = {};
    verdict_decide(&request, &named.verdict, name_row, &named);
    app_copy_text(out, out_size, named.named > 0 ? named.named_why[0] : "");
}

const app_verdict* app_keep_verdict(app_state* state)
{
    app_verdict* v = &state->verdict;
    if (verdict_holds(state, v)) return v;
    const uint32_t decisions = v->decisions;
    *v = {};
    v->kept = 1;
    v->table_serial = state->table_serial;
    v->source = state->source;
    v->quantity_column = state->quantity_column;
    v->stock = state->stock;
    v->layout = state->layout;
    v->printer = state->printer;
    v->decisions = decisions;
    label_model model;
    v->model_built = state->loaded && app_build_label_model(state, &model);
    if (!v->model_built) return v;
    job_options options;
    job_request request;
    app_job_request(state, &model, &options, &request);
    verdict_decide(&request, &v->verdict, name_row, v);
    v->decisions++;
    return v;
}

// --- The window's words ---

// What a sentence calls a catalog row: a stock by its description before the first comma ("A4
// sheet"), a printer by its model, without the maker before it or the resolution after it
// ("LabelWriter 450").
static void short_name(const char* description, bool model, char* out, size_t out_size)
{
    const char* start = description;
    const char* end = strstr(description, model ? " (" : ",");
    if (!end) end = description + strlen(description);
    const char* space = model ? (const char*)memchr(description, ' ', (size_t)(end - description)) : nullptr;
    if (space) start = space + 1;
    snprintf(out, out_size, "%.*s", (int)(end - start), start);
}

// A width of the catalogs as a sentence gives it: "63.5 mm", "62 mm".
static void width_text(float mm, char* out, size_t out_size)
{
    snprintf(out, out_size, "%.1f", (double)mm);
    const size_t n = strlen(out);
    if (n > 2 && strcmp(out + n - 2, ".0") == 0) out[n - 2] = '\0';
}

// The stock and the printer by their catalogs' short names, with their widths.
static void stock_words(const app_state* state, char* msg, size_t msg_size)
{
    const stock_def* stock = catalog_stock_at(state->stock);
    const printer_def* printer = catalog_printer_at(state->printer);
    char stock_name[128], printer_name[128], stock_width[32], printer_width[32];
    short_name(stock->description, false, stock_name, sizeof stock_name);
    short_name(printer->description, true, printer_name, sizeof printer_name);
    width_text(stock->width_mm, stock_width, sizeof stock_width);
    width_text(printer->max_width_mm, printer_width, sizeof printer_width);
    engine_message(msg, msg_size, "%s (%s mm) is wider than the %s takes (%s mm).", stock_name, stock_width,
                   printer_name, printer_width);
}

// Rows that cannot print, counted among the rows that print as check counts them: the first
// named with every fault of it, and the next few after it, whole, with how many more there are.
static void rows_words(const app_state* state, const app_verdict* v, char* msg, size_t msg_size)
{
    enum { NAMES_ROOM = 400 };
    const job_verdict& j = v->verdict;
    const char* first = v->named > 0 ? v->named_why[0] : j.why;
    if (state->source == APP_SOURCE_ONE_LABEL) return engine_message(msg, msg_size, "This label cannot print: %s.", first);
    char names[NAMES_ROOM] = "";
    size_t used = 0;
    int32_t named = 0;
    for (; named < v->named; named++) {
        // The rows as the stepper counts them.
        char name[APP_STATUS_SIZE + 32];
        snprintf(name, sizeof name, " Row %d: %s.", v->named_rows[named] + 1, v->named_why[named]);
        // Whole names only, so that the count of the rest is never cut off; the first always, cut
        // and marked when it alone is too long.
        if (used + strlen(name) >= sizeof names && named > 0) break;
        engine_message(names + used, sizeof names - used, "%s", name);
        used += strlen(names + used);
    }
    char more[64] = "";
    if (j.failing_rows > named) snprintf(more, sizeof more, " %d more after these.", j.failing_rows - named);
    engine_message(msg, msg_size, "%d row%s of %d cannot print.%s%s", j.failing_rows, app_plural(j.failing_rows),
                   j.printing_rows, names, more);
}

// Why no column holds the role: the sheet's own headers, each shown one that hides a character
// marked for the line to name it, and every name the template takes, so that the shop knows what
// to call its column.
static void columns_words(const app_state* state, const char* role, char* msg, size_t msg_size)
{
    const csv_table& table = state->table;
    char headers[200], names[200];
    const int32_t looked = app_name_list(state->window, table.header, table.columns, true, " and ", 120, headers,
                                         sizeof headers);
    std::string hidden;
    for (int32_t c = 0; c < looked; c++) {
        // Each header as the list shows it, cut as a quote is.
        char header[WORDS_QUOTE_SIZE], marked[WORDS_QUOTE_SIZE];
        words_plain(header, sizeof header, table.header[c], ENGINE_QUOTE_BYTES);
        if (app_text_drawn(state->window, header))
            hidden += words_mark_unshown(marked, sizeof marked, "", table.header[c], ENGINE_QUOTE_BYTES);
    }
    const char* const* synonyms = layout_role_synonyms(role);
    int32_t count = 0;
    while (synonyms && synonyms[count]) count++;
    app_name_list(state->window, synonyms, count, false, " or ", 0, names, sizeof names);
    engine_message(msg, msg_size,
                   "No column of %s holds the %s: its headers are %s%s. The template looks for a header named %s. "
                   "Rename the sheet's %s column to one of them and it prints.",
                   state->shown_name, role, headers, hidden.c_str(), names, role);
}

// Why the verdict refuses the job, as the window says it.
static void verdict_words(const app_state* state, const app_verdict* v, char* msg, size_t msg_size)
{
    const job_verdict& j = v->verdict;
    const bool one_label = state->source == APP_SOURCE_ONE_LABEL;
    switch (j.stop) {
    case VERDICT_COLUMNS:
        return columns_words(state, j.role, msg, msg_size);
    case VERDICT_PRINTER:
        if (j.wider_than_printer) return stock_words(state, msg, msg_size);
        return engine_message(msg, msg_size, "The printer cannot take this label: %s.", j.why);
    case VERDICT_LIMIT:
        // The window prints a sheet whole: a shorter sheet is the way to a job within the limit.
        return engine_message(msg, msg_size, "This job would print %lld labels; %d is the limit. Open a shorter sheet.",
                              (long long)j.count.labels, QUANTITY_MAX_PER_JOB);
    case VERDICT_NOTHING:
        return engine_message(msg, msg_size, one_label ? "Type the label first." : "There is nothing to print.");
    case VERDICT_ROWS:
        return rows_words(state, v, msg, msg_size);
    default:
        return app_sentence(msg, msg_size, j.why);
    }
}

bool app_print_gate(app_state* state, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    if (!state->loaded) {
        engine_message(msg, msg_size, "Open a CSV first.");
        return false;
    }
    const app_verdict* v = app_keep_verdict(state);
    if (!v->model_built) {
        engine_message(msg, msg_size, "This stock does not fit this printer.");
        return false;
    }
    if (v->verdict.stop == VERDICT_PRINTS) return true;
    label_model model;
    // A barcode left untyped is the next thing to type, not a fault of a row.
    if (state->source == APP_SOURCE_ONE_LABEL && v->verdict.stop == VERDICT_ROWS && app_build_label_model(state, &model) &&
        app_barcode_missing(state, &model, 0)) {
        engine_message(msg, msg_size, "Type the barcode first.");
        return false;
    }
    verdict_words(state, v, msg, msg_size);
    // The words quote the sheet's cells and names: shown as every line of the window shows them.
    if (msg && msg_size > 0) {
        const std::string message(msg);
        words_line(msg, msg_size, message.c_str());
    }
    return false;
}

bool app_can_print(app_state* state)
{
    return app_print_gate(state, nullptr, 0);
}

bool app_print_sheet_mends(app_state* state)
{
    if (state->source != APP_SOURCE_FILE || state->quantity_column < 0) return false;
    const app_verdict* v = app_keep_verdict(state);
    const job_verdict& j = v->verdict;
    const bool quantities = j.stop == VERDICT_LIMIT || j.stop == VERDICT_NOTHING ||
                            (j.stop == VERDICT_ROWS && j.failing_rows == j.quantity_rows);
    return v->model_built && quantities;
}

void app_count_labels(app_state* state, app_label_count* count)
{
    *count = {};
    if (!state->loaded) return;
    // Typed or still to be typed, the one label is one: it is not a sheet's row to skip.
    if (state->source == APP_SOURCE_ONE_LABEL) {
        count->labels = 1;
        return;
    }
    const app_verdict* v = app_keep_verdict(state);
    if (!v->model_built || v->verdict.quantity_rows > 0) return;
    const job_verdict& j = v->verdict;
    *count = {j.count.labels, j.past_limit, state->table.rows, j.count.skipped, j.count.printed_once, j.count.empty};
}

int32_t app_label_total(app_state* state)
{
    app_label_count count;
    app_count_labels(state, &count);
    return count.past_limit ? 0 : (int32_t)count.labels;
}

int32_t app_job_labels(app_state* state, const char* lead)
{
    char msg[APP_STATUS_SIZE];
    if (app_print_gate(state, msg, sizeof msg)) return (int32_t)state->verdict.verdict.count.labels;
    app_status_error(state, "%s%s", lead, msg);
    const app_verdict* v = &state->verdict;
    if (!v->model_built || v->verdict.stop != VERDICT_ROWS) {
        state->status_fault = APP_FAULT_JOB;
        state->status_lead = lead;
        return 0;
    }
    // The stepper goes to the first row that cannot print, which the line names.
    state->status_fault = APP_FAULT_ROW;
    state->status_fault_row = v->verdict.row;
    state->row = v->verdict.row;
    return 0;
}

void app_words_fit(app_state* state, qel_context* window)
{
    if (state->window == window) return;
    state->window = window;
    // A report the command line asked for met the job before there was a window.
    if (state->status_fault == APP_FAULT_JOB && state->status_lead && !app_can_print(state))
        app_job_labels(state, state->status_lead);
}
