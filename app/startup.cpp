// Start-up before the window, and the command line.
#include "app/startup.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/data_source.h"
#include "app/preview.h"
#include "app/problem_report.h"
#include "app/system.h"
#include "engine/catalog.h"
#include "engine/words.h"

namespace {

const struct {
    const char* word;
    uint8_t app_command_line::*field;
} flags[] = {
    {"--print-sheet", &app_command_line::print_sheet},
    {"--report", &app_command_line::report},
    {"--one", &app_command_line::one},
};

const struct {
    const char* word;
    const char* app_command_line::*field;
} text_options[] = {
    {"--demo", &app_command_line::demo},   {"--size", &app_command_line::size},
    {"--layout", &app_command_line::layout}, {"--name", &app_command_line::name},
    {"--price", &app_command_line::price}, {"--barcode", &app_command_line::barcode},
};

// An optional sign and decimal digits and nothing more, as typed; a number past the ends of
// long long reads as that end, which is outside every range here too. false for any other text.
bool read_whole(const char* text, long long* value)
{
    const char* digits = text + (*text == '-' || *text == '+');
    if (*digits < '0' || *digits > '9') return false;
    char* end = nullptr;
    *value = strtoll(text, &end, 10);
    return *end == '\0';
}

// A value refused: the option, what it takes and what it was given, on one line.
void refuse(char* msg, size_t msg_size, const char* word, const char* takes, const char* value)
{
    char shown[WORDS_PATH_SIZE];
    engine_message(msg, msg_size, "tagmoor-app: %s takes %s, not \"%s\"\n", word, takes,
                   words_mark(shown, sizeof shown, "it", value, WORDS_PATH_BYTES));
}

bool take_flag(app_command_line* line, const char* word)
{
    for (const auto& flag : flags) {
        if (strcmp(word, flag.word) != 0) continue;
        line->*flag.field = 1;
        return true;
    }
    return false;
}

// 1 when the word is an option and took the value, 0 with the line in msg when it refused the
// value, -1 when the word is no option that takes one. The row's range waits for the sheet.
int take_value(app_command_line* line, const char* word, const char* value, char* msg, size_t msg_size)
{
    for (const auto& option : text_options) {
        if (strcmp(word, option.word) != 0) continue;
        line->*option.field = value;
        return 1;
    }
    long long number = 0;
    if (strcmp(word, "--zoom") == 0) {
        if (read_whole(value, &number) && number >= APP_ZOOM_FIT && number <= APP_ZOOM_3X) {
            line->zoom = (uint32_t)number;
            return 1;
        }
        refuse(msg, msg_size, word, "0 to 3", value);
        return 0;
    }
    if (strcmp(word, "--row") == 0) {
        if (read_whole(value, &number)) {
            line->row = value;
            return 1;
        }
        refuse(msg, msg_size, word, "a whole number", value);
        return 0;
    }
    return -1;
}

// Whether the word is an option that takes a value.
bool takes_a_value(const char* word)
{
    for (const auto& option : text_options)
        if (strcmp(word, option.word) == 0) return true;
    return strcmp(word, "--zoom") == 0 || strcmp(word, "--row") == 0;
}

// Whether the word is one of the program's options, or "--", which the console tool takes as its
// own: neither is ever another option's value.
bool is_option_word(const char* word)
{
    for (const auto& flag : flags)
        if (strcmp(word, flag.word) == 0) return true;
    return strcmp(word, "--") == 0 || takes_a_value(word);
}

// Sets *index to the catalog row whose id is `id`; false, leaving it, when the catalog lacks
// the id. No id asks for nothing.
bool choose_by_id(uint32_t* index, const char* id, uint32_t count, const char* (*id_at)(uint32_t))
{
    if (!id) return true;
    for (uint32_t i = 0; i < count; i++) {
        if (strcmp(id_at(i), id) != 0) continue;
        *index = i;
        return true;
    }
    return false;
}

// The catalog row of an id asked for on the command line, `what` the console tool lists them
// by; false with the line in msg when the catalog lacks it.
bool choose_asked(uint32_t* index, const char* id, uint32_t count, const char* (*id_at)(uint32_t), const char* what,
                  char* msg, size_t msg_size)
{
    if (choose_by_id(index, id, count, id_at)) return true;
    char shown[WORDS_PATH_SIZE];
    engine_message(msg, msg_size, "tagmoor-app: unknown %s %s (see: tagmoor %ss)\n", what,
                   words_mark(shown, sizeof shown, "it", id, WORDS_PATH_BYTES), what);
    return false;
}

// Shows the data row the text names (read_whole's); false with the line in msg when the sheet
// loaded has no such row.
bool choose_row(app_state* state, const char* text, char* msg, size_t msg_size)
{
    const int32_t rows = state->loaded ? state->table.rows : 0;
    long long row = -1;
    read_whole(text, &row);
    if (row < 0 || row >= rows) {
        engine_message(msg, msg_size, "tagmoor-app: --row %s is outside the %d data row%s\n", text, rows,
                       app_plural(rows));
        return false;
    }
    app_preview_forget(state);
    state->row = (int32_t)row;
    return true;
}

const char* stock_id(uint32_t index)
{
    return catalog_stock_at(index)->id;
}

const char* printer_id(uint32_t index)
{
    return catalog_printer_at(index)->id;
}

int spooler_queues(void*, char (*names)[SPOOL_NAME_SIZE], int max)
{
    return spool_list_queues(names, max);
}

app_queue_lister queue_lister = spooler_queues;
void* queue_lister_user = nullptr;

}  // namespace

