// The terminal widget: soft-wrapped rows counted from the stored columns, scrolling and following,
// selection by the pointer and its copy, the keys (Ctrl+C, Ctrl+L, history), the input line with
// its echo, and the draw callback that lays the cells out with their colours and attributes.
#include "kit/state_records.h"
#include "qel/terminal.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/core.h"
#include "qel/arena.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/font.h"
#include "qel/frame.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/state.h"
#include "qel/text.h"
#include "qel/text_input.h"
#include "qel/text_units.h"
#include "qel/theme.h"
#include "qel/widget_feel.h"
#include "kit/widget_nodes.h"
#include "terminal_lines.h"
#include "terminal_style.h"

// VIEW_KEY and WHEEL_KEY are XORed with the widget id to derive the view and wheel ids, so each
// terminal gets its own pair.
static const uint32_t VIEW_KEY = 0x7e2du, WHEEL_KEY = 0x7e2eu;
static const int32_t INPUT_BYTES = 1024, HISTORY = 32, ENTRY_BYTES = 256;
// COPY_LIMIT stays below COPY_BYTES so that, after the copy loop fills up to the limit, out[used]
// still has room for the terminating zero.
static const size_t COPY_BYTES = 262144, COPY_LIMIT = 262142;
// INSET_X and INSET_Y are the gaps between the view edge and the first cell; metrics_of subtracts
// twice each (20 and 12). DRAG_SLOP is in pixels, measured as |dx| + |dy| from the press.
static const float INSET_X = 10, INSET_Y = 6, DRAG_SLOP = 3;

namespace {

// A place in the scrollback: a line id and a cell counted across the line's wrapped rows.
struct term_point {
    // Line ids keep counting up as old lines leave the ring, so a point stays tied to its text
    // when the buffer scrolls; oldest_id maps it back to a ring index.
    uint64_t line;
    uint32_t column;
};

// Per-widget state kept in a state record under the widget id, so it lasts across frames.
struct terminal_state {
    double scroll;  // rows from the top
    // follow keeps the view pinned to max_scroll each frame. has_selection is set only after a
    // drag passes DRAG_SLOP, so a click alone selects nothing.
    uint8_t follow, initialised, dragging, has_selection;
    term_point anchor, end;
    char input[INPUT_BYTES];
    char history[HISTORY][ENTRY_BYTES];
    // browse indexes history while browsing is set; history_count means the empty draft just past
    // the newest entry.
    int32_t history_count, browse;
    uint8_t browsing;
    float press_x, press_y;
};

struct term_metrics {
    // s is the font size in pixels (option size times ui_scale), cw the width of one monospace
    // cell, lh the row height in whole pixels.
    float s, cw, lh;
    int32_t cols;
    float view_h;
    qel_rect view;  // last frame's; w 0 when unknown
    double total_rows, max_scroll;
};

// What the view's draw callback reads, in the frame arena.
struct term_view {
    const qel_terminal_buffer* buffer;
    double scroll, total_rows;
    int32_t cols;
    float cw, lh, s, baseline, pixel;
    uint8_t selecting, dark;
    term_point lo, hi;
    qel_color text, surface, selection, bar;
    float bar_visibility;
    uint32_t wheel_id;
};

// Everything one call of qel_terminal passes between its steps; result is what the call returns.
struct terminal_frame {
    qel_context* ctx;
    terminal_state* s;
    qel_terminal_buffer* buffer;  // null unless usable
    uint32_t id, view_id, input_id, wheel_id;
    const char* prompt;
    bool hide_input;
    term_metrics m;
    qel_terminal_result result;
};

}  // namespace

// Most lines fit one row, and they are told apart without a division.
static uint32_t rows_of(uint32_t columns, int32_t cols)
{
    // Example: 81 columns at 80 per row gives (81 + 79) / 80 = 2 rows; an empty line (0 columns)
    // still takes 1 row.
    return columns <= (uint32_t)cols ? 1 : (columns + (uint32_t)cols - 1) / (uint32_t)cols;
}

static uint64_t oldest_id(const qel_terminal_buffer* b)
{
    // line_total counts every line ever written, so subtracting the lines still held gives the id
    // of the oldest one.
    return b->line_total - (uint64_t)b->count;
}

static bool before(term_point a, term_point b)
{
    return a.line < b.line || (a.line == b.line && a.column < b.column);
}

// The selection ordered and clamped to the lines still held and to their columns; false when
// nothing of it is held.
static bool held_selection(const qel_terminal_buffer* b, const terminal_state* s, term_point* lo, term_point* hi)
{
    // anchor is where the press began and end follows the pointer, so either may come first; they
    // are ordered here.
    if (!b || !s->has_selection) return false;
    *lo = before(s->end, s->anchor) ? s->end : s->anchor;
    *hi = before(s->end, s->anchor) ? s->anchor : s->end;
    uint64_t oldest = oldest_id(b), newest = b->line_total - 1;
    if (hi->line < oldest || lo->line > newest) return false;
    // A selection that began in lines already dropped from the ring starts at column 0 of the
    // oldest line still held.
    if (lo->line < oldest) *lo = {oldest, 0};
    if (hi->line > newest) *hi = {newest, UINT32_MAX};
    uint32_t lo_columns = qel_terminal_line_of(b, (int32_t)(lo->line - oldest)).columns;
    uint32_t hi_columns = qel_terminal_line_of(b, (int32_t)(hi->line - oldest)).columns;
    // Columns are clamped because the pointer may have stored a cell past a line's end; UINT32_MAX
    // from the step above becomes the last line's length here.
    if (lo->column > lo_columns) lo->column = lo_columns;
    if (hi->column > hi_columns) hi->column = hi_columns;
    return true;
}

