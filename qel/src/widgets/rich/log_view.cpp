// The log viewer: its toolbar, the array of matching sequence numbers kept up to date as lines
// arrive and leave, selection by pointer and keys, following the end, copying, and the rows that
// are built and drawn only where they show.
#include "kit/state_records.h"
#include "qel/log_view.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/array_grow.h"
#include "core/core.h"
#include "core/draw_list.h"
#include "qel/anim.h"
#include "qel/arena.h"
#include "qel/button.h"
#include "qel/choice_controls.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/font.h"
#include "qel/frame.h"
#include "qel/icons.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/scroll_container.h"
#include "qel/state.h"
#include "qel/text.h"
#include "qel/text_input.h"
#include "qel/text_units.h"
#include "qel/theme.h"
#include "qel/widget_feel.h"
#include "kit/widget_nodes.h"

// Each key is XORed with the widget's id, so the state record, the list node and the scroller get
// three distinct ids from one label.
static const uint32_t STATE_KEY = 0x106bu, LIST_KEY = 0x11575u, SCROLL_KEY = 0x5c2011u;
// The filter buffer is fixed at 128 bytes, counting its terminator; a row shows at most 1024 bytes
// of its line, and the rest is reported as a count.
static const int FILTER_BYTES = 128, ROW_TEXT_BYTES = 1024;
// NARROW_WIDTH is compared with the previous frame's width to pick the one-letter level labels;
// COPY_FEEDBACK is how many seconds the copy button shows its check mark.
static const float NARROW_WIDTH = 460, PAD = 6, COPY_FEEDBACK = 1.2f;
// Indexed by the entry's level, 0 to 4; these names are drawn in rows and written to copied text,
// padded to five columns.
static const char* const LEVEL_NAMES[5] = {"trace", "debug", "info", "warn", "error"};
static const char* const LONG_LABELS[5] = {"Trace", "Debug", "Info", "Warn", "Error"};
static const char* const SHORT_LABELS[5] = {"T", "D", "I", "W", "E"};

namespace {

// Per-widget state that survives between frames. It holds the filter settings the match array was
// built for, so that a frame can tell whether to extend the array or rebuild it.
struct log_view_state {
    uint8_t initialised, follow, dragging, built;
    bool enabled[5];
    char filter[FILTER_BYTES];
    const qel_log* cached_log;
    uint32_t cached_mask;
    char cached_filter[FILTER_BYTES];
    // The sequence number of the next log line that scan has not yet tested; lines below it have
    // already been matched or skipped.
    uint64_t next_scan;
    uint64_t* matches;
    int32_t match_first, match_count, match_capacity;  // the matches are from match_first on
    uint8_t selection_active, has_cursor;
    // Anchor and cursor are log sequence numbers rather than row positions, so the selection stays
    // on the same lines when older lines leave the log.
    uint64_t anchor, cursor;
    // The widest row text measured since the last rebuild; it only grows, and it sets the list's
    // minimum width for horizontal scrolling.
    float widest;
    float hover_fade;
    double copy_time;
};

// Colours by level for the message text, the level name and the row background, plus the shared
// accents; colors_of fills it once per frame.
struct log_colors {
    qel_color message[5], name[5], tint[5];
    qel_color muted, selection, hover, highlight, bar;
};

// What every row of a frame shares.
struct log_view_record {
    float s, h;
    float time_x, level_x, message_x;
    uint8_t show_timestamps;
    const char* filter;
    int32_t filter_length;
    // A 256-byte table that maps each byte to its lowercase ASCII form; it is built once per frame
    // and used for every row's filter search.
    char folded[256];
    log_colors colors;
};

struct log_row {
    const log_view_record* view;
    const char* text;
    int32_t length;
    // Bytes beyond ROW_TEXT_BYTES that were left out of text; if it is nonzero, draw_row adds a
    // note with the count.
    uint32_t cut;  // bytes not shown
    uint8_t level, selected, cursor;
    const char* timestamp;
    float hover;
};

}  // namespace

// --- Matching ---

static void fold_table(char folded[256])
{
    for (int c = 0; c < 256; c++) folded[c] = qel_ascii_lower((char)c);
}

// The first ASCII case-insensitive occurrence of the needle at or after from, bytes compared
// through the folding table; -1 when none.
static int32_t find_folded(const char* folded, const char* text, int32_t length, int32_t from, const char* needle,
                           int32_t n)
{
    // The needle's first byte is folded once and used as a cheap test before the full comparison;
    // n must be at least 1, and every caller checks this.
    char first = folded[(uint8_t)needle[0]];
    // A match may not run past the end; if n is greater than length, the loop never runs and the
    // result is -1.
    for (int32_t i = from; i + n <= length; i++) {
        if (folded[(uint8_t)text[i]] != first) continue;
        int32_t k = 1;
        while (k < n && folded[(uint8_t)text[i + k]] == folded[(uint8_t)needle[k]]) k++;
        if (k == n) return i;
    }
    return -1;
}

static uint32_t level_mask(const log_view_state* s)
{
    uint32_t mask = 0;
    // Bit l is set when level l is switched on; scan tests an entry with mask >> level & 1.
    for (uint32_t l = 0; l < 5; l++) mask |= s->enabled[l] ? 1u << l : 0;
    return mask;
}

static uint64_t oldest_of(const qel_log* log)
{
    // The log holds its newest count lines out of total ever added, so the oldest one held has
    // this sequence; for example, total 1000 and count 200 give 800.
    return log ? log->total - log->count : 0;
}

