// The windowed program's one state record, its status line and the fixed-size text it keeps.
// What fills the record is the other app modules'; the window only reads and changes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/csv.h"
#include "engine/errors.h"
#include "engine/raster.h"
#include "engine/report.h"
#include "engine/spool.h"
#include "engine/verdict.h"

struct qel_context;

// --- Records ---

#define APP_VERSION "0.9.0-beta.3"

enum app_source : uint32_t {
    APP_SOURCE_FILE = 0,       // "From a file": the sample or an opened spreadsheet
    APP_SOURCE_ONE_LABEL = 1,  // "One label": the three typed fields
};

enum app_zoom : uint32_t {
    APP_ZOOM_FIT = 0,
    APP_ZOOM_1X = 1,
    APP_ZOOM_2X = 2,
    APP_ZOOM_3X = 3,
};

enum app_status_kind : uint32_t {
    APP_STATUS_INFO = 0,
    APP_STATUS_ERROR = 1,
};

// What a status line about a fault is about, so that it goes once the fault is mended.
enum app_status_fault : uint8_t {
    APP_FAULT_NONE = 0,
    APP_FAULT_PREVIEW = 1,  // the preview could not show the current row
    APP_FAULT_STOCK = 2,    // no label model is made of the stock, printer and template
    APP_FAULT_ROW = 3,      // a row of the job cannot print: status_fault_row
    APP_FAULT_JOB = 4,      // an action's job cannot be sent: the verdict refuses it
};

enum { APP_MAX_QUEUES = 32, APP_STATUS_SIZE = 512 };

enum { APP_ROWS_NAMED = 3 };  // rows that cannot print a line names

// The verdict on the job the window would send, decided for the table, source, quantity column,
// stock, template and printer it was decided with, and kept while they stay (app_keep_verdict).
struct app_verdict {
    uint8_t kept;
    uint32_t table_serial;
    uint32_t source;
    int32_t quantity_column;
    uint32_t stock, layout, printer;
    uint32_t decisions;   // how many times a verdict was decided in this run
    bool model_built;     // the stock fits the printer and the template builds; else no verdict
    job_verdict verdict;  // when the model is built
    int32_t named;        // the first rows that cannot print, each with every fault of it
    int32_t named_rows[APP_ROWS_NAMED];
    char named_why[APP_ROWS_NAMED][APP_STATUS_SIZE];  // its faults' words, "; " between them
};

// Allocated zeroed once at start and released at exit. It owns both tables, the raster's bits
// and (through the renderer that made it) the texture.
struct app_state {
    csv_table table;        // the current table: a file, the sample or the one-label table
    int32_t loaded;         // the current table holds data
    csv_table saved_table;  // the file table kept aside while the one-label source is shown
    int32_t saved;
    int32_t saved_row;      // the row shown when the file table was set aside
    uint32_t source;           // app_source
    int32_t quantity_column;   // column of the per-row quantity in the current table; -1 none
    char name[96];             // the typed fields of the one-label source
    char price[32];
    char barcode[64];
    char path[512];        // the opened spreadsheet
    char shown_name[128];  // what the window calls that file
    uint32_t stock, layout, printer;  // indices into the engine's catalogs
    uint32_t queue;                   // index into queue_names
    int32_t queue_count;              // 0..APP_MAX_QUEUES
    char queue_names[APP_MAX_QUEUES][SPOOL_NAME_SIZE];
    const char* queue_list[APP_MAX_QUEUES];  // the slots above, as a select takes its items
    int32_t row;                             // current data row, 0-based
    uint32_t zoom;                           // app_zoom
    float fit_scale;                         // the preview's last fitted scale
    int32_t canvas_width, canvas_height;     // the preview's last laid-out size in pixels
    struct raster raster;                    // the current row at the printer's resolution
    int32_t raster_valid;
    int64_t raster_key;  // what the raster shows; -1 none
    uint64_t texture;    // the grey preview image; 0 none
    int32_t texture_width, texture_height;
    int64_t texture_key;  // what the texture shows; -1 none
    float screen_dpi;
    uint8_t print_sheet_open;
    uint8_t problem_dialog_open;
    problem_report report;  // the last problem report
    char status_text[APP_STATUS_SIZE];  // empty: no status line
    char summary[128];                  // the file source's sheet in a line, shown while no
                                        // other line stands
    uint32_t status_kind;               // app_status_kind
    uint8_t status_fault;               // app_status_fault; any new line is about none
    const char* status_lead;            // what an action's line about the job began with
    int32_t status_fault_row;           // the row of APP_FAULT_ROW, 0-based
    uint32_t table_serial;              // raised each time the current table is replaced
    app_verdict verdict;
    int64_t report_labels;  // the labels of the last report's job
    qel_context* window;    // the window's toolkit once it has built a frame: the words are fitted
                            // to what its fonts draw (shown_text.h); null before
};

// --- The status line ---

// Formats into the status line the line the message makes (words_line, as the console's lines:
// the words it marks shown with what they hide named, control characters escaped), cut at a
// whole character to fit, and sets its kind.
[[gnu::format(ENGINE_PRINTF, 3, 4)]] void app_status_set(app_state* state, uint32_t kind, const char* format, ...);

// The same as an error.
[[gnu::format(ENGINE_PRINTF, 2, 3)]] void app_status_error(app_state* state, const char* format, ...);

// No status line.
void app_status_clear(app_state* state);

// Formats the sheet's summary into the status line, as information, and keeps it as the line the
// status rests on while no other line stands, in the file source.
[[gnu::format(ENGINE_PRINTF, 2, 3)]] void app_status_summary(app_state* state, const char* format, ...);

// The line under the preview: the status line, else in the file source with a sheet loaded its
// summary; "" when there is neither.
const char* app_status_shown(const app_state* state);

// --- Text in fixed fields ---

// Copies text into a field of capacity bytes, cut at a whole UTF-8 character to fit.
void app_copy_text(char* field, size_t capacity, const char* text);

// The engine's words as a sentence: its first letter a capital and a full stop after it.
void app_sentence(char* out, size_t capacity, const char* words);

// The ending of a count's noun: "" for one, "s" for any other count.
const char* app_plural(int64_t n);

// The part of a path after its last folder separator, of either kind.
const char* app_path_file_name(const char* path);

// --- Releasing ---

// Frees the raster's bits, both tables and the record; the texture goes with its renderer.
void app_state_free(app_state* state);
