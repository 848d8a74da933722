// The current table and its sources, the label model and the job settings.
#include "app/data_source.h"

#include <cstring>

#include "engine/catalog.h"
#include "engine/render.h"
#include "engine/words.h"

// The shop every first start shows: names quoted, every line ended by one line feed.
static const char sample_csv[] =
    "Name,Retail,Barcode\n"
    "\"Earl Grey tea, 50 g\",12.50,5901234123457\n"
    "\"Green tea sencha, 100 g\",9.00,8712345000004\n"
    "\"Jasmine tea pearls, 100 g\",14.00,8712345001377\n"
    "\"Darjeeling first flush\",18.50,8712345002749\n"
    "\"Rooibos vanilla, 100 g\",7.50,8712345004118\n"
    "\"Chamomile flowers, 40 g\",6.00,8712345005481\n"
    "\"Peppermint leaves, 40 g\",6.00,8712345006853\n"
    "\"Chai masala, 80 g\",8.50,8712345008222\n"
    "\"Matcha ceremonial, 30 g\",24.00,8712345009595\n"
    "\"Hojicha roasted, 80 g\",9.50,8712345010966\n"
    "\"Enamel mug, 250 ml\",9.50,8712345012335\n"
    "\"Stoneware teapot, 600 ml\",32.00,8712345013707\n"
    "\"Glass teapot, 500 ml\",26.00,8712345015077\n"
    "\"Tea strainer, steel\",4.50,8712345016449\n"
    "\"Bamboo tea scoop\",3.50,8712345017811\n"
    "\"Linen tea towel\",11.00,8712345019181\n"
    "\"Candle, cedar and tea\",16.00,8712345020552\n"
    "\"Gift box, small\",5.00,8712345021924\n"
    "\"Gift box, large\",7.00,8712345023294\n"
    "\"Honey, wildflower, 250 g\",8.00,8712345024666\n";

// The sizeof of a string array counts its closing null, so the parse below passes the same size
// minus 1; this assert pins the text's length, and an edited sample must update the number.
static_assert(sizeof sample_csv - 1 == 873, "the sample is 873 bytes");

static const char* const sample_name = "shop.csv (sample)";

// The first of these headers the table has counts the labels of each row.
static int32_t find_quantity_column(const csv_table* table)
{
    // Tried in this order, so a table with both "Qty" and "Count" headers gets the "Qty" column;
    // -1 when none is present.
    static const char* const names[] = {
        "Quantity", "Qty", "Copies", "Count", "\xE6\x95\xB0\xE9\x87\x8F", "\xE4\xBB\xB6\xE6\x95\xB0",
        "\xE4\xBB\xBD\xE6\x95\xB0",
    };
    for (const char* name : names) {
        int32_t column = csv_find_column(table, name);
        if (column >= 0) return column;
    }
    return -1;
}

// Makes the table current; the one it replaces must have been freed or moved.
static void take_table(app_state* state, const csv_table* table)
{
    // Moves the table's storage into the state by struct copy, so the caller must not free its
    // copy afterwards.
    state->table = *table;
    // Each change of the current table bumps the serial; verdict_holds compares it, so
    // app_keep_verdict decides again.
    state->table_serial++;
    state->loaded = 1;
    state->quantity_column = find_quantity_column(&state->table);
}

// Leaves quantity_column as it was; take_table and return_to_file set it again.
static void drop_current_table(app_state* state)
{
    csv_table_free(&state->table);
    state->table_serial++;
    state->loaded = 0;
}

static void drop_saved_table(app_state* state)
{
    csv_table_free(&state->saved_table);
    state->saved = 0;
}

void app_load_sample_csv(app_state* state)
{
    csv_table sample = {};
    char msg[256];
    // On a failed parse the partial table is freed and the current table stays untouched; the
    // message is discarded.
    if (csv_parse_memory(&sample, sample_csv, sizeof sample_csv - 1, msg, sizeof msg) != ERR_OK) {
        csv_table_free(&sample);
        return;
    }
    // Dropped only after the parse succeeded, so a failure never leaves the window empty.
    drop_current_table(state);
    take_table(state, &sample);
    app_copy_text(state->shown_name, sizeof state->shown_name, sample_name);
    app_status_summary(state, "%d sample rows. Open your CSV to replace them.", state->table.rows);
}

bool app_open_csv(app_state* state, const char* path)
{
    char why[WORDS_PATH_SIZE + 256], name[WORDS_PATH_SIZE];
    // app_read_csv has already filled why on failure; this only adds the status line.
    if (app_read_csv(state, path, why, sizeof why)) return true;
    app_status_error(state, "Cannot read %s: %s", words_mark(name, sizeof name, "the name", path, WORDS_PATH_BYTES), why);
    return false;
}