static const char* line_of(const qel_log* log, uint64_t sequence, const qel_log_entry** entry)
{
    const char* text = nullptr;
    *entry = qel_log_line(log, (int32_t)(sequence - oldest_of(log)), &text);
    return text;
}

// The matches held, oldest first.
static uint64_t* live(const log_view_state* s)
{
    return s->matches + s->match_first;
}

// Room for one more match: the dropped front is given back first, else the array grows to 256,
// then double, at most the log's line count and at least one more than it holds.
static void make_room(qel_context* ctx, log_view_state* s, const qel_log* log)
{
    // There is free room at the tail, so nothing moves.
    if (s->match_first + s->match_count < s->match_capacity) return;
    if (s->match_first > 0) {
        // Matches that left the front are reclaimed by sliding the live ones down to index 0. For
        // example, with capacity 256, first 100 and count 156, this frees 100 slots and no
        // allocation is needed.
        memmove(s->matches, live(s), (size_t)s->match_count * sizeof(uint64_t));
        s->match_first = 0;
        if (s->match_count < s->match_capacity) return;
    }
    // Growth is clamped to the log's entry capacity, because there can never be more matches than
    // lines held. The next check keeps at least one free slot even when that clamp would prevent
    // it.
    int64_t grown = s->match_capacity ? 2 * (int64_t)s->match_capacity : 256;
    if (grown > log->entry_capacity) grown = log->entry_capacity;
    if (grown < s->match_count + 1) grown = s->match_count + 1;
    s->matches = qel_array_grow(ctx, s->matches, &s->match_capacity, grown, grown);
}

static void scan(qel_context* ctx, log_view_state* s, const qel_log* log, uint32_t mask)
{
    uint64_t total = log ? log->total : 0;
    int32_t n = (int32_t)strlen(s->filter);
    char folded[256];
    fold_table(folded);
    // Only the lines added since the last pass are tested, so a steady stream costs work in
    // proportion to the new lines, not the whole log.
    for (uint64_t seq = s->next_scan; seq < total; seq++) {
        const qel_log_entry* e;
        const char* text = line_of(log, seq, &e);
        // A line the log no longer returns, or one whose level is switched off, is skipped but
        // still counts as scanned.
        if (!e || !(mask >> e->level & 1)) continue;
        if (n > 0 && find_folded(folded, text, (int32_t)e->length, 0, s->filter, n) < 0) continue;
        make_room(ctx, s, log);
        live(s)[s->match_count++] = seq;
    }
    // Set to total even if nothing matched, so the next pass starts from the first unseen line.
    s->next_scan = total;
}

// Brings the match array up to date; returns how many matches left its front.
static int32_t upkeep(qel_context* ctx, log_view_state* s, const qel_log* log)
{
    uint32_t mask = level_mask(s);
    uint64_t oldest = oldest_of(log), total = log ? log->total : 0;
    int32_t dropped = 0;
    // The array can be kept only if it was built for this same log, level mask and filter. A total
    // below next_scan means the log went back, so it is rebuilt.
    if (s->built && s->cached_log == log && s->cached_mask == mask && !strcmp(s->cached_filter, s->filter) &&
        s->next_scan <= total) {
        while (dropped < s->match_count && live(s)[dropped] < oldest) dropped++;
        s->match_first += dropped;
        s->match_count -= dropped;
        // Lines that left before being scanned are never looked at.
        if (s->next_scan < oldest) s->next_scan = oldest;
    } else {
        // A rebuild starts over from the oldest line held. It also resets widest, because the rows
        // that set it may no longer be listed.
        s->built = 1;
        s->cached_log = log;
        s->cached_mask = mask;
        memcpy(s->cached_filter, s->filter, sizeof s->filter);
        s->match_first = s->match_count = 0;
        s->widest = 0;
        s->next_scan = oldest;
    }
    scan(ctx, s, log, mask);
    // With no match left there is no first match for the selection to stay above.
    uint64_t later = s->anchor > s->cursor ? s->anchor : s->cursor;
    // The selection is also cleared when both of its ends lie below the oldest remaining match,
    // meaning all of its lines have gone.
    if (s->selection_active && (s->match_count == 0 || later < live(s)[0])) s->selection_active = 0;
    return dropped;
}

// The position of the first match not below the sequence; the last match when there is none.
static int32_t index_of(const log_view_state* s, uint64_t sequence)
{
    // A lower-bound binary search. With matches {3, 7, 9}, sequence 8 gives 2; sequence 10 gives
    // 3, which is clamped to 2. An empty array gives -1.
    int32_t lo = 0, hi = s->match_count;
    while (lo < hi) {
        int32_t mid = lo + (hi - lo) / 2;
        if (live(s)[mid] < sequence) lo = mid + 1;
        else hi = mid;
    }
    return lo < s->match_count ? lo : s->match_count - 1;
}

// --- Text ---

static void time_of_day(char out[16], double t)
{
    uint64_t ms = 0;
    // Negative, overly large or NaN times give 00:00:00.000. Otherwise the time is rounded to
    // milliseconds; for example, 3661.5 becomes 3661500 ms, shown as 01:01:01.500.
    if (t >= 0 && t <= 1e12) ms = (uint64_t)(t * 1000 + 0.5);
    // The hours wrap at 24, so each field has at most two or three digits and the text always fits
    // in 12 characters plus the terminator.
    snprintf(out, 16, "%02u:%02u:%02u.%03u", (unsigned)(ms / 3600000 % 24), (unsigned)(ms / 60000 % 60),
             (unsigned)(ms / 1000 % 60), (unsigned)(ms % 1000));
}

