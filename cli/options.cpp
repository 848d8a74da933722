// Reading the command line and turning options into the engine's inputs.
#include "cli/options.h"

#include <cerrno>
#include <cfloat>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "engine/barcode.h"
#include "engine/brother_ql.h"
#include "engine/catalog.h"
#include "engine/quantity.h"
#include "engine/raster.h"
#include "engine/render.h"
#include "engine/words.h"
#include "files/file_io.h"

void cli_print_usage(FILE* out)
{
    fputs("tagmoor - labels from a spreadsheet, printed in the printer's own language\n"
          "\n"
          "  tagmoor preview  --csv FILE [--out FILE.png] [--row N]\n"
          "  tagmoor job      --csv FILE --out FILE [--rows FIRST:COUNT]\n"
          "  tagmoor print    --csv FILE --queue NAME [--rows FIRST:COUNT] [--dry-run FILE]\n"
          "  tagmoor check    --csv FILE\n"
          "  tagmoor barcode  --sym code128|ean13|upca VALUE [--out FILE.png]\n"
          "  tagmoor sizes | printers | layouts\n"
          "  tagmoor version\n"
          "\n"
          "Shared options\n"
          "  --size ID        the label stock, default 2x1               (tagmoor sizes)\n"
          "  --layout ID      what goes on the label, default price      (tagmoor layouts)\n"
          "  --printer ID     sets dpi and protocol                      (tagmoor printers)\n"
          "  --proto ID       zpl | tspl | brother-ql | dymo, overrides the printer\n"
          "  --dpi N          print resolution, overrides the printer\n"
          "  --module MM      barcode narrow bar width, default from the layout\n"
          "  --media WxL      Brother media in mm, L=0 for continuous tape\n"
          "  --quantity-column NAME\n"
          "                   print each row as many times as this column says\n"
          "  --copies N       print every row N times (ignored with --quantity-column)\n"
          "  --sym ID         code128 | ean13 | upca; overrides the layout's choice\n"
          "  --queue NAME     CUPS queue (macOS, Linux) or Windows printer name\n"
          "  --dry-run FILE   write the job bytes instead of printing\n"
          "\n"
          "Exit codes: 0 ok, 2 bad arguments, 3 the data cannot make a valid label.\n",
          out);
}

namespace {

// Why the standard output first failed, for cli_output_written: flushed before an error line, it
// may fail there and find nothing left to write at the end.
int output_failure = 0;

void flush_output()
{
    errno = 0;
    if (fflush(stdout) != 0 && output_failure == 0) output_failure = errno;
}

}  // namespace

[[gnu::format(ENGINE_PRINTF, 3, 0)]] static void print_line(FILE* out, const char* prefix, const char* fmt,
                                                           va_list args)
{
    // The line as long as it comes.
    va_list measure;
    va_copy(measure, args);
    const size_t line_size = words_vline(nullptr, 0, fmt, measure) + 1;
    va_end(measure);
    char* line = (char*)malloc(line_size);
    if (!line) {
        fprintf(out, "%sout of memory\n", prefix);
        return;
    }
    words_vline(line, line_size, fmt, args);
    // What went to the standard output before reads first where both streams meet.
    if (out == stderr) flush_output();
    fprintf(out, "%s%s\n", prefix, line);
    free(line);
}

const char* cli_word(char* out, size_t out_size, const char* subject, const char* word)
{
    return words_mark(out, out_size, subject, word, WORDS_PATH_BYTES);
}

void cli_line(FILE* out, const char* prefix, const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    print_line(out, prefix, fmt, args);
    va_end(args);
}

namespace {

// NULL: the error stream.
FILE* error_lines = nullptr;

}  // namespace

FILE* cli_error_stream()
{
    return error_lines ? error_lines : stderr;
}

void cli_error(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    print_line(cli_error_stream(), "tagmoor: ", fmt, args);
    va_end(args);
}

void cli_lines_beside(const char* out)
{
    error_lines = file_standard_stream(out) == FILE_STREAM_ERROR ? stdout : nullptr;
}

bool cli_streams_open()
{
    // Without it there is nowhere to say so.
    if (!file_stream_open(FILE_STREAM_ERROR)) return false;
    if (file_stream_open(FILE_STREAM_OUTPUT)) return true;
    cli_error("standard output is closed");
    return false;
}

const char* cli_write_reason(int reason)
{
    return reason == EPIPE ? "the program reading it closed it" : strerror(reason);
}

bool cli_output_written()
{
    flush_output();
    if (!ferror(stdout)) return !ferror(stderr);
    // A line that failed as the run printed it may have left no reason of its own.
    const int reason = output_failure;
    cli_error("cannot write the standard output%s%s", reason ? ": " : "", reason ? cli_write_reason(reason) : "");
    return false;
}