// --- Metrics and scrolling ---

static term_metrics metrics_of(terminal_frame& f, float font_size, float option_height)
{
    qel_context* ctx = f.ctx;
    term_metrics m = {};
    m.s = font_size * ctx->theme.current.ui_scale;
    // Cell width is measured on "0" in the mono font; the fallback of 0.6 times the size covers a
    // font that measures nothing.
    m.cw = qel_text_width(ctx, QEL_FONT_MONO, m.s, "0", 1, 0);
    if (!(m.cw > 0)) m.cw = m.s * 0.6f;
    // Example: size 13 at scale 1 gives ceil(18.85) = 19 px rows.
    m.lh = ceilf(m.s * 1.45f);
    // The view rect is last frame's layout. Before the first layout it has width 0, so 580 px of
    // text and a height from the option (or 280) are assumed.
    m.view = qel_id_rect(ctx, f.view_id);
    float text_w = m.view.w > 0 ? m.view.w - 20 : 580;
    m.view_h = m.view.w > 0 ? m.view.h : option_height > 0 ? option_height - 40 : 280;
    float cols = truncf(text_w / m.cw);
    // Column count is at least 8 and at most a million, so rows_of never divides by zero or by an
    // overflowing value.
    m.cols = cols > 8 ? (int32_t)fminf(cols, 1e6f) : 8;
    if (const qel_terminal_buffer* b = f.buffer)
        for (int32_t i = 0, k = b->head; i < b->count; i++, k = qel_terminal_ring_next(b, k))
            m.total_rows += rows_of(b->lines[k].columns, m.cols);
    // Rows that fit are (view_h - 12) / lh. Example: 280 px at 19 px gives about 14.1 rows; with
    // 100 rows of content, max_scroll is 85.9. It is 0 when everything fits.
    m.max_scroll = fmax(m.total_rows - (m.view_h - 12) / m.lh, 0.0);
    return m;
}

static void scrolling(terminal_frame& f)
{
    qel_context* ctx = f.ctx;
    terminal_state* s = f.s;
    float wheel = ctx->input.wheel_y;
    // Wheel input counts only when the wheel hit rect drawn last frame is the scroll target. The
    // wheel is zeroed after use so no other widget scrolls on the same notch.
    if (ctx->interaction.scroll_target == f.wheel_id && wheel != 0) {
        // Each wheel unit moves three rows. Scrolling within half a row of the bottom turns follow
        // back on.
        s->scroll -= wheel * 3;
        s->follow = s->scroll >= f.m.max_scroll - 0.5;
        ctx->input.wheel_y = 0;
    }
    // Following snaps to the bottom each frame, so new output stays in view. Otherwise the offset
    // is clamped, because max_scroll shrinks when lines are cleared or the view grows.
    s->scroll = s->follow ? f.m.max_scroll : fmin(fmax(s->scroll, 0.0), f.m.max_scroll);
    // Reaching the bottom also turns follow on, including when max_scroll is 0 because the content
    // fits.
    if (s->scroll >= f.m.max_scroll - 0.01) s->follow = 1;
}

// --- Pointer ---

static term_point point_at(const terminal_frame& f, qel_vec2 p)
{
    const qel_terminal_buffer* b = f.buffer;
    const term_metrics& m = f.m;
    // The pointer's y becomes a fractional content row, counted from the top of the scrollback.
    // Rows above the content clamp to row 0.
    double row = fmax((p.y - m.view.y - INSET_Y) / m.lh + f.s->scroll, 0.0);
    double start = 0;
    int32_t i = 0;
    // The loop stops one short of the last line, so a pointer below all the content lands on the
    // last line.
    for (int32_t k = b->head; i + 1 < b->count; i++, k = qel_terminal_ring_next(b, k)) {
        double rows = rows_of(b->lines[k].columns, m.cols);
        if (row < start + rows) break;
        start += rows;
    }
    const qel_terminal_line& line = qel_terminal_line_of(b, i);
    double within = floor(row - start);
    // Adding 0.5 before floor rounds to the nearest cell boundary, so a press on the right half of
    // a cell puts the point after it.
    double column = fmin(fmax(floor((p.x - m.view.x - INSET_X) / m.cw + 0.5), 0.0), (double)m.cols);
    // Example: 80 columns, wrapped row 1 of the line, column 5 gives cell 85, clamped to the
    // line's length.
    double cell = fmin(column + (double)m.cols * within, (double)line.columns);
    return {oldest_id(b) + (uint64_t)i, (uint32_t)cell};
}

static void focus_after_drag(terminal_frame& f)
{
    // After a drag, focus goes back to the input field so typing resumes; with the input hidden it
    // stays on the view.
    qel_set_focus(f.ctx, f.hide_input ? f.view_id : f.input_id, false);
}