// The selection's range as positions in the match array, or every match without one.
static void copy_range(const log_view_state* s, int32_t* from, int32_t* to)
{
    *from = 0, *to = s->match_count;
    // Without a selection, the range is every match that is held.
    if (!s->selection_active) return;
    uint64_t lo = s->anchor < s->cursor ? s->anchor : s->cursor, hi = s->anchor < s->cursor ? s->cursor : s->anchor;
    *from = index_of(s, lo);
    *to = *from;
    while (*to < s->match_count && live(s)[*to] <= hi) (*to)++;
}

static void copy_lines(qel_context* ctx, log_view_state* s, const qel_log* log, bool timestamps)
{
    // The feedback time is set even when nothing can be copied, so the button still shows the
    // check mark.
    s->copy_time = ctx->clock.time;
    if (!ctx->platform.set_clipboard || s->match_count == 0) return;
    int32_t from, to;
    copy_range(s, &from, &to);
    uint64_t size = 1;
    const qel_log_entry* e;
    for (int32_t i = from; i < to; i++)
        if (line_of(log, live(s)[i], &e)) size += (uint64_t)e->length + 20;
    if (size > SIZE_MAX) return;
    char* buffer = (char*)qel_mem_alloc(ctx, (size_t)size);
    size_t used = 0;
    for (int32_t i = from; i < to; i++) {
        const char* text = line_of(log, live(s)[i], &e);
        if (!text) continue;
        char stamp[16];
        time_of_day(stamp, e->time);
        // snprintf is given 20 bytes, so its terminator fits inside the space reserved for the
        // line, and it is then overwritten by the text.
        used += (size_t)(timestamps ? snprintf(buffer + used, 20, "%s %-5s ", stamp, LEVEL_NAMES[e->level])
                                    : snprintf(buffer + used, 20, "%-5s ", LEVEL_NAMES[e->level]));
        memcpy(buffer + used, text, e->length);
        used += e->length;
        buffer[used++] = '\n';
    }
    // The last newline becomes the terminator. With nothing written, the terminator is placed at
    // index 0.
    buffer[used ? used - 1 : 0] = 0;
    ctx->platform.set_clipboard(ctx->platform.user, buffer);
    qel_mem_free(ctx, buffer);
}

// --- Colours ---

static log_colors colors_of(qel_context* ctx, qel_color list_fill)
{
    bool dark = qel_dark_mode(ctx);
    bool neutral = qel_theme_get_accent(ctx) == QEL_ACCENT_NEUTRAL;
    qel_color text = qel_theme_color(ctx, QEL_COLOR_TEXT), muted = qel_theme_color(ctx, QEL_COLOR_TEXT_MUTED);
    qel_color warning = qel_theme_color(ctx, QEL_COLOR_WARNING), danger = qel_theme_color(ctx, QEL_COLOR_DANGER);
    qel_color accent = neutral ? text : qel_theme_color(ctx, QEL_COLOR_ACCENT);
    log_colors c = {};
    // Trace and debug are muted, info uses the plain text colour, and warn and error mix the text
    // colour toward their status colour, more strongly in dark mode.
    c.message[0] = muted;
    c.message[1] = qel_theme_color(ctx, QEL_COLOR_TEXT_SECONDARY);
    c.message[2] = text;
    c.message[3] = qel_color_mix(text, warning, dark ? 0.45f : 0.35f);
    c.message[4] = qel_color_mix(text, danger, dark ? 0.50f : 0.40f);
    c.name[0] = c.name[1] = muted;
    c.name[2] = qel_theme_color(ctx, QEL_COLOR_INFO);
    c.name[3] = warning;
    c.name[4] = danger;
    // Only warn and error get a background tint. The other levels keep a zero colour, and draw_row
    // skips a fill whose alpha byte is zero.
    c.tint[3] = qel_color_alpha(warning, dark ? 0.10f : 0.08f);
    c.tint[4] = qel_color_alpha(danger, dark ? 0.12f : 0.07f);
    c.muted = muted;
    // With the neutral accent, selection uses the theme's active colour; otherwise it is the list
    // fill mixed toward the accent.
    c.selection = neutral ? qel_theme_color(ctx, QEL_COLOR_ACTIVE)
                          : qel_color_mix(list_fill, qel_theme_color(ctx, QEL_COLOR_ACCENT), dark ? 0.18f : 0.11f);
    c.hover = qel_theme_color(ctx, QEL_COLOR_HOVER);
    c.highlight = qel_color_alpha(accent, dark ? 0.32f : 0.20f);
    c.bar = accent;
    return c;
}

// --- Drawing ---

// The bytes of the row's text before the first character that starts past the clip's right
// edge, with an em to spare for glyphs reaching back: nothing after them can show.
static int32_t shown_bytes(qel_context* ctx, const log_row* row, float x)
{
    const qel_rect* clip = qel_draw_top_clip(ctx);
    // The clip is in scaled pixels and the row is not, so the clip is divided by the scale. Adding
    // one em (the font size) keeps glyphs whose left edge lies just past the clip.
    float right = (clip->x + clip->w) / qel_ctx_scale(ctx) - x + row->view->s;
    qel_glyph_iter it;
    qel_glyph_iter_init(&it, ctx, qel_font_resolve(ctx, QEL_FONT_MONO), row->view->s, row->text, row->length, 0);
    // Stops at the first glyph whose pen starts past the right edge; the bytes before it are all
    // that can appear.
    while (qel_glyph_iter_next(&it))
        if (it.pen_before > right) return it.byte_start;
    return row->length;
}