namespace {

// An optional sign and decimal digits, as strtoll reads them but without leading blanks; *end
// points past them. Past int64 the value is held at its end, which is past every option's
// range. false without digits.
bool read_whole(const char* text, const char** end, int64_t* value)
{
    const char* digits = text + (*text == '-' || *text == '+');
    *end = text;
    if (*digits < '0' || *digits > '9') return false;
    char* stop = nullptr;
    *value = strtoll(text, &stop, 10);
    *end = stop;
    return true;
}

// "A" or "A<separator>B" and nothing more: how many of the two whole numbers were read, or 0
// for any other text.
int read_pair(const char* text, char separator, int64_t* first, int64_t* second)
{
    const char* end = text;
    if (!read_whole(text, &end, first)) return 0;
    if (*end == '\0') return 1;
    if (*end != separator || !read_whole(end + 1, &end, second)) return 0;
    return *end == '\0' ? 2 : 0;
}

// A decimal number as atof reads it, and nothing more (no words such as nan or inf), held to
// single precision's finite range, which the model's widths take. false for any other text.
bool read_decimal(const char* text, double* value)
{
    if (text[0] == '\0' || text[strspn(text, "0123456789.eE+-")] != '\0') return false;
    char* stop = nullptr;
    double v = strtod(text, &stop);
    if (*stop != '\0') return false;
    *value = v > FLT_MAX ? FLT_MAX : v < -FLT_MAX ? -FLT_MAX : v;
    return true;
}

// From 0 to the most, both included.
bool within(int64_t value, int64_t most)
{
    return value >= 0 && value <= most;
}

// A decimal number typed as 0, such as 0.0; 1e-999 reads as 0 but was not typed so.
bool typed_as_zero(const char* text)
{
    return strcspn(text, "123456789") >= strcspn(text, "eE");
}

// A value refused: the option, what it takes and what it was given, on one line.
void refuse(const char* option, const char* takes, const char* value)
{
    char word[WORDS_PATH_SIZE];
    cli_error("%s takes %s, not \"%s\"", option, takes, cli_word(word, sizeof word, "it", value));
}

const struct {
    const char* name;
    const char* cli_options::*field;
} text_options[] = {
    {"--csv", &cli_options::csv},
    {"--out", &cli_options::out},
    {"--queue", &cli_options::queue},
    {"--size", &cli_options::size},
    {"--layout", &cli_options::layout},
    {"--printer", &cli_options::printer},
    {"--proto", &cli_options::proto},
    {"--quantity-column", &cli_options::quantity_column},
    {"--sym", &cli_options::sym},
};

// The most dots per inch at which a stock can still be drawn: 2 inches, the length of the 1 x 2 in
// and jewelry-tail stocks, in the raster's rows; every other stock outgrows the raster sooner.
const int32_t most_dpi = RASTER_MAX_HEIGHT / 2;

// Whole numbers from 0 to the most each takes, and what each is. --copies 0 prints one of each and
// --dpi 0 keeps the printer's, as they always have; --row is checked against the table; more than
// 500 of one label is what a job refuses.
const struct {
    const char* name;
    int32_t cli_options::*field;
    int32_t most;
    const char* number;
} number_options[] = {
    {"--dpi", &cli_options::dpi, most_dpi, "a whole number of dots per inch"},
    {"--row", &cli_options::row, INT32_MAX, "a whole number"},
    {"--copies", &cli_options::copies, QUANTITY_MAX_PER_ROW, "a whole number"},
};

// A value that is no whole number in the option's range: what the option takes, from 0 to the
// most.
void refuse_number(const char* option, const char* number, int64_t most, const char* value)
{
    char takes[96];
    snprintf(takes, sizeof takes, "%s from 0 to %lld", number, (long long)most);
    refuse(option, takes, value);
}

// Brother media, in whole millimetres the raster header holds; 0 length is continuous tape.
bool apply_media(cli_options* o, const char* value)
{
    int64_t width = 0, length = 0;
    if (read_pair(value, 'x', &width, &length) == 0) {
        refuse("--media", "WxL or W, whole millimetres", value);
        return false;
    }
    if (width < 0 || width > BROTHER_QL_MAX_MEDIA_MM || length < 0 || length > BROTHER_QL_MAX_MEDIA_MM) {
        char word[WORDS_PATH_SIZE];
        cli_error("--media %s: width and length are 0 to %d mm", cli_word(word, sizeof word, "it", value),
                  (int)BROTHER_QL_MAX_MEDIA_MM);
        return false;
    }
    o->media = value;
    return true;
}

// 1 when the word is an option and took the value, 0 after saying why it refused the value, -1
// when the word is no option.
int option_apply(cli_options* o, const char* word, const char* value)
{
    for (const auto& option : text_options) {
        if (strcmp(word, option.name) != 0) continue;
        o->*option.field = value;
        return 1;
    }
    for (const auto& option : number_options) {
        if (strcmp(word, option.name) != 0) continue;
        const char* end = value;
        int64_t number = 0;
        if (!read_whole(value, &end, &number) || *end != '\0' || !within(number, option.most)) {
            refuse_number(option.name, option.number, option.most, value);
            return 0;
        }
        o->*option.field = (int32_t)number;
        o->row_given |= option.field == &cli_options::row;
        return 1;
    }
    if (strcmp(word, "--module") == 0) {
        // 0 keeps the template's width.
        double width = 0;
        if (read_decimal(value, &width) && width >= 0) {
            o->module = value;
            return 1;
        }
        refuse(word, "a width in mm, 0 or more", value);
        return 0;
    }
    if (strcmp(word, "--media") == 0) return apply_media(o, value) ? 1 : 0;
    if (strcmp(word, "--rows") == 0) {
        int64_t first = 0, count = 0;
        if (read_pair(value, ':', &first, &count) != 2 || !within(first, INT32_MAX) || !within(count, INT32_MAX)) {
            refuse_number(word, "FIRST:COUNT, two whole numbers", INT32_MAX, value);
            return 0;
        }
        o->rows_first = (int32_t)first;
        o->rows_count = (int32_t)count;
        o->rows_given = 1;
        return 1;
    }
    if (strcmp(word, "--dry-run") == 0) {
        o->out = value;
        o->dry_run = 1;
        return 1;
    }
    return -1;
}

// The commands that take words, as bits of the rule below; every other command takes none.
enum : uint8_t { PREVIEW = 1, JOB = 2, PRINT = 4, CHECK = 8, BARCODE = 16 };

const struct {
    const char* name;
    uint8_t bit;
    int values;
} command_words[] = {
    {"preview", PREVIEW, 0}, {"job", JOB, 0}, {"print", PRINT, 0}, {"check", CHECK, 0},
    {"barcode", BARCODE, CLI_MAX_POSITIONAL},
};

// Which commands take each option. The options of the model and the job, its run of rows among
// them, shape every command that lays a row out and judges its job (a preview ends as the job
// would); barcode draws its one symbol at a resolution, and --module does not apply to it.
const uint8_t judging = PREVIEW | JOB | PRINT | CHECK;
const struct {
    const char* name;
    uint8_t commands;
} option_rule[] = {
    {"--csv", judging},           {"--out", PREVIEW | JOB | BARCODE},
    {"--queue", PRINT},           {"--dry-run", PRINT},
    {"--row", PREVIEW},           {"--rows", judging},
    {"--size", judging},          {"--layout", judging},
    {"--printer", judging},       {"--proto", judging},
    {"--dpi", judging | BARCODE}, {"--module", judging},
    {"--sym", judging | BARCODE}, {"--media", judging},
    {"--copies", judging},        {"--quantity-column", judging},
};

// The commands that take the option as bits; -1 when the word is no option.
int option_commands(const char* word)
{
    for (const auto& option : option_rule)
        if (strcmp(word, option.name) == 0) return option.commands;
    return -1;
}

// Whether the word is one of the program's own, an option or "--", which is never another
// option's value: a value forgotten would make the next word a file's name.
bool is_option_word(const char* word)
{
    static const char* const alone[] = {"-h", "--help", "-V", "--version", "--"};
    for (const char* option : alone)
        if (strcmp(word, option) == 0) return true;
    return option_commands(word) >= 0;
}

// Names the word that stops the command line, before the caller shows the usage: a value past
// those the command takes (however it begins, after "--"), or an option. 0.
int stop_at(const char* word, bool value)
{
    char shown[WORDS_PATH_SIZE];
    cli_word(shown, sizeof shown, "it", word);
    if (value) cli_error("one word too many: %s", shown);
    else if (option_commands(word) >= 0) cli_error("%s needs a value", word);
    else if (word[1] != '-') cli_error("unknown option %s (a value that begins with - goes after --)", shown);
    else cli_error("unknown option %s", shown);
    return 0;
}

}  // namespace