static void pointer(terminal_frame& f, const qel_interaction& it)
{
    qel_context* ctx = f.ctx;
    terminal_state* s = f.s;
    if (it.hovered) qel_set_cursor(ctx, QEL_CURSOR_IBEAM);
    // Selection needs both a usable buffer and a known view rect, because point_at maps through
    // both.
    if (!f.buffer || !(f.m.view.w > 0)) return;
    qel_vec2 p = qel_mouse_pos(ctx);
    // A new press drops any old selection and places both ends at the pressed cell.
    if (it.hovered && qel_mouse_pressed(ctx, 0)) {
        s->anchor = s->end = point_at(f, p);
        s->dragging = 1;
        s->has_selection = 0;
        s->press_x = p.x, s->press_y = p.y;
        return;
    }
    if (!s->dragging) return;
    // Release ends the drag and keeps whatever selection was made.
    if (!qel_mouse_down(ctx, 0)) {
        s->dragging = 0;
        focus_after_drag(f);
        return;
    }
    s->end = point_at(f, p);
    if (fabsf(p.x - s->press_x) + fabsf(p.y - s->press_y) > DRAG_SLOP) s->has_selection = 1;
    // Holding the pointer above or below the view scrolls half a row per frame. The redraw request
    // keeps this going while the pointer is still. Scrolling up also stops following, or the next
    // frame would snap back to the bottom.
    if (p.y < f.m.view.y) {
        s->scroll = fmax(s->scroll - 0.5, 0.0);
        s->follow = 0;
        qel_request_redraw(ctx);
    } else if (p.y > f.m.view.y + f.m.view.h) {
        s->scroll = fmin(s->scroll + 0.5, f.m.max_scroll);
        qel_request_redraw(ctx);
    }
}

// --- Copy ---

static void copy_selection(terminal_frame& f)
{
    qel_context* ctx = f.ctx;
    term_point lo, hi;
    // Nothing is copied without a clipboard callback or a held selection.
    if (!ctx->platform.set_clipboard || !held_selection(f.buffer, f.s, &lo, &hi)) return;
    const qel_terminal_buffer* b = f.buffer;
    char* out = (char*)qel_mem_alloc(ctx, COPY_BYTES);
    size_t used = 0;
    bool full = false;
    for (uint64_t id = lo.line; id <= hi.line && !full; id++) {
        const qel_terminal_line& line = qel_terminal_line_of(b, (int32_t)(id - oldest_id(b)));
        // Columns form a half-open range [from, to). Lines between the first and last are copied
        // whole.
        uint32_t from = id == lo.line ? lo.column : 0, to = id == hi.line ? hi.column : UINT32_MAX;
        if (id != lo.line) {
            // The newline is added before each later line, so the text carries no trailing
            // newline.
            if (used + 1 > COPY_LIMIT) break;
            out[used++] = '\n';
        }
        const char* p = b->text + line.start;
        const char* end = p + line.length;
        // Only cell-start bytes count as columns. Escape sequences are stepped over without being
        // copied, so the clipboard gets plain text.
        for (uint32_t column = 0; p < end && column < to;) {
            bool sequence;
            const char* next = qel_terminal_next(p, end, &sequence);
            if (!sequence && qel_terminal_cell_start((uint8_t)*p)) {
                size_t n = (size_t)(next - p);
                if (column >= from) {
                    // When the next character would pass the limit, copying stops entirely rather
                    // than splitting a UTF-8 sequence. The outer loop then ends through full.
                    if (used + n > COPY_LIMIT) {
                        full = true;
                        break;
                    }
                    memcpy(out + used, p, n);
                    used += n;
                }
                column++;
            }
            p = next;
        }
    }
    out[used] = 0;
    ctx->platform.set_clipboard(ctx->platform.user, out);
    // The buffer is freed as soon as set_clipboard returns.
    qel_mem_free(ctx, out);
}

// --- Keys ---

static qel_text_input_state* input_state(terminal_frame& f)
{
    // The text input widget keeps its caret and selection in a state record under input_id; this
    // reaches the same record.
    return qel_state_record_of<qel_text_input_state>(f.ctx, f.input_id, "qel_text_input_state");
}

static void set_input(terminal_frame& f, const char* text)
{
    qel_utf8_copy(f.s->input, INPUT_BYTES, text);
    qel_text_input_state* ts = input_state(f);
    // Caret and anchor both go to the end, so the new text has no selection and typing appends.
    ts->caret = ts->anchor = (int32_t)strlen(f.s->input);
}

static void browse_history(terminal_frame& f)
{
    qel_context* ctx = f.ctx;
    terminal_state* s = f.s;
    int step = qel_key_pressed(ctx, QEL_KEY_UP) ? -1 : qel_key_pressed(ctx, QEL_KEY_DOWN) ? 1 : 0;
    if (step == 0) return;
    // The arrow key is taken so it does not also reach the text field as a caret move.
    qel_key_take(ctx, step < 0 ? QEL_KEY_UP : QEL_KEY_DOWN);
    // On the first step, browsing starts from history_count, the empty draft. Example: with 3
    // entries, the first Up shows entry 2, the newest.
    if (!s->browsing) s->browse = s->history_count, s->browsing = 1;
    s->browse += step;
    s->browse = s->browse < 0 ? 0 : s->browse > s->history_count ? s->history_count : s->browse;
    // The index is clamped to [0, history_count]. Stepping down past the newest entry shows an
    // empty line again.
    set_input(f, s->browse < s->history_count ? s->history[s->browse] : "");
}