// One walk along the row places every occurrence of the filter that starts within the shown
// bytes: a row full of them costs what measuring it once does.
static void draw_highlights(qel_context* ctx, const log_row* row, int32_t shown, float x, float top)
{
    const log_view_record* v = row->view;
    const float radii[4] = {3, 3, 3, 3};
    const int32_t n = v->filter_length;
    qel_glyph_iter it;
    qel_glyph_iter_init(&it, ctx, qel_font_resolve(ctx, QEL_FONT_MONO), v->s, row->text, row->length, 0);
    // The search resumes at at + n, so overlapping occurrences are marked only where they do not
    // overlap an earlier one. Occurrences that start after the shown bytes end the loop.
    for (int32_t at = find_folded(v->folded, row->text, row->length, 0, v->filter, n); at >= 0 && at < shown;
         at = find_folded(v->folded, row->text, row->length, at + n, v->filter, n)) {
        // One iterator moves forward across all the occurrences, because each one starts at or
        // after the end of the previous one; it is never restarted.
        while (it.position < at && qel_glyph_iter_next(&it)) {}
        float before = it.pen_x, start = before;
        // The occurrence's width as it stands alone, without its kerning against the text before.
        if (qel_glyph_iter_next(&it)) start = it.pen_before;
        while (it.position < at + n && qel_glyph_iter_next(&it)) {}
        // The mark starts one pixel before the occurrence and is two pixels wider than it, inset
        // three pixels from the top and bottom of the row.
        qel_rect mark = {x + before - 1, top + 3, it.pen_x - start + 2, v->h - 6};
        qel_draw_rect(ctx, &mark, radii, v->colors.highlight);
    }
}

static void draw_row(qel_context* ctx, const qel_node* node, void* user)
{
    const auto* row = (const log_row*)user;
    const log_view_record* v = row->view;
    const log_colors& c = v->colors;
    qel_rect r = node->rect;
    // A selected row shows only the selection fill; the level tint and hover are not drawn under
    // it.
    if (row->selected) {
        qel_draw_rect(ctx, &r, nullptr, c.selection);
    } else {
        if (c.tint[row->level] >> 24) qel_draw_rect(ctx, &r, nullptr, c.tint[row->level]);
        if (row->hover > 0) qel_draw_rect(ctx, &r, nullptr, qel_color_alpha(c.hover, row->hover));
    }
    if (row->cursor) {
        // A two-pixel bar at the left edge marks the keyboard cursor row; row_node sets it only
        // while the focus ring is visible.
        qel_rect bar = {r.x, r.y, 2, r.h};
        qel_draw_rect(ctx, &bar, nullptr, c.bar);
    }
    // The text is centred vertically in the fixed row height.
    float y = r.y + (v->h - qel_line_height(ctx, QEL_FONT_MONO, v->s)) * 0.5f;
    if (row->timestamp) qel_draw_text(ctx, QEL_FONT_MONO, v->s, r.x + v->time_x, y, c.muted, row->timestamp, -1, 0);
    qel_draw_text(ctx, QEL_FONT_MONO, v->s, r.x + v->level_x, y, c.name[row->level], LEVEL_NAMES[row->level], -1, 0);
    float x = r.x + v->message_x;
    int32_t shown = shown_bytes(ctx, row, x);
    if (v->filter_length > 0) draw_highlights(ctx, row, shown, x, r.y);
    qel_draw_text(ctx, QEL_FONT_MONO, v->s, x, y, c.message[row->level], row->text, shown, 0);
    if (row->cut) {
        char more[48];
        snprintf(more, sizeof more, "  ... %u more bytes", row->cut);
        // The note is placed after the full width of the row's kept bytes, not just the clipped
        // ones, so it follows the text even when that text is partly off screen.
        float w = qel_text_width(ctx, QEL_FONT_MONO, v->s, row->text, row->length, 0);
        qel_draw_text(ctx, QEL_FONT_MONO, v->s, x + w, y, c.muted, more, -1, 0);
    }
}

// --- The frame ---

namespace {

// What one frame of the viewer works with.
struct log_frame {
    qel_context* ctx;
    log_view_state* s;
    qel_log* log;
    uint32_t id, list_id, scroll_id;
    float size, h, view_h;
    bool timestamps;
    // Set by keyboard and read by following later in the same frame: a key move away from the last
    // row stops following, and End can start it again.
    bool key_left_last, end_pressed;
};

}  // namespace

static void clear_clicked(log_frame& f)
{
    qel_log_clear(f.log);
    // After a clear, the selected sequences are gone, so the selection is dropped.
    f.s->selection_active = 0;
}