int cli_parse_options(int argc, char** argv, cli_options* options)
{
    *options = {};
    options->size = "2x1";
    options->layout = "price";
    const char* command = argc > 1 ? argv[1] : "";
    uint8_t bit = 0;
    int values = 0;
    for (const auto& c : command_words) {
        if (strcmp(command, c.name) != 0) continue;
        bit = c.bit;
        values = c.values;
    }
    bool only_values = false;
    for (int i = 2; i < argc; i++) {
        const char* word = argv[i];
        if (!only_values && strcmp(word, "--") == 0) {
            only_values = true;
            continue;
        }
        const int takers = only_values ? -1 : option_commands(word);
        if (takers >= 0 && !(takers & bit)) {
            cli_error("%s does not take %s", command, word);
            return 0;
        }
        const bool valued = !only_values && i + 1 < argc && !is_option_word(argv[i + 1]);
        int applied = valued ? option_apply(options, word, argv[i + 1]) : -1;
        if (applied == 0) return -1;
        if (applied > 0) {
            i++;
            continue;
        }
        const bool value = only_values || word[0] != '-';
        if (!value || options->positional_count == values) return stop_at(word, value);
        options->positional[options->positional_count++] = word;
    }
    return 1;
}

int cli_symbology_parse(const char* id, uint32_t* out)
{
    static const struct {
        const char* id;
        uint32_t symbology;
    } ids[] = {{"code128", SYMBOLOGY_CODE128}, {"ean13", SYMBOLOGY_EAN13}, {"upca", SYMBOLOGY_UPCA}};
    for (const auto& entry : ids) {
        if (strcmp(id, entry.id) != 0) continue;
        *out = entry.symbology;
        return 1;
    }
    return 0;
}

