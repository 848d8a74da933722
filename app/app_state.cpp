// The status line, fixed-size copies and releasing the state.
#include "app/app_state.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/words.h"

void app_copy_text(char* field, size_t capacity, const char* text)
{
    // A zero capacity writes nothing, not even a terminator; null text is copied as empty.
    if (capacity == 0) return;
    if (!text) text = "";
    size_t n = strnlen(text, capacity);
    // When strnlen reaches the capacity, there is no room for the terminator, so the text is cut
    // to at most capacity − 1 bytes at a whole character. With capacity 4, "héllo" keeps "hé",
    // which is three bytes.
    if (n == capacity) n = engine_utf8_fit(text, capacity, capacity - 1);
    memcpy(field, text, n);
    field[n] = '\0';
}

void app_sentence(char* out, size_t capacity, const char* words)
{
    if (capacity == 0) return;
    engine_message(out, capacity, "%s.", words);
    // Only an ASCII lower-case first letter is raised: "no queue" becomes "No queue."
    if (out[0] >= 'a' && out[0] <= 'z') out[0] = (char)(out[0] - 'a' + 'A');
}

const char* app_plural(int64_t n)
{
    // Zero takes "s", as in "0 rows".
    return n == 1 ? "" : "s";
}

[[gnu::format(ENGINE_PRINTF, 3, 0)]] static void status_format(app_state* state, uint32_t kind, const char* format,
                                                            va_list args)
{
    words_vline(state->status_text, sizeof state->status_text, format, args);
    state->status_kind = kind;
    // Every new line is about no fault, so a fault's line is not taken for current once another
    // line replaces it.
    state->status_fault = APP_FAULT_NONE;
}

void app_status_set(app_state* state, uint32_t kind, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    status_format(state, kind, format, args);
    va_end(args);
}

void app_status_error(app_state* state, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    status_format(state, APP_STATUS_ERROR, format, args);
    va_end(args);
}

void app_status_clear(app_state* state)
{
    app_status_set(state, APP_STATUS_INFO, "%s", "");
}

void app_status_summary(app_state* state, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    status_format(state, APP_STATUS_INFO, format, args);
    va_end(args);
    // The summary keeps the line as it was formatted, cut to its smaller field.
    app_copy_text(state->summary, sizeof state->summary, state->status_text);
}

const char* app_status_shown(const app_state* state)
{
    if (state->status_text[0]) return state->status_text;
    return state->source == APP_SOURCE_FILE && state->loaded ? state->summary : "";
}

const char* app_path_file_name(const char* path)
{
    const char* name = path;
    for (const char* c = path; *c; c++)
        if (*c == '/' || *c == '\\') name = c + 1;
    return name;
}

void app_state_free(app_state* state)
{
    // A null state is ignored.
    if (!state) return;
    raster_free(&state->raster);
    csv_table_free(&state->table);
    csv_table_free(&state->saved_table);
    free(state);
}