static void toolbar(log_frame& f)
{
    qel_context* ctx = f.ctx;
    log_view_state* s = f.s;
    qel_style row = {};
    row.gap = 8;
    row.align = QEL_ALIGN_CENTER;
    row.width = {QEL_SIZE_GROW, 1};
    qel_row_begin(ctx, &row);

    // This is the rect from the previous frame, because the id is set on the outer column. On the
    // first frame its width is 0, so the long labels are used.
    qel_rect last = qel_id_rect(ctx, f.id);
    bool narrow = last.w > 0 && last.w < NARROW_WIDTH;
    const char* labels[5];
    for (int l = 0; l < 5; l++) {
        labels[l] = narrow ? SHORT_LABELS[l] : LONG_LABELS[l];
        uint32_t held = f.log ? f.log->level_counts[l] : 0;
        // Warn and error labels show how many lines of that level the log holds, formatted in the
        // frame arena.
        if (l >= QEL_LOG_WARN && held > 0) labels[l] = qel_arena_sprintf(ctx, "%s %u", labels[l], held);
    }
    qel_toggle_group(ctx, "levels", labels, 5, s->enabled, nullptr);

    qel_style field = {};
    field.width = {QEL_SIZE_GROW, 1};
    field.min_w = 140;
    qel_row_begin(ctx, &field);
    qel_text_input_opts search = {};
    search.placeholder = "Filter lines";
    // The count appears only when the match array was built for the exact filter text, so it never
    // shows a count for an older filter.
    if (s->filter[0] && s->built && !strcmp(s->cached_filter, s->filter))
        search.suffix = qel_arena_sprintf(ctx, "%d found", s->match_count);
    qel_search_box(ctx, "search", s->filter, FILTER_BYTES, &search);
    qel_container_end(ctx);

    qel_style actions = {};
    actions.gap = 4;
    actions.align = QEL_ALIGN_CENTER;
    qel_row_begin(ctx, &actions);
    const char* follow_label[1] = {"Follow"};
    const char* follow_icon[1] = {QEL_ICON_ARROW_DOWN};
    qel_toggle_group_opts follow_opts = {0, follow_icon};
    bool follow = s->follow != 0;
    if (qel_toggle_group(ctx, "follow", follow_label, 1, &follow, &follow_opts)) {
        // When follow is switched on, the scroll target is set far past any content height so the
        // scroller heads to the end straight away.
        if (follow) ((qel_scroll_state*)qel_state_get(ctx, f.scroll_id, sizeof(qel_scroll_state)))->target_y = 1e9f;
        s->follow = follow;
    }
    double since = ctx->clock.time - s->copy_time;
    bool copied = s->copy_time > 0 && since >= 0 && since < COPY_FEEDBACK;
    // A redraw is requested just after the feedback window ends, so the icon returns to copy even
    // with no other input.
    if (copied) qel_request_redraw_in(ctx, (float)(COPY_FEEDBACK - since) + 0.01f);
    qel_button_opts copy = {};
    copy.tooltip = "Copy lines";
    copy.disabled = s->match_count == 0;
    if (copied) copy.custom_color = qel_theme_color(ctx, QEL_COLOR_SUCCESS);
    if (qel_icon_button(ctx, copied ? QEL_ICON_CHECK : QEL_ICON_COPY, &copy)) copy_lines(ctx, s, f.log, f.timestamps);
    qel_button_opts clear = {};
    clear.tooltip = "Clear log";
    clear.disabled = !f.log || f.log->count == 0;
    if (qel_icon_button(ctx, QEL_ICON_TRASH_2, &clear)) clear_clicked(f);
    qel_container_end(ctx);
    qel_container_end(ctx);
}

static void move_selection(log_view_state* s, int32_t index, bool shift)
{
    uint64_t old_cursor = s->cursor;
    bool had_cursor = s->has_cursor;
    s->cursor = live(s)[index];
    // A plain move collapses the selection to the cursor line. Shift extends it from the earlier
    // cursor, or from the new one if there was no cursor, unless a selection is already active, in
    // which case its anchor is kept.
    if (!shift) s->anchor = s->cursor;
    else if (!s->selection_active) s->anchor = had_cursor ? old_cursor : s->cursor;
    s->selection_active = s->has_cursor = 1;
}

static void pointer(log_frame& f, const qel_interaction& it, int32_t* hovered)
{
    qel_context* ctx = f.ctx;
    log_view_state* s = f.s;
    qel_rect list = qel_id_rect(ctx, f.list_id);
    qel_vec2 m = qel_mouse_pos(ctx);
    // The list node is the scrolled content, so subtracting its top and PAD gives a match position
    // directly; for example, y 50 with h 22 is row 2.
    double r = floor((m.y - list.y - PAD) / f.h);
    bool valid = r >= 0 && r < s->match_count;
    *hovered = it.hovered && valid ? (int32_t)r : -1;
    if (it.hovered && qel_mouse_pressed(ctx, 0)) {
        if (valid) {
            move_selection(s, (int32_t)r, (qel_modifiers(ctx) & QEL_MOD_SHIFT) != 0);
            s->dragging = 1;
        } else {
            s->selection_active = 0;
        }
    } else if (s->dragging && qel_mouse_down(ctx, 0)) {
        if (s->match_count > 0) {
            double clamped = r < 0 ? 0 : r >= s->match_count ? s->match_count - 1 : r;
            s->cursor = live(s)[(int32_t)clamped];
        }
    }
    if (!qel_mouse_down(ctx, 0)) s->dragging = 0;
    bool lit = *hovered >= 0 && !qel_mouse_down(ctx, 0);
    // The hover highlight fades in while the pointer is over a row with no button held, and fades
    // out otherwise.
    qel_anim_exp(ctx, &s->hover_fade, lit ? 1.0f : 0.0f, 0.1f);
}