void app_set_queue_lister(app_queue_lister list, void* user)
{
    queue_lister = list ? list : spooler_queues;
    queue_lister_user = user;
}

void app_list_queues(app_state* state)
{
    char chosen[SPOOL_NAME_SIZE] = "";
    if (state->queue < (uint32_t)state->queue_count)
        app_copy_text(chosen, sizeof chosen, state->queue_names[state->queue]);
    int count = queue_lister(queue_lister_user, state->queue_names, APP_MAX_QUEUES);
    state->queue_count = count < 0 ? 0 : count > APP_MAX_QUEUES ? APP_MAX_QUEUES : count;
    for (int i = 0; i < APP_MAX_QUEUES; i++) state->queue_list[i] = state->queue_names[i];
    state->queue = 0;
    if (chosen[0] && app_choose_queue(state, chosen)) return;
    // Not the first by name: that may be an office printer, which raw label commands would waste
    // paper on.
    char name[SPOOL_NAME_SIZE];
    if (spool_default_queue(name)) app_choose_queue(state, name);
}

bool app_choose_queue(app_state* state, const char* name)
{
    for (int32_t i = 0; i < state->queue_count; i++) {
        if (strcmp(state->queue_names[i], name) != 0) continue;
        state->queue = (uint32_t)i;
        return true;
    }
    return false;
}

int app_command_line_read(int argc, char** argv, app_command_line* line, char* msg, size_t msg_size)
{
    *line = {};
    engine_message_clear(msg, msg_size);
    for (int i = 1; i < argc; i++) {
        const char* word = argv[i];
        if (take_flag(line, word)) continue;
        char shown[WORDS_PATH_SIZE];
        words_mark(shown, sizeof shown, "it", word, WORDS_PATH_BYTES);
        // The program takes no word but its options and their values, and says so as the console
        // tool does.
        if (word[0] != '-') {
            engine_message(msg, msg_size, "tagmoor-app: one word too many: %s\n", shown);
            return APP_EXIT_USAGE;
        }
        // An option is never a value: a value forgotten would make the next option a file's name.
        const bool valueless = i + 1 == argc || is_option_word(argv[i + 1]);
        const int taken =
            valueless ? (takes_a_value(word) ? 0 : -1) : take_value(line, word, argv[++i], msg, msg_size);
        if (taken < 0) engine_message(msg, msg_size, "tagmoor-app: unknown option %s\n", shown);
        else if (taken == 0 && valueless) engine_message(msg, msg_size, "tagmoor-app: %s needs a value\n", word);
        if (taken <= 0) return APP_EXIT_USAGE;
    }
    return APP_EXIT_OK;
}

