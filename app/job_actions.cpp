// Print and save: the console tool's checks first, then the job written to the queue or the
// file as it is made, so that no job is ever held in memory.
#include "app/job_actions.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "app/data_source.h"
#include "app/job_checks.h"
#include "app/startup.h"
#include "app/ui_parts.h"
#include "engine/catalog.h"
#include "engine/job.h"
#include "engine/spool.h"
#include "engine/verdict.h"
#include "engine/words.h"
#include "files/file_io.h"

// A job the engine would not make after all, though the kept verdict let it: its verdict changed
// under it (a table changed on disk cannot, but memory can run out), so it says why as it stands.
static void job_not_made(app_state* state, const job_verdict* verdict, engine_error e)
{
    char why[sizeof verdict->why + 1];
    app_sentence(why, sizeof why, verdict->why);
    if (verdict->stop != VERDICT_PRINTS) return app_status_error(state, "%s", why);
    app_status_error(state, "Cannot build the job: %s", engine_error_text(e));
}

void app_print(app_state* state)
{
    state->print_sheet_open = 0;
    label_model model;
    if (!state->loaded) return app_status_error(state, "Open a CSV first.");
    if (!app_build_label_model(state, &model)) {
        app_status_error(state, "This stock is wider than the printer takes.");
        state->status_fault = APP_FAULT_STOCK;
        return;
    }
    if (state->queue >= (uint32_t)state->queue_count)
        return app_status_error(state, "No printer queue. Choose one, or save the job and copy it to the printer.");
    const int32_t total = app_job_labels(state, "");
    if (total < 1) return;
    job_options options;
    job_request request;
    app_job_request(state, &model, &options, &request);
    const char* queue = state->queue_names[state->queue];
    job_verdict verdict;
    size_t length = 0;
    char msg[256] = "";
    engine_error e = spool_send_job(queue, &request, &verdict, &length, msg, sizeof msg);
    if (verdict.stop == VERDICT_PRINTS && e == ERR_IO) {
        app_status_error(state, "Print failed: %s", msg);
        // A queue removed since it was listed leaves the list.
        return app_list_queues(state);
    }
    if (e != ERR_OK) return job_not_made(state, &verdict, e);
    char sent[APP_STATUS_SIZE + WORDS_PATH_SIZE], name[WORDS_PATH_SIZE];
    engine_message(sent, sizeof sent, "Sent %d label%s (%zu bytes of %s) to %s", total, app_plural(total), length,
                   printer_lang_name(request.language), words_mark(name, sizeof name, "the name", queue, WORDS_PATH_BYTES));
    if (!spool_queue_paused(queue)) return app_status_set(state, APP_STATUS_INFO, "%s", sent);
    // The queue keeps the job: said as a problem, so that nobody prints it a second time.
    app_status_error(state, "%s, but the queue is paused: the job waits there until it is resumed", sent);
}

// The spreadsheet the window reads stays the user's: a job saved over it, under any spelling of
// its path, would destroy the sheet while the window still showed its rows.
static bool writes_over_the_sheet(app_state* state, const char* path)
{
    if (!state->path[0] || !file_same(path, state->path)) return false;
    char name[WORDS_PATH_SIZE];
    app_status_error(state, "%s is the spreadsheet being read; save the job to another file.",
                     words_mark(name, sizeof name, "the name", path, WORDS_PATH_BYTES));
    return true;
}

// The chosen path with the language's extension when its file name has none, as the save dialog
// gives it where the user types a bare name; false when that does not fit.
static bool with_extension(const char* chosen, const char* extension, char* path, size_t capacity)
{
    const char* name = app_path_file_name(chosen);
    const char* dot = strrchr(name, '.');
    const char* joint = !name[0] || (dot && dot[1]) ? nullptr : dot ? "" : ".";
    int n = snprintf(path, capacity, "%s%s%s", chosen, joint ? joint : "", joint ? extension : "");
    return n >= 0 && (size_t)n < capacity;
}

void app_save_job(app_state* state, app_file_chooser choose, void* user)
{
    label_model model;
    if (!state->loaded || !app_build_label_model(state, &model)) return app_status_error(state, "Nothing to save yet.");
    const int32_t total = app_job_labels(state, "");
    if (total < 1) return;
    job_options options;
    job_request request;
    app_job_request(state, &model, &options, &request);
    const char* extension = job_file_extension(request.language);
    char default_name[32];
    snprintf(default_name, sizeof default_name, "labels.%s", extension);
    qel_file_dialog_spec dialog = {};
    dialog.kind = QEL_FILE_SAVE;
    dialog.title = "Save the printer job";
    dialog.default_name = default_name;
    dialog.default_extension = extension;
    char chosen[512], path[520], name[WORDS_PATH_SIZE];
    if (!choose(user, &dialog, chosen, sizeof chosen)) return;
    if (!with_extension(chosen, extension, path, sizeof path))
        return app_status_error(state, "Cannot write %s: the name is too long",
                                words_mark(name, sizeof name, "the name", chosen, WORDS_PATH_BYTES));
    if (writes_over_the_sheet(state, path)) return;
    job_verdict verdict;
    size_t length = 0;
    engine_error e = job_write_file(path, &request, &verdict, &length);
    if (verdict.stop != VERDICT_PRINTS) return job_not_made(state, &verdict, e);
    words_mark(name, sizeof name, "the name", path, WORDS_PATH_BYTES);
    if (e == ERR_IO && file_write_refused_by_folder())
        return app_status_error(state, "Cannot write %s: its folder takes no new file", name);
    if (e != ERR_OK) return app_status_error(state, "Cannot write %s: %s", name, engine_error_text(e));
    app_status_set(state, APP_STATUS_INFO, "Saved %d label%s (%zu bytes of %s) to %s", total, app_plural(total),
                   length, printer_lang_name(request.language), name);
}