job_options cli_job_options(const cli_options* options)
{
    job_options job = {};
    job.copies = options->copies;
    job.quantity_column = options->quantity_column;
    int64_t width = 0, length = 0;
    if (options->media && read_pair(options->media, 'x', &width, &length) > 0) {
        job.media_width_mm = (int32_t)width;
        job.media_length_mm = (int32_t)length;
        job.line_bytes = brother_ql_line_bytes_for_media((int32_t)width);
    }
    return job;
}

int cli_load_csv(const cli_options* options, csv_table* table)
{
    if (!options->csv) {
        cli_error("--csv is required");
        return 0;
    }
    char msg[WORDS_PATH_SIZE + 256], name[WORDS_PATH_SIZE];
    engine_error e = csv_read_file(table, options->csv, msg, sizeof msg);
    if (e == ERR_OK) return 1;
    cli_error("%s: %s", cli_word(name, sizeof name, "the name", options->csv), msg[0] ? msg : engine_error_text(e));
    return 0;
}

namespace {

// An id that no row of its catalog has, and what it hides: "unknown size 2X1 (see: tagmoor sizes)".
void unknown_id(const char* what, const char* id, const char* see)
{
    char word[WORDS_PATH_SIZE];
    cli_error("unknown %s %s%s", what, cli_word(word, sizeof word, "it", id), see);
}

// The barcodes take --module and --sym, which are checked whether or not the template prints a
// barcode. A width under one dot would draw no bars.
int apply_barcode_options(const cli_options* options, label_model* model)
{
    double module_mm = 0;
    const bool given = options->module && !typed_as_zero(options->module) && read_decimal(options->module, &module_mm);
    if (given && label_mm_to_dots((float)module_mm, model->dpi) < 1) {
        char word[WORDS_PATH_SIZE];
        cli_error("--module %s is under one dot at %d dpi", cli_word(word, sizeof word, "it", options->module),
                  model->dpi);
        return 0;
    }
    uint32_t symbology = 0;
    if (options->sym && !cli_symbology_parse(options->sym, &symbology)) {
        unknown_id("symbology", options->sym, "");
        return 0;
    }
    for (int32_t i = 0; i < model->element_count; i++) {
        label_element* e = &model->elements[i];
        if (e->kind != LABEL_BARCODE) continue;
        if (given) e->module_mm = (float)module_mm;
        if (options->sym) e->symbology = symbology;
    }
    return 1;
}

}  // namespace

int cli_resolve_model(const cli_options* options, label_model* model, const csv_table* table, uint32_t* out_lang)
{
    const stock_def* stock = catalog_stock_find(options->size);
    if (!stock) {
        unknown_id("size", options->size, " (see: tagmoor sizes)");
        return 0;
    }
    printer_def printer = {"", "", 203, PRINTER_LANG_ZPL, 104.0f};
    if (options->printer) {
        const printer_def* found = catalog_printer_find(options->printer);
        if (!found) {
            unknown_id("printer", options->printer, " (see: tagmoor printers)");
            return 0;
        }
        printer = *found;
    }
    uint32_t lang = printer.language;
    if (options->proto && !printer_lang_parse(options->proto, &lang)) {
        unknown_id("protocol", options->proto, "");
        return 0;
    }
    // Without a printer, a language whose printers share one resolution prints at it.
    if (!options->printer && printer_lang_dpi(lang) != 0) printer.dpi = printer_lang_dpi(lang);
    int32_t dpi = options->dpi >= 1 ? options->dpi : (int32_t)printer.dpi;
    label_model_init(model, stock->description, stock->width_mm, stock->height_mm, dpi);
    model->gap_mm = stock->gap_mm;
    if (layout_build(model, options->layout, table) != ERR_OK) {
        unknown_id("layout", options->layout, " (see: tagmoor layouts)");
        return 0;
    }
    if (!apply_barcode_options(options, model)) return 0;
    *out_lang = lang;
    return 1;
}
