// The main window's frame: containers, widgets and what their reports change.
#include "app/app_ui_frame.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/app_sheets.h"
#include "app/data_source.h"
#include "app/job_checks.h"
#include "app/preview.h"
#include "app/shown_text.h"
#include "app/startup.h"
#include "app/ui_parts.h"
#include "engine/bitmap_font.h"
#include "engine/catalog.h"
#include "engine/errors.h"
#include "engine/quantity.h"
#include "qel/qel.h"

namespace {

// The settings column's name, by which it scrolls, its width and the room inside its edges.
const char* const settings_name = "settings";
const float settings_width = 320, settings_padding = 16;

// --- Header ---

void open_csv(qel_context* ctx, app_state* state)
{
    qel_file_dialog_spec dialog = {};
    dialog.kind = QEL_FILE_OPEN;
    dialog.title = "Open a spreadsheet";
    dialog.filter_name = "Spreadsheets";
    dialog.extensions = "csv;txt;tsv";
    char path[512];
    // A new sheet is read from the top of the settings column, wherever the last was scrolled.
    if (app_ui_choose_file(nullptr, &dialog, path, sizeof path) && app_open_csv(state, path))
        qel_scroll_to_y(ctx, settings_name, 0);
}

// Room above, below and beside the header's buttons.
const float header_padding = 16;

// Why Print is off, where the eye looks for it: in a room of its own between the title and the
// buttons, as tall as the header, so that a reason of any length, or none, moves no button. A
// reason longer than the lines the room holds ends where a word ends with "…", and shows whole as
// a tooltip and in the print sheet's alert; no line is drawn cut by the room.
void header_reason(qel_context* ctx, const char* why, float height)
{
    qel_style s = {};
    s.name = "header-reason";
    s.width = app_grow;
    s.height = {QEL_SIZE_FIXED, height};
    s.justify = QEL_JUSTIFY_CENTER;
    s.clip = 1;
    qel_column_begin(ctx, &s);
    qel_node_at(ctx, qel_node_parent(ctx))->flags |= QEL_NODE_MIN_FLOOR;
    if (why[0]) {
        qel_text_opts o = {};
        o.color = qel_color_token(QEL_COLOR_TEXT_SECONDARY);
        o.align = 4;  // its end by the buttons
        o.max_height = height;
        qel_text_ex(ctx, why, &o);
    }
    qel_container_end(ctx);
}

void header(qel_context* ctx, app_state* state)
{
    const float height = 2 * header_padding + qel_control_height(ctx, 1);
    qel_style s = {};
    s.width = app_grow;
    s.height = {QEL_SIZE_FIXED, height};
    s.padding_x = header_padding;
    s.gap = 12;
    s.align = QEL_ALIGN_CENTER;
    qel_row_begin(ctx, &s);
    qel_heading(ctx, "Tagmoor", 4);
    app_small_badge(ctx, APP_VERSION, 0, false);
    char why[APP_STATUS_SIZE];
    const bool cannot_print = !app_print_gate(state, why, sizeof why);
    header_reason(ctx, cannot_print ? app_shown_text(ctx, why) : "", height);
    if (app_small_button(ctx, "Open CSV\u2026", QEL_BUTTON_AUTO, false)) open_csv(ctx, state);
    app_keep_width(ctx);
    if (app_small_button(ctx, "Save job\u2026", QEL_BUTTON_AUTO, cannot_print))
        app_save_job(state, app_ui_choose_file, nullptr);
    app_keep_width(ctx);
    const int32_t total = app_label_total(state);
    const char* print = total >= 1 ? qel_arena_sprintf(ctx, "Print %d label%s###print", total, app_plural(total))
                                   : "Print###print";
    // The print sheet stays open to quantities it can change: its quantity column decides them.
    if (app_small_button(ctx, print, QEL_BUTTON_PRIMARY, cannot_print && !app_print_sheet_mends(state)))
        state->print_sheet_open = 1;
    // A sheet open from the first frame on, as the command line asks, has no control that opened
    // it to give the focus back to: Print stands for it, as when the user opens the sheet.
    const uint32_t print_id = qel_last_item_id(ctx);
    if (!qel_id_seen(ctx, print_id) && (state->print_sheet_open || state->problem_dialog_open))
        qel_set_focus(ctx, print_id, false);
    // As wide as its longest label, so that its label changing moves neither button before it.
    app_keep_width_of(ctx, qel_arena_sprintf(ctx, "Print %d labels", (int)QUANTITY_MAX_PER_JOB));
    qel_container_end(ctx);
}

// --- Settings column ---

void source_choice(qel_context* ctx, app_state* state)
{
    static const char* const sources[] = {"From a file", "One label"};
    qel_segmented_opts o = {};
    o.size = 1;
    o.full_width = 1;
    int32_t chosen = (int32_t)state->source;
    if (qel_segmented(ctx, "source", sources, 2, &chosen, &o) && (uint32_t)chosen != state->source)
        app_switch_source(state, (uint32_t)chosen);
}

void file_facts(qel_context* ctx, const app_state* state)
{
    app_column_begin(ctx, 4);
    if (state->loaded) {
        qel_textf(ctx, "%s", app_shown_text(ctx, state->shown_name));
        qel_textf(ctx, "%d row%s", state->table.rows, app_plural(state->table.rows));
    } else {
        qel_text_muted(ctx, "No file yet");
    }
    qel_container_end(ctx);
}

// The text as one line of the width at the size: whole when it fits, else cut at a whole
// character and marked, as every message is cut, with no blank left before the mark.
const char* cut_to_line(qel_context* ctx, const char* text, float size, float line)
{
    size_t end = strlen(text);
    if (qel_text_width(ctx, QEL_FONT_BODY, size, text, -1, 0) <= line) return text;
    char* cut = (char*)qel_arena_alloc(ctx, end + sizeof ENGINE_CUT_MARK);
    memcpy(cut, text, end);
    do {
        end = engine_utf8_fit(text, end, end - 1);
        memcpy(cut + end, ENGINE_CUT_MARK, sizeof ENGINE_CUT_MARK);
    } while (end > 0 && (text[end - 1] == ' ' || qel_text_width(ctx, QEL_FONT_BODY, size, cut, -1, 0) > line));
    return cut;
}

// The note under a typed field: every character of its text that the label font lacks, named as
// the label's own lines name them and as the window shows them, as many as the one line kept for
// the note holds and the rest counted, cut to that line when even one name is too wide; null when
// the font has them all.
const char* lacking_note(qel_context* ctx, const char* text)
{
    const qel_theme* theme = qel_theme_block_get(ctx);
    const float size = theme->text_small * theme->ui_scale, line = settings_width - 2 * settings_padding;
    char words[192];
    int named = bitmap_font_missing_words(text, 0, words, sizeof words);
    if (!named) return nullptr;
    const char* note = app_shown_text(ctx, qel_arena_sprintf(ctx, "The label font has no %s.", words));
    while (named > 1 && qel_text_width(ctx, QEL_FONT_BODY, size, note, -1, 0) > line) {
        named = bitmap_font_missing_words(text, named - 1, words, sizeof words);
        note = app_shown_text(ctx, qel_arena_sprintf(ctx, "The label font has no %s.", words));
    }
    return cut_to_line(ctx, note, size, line);
}

void typed_fields(qel_context* ctx, app_state* state)
{
    static const struct {
        const char* id;
        const char* label;
        const char* placeholder;
        size_t offset, capacity;
    } fields[APP_FIELD_COUNT] = {
        {"v-name", "Name", "Enamel pin", offsetof(app_state, name), sizeof state->name},
        {"v-price", "Price", "9.50", offsetof(app_state, price), sizeof state->price},
        {"v-barcode", "Barcode", "4006381333931", offsetof(app_state, barcode), sizeof state->barcode},
    };
    bool shown[APP_FIELD_COUNT];
    app_one_label_fields(state, shown);
    app_column_begin(ctx, 10);
    bool changed = false;
    for (int i = 0; i < APP_FIELD_COUNT; i++) {
        if (!shown[i]) continue;
        qel_text_input_opts o = {};
        o.label = fields[i].label;
        o.placeholder = fields[i].placeholder;
        char* text = (char*)state + fields[i].offset;
        // Flagged as it is typed, not first when printing. Its line has its room while there is
        // none, so that nothing below moves under the pointer as it comes and goes.
        o.error = lacking_note(ctx, text);
        if (!o.error) o.help = " ";
        changed |= (qel_input_text(ctx, fields[i].id, text, (int32_t)fields[i].capacity, &o) & QEL_INPUT_CHANGED) != 0;
    }
    qel_container_end(ctx);
    if (changed) app_rebuild_one_label_table(state);
}

// A muted caption over a select that grows across the column, bound to a catalog index or the
// queue; true when the user chose another item.
bool choice_group(qel_context* ctx, const char* caption, const char* id, const char* const* items, uint32_t count,
                  uint32_t* index)
{
    app_column_begin(ctx, 6);
    qel_text_muted(ctx, caption);
    int32_t chosen = (int32_t)*index;
    const bool changed = app_choice(ctx, id, items, (int32_t)count, &chosen) && chosen >= 0 &&
                         (uint32_t)chosen != *index;
    if (changed) *index = (uint32_t)chosen;
    qel_container_end(ctx);
    return changed;
}

// Whether the select opens this frame: pressed by the pointer, or a key that opens it pressed
// while it has the keyboard. Known before the select is declared, so that it lists what is new.
bool select_opening(qel_context* ctx, const char* label)
{
    const uint32_t id = qel_id(ctx, label);
    if (qel_mouse_pressed(ctx, 0) && qel_hovered_id(ctx) == id) return true;
    if (qel_focused_id(ctx) != id) return false;
    for (qel_key key : {QEL_KEY_ENTER, QEL_KEY_SPACE, QEL_KEY_DOWN, QEL_KEY_UP})
        if (qel_key_pressed(ctx, key)) return true;
    return false;
}

void catalog_choices(qel_context* ctx, app_state* state)
{
    const char* stocks[16];
    const char* layouts[8];
    const char* printers[16];
    uint32_t stock_count = 0, layout_count = 0, printer_count = 0;
    for (; stock_count < 16 && stock_count < catalog_stock_count(); stock_count++)
        stocks[stock_count] = catalog_stock_at(stock_count)->description;
    for (; layout_count < 8 && layout_count < catalog_layout_count(); layout_count++)
        layouts[layout_count] = catalog_layout_description(layout_count);
    for (; printer_count < 16 && printer_count < catalog_printer_count(); printer_count++)
        printers[printer_count] = catalog_printer_at(printer_count)->description;
    choice_group(ctx, "Label stock", "size", stocks, stock_count, &state->stock);
    choice_group(ctx, "Template", "layout", layouts, layout_count, &state->layout);
    if (choice_group(ctx, "Printer", "printer", printers, printer_count, &state->printer)) app_preview_forget(state);
    // Queues come and go while the program runs: the list is read again as it opens.
    if (state->queue_count > 0 && select_opening(ctx, "queue")) app_list_queues(state);
    if (state->queue_count > 0) {
        choice_group(ctx, "Queue", "queue", state->queue_list, (uint32_t)state->queue_count, &state->queue);
        return;
    }
    app_column_begin(ctx, 6);
    qel_text_muted(ctx, "Queue");
    qel_text_muted(ctx, "none found");
    qel_container_end(ctx);
}

// The settings column lists the sheet's first columns whatever they are, and past them those
// that play a role.
const int32_t columns_listed = 6;

// The badge of a column's role in the label: what the last element reading it is, else "count"
// for the quantity column; no text for a column that plays none.
struct column_badge {
    const char* text;
    uint32_t kind;  // qel_semantic
};

column_badge column_role(const app_state* state, const label_model* model, int32_t column)
{
    int32_t last = -1;
    for (int32_t i = 0; i < model->element_count; i++)
        if (model->elements[i].column == column) last = i;
    if (last >= 0) return {model->elements[last].kind == LABEL_BARCODE ? "barcode" : "text", QEL_SEMANTIC_ACCENT};
    return {column == state->quantity_column ? "count" : nullptr, 0};
}

void column_row(qel_context* ctx, const char* header, column_badge badge)
{
    app_spread_row_begin(ctx, 6, QEL_JUSTIFY_BETWEEN);
    qel_textf(ctx, "%s", app_shown_text(ctx, header));
    if (badge.text) app_small_badge(ctx, badge.text, badge.kind, false);
    qel_container_end(ctx);
}

// Each column listed with its role's badge; those past the first few that play none counted.
void columns(qel_context* ctx, const app_state* state)
{
    qel_textf(ctx, "%d column%s", state->table.columns, app_plural(state->table.columns));
    label_model model;
    const bool roles = app_build_label_model(state, &model);
    int32_t unlisted = 0;
    for (int32_t c = 0; c < state->table.columns; c++) {
        const column_badge badge = roles ? column_role(state, &model, c) : column_badge{};
        if (c < columns_listed || badge.text)
            column_row(ctx, state->table.header[c], badge);
        else
            unlisted++;
    }
    if (unlisted > 0) qel_text_muted(ctx, qel_arena_sprintf(ctx, "and %d more", unlisted));
}

void settings(qel_context* ctx, app_state* state)
{
    qel_style s = {};
    s.name = settings_name;
    s.width = {QEL_SIZE_FIXED, settings_width};
    s.height = app_grow;
    s.padding = settings_padding;
    s.gap = 16;
    s.fill = qel_color_token(QEL_COLOR_SUBTLE);
    // A small window scrolls the column rather than pushing the status line out of sight.
    s.scroll_y = 1;
    qel_column_begin(ctx, &s);
    source_choice(ctx, state);
    if (state->source == APP_SOURCE_FILE)
        file_facts(ctx, state);
    else
        typed_fields(ctx, state);
    catalog_choices(ctx, state);
    qel_divider(ctx);
    if (state->source == APP_SOURCE_FILE && state->loaded) columns(ctx, state);
    qel_container_end(ctx);
}

// --- Preview column ---

void zoom_choice(qel_context* ctx, app_state* state)
{
    static const char* const zooms[] = {"Fit", "1:1", "2x", "3x"};
    qel_segmented_opts o = {};
    o.size = 1;
    int32_t chosen = (int32_t)state->zoom;
    if (!qel_segmented(ctx, "zoom", zooms, 4, &chosen, &o) || (uint32_t)chosen == state->zoom) return;
    state->zoom = (uint32_t)chosen;
    state->texture_key = -1;
}

// A row of the toolbar's items, as wide as they are, centred across it.
void items_row_begin(qel_context* ctx)
{
    qel_style s = {};
    s.gap = 10;
    qel_row_begin(ctx, &s);
}

// A button of the row stepper: it steps as it is pressed, and on while it is held.
bool step_button(qel_context* ctx, const char* label, bool disabled)
{
    qel_button_opts o = {};
    o.size = 1;
    o.disabled = disabled;
    o.repeat = 1;
    return qel_button(ctx, label, &o);
}

// "N of M", as wide as the table's widest count in digits of one width, so that the buttons
// beside it stay where they are from row to row.
void row_counter(qel_context* ctx, int32_t shown, int32_t rows)
{
    qel_textf(ctx, "%d of %d", shown, rows);
    qel_node* n = app_last_node(ctx);
    n->flags |= QEL_NODE_TABULAR | QEL_NODE_NO_SHRINK;
    n->content_align = 1;
    const char* widest = qel_arena_sprintf(ctx, "%d of %d", rows, rows);
    n->min_w = qel_text_width(ctx, (int32_t)n->font, n->font_size, widest, -1, 1);
}

void row_stepper(qel_context* ctx, app_state* state)
{
    const int32_t rows = state->loaded ? state->table.rows : 0;
    items_row_begin(ctx);
    if (step_button(ctx, "\u2039", state->row <= 0)) state->row--;
    row_counter(ctx, rows > 0 ? state->row + 1 : 0, rows);
    if (step_button(ctx, "\u203A", state->row + 1 >= rows)) state->row++;
    qel_container_end(ctx);
}

// Left and Right step through the rows while the preview has the keyboard, Home and End go to
// the first and the last.
void row_keys(qel_context* ctx, app_state* state)
{
    const int32_t last = state->loaded ? state->table.rows - 1 : -1;
    if (state->source != APP_SOURCE_FILE || last < 0) return;
    int32_t row = state->row;
    if (qel_key_pressed(ctx, QEL_KEY_LEFT)) row--;
    if (qel_key_pressed(ctx, QEL_KEY_RIGHT)) row++;
    if (qel_key_pressed(ctx, QEL_KEY_HOME)) row = 0;
    if (qel_key_pressed(ctx, QEL_KEY_END)) row = last;
    state->row = std::clamp(row, 0, last);
}

// The badge of the zoom; in Fit it reads the percent given.
void zoom_badge_of(qel_context* ctx, uint32_t zoom, int percent)
{
    if (zoom == APP_ZOOM_FIT)
        app_small_badge(ctx, qel_arena_sprintf(ctx, "fitted %d%%", percent), QEL_SEMANTIC_SUCCESS, true);
    else if (zoom == APP_ZOOM_1X)
        app_small_badge(ctx, "true size", QEL_SEMANTIC_SUCCESS, true);
    else
        app_small_badge(ctx, "zoomed", 0, false);
}

// The zoom badge, at the end of a slot that an unseen widest badge holds open, also while no
// row can be drawn: the stepper beside it keeps its place whatever the badge says, and the
// toolbar breaks into lines alike at any fit.
void zoom_badge(qel_context* ctx, const app_state* state)
{
    static const int WIDEST_PERCENT = 4444;  // four of the widest digit: room up to 9999 %
    qel_style slot = {};
    slot.direction = QEL_DIR_STACK;
    slot.align = QEL_ALIGN_END;
    slot.justify = QEL_JUSTIFY_CENTER;
    qel_container_begin(ctx, &slot);
    zoom_badge_of(ctx, APP_ZOOM_FIT, WIDEST_PERCENT);
    app_last_node(ctx)->opacity = 0;
    if (state->raster_valid)
        zoom_badge_of(ctx, state->zoom, (int)std::floor(state->fit_scale * 100 + 0.5f));
    qel_container_end(ctx);
}

// What the preview shows: the label's size and the printer's dots, and the zoom badge.
void label_facts(qel_context* ctx, const app_state* state)
{
    items_row_begin(ctx);
    const stock_def* stock = catalog_stock_at(state->stock);
    const printer_def* printer = catalog_printer_at(state->printer);
    if (stock && printer)
        qel_text_muted(ctx, qel_arena_sprintf(ctx, "%.1f \u00D7 %.1f mm \u00B7 %d dpi", (double)stock->width_mm,
                                              (double)stock->height_mm, (int)printer->dpi));
    zoom_badge(ctx, state);
    qel_container_end(ctx);
}

// One line while the column is wide enough, else the label's facts on a second, at its end:
// every item keeps its text whole.
void toolbar(qel_context* ctx, app_state* state)
{
    qel_style s = {};
    s.width = app_grow;
    s.gap = 10;
    s.align = QEL_ALIGN_CENTER;
    s.justify = QEL_JUSTIFY_END;
    s.wrap = 1;
    qel_row_begin(ctx, &s);
    zoom_choice(ctx, state);
    qel_spacer(ctx);
    if (state->source == APP_SOURCE_FILE) row_stepper(ctx, state);
    label_facts(ctx, state);
    qel_container_end(ctx);
}

// The line under the preview, in room for two lines kept whether or not it shows, so that the
// preview stays where it is as a row's line comes and goes; between other lines it shows the
// sheet's summary.
void status_row(qel_context* ctx, const app_state* state)
{
    qel_text_opts o = {};
    o.color = qel_color_token(QEL_COLOR_TEXT_SECONDARY);
    o.line_height = 1.45f;
    const qel_theme* theme = qel_theme_block_get(ctx);
    qel_style s = {};
    s.width = app_grow;
    s.min_h = 2 * theme->text_body * theme->ui_scale * o.line_height;
    s.gap = 8;
    s.align = QEL_ALIGN_START;
    qel_row_begin(ctx, &s);
    if (state->status_text[0] && state->status_kind == APP_STATUS_ERROR) {
        app_small_badge(ctx, "problem", QEL_SEMANTIC_DANGER, false);
        app_keep_width(ctx);  // a long line wraps; the badge stays whole
    }
    const char* line = app_status_shown(state);
    if (line[0]) qel_text_ex(ctx, app_shown_text(ctx, line), &o);
    qel_container_end(ctx);
}

void preview_column(qel_context* ctx, app_state* state)
{
    qel_style s = {};
    s.width = app_grow;
    s.height = app_grow;
    s.padding = 20;
    s.gap = 12;
    qel_column_begin(ctx, &s);
    // Before the toolbar, so that its row counter and zoom badge show this frame's render.
    if (app_preview_step(ctx, state)) qel_request_redraw(ctx);
    toolbar(ctx, state);
    app_preview_payload payload;
    app_preview_payload_fill(ctx, &payload, state);
    const qel_canvas_result canvas = qel_canvas_ex(ctx, "preview", app_grow, app_grow, app_preview_draw, &payload,
                                                   sizeof payload, QEL_INTERACT_FOCUSABLE);
    for (float& r : app_last_node(ctx)->radii) r = APP_PREVIEW_RADIUS;  // the focus ring's corners
    if (canvas.focused && canvas.focus_visible) row_keys(ctx, state);
    status_row(ctx, state);
    qel_container_end(ctx);
}

}  // namespace

void app_ui_frame(qel_context* ctx, app_state* state)
{
    app_words_fit(state, ctx);
    app_keep_verdict(state);
    qel_style root = {};
    root.width = app_grow;
    root.height = app_grow;
    root.fill = qel_color_token(QEL_COLOR_BACKGROUND);
    qel_column_begin(ctx, &root);
    header(ctx, state);
    qel_divider(ctx);
    qel_style body = {};
    body.width = app_grow;
    body.height = app_grow;
    body.align = QEL_ALIGN_STRETCH;
    qel_row_begin(ctx, &body);
    settings(ctx, state);
    preview_column(ctx, state);
    qel_container_end(ctx);
    qel_container_end(ctx);
    app_print_sheet(ctx, state);
    app_problem_dialog(ctx, state);
}
