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
#include "engine/job.h"
#include "engine/quantity.h"
#include "engine/render.h"
#include "engine/spool.h"
#include "files/file_io.h"

namespace {

// A write that failed, with the system's reason for an i/o error when it left one in errno
// (the caller clears errno before the write).
int write_failed(const char* path, engine_error e)
{
    int reason = errno;
    cli_error("cannot write %s: %s", path, e == ERR_IO && reason != 0 ? strerror(reason) : engine_error_text(e));
    return CLI_BAD_INPUT;
}

// A path longer than its suffix that ends in ".pbm", in exactly that case.
bool is_pbm_path(const char* path)
{
    size_t n = strlen(path);
    return n > 4 && strcmp(path + n - 4, ".pbm") == 0;
}

// The run of rows the options name: --rows, or every data row.
void rows_of(const cli_options& o, const csv_table& table, int32_t* first, int32_t* count)
{
    *first = o.rows_given ? o.rows_first : 0;
    *count = o.rows_given ? o.rows_count : table.rows;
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
    cli_error("%s is the spreadsheet being read; write to another file", path);
    return true;
}

// What the table refuses of the job as a whole (engine's job_check_columns), in the job's own
// line; true after saying it.
bool refuses_columns(const cli_options& o, const csv_table& table, const label_model& model,
                     const job_options* options)
{
    char msg[512];
    if (job_check_columns(&model, &table, o.csv, options, msg, sizeof msg) == ERR_OK) return false;
    cli_error("%s", msg);
    return true;
}

// What the printer's language refuses before any row; false after saying why.
bool printer_takes(const cli_options& o, const label_model& model, uint32_t lang, const char* indent)
{
    job_options options = cli_job_options(&o);
    char msg[256];
    if (job_check(lang, &model, &options, msg, sizeof msg) == ERR_OK) return true;
    // The line length follows --media: say so where the longest line would take the label.
    job_options longest = options;
    longest.line_bytes = BROTHER_QL_MAX_LINE_BYTES;
    bool wider_media = lang == PRINTER_LANG_BROTHER_QL && options.line_bytes < BROTHER_QL_MAX_LINE_BYTES &&
                       job_check(lang, &model, &longest, nullptr, 0) == ERR_OK;
    const char* hint = wider_media ? "; --media with a width above 102 mm gives 162-byte lines" : "";
    if (indent) cli_line(stdout, indent, "%s: %s%s", printer_lang_name(lang), msg, hint);
    else cli_error("%s: %s%s", printer_lang_name(lang), msg, hint);
    return false;
}

int preview(const cli_options& o, const csv_table& table, const label_model& model, uint32_t)
{
    // A label is never drawn with a placeholder where a column's text belongs.
    if (refuses_columns(o, table, model, nullptr)) return CLI_BAD_DATA;
    if (o.row < 0 || o.row >= table.rows) {
        cli_error("row %d is outside the %d data rows", o.row, table.rows);
        return CLI_BAD_INPUT;
    }
    raster r = {};
    engine_error e = label_render_row(&model, &table, o.row, &r);
    if (e != ERR_OK) {
        char why[256];
        if (label_explain_row(&model, &table, o.row, why, sizeof why) == ERR_OK)
            snprintf(why, sizeof why, "%s", engine_error_text(e));  // memory ran out
        cli_error("cannot render this row: %s", why);
        return CLI_BAD_DATA;
    }
    const char* path = o.out ? o.out : "label.png";
    if (writes_over_input(o, path)) {
        raster_free(&r);
        return CLI_BAD_INPUT;
    }
    errno = 0;
    e = is_pbm_path(path) ? pbm_write_raster(&r, path) : png_write_raster(&r, path, r.width < 400 ? 2 : 1);
    int code = e == ERR_OK ? CLI_OK : write_failed(path, e);
    if (code == CLI_OK)
        fprintf(lines_beside(path), "%s: %dx%d dots at %d dpi (%.1f x %.1f mm), %lld ticks of ink -> %s\n",
                model.description, r.width, r.height, model.dpi, model.width_mm, model.height_mm,
                (long long)raster_count_ink(&r), path);
    raster_free(&r);
    return code;
}

// The quantity line of check. A refused quantity counts where it stops: in its row, or for the
// whole job when its labels pass the job's limit.
void check_quantities(const cli_options& o, const csv_table& table, int* row_failures, int* job_failures)
{
    job_options job = cli_job_options(&o);
    char msg[256];
    quantity_count count;
    const int32_t total = quantity_count_job(&table, 0, table.rows, &job, &count, msg, sizeof msg);
    if (total >= 0) {
        printf("  quantity: %d labels from %d rows", total, table.rows);
        if (count.skipped > 0) printf(", %d skipped", count.skipped);
        if (count.printed_once > 0) printf(", %d printed once", count.printed_once);
        putchar('\n');
        return;
    }
    cli_line(stdout, "  quantity: ", "%s", msg);
    ++*(count.refused_row >= 0 ? row_failures : job_failures);
}

int check(const cli_options& o, const csv_table& table, const label_model& model, uint32_t lang)
{
    job_options options = cli_job_options(&o);
    if (refuses_columns(o, table, model, &options)) return CLI_BAD_DATA;
    cli_line(stdout, "", "%s: %d columns, %d rows", o.csv, table.columns, table.rows);
    for (int32_t i = 0; i < model.element_count; i++) {
        const label_element& e = model.elements[i];
        const char* kind = e.kind == LABEL_BARCODE ? "barcode" : "text";
        if (e.column >= 0)
            cli_line(stdout, "  ", "%-8s <- column %s", kind, table.header[e.column]);
        else
            cli_line(stdout, "  ", "%-8s literal \"%s\"", kind, e.text);
    }
    int job_failures = printer_takes(o, model, lang, "  ") ? 0 : 1, failures = 0;
    int32_t empty = 0;
    for (int32_t row = 0; row < table.rows; row++) {
        // A job skips such a row rather than print a blank label.
        if (csv_row_is_empty(&table, row)) {
            empty++;
            continue;
        }
        char why[256];
        if (label_explain_row(&model, &table, row, why, sizeof why) != ERR_OK) {
            cli_line(stdout, "  ", "row %d: %s", row, why);
            failures++;
        } else if (label_note_cut_text(&model, &table, row, why, sizeof why)) {
            // The row prints, without the words its lines cannot hold.
            cli_line(stdout, "  ", "row %d: %s", row, why);
        }
    }
    if (empty > 0) printf("  %d row%s skipped (every cell empty)\n", empty, empty == 1 ? "" : "s");
    if (o.quantity_column) check_quantities(o, table, &failures, &job_failures);
    if (failures == 0 && job_failures == 0) {
        printf("all %d rows render\n", table.rows);
        return CLI_OK;
    }
    // What stops the job as a whole is no row's, and is not counted among them.
    if (failures == 0)
        printf("all %d rows render, but the job as a whole cannot print\n", table.rows);
    else
        printf("%d of %d rows cannot print as laid out%s\n", failures, table.rows,
               job_failures ? ", and the job as a whole cannot print" : "");
    return CLI_BAD_DATA;
}

// The steps before a job is written or sent: the template's columns, the printer's limits and
// the labels of the rows with their notes. An exit code; *labels gets the count.
int prepare_job(const cli_options& o, const csv_table& table, const label_model& model, uint32_t lang,
                int32_t* labels)
{
    // A mistyped FIRST past the end would make an empty job and report it done.
    if (o.rows_given && o.rows_first >= table.rows) {
        cli_error("--rows %d:%d: row %d is outside the %d data rows", o.rows_first, o.rows_count, o.rows_first,
                  table.rows);
        return CLI_BAD_INPUT;
    }
    job_options options = cli_job_options(&o);
    if (refuses_columns(o, table, model, &options) || !printer_takes(o, model, lang, nullptr)) return CLI_BAD_DATA;
    int32_t first, count;
    rows_of(o, table, &first, &count);
    *labels = cli_count_labels(&table, first, count, &options);
    return *labels < 0 ? CLI_BAD_DATA : CLI_OK;
}

// A job of the rows from first that the engine would not make: the row that stops it and why,
// when a row does.
int job_refused(const csv_table& table, const label_model& model, uint32_t lang, int32_t first, int32_t count,
                const job_options& options, engine_error e)
{
    int32_t row = -1;
    char why[256];
    job_explain_rows(&model, &table, first, count, &options, &row, why, sizeof why);
    if (row >= 0) cli_error("row %d: %s", row, why);
    else cli_error("%s: %s", printer_lang_name(lang), engine_error_text(e));
    return CLI_BAD_DATA;
}

// Writes the job to the --out (or --dry-run) file as it is made.
int save_job(const cli_options& o, const csv_table& table, const label_model& model, uint32_t lang,
             const char* remark)
{
    if (writes_over_input(o, o.out)) return CLI_BAD_INPUT;
    int32_t labels = 0;
    int code = prepare_job(o, table, model, lang, &labels);
    if (code != CLI_OK) return code;
    job_options options = cli_job_options(&o);
    int32_t first, count;
    rows_of(o, table, &first, &count);
    size_t length = 0;
    FILE* lines = lines_beside(o.out);
    errno = 0;
    engine_error e = job_write_file(o.out, lang, &model, &table, first, count, &options, &length);
    if (e == ERR_IO) return write_failed(o.out, e);
    if (e != ERR_OK) return job_refused(table, model, lang, first, count, options, e);
    fprintf(lines, "%s job: %d labels, %zu bytes -> %s%s\n", printer_lang_name(lang), labels, length, o.out, remark);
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
    int32_t labels = 0;
    int code = prepare_job(o, table, model, lang, &labels);
    if (code != CLI_OK) return code;
    // A printer given no labels would at best feed nothing; the queue is not bothered.
    if (labels == 0) {
        printf("no labels to print: nothing sent to %s\n", o.queue);
        return CLI_OK;
    }
    job_options options = cli_job_options(&o);
    int32_t first, count;
    rows_of(o, table, &first, &count);
    size_t length = 0;
    char msg[256];
    engine_error e = spool_send_job(o.queue, lang, &model, &table, first, count, &options, &length, msg, sizeof msg);
    if (e == ERR_IO) {
        cli_error("print failed: %s", msg);
        return CLI_BAD_INPUT;
    }
    if (e != ERR_OK) return job_refused(table, model, lang, first, count, options, e);
    printf("sent %d labels (%zu bytes of %s) to %s\n", labels, length, printer_lang_name(lang), o.queue);
    if (spool_queue_paused(o.queue))
        cli_line(stderr, "note: ", "%s is paused: the job waits there until the queue is resumed", o.queue);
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
    fprintf(lines_beside(o.out), "wrote %s\n", o.out);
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
    if (barcode_encode(symbology, o.positional[0], &symbol) != ERR_OK) {
        char why[160];
        barcode_explain(symbology, o.positional[0], why, sizeof why);
        cli_error("%s cannot encode \"%s\": %s", name, o.positional[0], why);
        return CLI_BAD_DATA;
    }
    fprintf(lines_beside(o.out), "%s %s: %d modules, human readable \"%s\"\n", name, symbol.text,
            symbol.module_count, symbol.text);
    return o.out ? barcode_image(o, symbology, symbol) : CLI_OK;
}

int sizes(const cli_options&)
{
    for (uint32_t i = 0; i < catalog_stock_count(); i++) {
        const stock_def* s = catalog_stock_at(i);
        printf("%-14s %-28s %.2f x %.2f mm\n", s->id, s->description, s->width_mm, s->height_mm);
    }
    return CLI_OK;
}

int printers(const cli_options&)
{
    for (uint32_t i = 0; i < catalog_printer_count(); i++) {
        const printer_def* p = catalog_printer_at(i);
        printf("%-20s %-34s %d dpi, %s, up to %.0f mm\n", p->id, p->description, (int)p->dpi,
               printer_lang_name(p->language), p->max_width_mm);
    }
    printf("\nqueues on this machine:\n");
    char why[256];
    if (spool_reachable(why, sizeof why) != ERR_OK) {
        cli_error("%s", why);
        return CLI_BAD_INPUT;
    }
    char names[32][SPOOL_NAME_SIZE];
    int count = spool_list_queues(names, (int)(sizeof names / sizeof names[0]));
    for (int i = 0; i < count; i++) printf("  %s\n", names[i]);
    if (count == 0) printf("  (none)\n");
    return CLI_OK;
}

int layouts(const cli_options&)
{
    for (uint32_t i = 0; i < catalog_layout_count(); i++)
        printf("%-10s %s\n", catalog_layout_id(i), catalog_layout_description(i));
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

// Each command either works on a loaded table and its model, or on the options alone, and takes
// as many values as it uses.
const struct {
    const char* name;
    model_command on_model;
    int (*on_options)(const cli_options&);
    int values;
} commands[] = {
    {"preview", preview, nullptr, 0},
    {"job", job, nullptr, 0},
    {"print", print, nullptr, 0},
    {"check", check, nullptr, 0},
    {"barcode", nullptr, barcode, 1},
    {"sizes", nullptr, sizes, 0},
    {"printers", nullptr, printers, 0},
    {"layouts", nullptr, layouts, 0},
};

bool is_one_of(const char* word, const char* a, const char* b, const char* c)
{
    return strcmp(word, a) == 0 || strcmp(word, b) == 0 || strcmp(word, c) == 0;
}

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
    if (is_one_of(word, "version", "--version", "-V")) {
        printf("tagmoor %s\n", engine_version());
        return CLI_OK;
    }
    for (const auto& command : commands) {
        if (strcmp(word, command.name) != 0) continue;
        cli_options options;
        int parsed = cli_parse_options(argc, argv, command.values, &options);
        if (parsed > 0) {
            cli_lines_beside(options.out);
            return command.on_model ? run_on_model(options, command.on_model) : command.on_options(options);
        }
        if (parsed == 0) cli_print_usage(stderr);
        return CLI_BAD_INPUT;
    }
    cli_error("unknown command %s", word);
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
