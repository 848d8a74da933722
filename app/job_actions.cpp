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
#include "files/file_io.h"

static uint32_t printer_language(const app_state* state)
{
    return catalog_printer_at(state->printer)->language;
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
    const int32_t total = app_job_labels(state, &model, "");
    if (total < 1) return;
    job_options options;
    app_make_job_options(&options, state);
    const uint32_t language = printer_language(state);
    const char* queue = state->queue_names[state->queue];
    size_t length = 0;
    char msg[256] = "";
    engine_error e = spool_send_job(queue, language, &model, &state->table, 0, state->table.rows, &options, &length,
                                    msg, sizeof msg);
    if (e == ERR_IO) {
        app_status_error(state, "Print failed: %s", msg);
        // A queue removed since it was listed leaves the list.
        return app_list_queues(state);
    }
    if (e != ERR_OK) return app_status_error(state, "Cannot build the job: %s", engine_error_text(e));
    char sent[APP_STATUS_SIZE];
    snprintf(sent, sizeof sent, "Sent %d label%s (%zu bytes of %s) to %s", total, app_plural(total), length,
             printer_lang_name(language), queue);
    if (!spool_queue_paused(queue)) return app_status_set(state, APP_STATUS_INFO, "%s", sent);
    // The queue keeps the job: said as a problem, so that nobody prints it a second time.
    app_status_error(state, "%s, but the queue is paused: the job waits there until it is resumed", sent);
}

// The spreadsheet the window reads stays the user's: a job saved over it, under any spelling of
// its path, would destroy the sheet while the window still showed its rows.
static bool writes_over_the_sheet(app_state* state, const char* path)
{
    if (!state->path[0] || !file_same(path, state->path)) return false;
    app_status_error(state, "%s is the spreadsheet being read; save the job to another file.", path);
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
    const int32_t total = app_job_labels(state, &model, "");
    if (total < 1) return;
    job_options options;
    app_make_job_options(&options, state);
    const uint32_t language = printer_language(state);
    const char* extension = job_file_extension(language);
    char default_name[32];
    snprintf(default_name, sizeof default_name, "labels.%s", extension);
    qel_file_dialog_spec dialog = {};
    dialog.kind = QEL_FILE_SAVE;
    dialog.title = "Save the printer job";
    dialog.default_name = default_name;
    dialog.default_extension = extension;
    char chosen[512], path[520];
    if (!choose(user, &dialog, chosen, sizeof chosen)) return;
    if (!with_extension(chosen, extension, path, sizeof path))
        return app_status_error(state, "Cannot write %s: the name is too long", chosen);
    if (writes_over_the_sheet(state, path)) return;
    size_t length = 0;
    engine_error e =
        job_write_file(path, language, &model, &state->table, 0, state->table.rows, &options, &length);
    if (e != ERR_OK) return app_status_error(state, "Cannot write %s: %s", path, engine_error_text(e));
    app_status_set(state, APP_STATUS_INFO, "Saved %d label%s (%zu bytes of %s) to %s", total, app_plural(total), length,
                   printer_lang_name(language), path);
}