static void keys(terminal_frame& f)
{
    qel_context* ctx = f.ctx;
    terminal_state* s = f.s;
    uint32_t focused = qel_focused_id(ctx);
    bool on_input = focused == f.input_id, on_view = focused == f.view_id;
    // Keys act only while the input field or the view has focus.
    if (!on_input && !on_view) return;
    bool ctrl = (qel_modifiers(ctx) & QEL_MOD_CTRL) != 0;
    if (ctrl && qel_key_pressed(ctx, QEL_KEY_A + 2)) {
        const qel_text_input_state* ts = input_state(f);
        // In the input with a text selection, the key is left for the field to handle. Otherwise
        // it copies the terminal selection, or, with none, echoes ^C, clears the input and reports
        // an interrupt.
        if (on_view || ts->anchor == ts->caret) {
            qel_key_take(ctx, QEL_KEY_A + 2);
            if (s->has_selection) {
                copy_selection(f);
                s->has_selection = 0;
            } else {
                if (f.buffer) qel_terminal_write(f.buffer, "^C\n", 3);
                set_input(f, "");
                f.result.interrupted = 1;
            }
        }
    }
    // qel_key_take's result gates this branch, so the key is consumed only when it acts. Clearing
    // resets scroll and selection, since both refer to lines that are gone.
    if (ctrl && f.buffer && qel_key_take(ctx, QEL_KEY_A + 11)) {
        qel_terminal_clear(f.buffer);
        s->scroll = 0;
        s->follow = 1;
        s->has_selection = 0;
    }
    // History browsing runs only from the input field and only when there are entries.
    if (on_input && s->history_count > 0) browse_history(f);
}

// --- Input line ---

static void remember(terminal_state* s)
{
    int32_t n = (int32_t)strlen(s->input);
    // Entries hold at most ENTRY_BYTES - 1 bytes. The cut backs off while the byte at the cut is a
    // UTF-8 continuation byte, so no character is split.
    if (n > ENTRY_BYTES - 1) {
        n = ENTRY_BYTES - 1;
        while (n > 0 && ((uint8_t)s->input[n] & 0xC0) == 0x80) n--;
    }
    // A repeat is the newest entry again as it would be kept, cut or not.
    const char* newest = s->history_count > 0 ? s->history[s->history_count - 1] : nullptr;
    // Empty input is not kept, nor the newest entry repeated. strncmp plus the terminator check
    // compares exactly the n bytes that would be stored.
    if (n == 0 || (newest && !strncmp(newest, s->input, (size_t)n) && newest[n] == 0)) return;
    if (s->history_count == HISTORY) {
        // With all HISTORY slots used, the oldest entry is dropped and the other 31 shift down one
        // slot.
        memmove(s->history[0], s->history[1], sizeof s->history[0] * (HISTORY - 1));
        s->history_count--;
    }
    memcpy(s->history[s->history_count], s->input, (size_t)n);
    s->history[s->history_count++][n] = 0;
}

static void submit(terminal_frame& f)
{
    terminal_state* s = f.s;
    if (f.buffer) {
        // The prompt is echoed between the ANSI dim and reset sequences, so it shows faint and the
        // typed text keeps normal attributes.
        qel_terminal_write(f.buffer, "\x1b[2m", -1);
        qel_terminal_write(f.buffer, f.prompt, -1);
        qel_terminal_write(f.buffer, "\x1b[0m", -1);
        qel_terminal_write(f.buffer, s->input, -1);
        qel_terminal_write(f.buffer, "\n", 1);
    }
    // The input is recorded before it is cleared; submitted gets a copy from the frame arena
    // because s->input is emptied next.
    remember(s);
    f.result.submitted = qel_arena_strdup(f.ctx, s->input, -1);
    s->input[0] = 0;
    s->browsing = 0;
    // Following is turned on so the echoed line is in view next frame.
    s->follow = 1;
    qel_text_input_state* ts = input_state(f);
    // scroll_x is reset so the empty field is not left scrolled to where the long text ended.
    ts->caret = ts->anchor = 0;
    ts->scroll_x = 0;
}

static void input_row(terminal_frame& f)
{
    qel_context* ctx = f.ctx;
    // A 1 px divider, then a 34 px row holding the prompt and the field.
    int32_t divider = qel_node_sized(ctx, 0, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIXED, 1});
    qel_node_at(ctx, divider)->fill = qel_theme_color(ctx, QEL_COLOR_BORDER_SUBTLE);
    qel_style row = {};
    row.width = {QEL_SIZE_GROW, 1};
    row.height = {QEL_SIZE_FIXED, 34};
    row.align = QEL_ALIGN_CENTER;
    row.padding_left = row.padding_right = 10;
    qel_row_begin(ctx, &row);
    bool neutral = qel_theme_get_accent(ctx) == QEL_ACCENT_NEUTRAL;
    qel_color prompt = qel_theme_color(ctx, neutral ? QEL_COLOR_TEXT_SECONDARY : QEL_COLOR_ACCENT);
    qel_node_text(ctx, f.prompt, -1, QEL_FONT_MONO, f.m.s, prompt, false);
    // The override makes the field use the same monospace font and size as the prompt and the
    // view, so typed text lines up with the echo.
    qel_text_font_override(ctx, QEL_FONT_MONO, f.m.s);
    qel_text_input_opts field = {};
    uint32_t result = qel_input_text_ex(ctx, f.input_id, f.s->input, INPUT_BYTES, &field, false, true, nullptr);
    // Any edit ends history browsing, so the next Up starts again from the newest entry.
    if (result & QEL_INPUT_CHANGED) f.s->browsing = 0;
    if (result & QEL_INPUT_SUBMITTED) submit(f);
    qel_container_end(ctx);
}