static void keyboard(log_frame& f, const qel_interaction& it)
{
    qel_context* ctx = f.ctx;
    log_view_state* s = f.s;
    // Keys are handled only while the list has focus and something is listed; every index below
    // therefore refers to a live match.
    if (!it.focused || s->match_count == 0) return;
    bool ctrl = (qel_modifiers(ctx) & QEL_MOD_CTRL) != 0, shift = (qel_modifiers(ctx) & QEL_MOD_SHIFT) != 0;
    if (ctrl && qel_key_take(ctx, QEL_KEY_A)) {
        s->anchor = live(s)[0];
        s->cursor = live(s)[s->match_count - 1];
        s->selection_active = s->has_cursor = 1;
    }
    if (ctrl && qel_key_take(ctx, QEL_KEY_A + 2)) copy_lines(ctx, s, f.log, f.timestamps);
    if (s->selection_active && qel_key_take(ctx, QEL_KEY_ESCAPE)) s->selection_active = 0;

    // A page moves one row less than the rows that fit, with at least one row; for example, view_h
    // 300 and h 22 give 13 rows, so a page moves 12.
    int32_t page = (int32_t)fmaxf(2, floorf(f.view_h / f.h));
    // Without a cursor, movement starts from the last match.
    int32_t current = s->has_cursor ? index_of(s, s->cursor) : s->match_count - 1;
    int64_t next = current;
    bool moved = true;
    if (qel_key_take(ctx, QEL_KEY_DOWN)) next = current + 1;
    else if (qel_key_take(ctx, QEL_KEY_UP)) next = current - 1;
    else if (qel_key_take(ctx, QEL_KEY_PAGE_DOWN)) next = current + (page - 1);
    else if (qel_key_take(ctx, QEL_KEY_PAGE_UP)) next = current - (page - 1);
    else if (qel_key_take(ctx, QEL_KEY_HOME)) next = 0;
    else if (qel_key_take(ctx, QEL_KEY_END)) next = s->match_count - 1, f.end_pressed = true;
    else moved = false;
    if (!moved) return;
    int32_t index = (int32_t)(next < 0 ? 0 : next >= s->match_count ? s->match_count - 1 : next);
    move_selection(s, index, shift);
    // Moving to any row but the last stops following. key_left_last keeps following from turning
    // it back on later in this frame.
    if (index != s->match_count - 1) {
        s->follow = 0;
        f.key_left_last = true;
    }
    auto* scroll = (qel_scroll_state*)qel_state_get(ctx, f.scroll_id, sizeof(qel_scroll_state));
    // The target is clamped so that the row is fully visible. The 12 matches the extra 12 in the
    // content height, so the last row is not hidden behind the bottom padding.
    float top = (float)index * f.h, bottom = top + f.h + 12 - f.view_h;
    if (scroll->target_y > top) scroll->target_y = top;
    if (scroll->target_y < bottom) scroll->target_y = bottom;
    qel_request_redraw(ctx);
}

static void following(log_frame& f)
{
    qel_context* ctx = f.ctx;
    log_view_state* s = f.s;
    auto* scroll = (qel_scroll_state*)qel_state_get(ctx, f.scroll_id, sizeof(qel_scroll_state));
    float wheel = ctx->interaction.scroll_target == f.scroll_id ? ctx->input.wheel_y : 0;
    float max = fmaxf(scroll->content_h - scroll->view_h, 0);
    // Being within one pixel of the end counts as at the end, which allows for rounding in the
    // scroller.
    bool at_end = scroll->target_y >= max - 1;
    if (!s->follow) {
        // Following starts again only from the end: a wheel move with negative wheel_y, a
        // scrollbar drag, or End.
        if ((wheel < 0 || scroll->dragging || f.end_pressed) && at_end) s->follow = 1;
    } else {
        // Following stops on a wheel move with positive wheel_y, a key move off the last row, or a
        // scrollbar drag away from the end.
        s->follow = wheel <= 0 && !f.key_left_last && (!scroll->dragging || at_end);
    }
    if (!s->follow) return;
    // The pinned offset puts the last row at the bottom; it is 0 when all rows fit.
    float pinned = fmaxf((float)s->match_count * f.h + 12 - f.view_h, 0);
    if (scroll->target_y != pinned) {
        scroll->target_y = pinned;
        qel_request_redraw(ctx);
    }
}

static void keep_rows_in_place(log_frame& f, int32_t dropped)
{
    // While following, the view is pinned to the end anyway, so there is nothing to correct.
    if (dropped == 0 || f.s->follow) return;
    auto* scroll = (qel_scroll_state*)qel_state_get(f.ctx, f.scroll_id, sizeof(qel_scroll_state));
    // Each dropped match removed one row above. Both the current and target offsets move up by
    // that height, so the rows in view stay still; for example, 3 rows of 22 px is 66 px.
    float by = (float)dropped * f.h;
    scroll->scroll_y = fmaxf(scroll->scroll_y - by, 0);
    scroll->target_y = fmaxf(scroll->target_y - by, 0);
}

