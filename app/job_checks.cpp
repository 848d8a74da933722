// The console tool's checks before a job, and the row that stops one.
#include "app/job_checks.h"

#include "app/data_source.h"
#include "app/preview.h"
#include "engine/catalog.h"

bool app_check_job(const app_state* state, const label_model* model, char* msg, size_t msg_size)
{
    engine_message_clear(msg, msg_size);
    const char* role = layout_missing_role(model);
    if (role) {
        engine_message(msg, msg_size, "No column of %s holds the %s.", state->shown_name, role);
        return false;
    }
    job_options options;
    app_make_job_options(&options, state);
    const uint32_t language = catalog_printer_at(state->printer)->language;
    char why[256];
    if (job_check(language, model, &options, why, sizeof why) == ERR_OK) return true;
    engine_message(msg, msg_size, "The printer cannot take this label: %s.", why[0] ? why : "its language refuses it");
    return false;
}

bool app_refuse_failing_row(app_state* state, const label_model* model, const job_options* options)
{
    int32_t row = -1;
    char why[256];
    job_explain_rows(model, &state->table, 0, state->table.rows, options, &row, why, sizeof why);
    if (row < 0) return false;
    app_status_error(state, "Row %d of %d cannot print: %s.", row + 1, state->table.rows, why);
    app_preview_show_failed_row(state, row);
    return true;
}