// --- Drawing ---

static float snap(float v, float pixel)
{
    // Rounds to the device pixel grid. Example: pixel 2 and v 3.3 give round(6.6) / 2 = 3.5.
    return roundf(v * pixel) / pixel;
}

static void snapped_rect(qel_context* ctx, const term_view* v, float x0, float y0, float x1, float y1, qel_color c)
{
    // Both edges are snapped and the size is taken from them, so touching block cells share an
    // edge with no gap or overlap.
    qel_rect r = {snap(x0, v->pixel), snap(y0, v->pixel), 0, 0};
    r.w = snap(x1, v->pixel) - r.x;
    r.h = snap(y1, v->pixel) - r.y;
    qel_draw_rect(ctx, &r, nullptr, c);
}

// Block elements U+2580..U+2593 as rectangles of the cell; false for any other code point.
static bool draw_block(qel_context* ctx, const term_view* v, uint32_t cp, float x, float y, qel_color color)
{
    // For k = cp - 0x2580: 0 is the upper half, 1 to 8 the lower k eighths, 9 to 15 the left (16 -
    // k) eighths, 16 the right half, and 17 to 19 full cells at 25%, 50% and 75% alpha.
    if (cp < 0x2580 || cp > 0x2593) return false;
    float w = v->cw, h = v->lh;
    int32_t k = (int32_t)(cp - 0x2580);
    if (k == 0) snapped_rect(ctx, v, x, y, x + w, y + h * 0.5f, color);
    else if (k <= 8) snapped_rect(ctx, v, x, y + h - h * (float)k / 8, x + w, y + h, color);
    else if (k <= 15) snapped_rect(ctx, v, x, y, x + w * (float)(16 - k) / 8, y + h, color);
    else if (k == 16) snapped_rect(ctx, v, x + w * 0.5f, y, x + w, y + h, color);
    else snapped_rect(ctx, v, x, y, x + w, y + h, qel_color_alpha(color, 0.25f * (float)(k - 16)));
    return true;
}

static bool right_to_left(uint32_t cp)
{
    return (cp >= 0x0580 && cp <= 0x07FF) || (cp >= 0xFB00 && cp <= 0xFEFF);
}

// Characters from p to end in one row and one set of attributes, the first in cell column.
static void draw_run(qel_context* ctx, const term_view* v, const qel_terminal_attrs& a, const char* p,
                     const char* end, uint32_t column, float x, float top)
{
    // A fill is drawn only for an explicit background, or for inverse, which swaps: the foreground
    // becomes the fill, and text takes the background or the surface colour.
    qel_color fg = a.has_fg ? a.fg : v->text, fill = a.has_bg ? a.bg : 0;
    bool filled = a.has_bg;
    if (a.inverse) {
        fill = fg;
        filled = true;
        fg = a.has_bg ? a.bg : v->surface;
    }
    if (a.dim) fg = qel_color_alpha(fg, 0.6f);
    // column counts cells across the line's wrapped rows. Example: 80 columns and column 165 give
    // row 2, cell 5 of that row.
    float y = top + (float)(column / (uint32_t)v->cols) * v->lh;
    float x0 = x + INSET_X + (float)(column % (uint32_t)v->cols) * v->cw;
    uint32_t cells = 0;
    bool rtl = false;
    const char* first_visible = nullptr;
    uint32_t first_visible_cell = 0;
    // A first pass counts cells for the fill and underline widths. It also notes the first
    // non-space cell and whether any code point falls in the right-to-left ranges.
    for (const char* q = p; q < end;) {
        uint32_t cp;
        int32_t n = qel_utf8_decode((const uint8_t*)q, (int32_t)(end - q), &cp);
        if (qel_terminal_cell_start((uint8_t)*q)) {
            if (!first_visible && cp != ' ') first_visible = q, first_visible_cell = cells;
            rtl = rtl || right_to_left(cp);
            cells++;
        }
        q += n;
    }
    if (filled) {
        qel_rect r = {x0, y, (float)cells * v->cw, v->lh};
        qel_draw_rect(ctx, &r, nullptr, fill);
    }
    float text_y = y + v->baseline;
    // A run holding right-to-left text is drawn as one string from its first non-space cell,
    // instead of one glyph per cell.
    if (rtl && first_visible) {
        qel_draw_text(ctx, QEL_FONT_MONO, v->s, x0 + (float)first_visible_cell * v->cw, text_y, fg, first_visible,
                      (int32_t)(end - first_visible), 0);
    } else {
        uint32_t cell = 0;
        for (const char* q = p; q < end;) {
            bool sequence;
            const char* next = qel_terminal_next(q, end, &sequence);
            if (qel_terminal_cell_start((uint8_t)*q)) {
                uint32_t cp;
                qel_utf8_decode((const uint8_t*)q, (int32_t)(next - q), &cp);
                float cx = x0 + (float)cell * v->cw;
                // Spaces draw nothing; block elements become rectangles. Bold is the same glyph
                // drawn again 0.45 px to the right.
                if (cp != ' ' && !draw_block(ctx, v, cp, cx, y, fg)) {
                    qel_draw_text(ctx, QEL_FONT_MONO, v->s, cx, text_y, fg, q, (int32_t)(next - q), 0);
                    if (a.bold) qel_draw_text(ctx, QEL_FONT_MONO, v->s, cx + 0.45f, text_y, fg, q, (int32_t)(next - q), 0);
                }
                cell++;
            }
            q = next;
        }
    }
    if (a.underline) {
        // The underline is 1 px tall, 3 px above the bottom of the row.
        qel_rect u = {x0, y + v->lh - 3, (float)cells * v->cw, 1};
        qel_draw_rect(ctx, &u, nullptr, fg);
    }
}