static log_view_record* view_record(log_frame& f, qel_color list_fill)
{
    qel_context* ctx = f.ctx;
    // Allocated in the frame arena, so every row of this frame can point to one shared copy.
    auto* v = (log_view_record*)qel_arena_alloc(ctx, sizeof(log_view_record));
    *v = {};
    v->s = f.size;
    v->h = f.h;
    v->time_x = 12;
    // The columns are measured from sample texts in the mono font: a full timestamp, and the
    // five-letter name "error". That is as long as any level name, so every name fits before the
    // message column.
    v->level_x = f.timestamps ? 12 + qel_text_width(ctx, QEL_FONT_MONO, f.size, "00:00:00.000", -1, 0) + 14 : 12;
    v->message_x = v->level_x + qel_text_width(ctx, QEL_FONT_MONO, f.size, "error", -1, 0) + 14;
    v->show_timestamps = f.timestamps;
    v->filter_length = (int32_t)strlen(f.s->filter);
    v->filter = qel_arena_strdup(ctx, f.s->filter, v->filter_length);
    fold_table(v->folded);
    v->colors = colors_of(ctx, list_fill);
    return v;
}

static void row_node(log_frame& f, const log_view_record* v, int32_t index, int32_t hovered, bool ring)
{
    qel_context* ctx = f.ctx;
    log_view_state* s = f.s;
    uint64_t seq = live(s)[index];
    const qel_log_entry* e;
    const char* text = line_of(f.log, seq, &e);
    log_row row = {};
    row.view = v;
    // The length is capped at ROW_TEXT_BYTES, then moved back off UTF-8 continuation bytes so the
    // cut never splits a character.
    int32_t shown = (int32_t)e->length;
    if (shown > ROW_TEXT_BYTES) {
        shown = ROW_TEXT_BYTES;
        while (shown > 0 && ((uint8_t)text[shown] & 0xC0) == 0x80) shown--;
    }
    // The row keeps its own arena copy of the kept bytes, so drawing does not read the log's
    // buffer.
    row.text = qel_arena_strdup(ctx, text, shown);
    row.length = shown;
    row.cut = e->length - (uint32_t)shown;
    row.level = e->level;
    uint64_t lo = s->anchor < s->cursor ? s->anchor : s->cursor, hi = s->anchor < s->cursor ? s->cursor : s->anchor;
    row.selected = s->selection_active && seq >= lo && seq <= hi;
    row.cursor = ring && s->has_cursor && seq == s->cursor;
    row.hover = index == hovered ? s->hover_fade : 0;
    if (f.timestamps) {
        char stamp[16];
        time_of_day(stamp, e->time);
        row.timestamp = qel_arena_strdup(ctx, stamp, -1);
    }
    float width = qel_text_width(ctx, QEL_FONT_MONO, f.size, row.text, row.length, 0);
    // A six-digit placeholder gives the cut note's width for the widest-row estimate without
    // formatting the real count.
    if (row.cut) width += qel_text_width(ctx, QEL_FONT_MONO, f.size, "  ... 000000 more bytes", -1, 0);
    if (width > s->widest) s->widest = width;
    int32_t node = qel_node_sized(ctx, 0, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIXED, f.h});
    qel_node_draw_with(ctx, node, draw_row, &row, sizeof row, false);
}

static void list_body(log_frame& f, const qel_interaction& it, int32_t hovered)
{
    qel_context* ctx = f.ctx;
    log_view_state* s = f.s;
    bool dark = qel_dark_mode(ctx);
    qel_color fill = dark ? qel_color_mix(qel_theme_color(ctx, QEL_COLOR_SURFACE), qel_theme_color(ctx, QEL_COLOR_BACKGROUND), 0.4f)
                          : qel_theme_color(ctx, QEL_COLOR_SUBTLE);
    qel_style box = {};
    box.width = {QEL_SIZE_GROW, 1};
    box.height = {QEL_SIZE_GROW, 1};
    box.min_h = 80;
    box.border = qel_theme_color(ctx, QEL_COLOR_BORDER);
    box.border_width = 1;
    box.radius = ctx->theme.current.radius_small;
    box.clip = 1;
    box.fill = fill;
    qel_container_begin(ctx, &box);
    int32_t box_node = qel_node_parent(ctx);
    // The cursor bar and the focus ring are shown only for focus the user should see, not for
    // focus from a click.
    bool ring = it.focused && it.focus_visible;
    if (it.focused) qel_focus_ring(ctx, box_node, ring ? 1.0f : 0.0f);

    qel_style scroller = {};
    scroller.width = {QEL_SIZE_GROW, 1};
    scroller.height = {QEL_SIZE_GROW, 1};
    qel_scroll_begin(ctx, f.scroll_id, &scroller, true);
    const log_view_record* v = view_record(f, fill);
    // The content is at least as tall as the view, so the empty message and clicks below the last
    // row still fall inside the list node.
    float content_h = fmaxf((float)s->match_count * f.h + 12, f.view_h);
    int32_t content = qel_node_sized(ctx, f.list_id, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIXED, content_h});
    qel_node_mark_interactive(ctx, content, QEL_INTERACT_FOCUSABLE | QEL_INTERACT_HOLD_OUTSIDE);
    qel_node_push(ctx, content);
    if (s->match_count == 0) {
        qel_node* c = qel_node_at(ctx, content);
        c->align = QEL_ALIGN_CENTER;
        c->justify = QEL_JUSTIFY_CENTER;
        const char* empty = !f.log || f.log->count == 0 ? "No log lines yet" : "No lines match the filter";
        qel_node_text(ctx, empty, -1, QEL_FONT_BODY, qel_text_body_scaled(ctx), qel_theme_color(ctx, QEL_COLOR_TEXT_MUTED), false);
    } else {
        const auto* scroll = (const qel_scroll_state*)qel_state_get(ctx, f.scroll_id, sizeof(qel_scroll_state));
        // Only the rows near the view are built, with two extra rows at each end. For example,
        // scroll_y 446, PAD 6, h 22 and view_h 300 build rows 18 to 35.
        double first_d = floor((scroll->scroll_y - PAD) / f.h) - 2;
        int32_t first = first_d > 0 ? (int32_t)fmin(first_d, s->match_count) : 0;
        double last_d = ceil((scroll->scroll_y + f.view_h) / f.h) + 2;
        int32_t last = last_d < s->match_count ? (int32_t)fmax(last_d, first) : s->match_count;
        // A spacer as tall as the rows that were skipped, plus PAD, keeps each built row at its
        // true offset in the content.
        qel_node_sized(ctx, 0, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIXED, (float)first * f.h + PAD});
        for (int32_t i = first; i < last; i++) row_node(f, v, i, hovered, ring);
        // Built rows may raise widest, so the minimum width is set after them, letting horizontal
        // scrolling reach the longest row seen.
        qel_node_at(ctx, content)->min_w = v->message_x + s->widest + 12;
    }
    qel_node_pop(ctx);
    qel_scroll_end(ctx);
    qel_container_end(ctx);
}