bool app_read_csv(app_state* state, const char* path, char* why, size_t why_size)
{
    csv_table table = {};
    engine_message_clear(why, why_size);
    const engine_error e = csv_read_file(&table, path, why, why_size);
    if (e != ERR_OK) {
        csv_table_free(&table);
        // When the reader left why empty, the error code's generic text stands in.
        if (why && why_size > 0 && !why[0]) engine_message(why, why_size, "%s", engine_error_text(e));
        return false;
    }
    // Both tables go only after the read succeeded: a new file replaces the table parked for the
    // one-label source too.
    drop_current_table(state);
    drop_saved_table(state);
    take_table(state, &table);
    state->source = APP_SOURCE_FILE;
    app_copy_text(state->path, sizeof state->path, path);
    app_copy_text(state->shown_name, sizeof state->shown_name, app_path_file_name(path));
    state->row = 0;
    app_status_summary(state, "%d row%s, %d column%s", state->table.rows, app_plural(state->table.rows),
                       state->table.columns, app_plural(state->table.columns));
    return true;
}

void app_rebuild_one_label_table(app_state* state)
{
    drop_current_table(state);
    // loaded is 0 when the typed fields cannot form a table; the source stays one-label.
    state->loaded = csv_table_one_label(&state->table, state->name, state->price, state->barcode) == ERR_OK;
    state->row = 0;
}

// Back to the file source: the table set aside, or the sample when there was none.
static void return_to_file(app_state* state)
{
    drop_current_table(state);
    // Captured before saved is cleared, because the row choice at the end still needs it.
    const bool kept = state->saved;
    if (kept) {
        take_table(state, &state->saved_table);
        // The table now belongs to the current slot; clearing this keeps a later drop_saved_table
        // from freeing it a second time.
        state->saved_table = {};
        state->saved = 0;
    } else {
        // When the sample cannot be parsed, loaded stays 0 and quantity_column becomes -1 below.
        app_load_sample_csv(state);
    }
    state->source = APP_SOURCE_FILE;
    // A column chosen by hand belonged to the table as it was shown before.
    state->quantity_column = state->loaded ? find_quantity_column(&state->table) : -1;
    // The row the user had reached; the preview holds it within the table.
    state->row = kept ? state->saved_row : 0;
}

void app_switch_source(app_state* state, uint32_t source)
{
    // Choosing the same source keeps the status line and every table as they are.
    if (source == state->source) return;
    app_status_clear(state);
    // Every source other than one-label is handled as the file source.
    if (source != APP_SOURCE_ONE_LABEL) {
        return_to_file(state);
        return;
    }
    // With nothing loaded, no table is parked and any earlier saved table stays set aside.
    if (state->loaded) {
        state->saved_table = state->table;
        state->saved = 1;
        state->saved_row = state->row;
        // Emptied so that the drop in app_rebuild_one_label_table does not free the parked table.
        // For example, a user at row 7 switches away, and return_to_file restores row 7.
        state->table = {};
        state->loaded = 0;
    }
    state->source = APP_SOURCE_ONE_LABEL;
    app_rebuild_one_label_table(state);
}

const char* app_typed_field(const app_state* state, int field)
{
    // Any value other than name or price, out-of-range ones included, yields the barcode text.
    return field == APP_FIELD_NAME ? state->name : field == APP_FIELD_PRICE ? state->price : state->barcode;
}

void app_one_label_fields(const app_state* state, bool shown[APP_FIELD_COUNT])
{
    label_model model;
    bool built = app_build_label_model(state, &model);
    // All fields are shown when no model can be built, so the user can still type.
    for (int field = 0; field < APP_FIELD_COUNT; field++) shown[field] = !built;
    if (!built) return;
    for (int32_t i = 0; i < model.element_count; i++) {
        int32_t column = model.elements[i].column;
        // An element's column index is read as an app_field; columns outside 0 to 2 are ignored.
        if (column >= 0 && column < APP_FIELD_COUNT) shown[column] = true;
    }
}

bool app_build_label_model(const app_state* state, label_model* model)
{
    const stock_def* stock = catalog_stock_at(state->stock);
    const printer_def* printer = catalog_printer_at(state->printer);
    // A stock or printer index the catalog does not hold fails before the model is initialised.
    if (!stock || !printer) return false;
    label_model_init(model, stock->description, stock->width_mm, stock->height_mm, (int32_t)printer->dpi);
    model->gap_mm = stock->gap_mm;
    const char* layout = catalog_layout_id(state->layout);
    // With no table loaded, the template is built against a null table.
    return layout_build(model, layout, state->loaded ? &state->table : nullptr) == ERR_OK;
}

void app_make_job_options(job_options* options, const app_state* state)
{
    *options = {};
    int32_t column = state->quantity_column;
    // In the one-label source, or with no quantity column or an index past the table's columns,
    // the options stay zeroed.
    if (state->source != APP_SOURCE_FILE || column < 0 || column >= state->table.columns) return;
    // By its index: another column may share its header.
    options->quantity_by_index = true;
    options->quantity_index = column;
}

bool app_barcode_missing(const app_state* state, const label_model* model, int32_t row)
{
    for (int32_t i = 0; i < model->element_count; i++) {
        const label_element* element = &model->elements[i];
        // Only barcode elements are checked, and the first blank one decides.
        if (element->kind == LABEL_BARCODE && csv_text_is_blank(label_element_text(element, &state->table, row)))
            return true;
    }
    return false;
}