// The wrapped rows of a line, [first, end), that show between y0 and y1.
struct row_span {
    uint32_t first, end;
};

static row_span rows_in_view(const term_view* v, uint32_t rows, float top, float y0, float y1)
{
    // Example: lh 19, top 100, clip from 50 to 300 gives rows [0, 11), cut to the line's row
    // count. When no row shows, the span is empty.
    double first = fmax(floor((y0 - top) / v->lh), 0.0), end = fmin(ceil((y1 - top) / v->lh), (double)rows);
    return first < end ? row_span{(uint32_t)first, (uint32_t)end} : row_span{0, 0};
}

static void draw_selection(qel_context* ctx, const term_view* v, uint64_t id, uint32_t columns, float x, float top,
                           row_span shown)
{
    if (!v->selecting || id < v->lo.line || id > v->hi.line) return;
    // When the selection carries on to later lines, to is one past the line's end, so the line's
    // end shows as one extra selected cell.
    uint32_t from = id == v->lo.line ? v->lo.column : 0, to = id == v->hi.line ? v->hi.column : columns + 1;
    uint32_t cols = (uint32_t)v->cols, rows = rows_of(columns, v->cols);
    if (to > rows * cols) to = rows * cols;  // the cell past a full last row is not the next line's
    // Only rows that are both selected and shown are visited; each gets one rectangle for its part
    // of [from, to).
    for (uint32_t row = std::max(from / cols, shown.first); row * cols < to && row < shown.end; row++) {
        uint32_t a = from > row * cols ? from : row * cols, b = to < (row + 1) * cols ? to : (row + 1) * cols;
        if (b <= a) continue;
        qel_rect r = {x + INSET_X + (float)(a - row * cols) * v->cw, top + (float)row * v->lh, (float)(b - a) * v->cw, v->lh};
        qel_draw_rect(ctx, &r, nullptr, v->selection);
    }
}

// Cells among 64 bytes: a count of fixed length, which the compiler does in vector steps.
static uint32_t cells_in_block(const char* p)
{
    uint32_t n = 0;
    // Summing a fixed 64 bytes with no early exit lets the compiler vectorise the count.
    for (int32_t i = 0; i < 64; i++) n += qel_terminal_cell_start((uint8_t)p[i]);
    return n;
}

// The first byte of cell column `until` (end when the line is shorter), with the sequences before
// it applied: the rows above the view cost a count of their bytes, not a draw of their cells.
static const char* skip_cells(const term_view* v, const char* p, const char* end, uint32_t until,
                              qel_terminal_attrs* attrs)
{
    uint32_t column = 0;
    while (p < end) {
        // Byte 27 (ESC) starts an escape sequence; its SGR attributes are applied so the first
        // drawn cell gets the right colours.
        if (*p == 27) {
            bool sequence;
            const char* next = qel_terminal_next(p, end, &sequence);
            qel_terminal_apply_sgr(attrs, p, (int32_t)(next - p), v->dark);
            p = next;
            continue;
        }
        // Only plain text up to the next escape is counted, so a 64-byte block never straddles a
        // sequence.
        const char* escape = (const char*)memchr(p, 27, (size_t)(end - p));
        if (!escape) escape = end;
        // Whole blocks are skipped while their cells do not pass until; the remainder is then
        // walked byte by byte to find the exact cell start.
        for (uint32_t n; escape - p >= 64 && column + (n = cells_in_block(p)) <= until; p += 64) column += n;
        for (; p < escape; p++) {
            if (!qel_terminal_cell_start((uint8_t)*p)) continue;
            if (column == until) return p;
            column++;
        }
    }
    return end;
}

