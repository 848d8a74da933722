// The verdict: the job's own refusals first, then one walk over the rows of the run, each row
// looked at once for its quantity, its layout and its notes.
#include "verdict.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "bitmap_font.h"
#include "brother_ql.h"
#include "catalog.h"
#include "render.h"
#include "words.h"

namespace {

// What a row's findings are told to, besides its row_verdict.
typedef void (*row_teller)(void* user, bool fault, const char* why);

// The walk over a job: the request, the verdict it fills, who listens, and the plan it makes (may
// be NULL).
struct verdict_walk {
    const job_request* request;
    job_verdict* out;
    verdict_listener listen;
    void* user;
    job_plan* plan;
};

// A finding of the walk; the first fault is the verdict's.
void found(verdict_walk* w, int32_t row, uint32_t stop, bool fault, const char* why)
{
    job_verdict* v = w->out;
    if (fault && v->stop == VERDICT_PRINTS) {
        v->stop = stop;
        v->row = row;
        engine_message(v->why, sizeof v->why, "%s", why);
    }
    if (w->listen) w->listen(w->user, row, stop, fault, why);
}

// The quantity column the options name in the table, by its name or its index: -1 when they name
// none, -2 when the table has no such column.
int32_t quantity_column(const job_request* r)
{
    const job_options* o = r->options;
    if (o && o->quantity_by_index) return o->quantity_index >= 0 && o->quantity_index < r->table->columns ? o->quantity_index : -2;
    if (!o || !o->quantity_column) return -1;
    const int32_t column = csv_find_column(r->table, o->quantity_column);
    return column >= 0 ? column : -2;
}

// A fault of the row: told, and the row's why when it is its first.
void fault(row_verdict* out, const char* why, row_teller tell, void* user)
{
    if (!out->why[0]) engine_message(out->why, sizeof out->why, "%s", why);
    tell(user, true, why);
}

// The row's labels by its quantity cell or the copy count; false after telling why they cannot
// be counted. A copy count past its limit is the job's refusal, not the row's: it counts none.
bool count_row(const job_request* r, int32_t column, int32_t row, row_verdict* out, row_teller tell, void* user)
{
    if (column < 0) {
        const int32_t copies = quantity_of_copies(r->options ? r->options->copies : 0, nullptr, 0);
        out->labels = copies > 0 ? copies : 0;
        return true;
    }
    char why[sizeof out->why];
    const int32_t labels = quantity_of_cell(r->table, row, column, &out->blank_quantity, why, sizeof why);
    if (labels >= 0) {
        out->labels = labels;
        return true;
    }
    out->quantity_fault = true;
    fault(out, why, tell, user);
    return false;
}

// A note on a row that prints: told, and the row's note when it is its first.
void note(row_verdict* out, const char* what, row_teller tell, void* user)
{
    if (!out->note[0]) engine_message(out->note, sizeof out->note, "%s", what);
    tell(user, false, what);
}

// The layout's findings on a row, told on as the row's.
struct row_findings {
    row_verdict* out;
    row_teller tell;
    void* user;
    int32_t faults;
};

bool layout_fault(void* user, const char* why)
{
    row_findings* f = (row_findings*)user;
    f->faults++;
    fault(f->out, why, f->tell, f->user);
    return true;
}

bool layout_note(void* user, const char* what)
{
    const row_findings* f = (const row_findings*)user;
    note(f->out, what, f->tell, f->user);
    return true;
}

// Lays the row out: a fault for each element that cannot be laid out; else notes on each cell the
// template prints that the row leaves empty and on each text's words its lines cannot hold.
void lay_out_row(const job_request* r, int32_t row, row_verdict* out, row_teller tell, void* user)
{
    char why[sizeof out->why];
    row_findings findings = {out, tell, user, 0};
    const engine_error error = label_explain_faults(r->model, r->table, row, why, sizeof why, layout_fault, &findings);
    // A row that could not be looked at (memory ran out) cannot print either.
    if (error != ERR_OK && findings.faults == 0) fault(out, engine_error_text(error), tell, user);
    if (error != ERR_OK) return;
    label_note_missing_cell(r->model, r->table, row, why, sizeof why, layout_note, &findings);
    label_note_cut_text(r->model, r->table, row, why, sizeof why, layout_note, &findings);
}

void judge_row(const job_request* r, int32_t column, int32_t row, row_verdict* out, row_teller tell, void* user)
{
    *out = {};
    // The cells of a row longer than the header are shifted: whether it is empty, its quantity and
    // its layout would all be read from the wrong columns.
    char why[sizeof out->why];
    if (csv_explain_long_row(r->table, row, why, sizeof why)) {
        fault(out, why, tell, user);
        out->cells_shifted = true;
        out->state = ROW_FAILS;
        return;
    }
    if (csv_row_is_empty(r->table, row)) {
        out->state = ROW_EMPTY;
        return;
    }
    const bool counted = count_row(r, column, row, out, tell, user);
    if (counted && out->labels == 0 && column >= 0) {
        out->state = ROW_ZERO;
        return;
    }
    lay_out_row(r, row, out, tell, user);
    out->state = out->why[0] ? ROW_FAILS : ROW_PRINTS;
}

void tell_nobody(void*, bool, const char*) {}

// A row's findings as the walk hears them.
struct row_walk {
    verdict_walk* walk;
    int32_t row;
};

void tell_walk(void* user, bool fault, const char* why)
{
    const row_walk* r = (const row_walk*)user;
    found(r->walk, r->row, VERDICT_ROWS, fault, why);
}

// --- The job's own refusals ---

// The sheet's headers as a line quotes them, each marked and cut as a quote is, until some 200
// bytes of them are shown, and ", ..." for the rest.
std::string quoted_headers(const csv_table* table)
{
    std::string out;
    size_t shown = 0;
    int32_t c = 0;
    for (; c < table->columns && shown < 200; c++) {
        char header[WORDS_QUOTE_SIZE], cut[ENGINE_QUOTE_SIZE];
        words_mark(header, sizeof header, "", table->header[c], ENGINE_QUOTE_BYTES);
        out += std::string(c ? ", \"" : "\"") + header + "\"";
        shown += strlen(engine_quote(cut, sizeof cut, table->header[c], strlen(table->header[c]), ENGINE_QUOTE_BYTES)) +
                 (c ? 4 : 2);
    }
    if (c < table->columns) out += ", ...";
    return out;
}

bool refuse_columns(verdict_walk* w)
{
    const job_request* r = w->request;
    const char* role = layout_missing_role(r->model);
    if (!role) return false;
    char table[WORDS_PATH_SIZE], names[256], why[sizeof w->out->why];
    if (r->table_name) words_mark(table, sizeof table, "the name", r->table_name, WORDS_PATH_BYTES);
    layout_role_names(role, names, sizeof names);
    engine_message(why, sizeof why,
                   "no column of %s holds the %s; its headers are %s; the template looks for a header named %s: "
                   "rename the sheet's %s column to one of them and it prints",
                   r->table_name ? table : "the table", role, quoted_headers(r->table).c_str(), names, role);
    w->out->role = role;
    found(w, -1, VERDICT_COLUMNS, true, why);
    return true;
}

bool refuse_quantity_column(verdict_walk* w, int32_t column)
{
    if (column != -2) return false;
    const job_options* o = w->request->options;
    const csv_table* table = w->request->table;
    char why[sizeof w->out->why], name[WORDS_MARK_SIZE(60)];
    if (o->quantity_by_index) {
        engine_message(why, sizeof why, "the quantity column %d is not among the %d columns", o->quantity_index,
                       table->columns);
    } else {
        // The sheet's own headers, as the template's missing column shows them: one may be the
        // name with a character that cannot be seen.
        words_mark(name, sizeof name, "the name", o->quantity_column, 60);
        engine_message(why, sizeof why, "no column is named \"%s\"; its headers are %s", name,
                       quoted_headers(table).c_str());
    }
    found(w, -1, VERDICT_QUANTITY_COLUMN, true, why);
    return true;
}

bool refuse_run(verdict_walk* w)
{
    const job_request* r = w->request;
    // A run of no rows at the start of a sheet without rows asks for nothing past its end.
    if (r->first_row < r->table->rows || (r->row_count == 0 && r->first_row == 0)) return false;
    char why[96];
    snprintf(why, sizeof why, "row %d is outside the %d data row%s", r->first_row, r->table->rows,
             r->table->rows == 1 ? "" : "s");
    found(w, -1, VERDICT_RUN, true, why);
    return true;
}

// A label wider than the printer takes would be cut by its head.
bool refuse_width(verdict_walk* w)
{
    const job_request* r = w->request;
    if (r->printer_width_mm <= 0 || r->model->width_mm <= r->printer_width_mm) return false;
    char why[128];
    // Shown as they are compared: 57.15 is wider than 56.9.
    snprintf(why, sizeof why, "the %g mm label is wider than the %g mm this printer takes", (double)r->model->width_mm,
             (double)r->printer_width_mm);
    w->out->wider_than_printer = true;
    found(w, -1, VERDICT_PRINTER, true, why);
    return true;
}

// Brother QL media wider than the printer takes: the job would declare tape its head cannot print
// across.
bool refuse_media(verdict_walk* w)
{
    const job_request* r = w->request;
    const int32_t media = r->options ? r->options->media_width_mm : 0;
    if (r->language != PRINTER_LANG_BROTHER_QL || r->printer_width_mm <= 0 || (float)media <= r->printer_width_mm)
        return false;
    char why[128];
    snprintf(why, sizeof why, "the %d mm media is wider than the %g mm this printer takes", media,
             (double)r->printer_width_mm);
    found(w, -1, VERDICT_PRINTER, true, why);
    return true;
}

void refuse_printer(verdict_walk* w)
{
    const job_request* r = w->request;
    char why[256];
    if (refuse_width(w) || refuse_media(w) || job_check(r->language, r->model, r->options, why, sizeof why) == ERR_OK)
        return;
    // The line length follows the media: whether the longest line would take the label.
    job_options longest = r->options ? *r->options : job_options{};
    longest.line_bytes = BROTHER_QL_MAX_LINE_BYTES;
    const int32_t line_bytes = r->options ? r->options->line_bytes : 0;
    w->out->wider_line_takes = r->language == PRINTER_LANG_BROTHER_QL && line_bytes < BROTHER_QL_MAX_LINE_BYTES &&
                               job_check(r->language, r->model, &longest, nullptr, 0) == ERR_OK;
    found(w, -1, VERDICT_PRINTER, true, why[0] ? why : "the printer's language does not take this label");
}

// True when the copy count refuses every row.
bool refuse_copies(verdict_walk* w, int32_t column)
{
    const job_request* r = w->request;
    char why[96];
    if (column >= 0 || !r->options || quantity_of_copies(r->options->copies, why, sizeof why) >= 0) return false;
    found(w, -1, VERDICT_COPIES, true, why);
    return true;
}

void walk_rows(verdict_walk* w, int32_t column)
{
    const job_request* r = w->request;
    job_verdict* v = w->out;
    int64_t end = (int64_t)r->first_row + r->row_count;
    if (end > r->table->rows) end = r->table->rows;
    v->rows_walked = true;
    for (int32_t row = r->first_row; row < end; row++) {
        row_walk walk = {w, row};
        row_verdict rv;
        judge_row(r, column, row, &rv, tell_walk, &walk);
        v->count.empty += rv.state == ROW_EMPTY;
        v->count.skipped += rv.state == ROW_ZERO;
        if (rv.state == ROW_EMPTY || rv.state == ROW_ZERO) continue;
        v->printing_rows++;
        v->failing_rows += rv.state == ROW_FAILS;
        v->quantity_rows += rv.quantity_fault;
        v->count.printed_once += rv.blank_quantity;
        v->count.labels += rv.labels;
        if (w->plan && rv.state == ROW_PRINTS && w->plan->count < JOB_PLAN_MAX_ROWS)
            w->plan->rows[w->plan->count++] = {row, rv.labels};
    }
}

// A job that prints no label, said with what became of its rows.
void refuse_nothing(verdict_walk* w)
{
    const job_verdict* v = w->out;
    char why[160], empty[48] = "";
    if (v->count.empty > 0)
        snprintf(empty, sizeof empty, "%s%d with every cell empty", v->count.skipped > 0 ? ", " : "", v->count.empty);
    if (v->count.skipped + v->count.empty == 0)
        snprintf(why, sizeof why, "there is nothing to print: %s",
                 w->request->table->rows == 0 ? "the sheet has no data rows" : "the run holds no rows");
    else if (v->count.skipped > 0)
        snprintf(why, sizeof why, "there is nothing to print: every row is skipped (%d of quantity 0%s)",
                 v->count.skipped, empty);
    else
        snprintf(why, sizeof why, "there is nothing to print: every row is skipped (%s)", empty);
    found(w, -1, VERDICT_NOTHING, true, why);
}

// Every row of a job that prints prints one label or more: the plan holds them all.
static_assert((int)QUANTITY_MAX_PER_JOB <= (int)JOB_PLAN_MAX_ROWS);

void decide(verdict_walk& w)
{
    const job_request* request = w.request;
    job_verdict* out = w.out;
    *out = {};
    out->row = -1;
    if (!request || !request->model || !request->table || request->first_row < 0 || request->row_count < 0) {
        found(&w, -1, VERDICT_RUN, true, "no rows to look at");
        return;
    }
    const int32_t column = quantity_column(request);
    if (refuse_columns(&w) || refuse_quantity_column(&w, column) || refuse_run(&w)) return;
    refuse_printer(&w);
    const bool copies_refused = refuse_copies(&w, column);
    walk_rows(&w, column);
    out->past_limit = out->count.labels > QUANTITY_MAX_PER_JOB;
    if (copies_refused) return;
    if (out->past_limit) {
        char why[160];
        quantity_limit_message(out->count.labels, why, sizeof why);
        found(&w, -1, VERDICT_LIMIT, true, why);
    } else if (out->count.labels == 0 && out->failing_rows == 0) {
        refuse_nothing(&w);
    }
}

}  // namespace

void verdict_decide(const job_request* request, job_verdict* out, verdict_listener listen, void* user)
{
    verdict_walk w = {request, out, listen, user, nullptr};
    decide(w);
}

void verdict_plan(const job_request* request, job_verdict* out, job_plan* plan)
{
    plan->count = 0;
    verdict_walk w = {request, out, nullptr, nullptr, plan};
    decide(w);
    if (out->stop != VERDICT_PRINTS) plan->count = 0;
}

void verdict_row(const job_request* request, int32_t row, row_verdict* out)
{
    judge_row(request, quantity_column(request), row, out, tell_nobody, nullptr);
}
