// The commands of the console tool and the dispatch between them.
#include "cli/commands.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/options.h"
#include "engine/barcode.h"
#include "engine/brother_ql.h"
#include "engine/catalog.h"
#include "engine/image_file.h"
#include "engine/quantity.h"
#include "engine/render.h"
#include "engine/spool.h"
#include "engine/verdict.h"
#include "files/file_io.h"

namespace {

// A path or a queue's name as a line quotes it, naming what it hides: "; the name ends with a
// no-break space (U+00A0)".
const char* named(const char* name, char* out, size_t out_size)
{
    return cli_word(out, out_size, "the name", name);
}

// A write that failed, with the system's reason for an i/o error when it left one in errno
// (the caller clears errno before the write). A folder that takes no new file is named as the
// reason, as the file itself might be written, and a stream refused in place says what to use.
int write_failed(const char* path, engine_error e)
{
    int reason = errno;
    char name[WORDS_PATH_SIZE];
    if (e == ERR_IO && file_write_refused_in_place()) {
        cli_error("cannot write %s: it would write over bytes of its file that a stream open for writing only cannot "
                  "keep; append with >> or name the file with --out",
                  named(path, name, sizeof name));
        return CLI_BAD_INPUT;
    }
    const char* why = e == ERR_IO && reason != 0 ? cli_write_reason(reason) : engine_error_text(e);
    const char* folder = e == ERR_IO && file_write_refused_by_folder() ? "its folder takes no new file (" : "";
    cli_error("cannot write %s: %s%s%s", named(path, name, sizeof name), folder, why, *folder ? ")" : "");
    return CLI_BAD_INPUT;
}

// A path longer than its suffix that ends in ".pbm", in exactly that case.
bool is_pbm_path(const char* path)
{
    size_t n = strlen(path);
    return n > 4 && strcmp(path + n - 4, ".pbm") == 0;
}

// Where the tool's own lines go: the error stream when the output is the standard output, which
// then carries the output's bytes alone.
FILE* lines_beside(const char* out)
{
    return file_standard_stream(out) == FILE_STREAM_OUTPUT ? stderr : stdout;
}

// A job's output that is the spreadsheet itself would overwrite the user's data.
bool writes_over_input(const cli_options& o, const char* path)
{
    if (!file_same(path, o.csv)) return false;
    char name[WORDS_PATH_SIZE];
    cli_error("%s is the spreadsheet being read; write to another file", named(path, name, sizeof name));
    return true;
}

const char* plural(int64_t n)
{
    return n == 1 ? "" : "s";
}

// The job the options ask for over the table: the run of rows and the job settings.
struct cli_job {
    job_options options;
    job_request request;
};

void job_of(const cli_options& o, const csv_table& table, const label_model& model, uint32_t lang, cli_job* job)
{
    job->options = cli_job_options(&o);
    // The model was resolved, so a printer named is in the catalog; without one no head is known.
    const printer_def* printer = o.printer ? catalog_printer_find(o.printer) : nullptr;
    job->request = {lang, &model, &table, o.csv, o.rows_given ? o.rows_first : 0, o.rows_given ? o.rows_count : table.rows,
                    &job->options, printer ? printer->max_width_mm : 0};
}

// A finding of the verdict as the console says it: with the run the options gave, the printer's
// language, or the row, counted from 0 as --row and --rows count them.
void verdict_line(const cli_options& o, uint32_t lang, const job_verdict& v, int32_t row, uint32_t stop,
                  const char* why, char* line, size_t size)
{
    if (row >= 0)
        snprintf(line, size, "row %d: %s", row, why);
    else if (stop == VERDICT_RUN && o.rows_given)
        snprintf(line, size, "--rows %d:%d: %s", o.rows_first, o.rows_count, why);
    else if (stop == VERDICT_PRINTER && v.wider_than_printer)
        snprintf(line, size, "%s", why);  // the printer's, whatever its language
    else if (stop == VERDICT_PRINTER && v.wider_line_takes)
        snprintf(line, size, "%s: %s; --media with a width above %d mm gives %d-byte lines", printer_lang_name(lang),
                 why, (int)BROTHER_QL_WIDE_MEDIA_MM, (int)BROTHER_QL_MAX_LINE_BYTES);
    else if (stop == VERDICT_PRINTER)
        snprintf(line, size, "%s: %s", printer_lang_name(lang), why);
    else
        snprintf(line, size, "%s", why);
}

// A run of rows the job cannot have is a bad argument; everything else the data's.
int verdict_exit(const job_verdict& v)
{
    return v.stop == VERDICT_PRINTS ? CLI_OK : v.stop == VERDICT_RUN ? CLI_BAD_INPUT : CLI_BAD_DATA;
}

// Says the verdict's refusal as every command says it; its exit code.
int refused(const cli_options& o, uint32_t lang, const job_verdict& v)
{
    char line[sizeof job_verdict::why + 128];
    verdict_line(o, lang, v, v.row, v.stop, v.why, line, sizeof line);
    cli_error("%s", line);
    return verdict_exit(v);
}

// The rows a printed job left out or printed once, as notes.
void job_notes(const quantity_count& count)
{
    const struct {
        int32_t rows;
        const char* what;
    } notes[] = {
        {count.empty, "skipped (every cell empty)"},
        {count.skipped, "skipped (quantity 0)"},
        {count.printed_once, "printed once (no quantity)"},
    };
    for (const auto& note : notes)
        if (note.rows > 0) cli_line(cli_error_stream(), "note: ", "%d row%s %s", note.rows, plural(note.rows), note.what);
}

// Draws the row into the image the options name; an exit code.
int write_preview(const cli_options& o, const label_model& model, const raster& r)
{
    const char* path = o.out ? o.out : "label.png";
    if (writes_over_input(o, path)) return CLI_BAD_INPUT;
    const int32_t scale = r.width < 400 ? 2 : 1;
    errno = 0;
    engine_error e = is_pbm_path(path) ? pbm_write_raster(&r, path) : png_write_raster(&r, path, scale);
    char name[WORDS_PATH_SIZE];
    named(path, name, sizeof name);
    if (e == ERR_RANGE) {
        cli_error("cannot write %s: a picture of %lldx%lld pixels is too large for a PNG; a .pbm file takes it", name,
                  (long long)r.width * scale, (long long)r.height * scale);
        return CLI_BAD_INPUT;
    }
    if (e != ERR_OK) return write_failed(path, e);
    cli_line(lines_beside(path), "", "%s: %dx%d dots at %d dpi (%.1f x %.1f mm), %lld ticks of ink -> %s",
             model.description, r.width, r.height, model.dpi, model.width_mm, model.height_mm,
             (long long)raster_count_ink(&r), name);
    return CLI_OK;
}

// The row a preview shows: --row, else the first of the run --rows gives.
int32_t preview_row(const cli_options& o)
{
    return o.row_given || !o.rows_given ? o.row : o.rows_first;
}

// Whether a preview shows a row of the job: one of the sheet's rows, within the run of rows; else
// false with why.
bool row_of_the_job(const cli_options& o, const csv_table& table, int32_t row, char* why, size_t size)
{
    if (row >= table.rows) snprintf(why, size, "row %d is outside the %d data row%s", row, table.rows, plural(table.rows));
    else if (o.rows_given && (row < o.rows_first || row - o.rows_first >= o.rows_count))
        snprintf(why, size, "row %d is not among the rows --rows %d:%d prints", row, o.rows_first, o.rows_count);
    else return true;
    return false;
}

// Draws the row when the job prints it and its label is the job's, then ends as the job ends. No
// label is drawn with a placeholder where a column's text belongs, wider than the printer takes,
// for a row the job skips, for a row longer than the header (its cells are in the wrong columns),
// or for one that cannot be laid out; a row whose quantity alone is at fault is drawn.
int preview(const cli_options& o, const csv_table& table, const label_model& model, uint32_t lang)
{
    cli_job job;
    job_of(o, table, model, lang, &job);
    job_verdict v;
    verdict_decide(&job.request, &v, nullptr, nullptr);
    const int32_t row = preview_row(o);
    if (v.stop == VERDICT_COLUMNS || v.wider_than_printer) return refused(o, lang, v);
    // A row the job does not hold is the options' fault only when the job itself prints.
    char why[128];
    if (!row_of_the_job(o, table, row, why, sizeof why)) {
        if (v.stop != VERDICT_PRINTS) return refused(o, lang, v);
        cli_error("%s", why);
        return CLI_BAD_INPUT;
    }
    row_verdict rv;
    verdict_row(&job.request, row, &rv);
    if (rv.state == ROW_EMPTY || rv.state == ROW_ZERO)
        cli_line(cli_error_stream(), "note: ", "row %d prints no label (%s)", row,
                 rv.state == ROW_EMPTY ? "every cell empty" : "quantity 0");
    if (rv.state == ROW_EMPTY || rv.state == ROW_ZERO || rv.cells_shifted)
        return v.stop == VERDICT_PRINTS ? CLI_OK : refused(o, lang, v);
    raster r = {};
    engine_error e = label_render_row(&model, &table, row, &r);
    if (e != ERR_OK && v.stop != VERDICT_PRINTS) return refused(o, lang, v);
    if (e != ERR_OK) {
        cli_error("row %d: %s", row, engine_error_text(e));  // memory ran out: the verdict laid it out
        return CLI_BAD_DATA;
    }
    int code = write_preview(o, model, r);
    raster_free(&r);
    if (code != CLI_OK) return code;
    return v.stop == VERDICT_PRINTS ? CLI_OK : refused(o, lang, v);
}

// What check lists as the verdict finds it.
struct check_listing {
    const cli_options* o;
    uint32_t lang;
    const job_verdict* verdict;
    int32_t job_faults;
};

void list_finding(void* user, int32_t row, uint32_t stop, bool fault, const char* why)
{
    check_listing* l = (check_listing*)user;
    char line[sizeof job_verdict::why + 128];
    verdict_line(*l->o, l->lang, *l->verdict, row, stop, why, line, sizeof line);
    cli_line(stdout, "  ", "%s", line);
    l->job_faults += fault && row < 0;
}

// That every row that prints renders, then the rest of the line: one row is one.
void all_render(int32_t rows, const char* rest)
{
    if (rows == 1) cli_line(stdout, "", "1 row renders%s", rest);
    else cli_line(stdout, "", "all %d rows render%s", rows, rest);
}

// The verdict's last line: how many of the rows that print cannot, and whether the job as a whole
// cannot.
void check_summary(const job_verdict& v, int32_t job_faults)
{
    const int32_t rows = v.printing_rows;
    if (v.failing_rows > 0)
        cli_line(stdout, "", "%d of %d row%s cannot print as laid out%s", v.failing_rows, rows, plural(rows),
                 job_faults ? ", and the job as a whole cannot print" : "");
    else if (v.stop == VERDICT_PRINTS)
        all_render(rows, "");
    else if (v.rows_walked && rows > 0)
        all_render(rows, ", but the job as a whole cannot print");
    else
        cli_line(stdout, "", "the job as a whole cannot print");
}

void check_counts(const cli_options& o, const job_verdict& v)
{
    const quantity_count& c = v.count;
    if (c.empty > 0) cli_line(stdout, "  ", "%d row%s skipped (every cell empty)", c.empty, plural(c.empty));
    if (!o.quantity_column || !v.rows_walked || v.quantity_rows > 0) return;
    const int32_t rows = v.printing_rows + c.skipped + c.empty;
    char skipped[32] = "", once[32] = "";
    if (c.skipped > 0) engine_message(skipped, sizeof skipped, ", %d skipped", c.skipped);
    if (c.printed_once > 0) engine_message(once, sizeof once, ", %d printed once", c.printed_once);
    cli_line(stdout, "  ", "quantity: %lld label%s from %d row%s%s%s", (long long)c.labels, plural(c.labels), rows,
             plural(rows), skipped, once);
}

// How the template binds to the columns, then every finding of the job's verdict, and the verdict
// as job would give it.
int check(const cli_options& o, const csv_table& table, const label_model& model, uint32_t lang)
{
    char name[WORDS_PATH_SIZE];
    cli_line(stdout, "", "%s: %d column%s, %d row%s", named(o.csv, name, sizeof name), table.columns,
             plural(table.columns), table.rows, plural(table.rows));
    for (int32_t i = 0; i < model.element_count; i++) {
        const label_element& e = model.elements[i];
        const char* kind = e.kind == LABEL_BARCODE ? "barcode" : "text";
        char header[WORDS_QUOTE_SIZE];
        if (e.column >= 0)
            cli_line(stdout, "  ", "%-8s <- column %s", kind,
                     words_mark(header, sizeof header, "the column's name", table.header[e.column], ENGINE_QUOTE_BYTES));
        else
            cli_line(stdout, "  ", "%-8s literal \"%s\"", kind, e.text);
    }
    cli_job job;
    job_of(o, table, model, lang, &job);
    job_verdict v;
    check_listing listing = {&o, lang, &v, 0};
    verdict_decide(&job.request, &v, list_finding, &listing);
    check_counts(o, v);
    check_summary(v, listing.job_faults);
    return v.stop == VERDICT_PRINTS ? CLI_OK : refused(o, lang, v);
}

// A job made after its verdict; an exit code after saying what became of it.
int job_made(const cli_options& o, uint32_t lang, const job_verdict& v, engine_error e, const char* target)
{
    if (v.stop != VERDICT_PRINTS) return refused(o, lang, v);
    if (e == ERR_IO) return write_failed(target, e);
    if (e != ERR_OK) {
        cli_error("%s: %s", printer_lang_name(lang), engine_error_text(e));
        return CLI_BAD_DATA;
    }
    job_notes(v.count);
    return CLI_OK;
}

// Writes the job to the --out (or --dry-run) file as it is made, once its verdict is to print.
int save_job(const cli_options& o, const csv_table& table, const label_model& model, uint32_t lang,
             const char* remark)
{
    if (writes_over_input(o, o.out)) return CLI_BAD_INPUT;
    cli_job job;
    job_of(o, table, model, lang, &job);
    job_verdict v;
    size_t length = 0;
    errno = 0;
    engine_error e = job_write_file(o.out, &job.request, &v, &length);
    int code = job_made(o, lang, v, e, o.out);
    if (code != CLI_OK) return code;
    char name[WORDS_PATH_SIZE];
    cli_line(lines_beside(o.out), "", "%s job: %lld label%s, %zu bytes -> %s%s", printer_lang_name(lang),
             (long long)v.count.labels, plural(v.count.labels), length, named(o.out, name, sizeof name), remark);
    return CLI_OK;
}

int job(const cli_options& o, const csv_table& table, const label_model& model, uint32_t lang)
{
    if (!o.out) {
        cli_error("--out is required");
        return CLI_BAD_INPUT;
    }
    return save_job(o, table, model, lang, "");
}

int print(const cli_options& o, const csv_table& table, const label_model& model, uint32_t lang)
{
    if (o.dry_run) return save_job(o, table, model, lang, " (dry run, nothing sent to a printer)");
    if (!o.queue) {
        cli_error("--queue is required unless you pass --dry-run");
        return CLI_BAD_INPUT;
    }
    cli_job job;
    job_of(o, table, model, lang, &job);
    job_verdict v;
    size_t length = 0;
    char msg[WORDS_PATH_SIZE + 256], name[WORDS_PATH_SIZE];
    named(o.queue, name, sizeof name);
    engine_error e = spool_send_job(o.queue, &job.request, &v, &length, msg, sizeof msg);
    if (v.stop == VERDICT_PRINTS && e == ERR_IO) {
        cli_error("print failed: %s", msg);
        return CLI_BAD_INPUT;
    }
    int code = job_made(o, lang, v, e, o.queue);
    if (code != CLI_OK) return code;
    cli_line(stdout, "", "sent %lld label%s (%zu bytes of %s) to %s", (long long)v.count.labels,
             plural(v.count.labels), length, printer_lang_name(lang), name);
    if (spool_queue_paused(o.queue))
        cli_line(cli_error_stream(), "note: ", "%s is paused: the job waits there until the queue is resumed", name);
    return CLI_OK;
}

// The symbol alone on a label of its own length, drawn and written as a PNG.
int barcode_image(const cli_options& o, uint32_t symbology, const barcode_symbol& symbol)
{
    label_model model;
    label_model_init(&model, "barcode", (float)symbol.module_count * 0.25f + 6.0f, 20.0f, o.dpi);
    label_element* bars = label_add_element(&model, LABEL_BARCODE);
    bars->x_mm = 3.0f;
    bars->y_mm = 2.0f;
    bars->size_mm = 12.0f;
    bars->module_mm = 0.25f;
    bars->symbology = symbology;
    snprintf(bars->text, sizeof bars->text, "%s", o.positional[0]);
    raster r = {};
    engine_error e = label_render_literal(&model, &r);
    if (e != ERR_OK) {
        cli_error("cannot draw this barcode: %s", engine_error_text(e));
        return CLI_BAD_DATA;
    }
    errno = 0;
    e = png_write_raster(&r, o.out, 2);
    raster_free(&r);
    if (e != ERR_OK) return write_failed(o.out, e);
    char name[WORDS_PATH_SIZE];
    cli_line(lines_beside(o.out), "", "wrote %s", named(o.out, name, sizeof name));
    return CLI_OK;
}

int barcode(const cli_options& o)
{
    if (o.positional_count < 1) {
        cli_error("barcode needs a value");
        return CLI_BAD_INPUT;
    }
    uint32_t symbology = SYMBOLOGY_CODE128;
    if (o.sym && !cli_symbology_parse(o.sym, &symbology)) {
        cli_error("--sym code128|ean13|upca");
        return CLI_BAD_INPUT;
    }
    const char* name = barcode_symbology_name(symbology);
    barcode_symbol symbol;
    // The value whole, as the label prints it.
    char value[WORDS_PATH_SIZE];
    if (barcode_encode(symbology, o.positional[0], &symbol) != ERR_OK) {
        char why[160];
        barcode_explain(symbology, o.positional[0], why, sizeof why);
        cli_error("%s cannot encode \"%s\": %s", name, cli_word(value, sizeof value, "it", o.positional[0]), why);
        return CLI_BAD_DATA;
    }
    cli_word(value, sizeof value, "it", symbol.text);
    cli_line(lines_beside(o.out), "", "%s %s: %d modules, human readable \"%s\"", name, value, symbol.module_count,
             value);
    return o.out ? barcode_image(o, symbology, symbol) : CLI_OK;
}

int sizes(const cli_options&)
{
    for (uint32_t i = 0; i < catalog_stock_count(); i++) {
        const stock_def* s = catalog_stock_at(i);
        cli_line(stdout, "", "%-14s %-28s %.2f x %.2f mm", s->id, s->description, s->width_mm, s->height_mm);
    }
    return CLI_OK;
}

int printers(const cli_options&)
{
    for (uint32_t i = 0; i < catalog_printer_count(); i++) {
        const printer_def* p = catalog_printer_at(i);
        cli_line(stdout, "", "%-20s %-34s %d dpi, %s, up to %.0f mm", p->id, p->description, (int)p->dpi,
                 printer_lang_name(p->language), p->max_width_mm);
    }
    cli_line(stdout, "", "%s", "");
    cli_line(stdout, "", "queues on this machine:");
    char why[256];
    if (spool_reachable(why, sizeof why) != ERR_OK) {
        cli_error("%s", why);
        return CLI_BAD_INPUT;
    }
    char names[32][SPOOL_NAME_SIZE];
    int count = spool_list_queues(names, (int)(sizeof names / sizeof names[0]));
    for (int i = 0; i < count; i++) {
        char name[WORDS_PATH_SIZE];
        cli_line(stdout, "  ", "%s", named(names[i], name, sizeof name));
    }
    if (count == 0) cli_line(stdout, "  ", "(none)");
    return CLI_OK;
}

int layouts(const cli_options&)
{
    for (uint32_t i = 0; i < catalog_layout_count(); i++)
        cli_line(stdout, "", "%-10s %s", catalog_layout_id(i), catalog_layout_description(i));
    return CLI_OK;
}

using model_command = int (*)(const cli_options&, const csv_table&, const label_model&, uint32_t lang);

// Loads the table and resolves the model for a command that works on them; the table is freed
// whatever the command does.
int run_on_model(const cli_options& o, model_command command)
{
    csv_table table = {};
    label_model model;
    uint32_t lang = 0;
    int code = CLI_BAD_INPUT;
    if (cli_load_csv(&o, &table) && cli_resolve_model(&o, &model, &table, &lang)) code = command(o, table, model, lang);
    csv_table_clear(&table);
    return code;
}

int version(const cli_options&)
{
    cli_line(stdout, "", "tagmoor %s", engine_version());
    return CLI_OK;
}

// Each command either works on a loaded table and its model, or on the options alone; which
// words each takes is the command line's rule (cli_parse_options).
const struct {
    const char* name;
    model_command on_model;
    int (*on_options)(const cli_options&);
} commands[] = {
    {"preview", preview, nullptr},   {"job", job, nullptr},           {"print", print, nullptr},
    {"check", check, nullptr},       {"barcode", nullptr, barcode},   {"sizes", nullptr, sizes},
    {"printers", nullptr, printers}, {"layouts", nullptr, layouts},   {"version", nullptr, version},
    {"--version", nullptr, version}, {"-V", nullptr, version},
};

int run_command(int argc, char** argv)
{
    if (argc < 2) {
        cli_print_usage(stderr);
        return CLI_BAD_INPUT;
    }
    const char* word = argv[1];
    if (strcmp(word, "--help") == 0 || strcmp(word, "-h") == 0) {
        cli_print_usage(stdout);
        return CLI_OK;
    }
    for (const auto& command : commands) {
        if (strcmp(word, command.name) != 0) continue;
        cli_options options;
        int parsed = cli_parse_options(argc, argv, &options);
        if (parsed > 0) {
            cli_lines_beside(options.out);
            return command.on_model ? run_on_model(options, command.on_model) : command.on_options(options);
        }
        if (parsed == 0) cli_print_usage(stderr);
        return CLI_BAD_INPUT;
    }
    char shown[WORDS_PATH_SIZE];
    cli_error("unknown command %s", cli_word(shown, sizeof shown, "it", word));
    cli_print_usage(stderr);
    return CLI_BAD_INPUT;
}

}  // namespace

int cli_main(int argc, char** argv)
{
    if (!cli_streams_open()) return CLI_BAD_INPUT;
    const int code = run_command(argc, argv);
    return cli_output_written() ? code : CLI_BAD_INPUT;
}