static void draw_line(qel_context* ctx, const term_view* v, int32_t index, float x, float top, float y0, float y1)
{
    const qel_terminal_buffer* b = v->buffer;
    const qel_terminal_line& line = qel_terminal_line_of(b, index);
    // Lines with no row in the clip draw nothing, not even their selection.
    row_span shown = rows_in_view(v, rows_of(line.columns, v->cols), top, y0, y1);
    if (shown.first == shown.end) return;
    draw_selection(ctx, v, oldest_id(b) + (uint64_t)index, line.columns, x, top, shown);
    uint32_t cols = (uint32_t)v->cols, column = shown.first * cols, stop = shown.end * cols;
    qel_terminal_attrs attrs = {};
    const char* end = b->text + line.start + line.length;
    // Drawing starts at the first shown row's first cell, with attributes built up from the line
    // start.
    const char* p = skip_cells(v, b->text + line.start, end, column, &attrs);
    while (p < end && column < stop) {
        bool sequence;
        const char* next = qel_terminal_next(p, end, &sequence);
        if (sequence) {
            qel_terminal_apply_sgr(&attrs, p, (int32_t)(next - p), v->dark);
            p = next;
            continue;
        }
        const char* run = p;
        uint32_t first = column;
        // A run ends at an escape, or at a cell starting a new wrapped row. The column > first
        // test lets a run begin exactly on a row boundary.
        while (p < end && *p != 27) {
            bool cell = qel_terminal_cell_start((uint8_t)*p);
            if (cell && column > first && column % cols == 0) break;
            column += cell;
            p = qel_terminal_next(p, end, &sequence);
        }
        draw_run(ctx, v, attrs, run, p, first, x, top);
    }
}

static void draw_scroll_bar(qel_context* ctx, const term_view* v, qel_rect r)
{
    double content = v->total_rows * v->lh;
    if (v->bar_visibility <= 0.01f || content <= r.h) return;
    // The thumb is at least 24 px, otherwise proportional: view height squared over content
    // height.
    float thumb = fmaxf(24, (float)(r.h * r.h / content));
    // span matches max_scroll in metrics_of, but with this frame's rect, so t reaches 1 when the
    // view is scrolled to the bottom.
    double span = v->total_rows - (r.h - 12) / v->lh;
    float t = span > 0 ? (float)fmin(fmax(v->scroll / span, 0.0), 1.0) : 1;
    // The thumb is 3 px wide, set 3 px in from the right edge, and travels over r.h - thumb.
    qel_rect bar = {r.x + r.w - 6, r.y + t * (r.h - thumb), 3, thumb};
    float radii[4] = {1.5f, 1.5f, 1.5f, 1.5f};
    qel_draw_rect(ctx, &bar, radii, qel_color_alpha(v->bar, v->bar_visibility));
}

// The first line whose rows reach below the top row, and the rows before it; walked from the
// nearer end, so that a view following the output costs only what it shows.
static int32_t first_visible(const term_view* v, double top_row, double* start)
{
    const qel_terminal_buffer* b = v->buffer;
    // A top row in the upper half of the content is found walking from the oldest line; otherwise
    // from the newest.
    if (top_row * 2 < v->total_rows) {
        *start = 0;
        int32_t i = 0;
        for (int32_t k = b->head; i < b->count; i++, k = qel_terminal_ring_next(b, k)) {
            double rows = rows_of(b->lines[k].columns, v->cols);
            if (*start + rows > top_row) break;
            *start += rows;
        }
        return i;
    }
    *start = v->total_rows;
    int32_t i = b->count - 1;
    // Walking back, start falls by each line's rows until it is at or above top_row; that line
    // holds the top row.
    for (; i > 0; i--) {
        *start -= rows_of(qel_terminal_line_of(b, i).columns, v->cols);
        if (*start <= top_row) return i;
    }
    *start = 0;
    return 0;
}

static void draw_view(qel_context* ctx, const qel_node* node, void* user)
{
    const auto* v = (const term_view*)user;
    qel_rect r = node->rect;
    // The view's rect is registered under wheel_id, the id scrolling() compares with the scroll
    // target next frame.
    qel_hit_rect_add_clipped(ctx, v->wheel_id, r);
    const qel_terminal_buffer* b = v->buffer;
    if (b) {
        double top_row = floor(v->scroll), part = v->scroll - top_row;
        float clip_top = r.y + 3;
        // With a fractional scroll, the clip starts at the first whole row, so the partly scrolled
        // top row is hidden instead of drawn cut.
        if (part > 0) clip_top = fmaxf(clip_top, r.y + INSET_Y + (float)((1 - part) * v->lh));
        qel_rect clip = {r.x, clip_top, r.w, fmaxf(r.y + r.h - 3 - clip_top, 0)};
        qel_draw_push_clip(ctx, &clip);
        double start;
        int32_t i = first_visible(v, top_row, &start);
        for (; i < b->count; i++) {
            // A line's top comes from its first row's distance from the scroll offset. Lines stop
            // once one starts below the view.
            float line_top = r.y + INSET_Y + (float)((start - v->scroll) * v->lh);
            if (line_top >= r.y + r.h) break;
            draw_line(ctx, v, i, r.x, line_top, clip.y, clip.y + clip.h);
            start += rows_of(qel_terminal_line_of(b, i).columns, v->cols);
        }
        qel_draw_pop_clip(ctx);
    }
    draw_scroll_bar(ctx, v, r);
}

// --- Layout ---

