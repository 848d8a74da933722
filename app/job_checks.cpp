// The console tool's checks before a job, and the row that stops one.
#include "app/job_checks.h"

#include <cstdio>
#include <cstring>

#include "app/data_source.h"
#include "app/preview.h"
#include "engine/catalog.h"
#include "engine/quantity.h"

// The first header names the template tries for a role, as a shop writes them in its header
// ("Price, Retail, Amount"), so that it knows what to call its column.
static void role_names(const char* role, char* out, size_t out_size)
{
    enum { NAMES_SHOWN = 3 };
    const char* const* names = layout_role_synonyms(role);
    out[0] = '\0';
    for (int i = 0; names && names[i] && i < NAMES_SHOWN; i++) {
        char name[64];
        snprintf(name, sizeof name, "%s", names[i]);
        if (name[0] >= 'a' && name[0] <= 'z') name[0] = (char)(name[0] - 'a' + 'A');
        const size_t used = strlen(out);
        snprintf(out + used, out_size - used, "%s%s", i ? ", " : "", name);
    }
}

bool app_check_columns(const app_state* state, const label_model* model, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    const char* role = layout_missing_role(model);
    if (!role) return true;
    char names[128];
    role_names(role, names, sizeof names);
    engine_message(msg, msg_size, "No column of %s holds the %s: the template looks for a header named %s, \u2026",
                   state->shown_name, role, names);
    return false;
}

bool app_check_job(const app_state* state, const label_model* model, char* msg, size_t msg_size)
{
    if (!app_check_columns(state, model, msg, msg_size)) return false;
    job_options options;
    app_make_job_options(&options, state);
    const uint32_t language = catalog_printer_at(state->printer)->language;
    char why[256];
    if (job_check(language, model, &options, why, sizeof why) == ERR_OK) return true;
    engine_message(msg, msg_size, "The printer cannot take this label: %s.", why[0] ? why : "its language refuses it");
    return false;
}

// Rows that cannot print named in a status line at most; more are counted.
enum { ROWS_NAMED = 3, NAMES_ROOM = 400 };

// Refuses a job with rows that cannot print: the status line says, after lead, how many and names
// the first few (as the row stepper counts them) with why, and the stepper goes to the first.
// False when every printing row lays out.
static bool refuse_failing_rows(app_state* state, const label_model* model, const job_options* options,
                                const char* lead)
{
    const int32_t rows = state->table.rows;
    int32_t first = -1, failing = 0, named = 0;
    char names[NAMES_ROOM] = "", first_why[256] = "";
    size_t used = 0;
    bool naming = true;
    for (int32_t from = 0; from < rows;) {
        int32_t row = -1;
        char why[256];
        job_explain_rows(model, &state->table, from, rows - from, options, &row, why, sizeof why);
        if (row < 0) break;
        if (first < 0) {
            first = row;
            app_copy_text(first_why, sizeof first_why, why);
        }
        failing++;
        from = row + 1;
        if (!naming) continue;
        // Whole names only, so that the count of the rest is never cut off.
        const int n = snprintf(names + used, sizeof names - used, " Row %d: %s.", row + 1, why);
        naming = n > 0 && used + (size_t)n < sizeof names;
        if (naming) {
            used += (size_t)n;
            naming = ++named < ROWS_NAMED;
        } else {
            names[used] = '\0';
        }
    }
    if (first < 0) return false;
    if (failing == 1) {
        app_status_error(state, "%sRow %d of %d cannot print: %s.", lead, first + 1, rows, first_why);
    } else {
        char more[64] = "";
        if (failing > named) snprintf(more, sizeof more, " %d more after these.", failing - named);
        app_status_error(state, "%s%d rows of %d cannot print.%s%s", lead, failing, rows, names, more);
    }
    state->status_fault = APP_FAULT_ROW;
    state->status_fault_row = first;
    app_preview_show_failed_row(state, first);
    return true;
}

int32_t app_job_labels(app_state* state, const label_model* model, const char* lead)
{
    char msg[APP_STATUS_SIZE];
    const int32_t total = app_check_job(state, model, msg, sizeof msg) ? app_count_job(state, msg, sizeof msg) : 0;
    if (total < 1) {
        app_status_error(state, "%s%s", lead, msg);
        return 0;
    }
    job_options options;
    app_make_job_options(&options, state);
    return refuse_failing_rows(state, model, &options, lead) ? 0 : total;
}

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

bool app_check_stock(const app_state* state, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    const stock_def* stock = catalog_stock_at(state->stock);
    const printer_def* printer = catalog_printer_at(state->printer);
    if (!stock || !printer || stock->width_mm <= printer->max_width_mm) return true;
    char stock_name[128], printer_name[128], stock_width[32], printer_width[32];
    short_name(stock->description, false, stock_name, sizeof stock_name);
    short_name(printer->description, true, printer_name, sizeof printer_name);
    width_text(stock->width_mm, stock_width, sizeof stock_width);
    width_text(printer->max_width_mm, printer_width, sizeof printer_width);
    engine_message(msg, msg_size, "%s (%s mm) is wider than the %s takes (%s mm).", stock_name, stock_width,
                   printer_name, printer_width);
    return false;
}

static bool label_count_holds(const app_state* state, const app_label_count* kept)
{
    return kept->kept && kept->table_serial == state->table_serial && kept->quantity_column == state->quantity_column &&
           kept->source == state->source;
}

void app_label_count_of(const app_state* state, app_label_count* out)
{
    if (label_count_holds(state, &state->label_count)) {
        *out = state->label_count;
        return;
    }
    *out = {};
    out->kept = 1;
    out->table_serial = state->table_serial;
    out->quantity_column = state->quantity_column;
    out->source = state->source;
    job_options options;
    app_make_job_options(&options, state);
    out->counts =
        quantity_count_rows(&state->table, 0, state->table.rows, &options, &out->count, out->why, sizeof out->why);
}

void app_keep_label_count(app_state* state)
{
    if (!label_count_holds(state, &state->label_count)) app_label_count_of(state, &state->label_count);
}

int32_t app_count_job(const app_state* state, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    job_options options;
    app_make_job_options(&options, state);
    app_label_count counted;
    app_label_count_of(state, &counted);
    const quantity_count& count = counted.count;
    const csv_table* table = &state->table;
    if (!counted.counts) {
        const int32_t row = count.refused_row, column = state->quantity_column;
        // The cell as the stepper and the header name it; what it may hold, whatever it holds.
        if (row >= 0 && options.quantity_column) {
            char cell[41];
            app_copy_text(cell, sizeof cell, csv_cell(table, row, column));
            engine_message(msg, msg_size,
                           "Row %d of %d cannot print: the quantity \"%s\" in column %s is not a whole number "
                           "from 0 to %d.",
                           row + 1, table->rows, cell, options.quantity_column, QUANTITY_MAX_PER_ROW);
        } else {
            engine_message(msg, msg_size, "%s", counted.why);
        }
        return 0;
    }
    if (count.labels > QUANTITY_MAX_PER_JOB) {
        // The window prints a sheet whole: a shorter sheet is the way to a job within the limit.
        engine_message(msg, msg_size, "This job would print %lld labels; %d is the limit. Open a shorter sheet.",
                       (long long)count.labels, QUANTITY_MAX_PER_JOB);
        return 0;
    }
    if (count.labels < 1) engine_message(msg, msg_size, "There is nothing to print.");
    return (int32_t)count.labels;
}