int app_command_line_apply(app_state* state, const app_command_line* line, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    // Checked before the sheet is read, which a refused line would read for nothing.
    if (!choose_asked(&state->stock, line->size, catalog_stock_count(), stock_id, "size", msg, msg_size) ||
        !choose_asked(&state->layout, line->layout, catalog_layout_count(), catalog_layout_id, "layout", msg,
                      msg_size))
        return APP_EXIT_USAGE;
    // A sheet named that cannot be read is a word the program does not take, as the console
    // tool says it; the sample would stand in for it unnoticed.
    char why[WORDS_PATH_SIZE + 256];
    if (line->demo && !app_read_csv(state, line->demo, why, sizeof why)) {
        char name[WORDS_PATH_SIZE];
        engine_message(msg, msg_size, "tagmoor-app: %s: %s\n",
                       words_mark(name, sizeof name, "the name", line->demo, WORDS_PATH_BYTES), why);
        return APP_EXIT_USAGE;
    }
    state->zoom = line->zoom;
    // Of the sheet loaded now.
    if (line->row && !choose_row(state, line->row, msg, msg_size)) return APP_EXIT_USAGE;
    // The report is of what is loaded now, before the typed fields take over.
    if (line->report) app_report_problem(state);
    if (line->name) app_copy_text(state->name, sizeof state->name, line->name);
    if (line->price) app_copy_text(state->price, sizeof state->price, line->price);
    if (line->barcode) app_copy_text(state->barcode, sizeof state->barcode, line->barcode);
    if (line->one) app_switch_source(state, APP_SOURCE_ONE_LABEL);
    if (line->print_sheet) state->print_sheet_open = 1;
    return APP_EXIT_OK;
}

void app_window_config(qel_app_config* config)
{
    *config = {};
    config->title = "Tagmoor " APP_VERSION " (2026-11-10)";
    config->width = 1120;
    config->height = 760;
    config->min_width = 900;
    config->min_height = 620;
}

int app_start(int argc, char** argv, app_state** out)
{
    int code = app_start_unlisted(argc, argv, out);
    if (code == APP_EXIT_OK) app_list_queues(*out);
    return code;
}

int app_start_unlisted(int argc, char** argv, app_state** out)
{
    *out = nullptr;
    auto* state = (app_state*)calloc(1, sizeof(app_state));
    if (!state) return APP_EXIT_FAILED;
    state->screen_dpi = app_screen_dpi();
    state->fit_scale = 1;
    state->quantity_column = -1;
    app_preview_forget(state);
    choose_by_id(&state->stock, "2x1", catalog_stock_count(), stock_id);
    choose_by_id(&state->layout, "price", catalog_layout_count(), catalog_layout_id);
    choose_by_id(&state->printer, "zebra-zd230", catalog_printer_count(), printer_id);
    app_load_sample_csv(state);

    app_command_line line;
    char msg[3 * WORDS_PATH_SIZE];
    int code = app_command_line_read(argc, argv, &line, msg, sizeof msg);
    if (code == APP_EXIT_OK) code = app_command_line_apply(state, &line, msg, sizeof msg);
    if (code != APP_EXIT_OK) {
        // One line, as the console tool writes its own (words_line).
        const size_t length = strlen(msg);
        if (length > 0 && msg[length - 1] == '\n') msg[length - 1] = '\0';
        std::string shown(words_line(nullptr, 0, msg) + 1, '\0');
        shown.resize(words_line(shown.data(), shown.size(), msg));
        app_show_start_error((shown + "\n").c_str());
        app_state_free(state);
        return code;
    }
    *out = state;
    return APP_EXIT_OK;
}