static void view_node(terminal_frame& f, bool hovered)
{
    qel_context* ctx = f.ctx;
    bool dark = qel_dark_mode(ctx);
    term_view v = {};
    v.buffer = f.buffer;
    v.scroll = f.s->scroll;
    v.total_rows = f.m.total_rows;
    v.cols = f.m.cols;
    v.cw = f.m.cw;
    v.lh = f.m.lh;
    v.s = f.m.s;
    // The baseline offset centres the font's own line height within the lh row.
    v.baseline = (f.m.lh - qel_line_height(ctx, QEL_FONT_MONO, f.m.s)) * 0.5f;
    v.pixel = ctx->clock.scale > 0 ? ctx->clock.scale : 1;
    v.dark = dark;
    // The selection is ordered and clamped here, once per frame, so the draw callback only
    // compares ids and columns.
    v.selecting = held_selection(f.buffer, f.s, &v.lo, &v.hi);
    v.text = qel_theme_color(ctx, QEL_COLOR_TEXT);
    v.surface = qel_theme_color(ctx, QEL_COLOR_SURFACE);
    bool neutral = qel_theme_get_accent(ctx) == QEL_ACCENT_NEUTRAL;
    v.selection = qel_color_alpha(neutral ? v.text : qel_theme_color(ctx, QEL_COLOR_ACCENT), dark ? 0.30f : 0.18f);
    v.bar = qel_theme_color(ctx, QEL_COLOR_BORDER_STRONG);
    // The scroll bar shows while hovered or when scrolled away from the bottom, and hides while
    // following.
    v.bar_visibility = hovered || !f.s->follow ? 1.0f : 0.0f;
    v.wheel_id = f.wheel_id;
    int32_t view = qel_node_sized(ctx, f.view_id, {QEL_SIZE_GROW, 1}, {QEL_SIZE_GROW, 1});
    qel_node_mark_interactive(ctx, view, QEL_INTERACT_FOCUSABLE | QEL_INTERACT_HOLD_OUTSIDE);
    qel_node_draw_with(ctx, view, draw_view, &v, sizeof v, false);
}

static terminal_state* state_of(qel_context* ctx, uint32_t id)
{
    auto* s = qel_state_record_of<terminal_state>(ctx, id, "terminal_state");
    // initialised marks a new record, so follow starts on and a new terminal opens at the bottom.
    if (!s->initialised) s->initialised = s->follow = 1;
    return s;
}

qel_terminal_result qel_terminal(qel_context* ctx, const char* label, qel_terminal_buffer* buffer,
                                 const qel_terminal_opts* options)
{
    const qel_terminal_opts none = {};
    const qel_terminal_opts* o = options ? options : &none;
    terminal_frame f = {};
    f.ctx = ctx;
    // A buffer with no line capacity is treated as none, so all buffer reads past here may assume
    // lines exist.
    f.buffer = buffer && buffer->line_capacity > 0 ? buffer : nullptr;
    f.id = qel_id(ctx, label ? label : "terminal");
    f.view_id = f.id ^ VIEW_KEY;
    f.input_id = qel_hash_str("#term-input", f.id);
    f.wheel_id = f.id ^ WHEEL_KEY;
    f.prompt = o->prompt ? o->prompt : "$ ";
    f.hide_input = o->hide_input != 0;
    f.s = state_of(ctx, f.id);
    // Metrics come first because scrolling, pointer mapping and keys all use the row counts,
    // column count and view rect.
    f.m = metrics_of(f, o->font_size > 0 ? o->font_size : 13, o->height);

    // Scrolling is settled before pointer handling, so point_at maps through this frame's offset.
    scrolling(f);
    qel_interaction it = qel_interact(ctx, f.view_id, QEL_INTERACT_FOCUSABLE | QEL_INTERACT_HOLD_OUTSIDE);
    pointer(f, it);
    keys(f);

    bool dark = qel_dark_mode(ctx);
    qel_color surface = qel_theme_color(ctx, QEL_COLOR_SURFACE);
    qel_style outer = {};
    // A width left to fit becomes grow. A negative height grows, 0 gives 320 px, and a positive
    // one is fixed.
    outer.width = o->width.kind == QEL_SIZE_FIT ? qel_size{QEL_SIZE_GROW, 1} : o->width;
    outer.height = o->height < 0 ? qel_size{QEL_SIZE_GROW, 1} : qel_size{QEL_SIZE_FIXED, o->height == 0 ? 320 : o->height};
    outer.fill = dark ? qel_color_mix(qel_theme_color(ctx, QEL_COLOR_BACKGROUND), surface, 0.5f) : surface;
    outer.border = qel_theme_color(ctx, QEL_COLOR_BORDER);
    outer.border_width = 1;
    outer.radius = ctx->theme.current.radius_small;
    outer.clip = 1;
    qel_column_begin(ctx, &outer);
    int32_t box = qel_node_parent(ctx);
    qel_node_at(ctx, box)->align_self = QEL_ALIGN_STRETCH;
    view_node(f, it.hovered);
    if (!f.hide_input) input_row(f);
    qel_container_end(ctx);
    qel_node* n = qel_node_at(ctx, box);
    // A box still at direction mode 0 is set to 1.
    if (n->direction_mode == 0) n->direction_mode = 1;
    // The last item is the field taking input (the input, or the view when hidden), so calls that
    // follow refer to it.
    qel_set_last_item(ctx, f.hide_input ? f.view_id : f.input_id);
    return f.result;
}