static log_view_state* state_of(qel_context* ctx, uint32_t id)
{
    uint32_t key = id ^ STATE_KEY;
    auto* s = qel_state_record_of<log_view_state>(ctx, key, "log_view_state");
    // The record starts zeroed. On first use every level is turned on and following is on, and a
    // destructor frees the match array when the state ends.
    if (!s->initialised) {
        s->initialised = s->follow = 1;
        for (bool& on : s->enabled) on = true;
        qel_state_set_destructor(ctx, key, [](qel_context* c, void* blob) {
            qel_mem_free(c, ((log_view_state*)blob)->matches);
        });
    }
    return s;
}

void qel_log_view_ex(qel_context* ctx, const char* label, qel_log* log, const qel_log_view_opts* options)
{
    const qel_log_view_opts none = {};
    const qel_log_view_opts* o = options ? options : &none;
    log_frame f = {};
    f.ctx = ctx;
    // A log without entries or text is treated as no log: it shows as empty and cannot be cleared.
    f.log = log && log->entries && log->text ? log : nullptr;
    f.id = qel_id(ctx, label);
    f.list_id = f.id ^ LIST_KEY;
    f.scroll_id = f.id ^ SCROLL_KEY;
    f.s = state_of(ctx, f.id);
    // The font size defaults to 12 and is scaled by the UI scale; the row height is 1.8 times
    // that, rounded, so 12 gives 22.
    f.size = (o->font_size > 0 ? o->font_size : 12) * ctx->theme.current.ui_scale;
    f.h = roundf(f.size * 1.8f);
    f.timestamps = o->show_timestamps != 0;
    const auto* scroll = (const qel_scroll_state*)qel_state_get(ctx, f.scroll_id, sizeof(qel_scroll_state));
    // Before the scroller has been measured, 300 stands in for the visible height.
    f.view_h = scroll->view_h > 0 ? scroll->view_h : 300;

    qel_style outer = {};
    outer.name = nullptr;
    outer.gap = 8;
    outer.width = o->width.kind == QEL_SIZE_FIT ? qel_size{QEL_SIZE_GROW, 1} : o->width;
    // A negative height grows to fill its parent, 0 gives 320, and any other value is a fixed
    // height.
    outer.height = o->height < 0 ? qel_size{QEL_SIZE_GROW, 1} : qel_size{QEL_SIZE_FIXED, o->height == 0 ? 320 : o->height};
    qel_column_begin(ctx, &outer);
    // The outer column carries the widget's id, which the toolbar reads back for its width and
    // qel_log_view uses to find the node.
    qel_node_at(ctx, qel_node_parent(ctx))->id = f.id;
    qel_push_id(ctx, label);

    // The toolbar runs before upkeep, so a level toggle, filter edit or clear made this frame is
    // applied to the match array in the same frame.
    if (!o->hide_toolbar) toolbar(f);
    int32_t dropped = upkeep(ctx, f.s, f.log);
    keep_rows_in_place(f, dropped);
    // Pointer, keys and following are all handled before the rows are built, so the rows draw this
    // frame's selection and scroll target.
    qel_interaction it = qel_interact(ctx, f.list_id, QEL_INTERACT_FOCUSABLE | QEL_INTERACT_HOLD_OUTSIDE);
    int32_t hovered = -1;
    pointer(f, it, &hovered);
    keyboard(f, it);
    following(f);
    list_body(f, it, hovered);

    qel_pop_id(ctx);
    qel_container_end(ctx);
    qel_set_last_item(ctx, f.id);
}

void qel_log_view(qel_context* ctx, const char* label, qel_log* log, const qel_log_view_opts* options)
{
    qel_log_view_ex(ctx, label, log, options);
    int32_t box = qel_node_latest_with_id(ctx, qel_id(ctx, label));
    qel_node* n = qel_node_at(ctx, box);
    // The outer node is found again by id, and its direction_mode is set to 1 only if it is still
    // 0.
    if (n && n->direction_mode == 0) n->direction_mode = 1;
}
