// The command palette: its open and fade state, the fuzzy match and ranking of the commands, the
// list with keyboard and pointer highlight, and the footer of key hints. The scrim, the topmost
// modal record, the focus given back to the opener and the panel's look are shared with the
// sheets (sheet.cpp).
#include "qel/command_palette.h"

#include <cmath>
#include <cstring>

#include "core/core.h"
#include "overlays/overlay_state.h"
#include "qel/arena.h"
#include "qel/font.h"
#include "qel/icons.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/scroll_container.h"
#include "qel/state.h"
#include "qel/text_input.h"
#include "qel/text_units.h"
#include "qel/text_widgets.h"
#include "qel/theme.h"
#include "kit/state_records.h"
#include "kit/widget_nodes.h"

// XORed into the palette id to give the panel node an id apart from the palette id, which keys the
// state record, the scrim layer and the modal records.
static const uint32_t PANEL_KEY = 0x9A4Eu;
// The z handed to both the scrim layer and the topmost-modal claim; the claim makes the palette
// topmost only while this z is above the other modals'.
static const int32_t PALETTE_Z = 0x7FFF0000;
// Every row is ROW_HEIGHT tall, the scroll area grows to at most LIST_MAX_HEIGHT, and reveal keeps
// MARGIN pixels between the highlighted row and the list's edge.
static const float ROW_HEIGHT = 40.0f, LIST_MAX_HEIGHT = 340.0f, MARGIN = 6.0f;

// Kept across frames in the state record keyed by the palette id, so the query and highlight
// survive while the palette stays open.
struct palette_state {
    char query[128];
    int32_t highlighted;  // position in the ranked list
    // The open flag as of the last frame; advance compares it with *open to find the frame the
    // palette opens or closes on.
    uint8_t open;
    // Value and velocity of the fade spring, moved only by qel_overlay_fade.
    float spring[2];
};

// --- Matching ---

// The label's score for the query; -1 when it does not hold the query's characters in order.
static int32_t score_of(const char* query, const char* label)
{
    // A null label counts as empty, so any query with a non-space character fails to match it.
    if (!label) label = "";
    // An empty query gives every label the same score, so ranking keeps them in array order.
    if (!query || !*query) return 1;
    // The matched characters must appear in order: each query character is searched for from just
    // after the previous match.
    int32_t score = 0, run = 0, at = 0, length = (int32_t)strlen(label);
    for (const char* q = query; *q; q++) {
        // Spaces in the query are skipped, so "op fi" matches like "opfi".
        if (*q == ' ') continue;
        int32_t start = at;
        while (at < length && qel_ascii_lower(label[at]) != qel_ascii_lower(*q)) at++;
        if (at == length) return -1;
        // A skipped gap resets the run, so only adjacent matched characters build the bonus.
        if (at > start) run = 0;
        // A word start (label start or after a space) earns 5 and any other place 2, plus the run
        // so far. For "op", "Open file" scores 8 (5+0, then 2+1) and "Drop" scores 5 (2+0, then
        // 2+1).
        score += (at == 0 || label[at - 1] == ' ' ? 5 : 2) + run;
        run++;
        at++;
    }
    return score;
}

struct ranked {
    uint32_t index;
    int32_t score;
};

// The matches in array order, then sorted by score (stable) when the query is not empty.
static int32_t rank(qel_context* ctx, const char* query, const qel_command* commands, uint32_t count, ranked** out)
{
    // At least one entry is allocated, so *out gets an allocation even for zero commands.
    ranked* r = (ranked*)qel_arena_alloc(ctx, sizeof(ranked) * (count ? count : 1));
    int32_t n = 0;
    for (uint32_t i = 0; i < count && commands; i++) {
        int32_t s = score_of(query, commands[i].label);
        if (s >= 0) r[n++] = {i, s};
    }
    // Insertion sort that swaps only on a strictly greater score, so ties keep array order. An
    // empty query skips the sort and leaves array order, in which command_list draws the group
    // captions.
    if (query[0])
        for (int32_t i = 1; i < n; i++)
            for (int32_t j = i; j > 0 && r[j].score > r[j - 1].score; j--) {
                ranked t = r[j];
                r[j] = r[j - 1];
                r[j - 1] = t;
            }
    *out = r;
    return n;
}

// Moves the highlight over the n ranked matches with wrap-around. With n = 3, Down from 2 gives 0
// and Up from 0 gives (0+3-1)%3 = 2.
static void keys(qel_context* ctx, palette_state* st, int32_t n)
{
    // With no matches the highlight is left as it is.
    if (n <= 0) return;  // nothing to move over
    if (qel_key_pressed(ctx, QEL_KEY_DOWN)) st->highlighted = (st->highlighted + 1) % n;
    if (qel_key_pressed(ctx, QEL_KEY_UP)) st->highlighted = (st->highlighted + n - 1) % n;
    // A highlight left past the end of the list, for example by an earlier frame's longer list, is
    // clamped to the last row.
    if (st->highlighted >= n) st->highlighted = n - 1;
    if (st->highlighted < 0) st->highlighted = 0;
}

// --- Building ---

static void query_row(qel_context* ctx, palette_state* st)
{
    qel_style row = {};
    row.padding_top = row.padding_bottom = 8;
    row.padding_left = row.padding_right = 10;
    row.width = {QEL_SIZE_GROW, 1};
    qel_container_begin(ctx, &row);
    uint32_t field = qel_id(ctx, "#query");
    // While open, the field is focused on every frame, so typing always reaches the query.
    if (st->open) qel_set_focus(ctx, field, false);
    qel_text_input_opts o = {};
    o.placeholder = "Type a command or search";
    o.size = 2;
    uint32_t result = qel_input_text_ex(ctx, field, st->query, (int32_t)sizeof st->query, &o, false, true, QEL_ICON_SEARCH);
    // New text moves the highlight to position 0, which after ranking is the best match.
    if (result & QEL_INPUT_CHANGED) st->highlighted = 0;
    qel_container_end(ctx);
    qel_divider(ctx);
}

static void group_caption(qel_context* ctx, const char* group, bool first)
{
    qel_style box = {};
    // The first caption sits at the top of the list and gets less top padding than the captions
    // that separate groups.
    box.padding_top = first ? 4.0f : 10.0f;
    box.padding_bottom = 4;
    box.padding_left = 10;
    qel_container_begin(ctx, &box);
    qel_text_leaf_scaled(ctx, group, QEL_FONT_MEDIUM, qel_theme_block_get(ctx)->text_small,
                         qel_color_token(QEL_COLOR_TEXT_MUTED), 1.3f);
    qel_container_end(ctx);
}

// Moves the list's scroll so the highlighted row shows with a margin.
static void reveal(qel_context* ctx, uint32_t list, uint32_t row)
{
    // Only a row the context has already seen has a rect to measure; for any other row the scroll
    // stays put.
    if (!qel_id_seen(ctx, row)) return;
    qel_rect r = qel_id_rect(ctx, row), l = qel_id_rect(ctx, list);
    qel_scroll_state* s = (qel_scroll_state*)qel_state_get(ctx, list, sizeof(qel_scroll_state));
    // With the list at y 100 and height 340 (bottom 440), a row spanning 420..460 raises target_y
    // by 460-440+6 = 26. A row at y 90 lowers it by 100-90+6 = 16.
    if (r.y + r.h > l.y + l.h - MARGIN) s->target_y += r.y + r.h - (l.y + l.h) + MARGIN;
    else if (r.y < l.y + MARGIN) s->target_y -= l.y - r.y + MARGIN;
}

// One command row; true when it was chosen.
static bool command_row(qel_context* ctx, uint32_t palette, palette_state* st, const qel_command& c, uint32_t index,
                        int32_t position, uint32_t list)
{
    const qel_theme* th = qel_theme_block_get(ctx);
    // The id is hashed from the command index, seeded with the palette id, so a row keeps its id
    // and interaction while ranking moves it.
    uint32_t id = qel_hash_bytes(&index, sizeof index, palette);
    qel_interaction it = qel_interact(ctx, id, 0);
    // The pointer takes the highlight only when it moves, so a row under a resting pointer cannot
    // pull the highlight back from the arrow keys.
    if (it.hovered && qel_mouse_moved(ctx)) st->highlighted = position;
    bool highlighted = st->highlighted == position;
    // Scrolls only on arrow-key frames, so wheel scrolling is not pulled back to the highlight.
    // keys has already applied this frame's press.
    if (highlighted && (qel_key_pressed(ctx, QEL_KEY_UP) || qel_key_pressed(ctx, QEL_KEY_DOWN))) reveal(ctx, list, id);
    int32_t node = qel_node_open(ctx, id);
    qel_node* n = qel_node_at(ctx, node);
    n->direction = QEL_DIR_ROW;
    n->align = QEL_ALIGN_CENTER;
    n->height = {QEL_SIZE_FIXED, ROW_HEIGHT};
    n->pad_left = n->pad_right = 12;
    n->gap = 12;
    qel_node_round(n, th->radius_medium - 6);
    if (highlighted) n->fill = qel_color_token(QEL_COLOR_ACTIVE);
    qel_node_mark_interactive(ctx, node, 0);
    if (it.hovered) qel_set_cursor(ctx, QEL_CURSOR_HAND);
    qel_node_push(ctx, node);
    if (c.icon) qel_icon(ctx, c.icon, 16, qel_color_token(highlighted ? QEL_COLOR_TEXT : QEL_COLOR_TEXT_SECONDARY));
    int32_t text = qel_text_leaf(ctx, c.label ? c.label : "", -1, QEL_FONT_BODY, qel_scaled(ctx, th->text_body + 0.5f),
                                 qel_color_token(QEL_COLOR_TEXT), false, 1.3f);
    qel_node_at(ctx, text)->width = {QEL_SIZE_GROW, 1};
    if (c.shortcut) qel_word_chips(ctx, c.shortcut);
    qel_node_pop(ctx);
    // Every row checks Enter, but only the highlighted row can act on it.
    return it.clicked || (highlighted && qel_key_pressed(ctx, QEL_KEY_ENTER));
}

// Returns the command index (not the ranked position) of the row chosen this frame, or -1.
static int32_t command_list(qel_context* ctx, uint32_t palette, palette_state* st, const qel_command* commands,
                            const ranked* matches, int32_t n)
{
    if (n == 0) {
        qel_style box = {};
        box.padding_top = box.padding_bottom = 28;
        box.width = {QEL_SIZE_GROW, 1};
        box.align = QEL_ALIGN_CENTER;
        qel_container_begin(ctx, &box);
        qel_text_leaf_scaled(ctx, "No results found", QEL_FONT_BODY, qel_theme_block_get(ctx)->text_body,
                             qel_color_token(QEL_COLOR_TEXT_MUTED), 1.3f);
        qel_container_end(ctx);
        return -1;
    }
    uint32_t list = qel_id(ctx, "#list");
    qel_style style = {};
    style.padding = 6;
    style.max_h = LIST_MAX_HEIGHT;
    style.width = {QEL_SIZE_GROW, 1};
    qel_scroll_begin(ctx, list, &style, false);
    const char* last_group = nullptr;
    int32_t chosen = -1;
    for (int32_t k = 0; k < n; k++) {
        const qel_command& c = commands[matches[k].index];
        // Captions are drawn only without a query, because ranking reorders the rows. A caption is
        // drawn whenever the group differs from the previous row's, so a group's commands must be
        // adjacent in the array to share one caption.
        if (!st->query[0] && c.group && (!last_group || strcmp(c.group, last_group) != 0)) {
            group_caption(ctx, c.group, k == 0);
            last_group = c.group;
        }
        if (command_row(ctx, palette, st, c, matches[k].index, k, list)) chosen = (int32_t)matches[k].index;
    }
    qel_scroll_end(ctx);
    return chosen;
}

static void footer(qel_context* ctx)
{
    const qel_theme* th = qel_theme_block_get(ctx);
    qel_divider(ctx);
    qel_style row = {};
    row.wrap = 1;
    row.gap = 16;
    row.padding_top = row.padding_bottom = 10;
    row.padding_left = row.padding_right = 14;
    row.fill = qel_color_token(QEL_COLOR_SUBTLE);
    row.width = {QEL_SIZE_GROW, 1};
    // The bottom corners are one pixel tighter than the panel's radius, so the footer fill stays
    // inside the panel's rounded corners.
    row.radius_bottom_left = row.radius_bottom_right = th->radius_medium - 1;
    qel_row_begin(ctx, &row);
    // Each pair is the keys drawn as chips, followed by the words shown beside them.
    static const char* const HINTS[3][2] = {
        {"\xE2\x86\x91 \xE2\x86\x93", "Navigate"}, {"\xE2\x86\xB5", "Select"}, {"Esc", "Close"}};
    for (const auto& hint : HINTS) {
        qel_style pair = {};
        pair.gap = 6;
        pair.align = QEL_ALIGN_CENTER;
        qel_row_begin(ctx, &pair);
        qel_word_chips(ctx, hint[0]);
        qel_text_leaf_scaled(ctx, hint[1], QEL_FONT_BODY, th->text_small, qel_color_token(QEL_COLOR_TEXT_SECONDARY),
                             1.3f);
        qel_container_end(ctx);
    }
    qel_container_end(ctx);
}

// Opening, closing and dismissal; false once a closed palette has faded out.
static bool advance(qel_context* ctx, uint32_t id, palette_state* st, uint8_t* open, float* t)
{
    // A null open is treated as closed.
    bool is_open = open && *open;
    bool opening = is_open && !st->open;
    // On the opening frame the query and highlight are cleared, and the opener is noted before
    // claim_top below takes the focus from it.
    if (opening) {
        st->query[0] = 0;
        st->highlighted = 0;
        qel_modal_note_opener(ctx, id);
    } else if (!is_open && st->open) {
        qel_modal_return_focus(ctx, id);
    }
    // Stored before the fade runs, so the caller's closing check reads this frame's state.
    st->open = is_open;
    // Takes 0.28 s to open and 0.16 s to close. It returns false once a closed palette has faded
    // out, and the caller then draws nothing.
    if (!qel_overlay_fade(ctx, st->spring, is_open, 0.28f, 0.16f, t)) return false;
    // While fading out, the palette is still drawn but neither takes Escape nor claims the top.
    if (!is_open) return true;
    // key_take consumes Escape, so no other control sees it. The panel fades from the next frame,
    // since st->open is already stored.
    if (qel_key_take(ctx, QEL_KEY_ESCAPE)) *open = 0;
    // Claimed on every open frame so the palette stays topmost; the true passed on the opening
    // frame takes the keyboard focus from the page.
    qel_modal_claim_top(ctx, id, PALETTE_Z, opening);
    return true;
}

int32_t qel_command_palette(qel_context* ctx, uint8_t* open, const qel_command* commands, uint32_t count)
{
    uint32_t id = qel_id(ctx, "#command-palette");
    palette_state* st = qel_state_record_of<palette_state>(ctx, id, "palette_state");
    float t = 0;
    if (!advance(ctx, id, st, open, &t)) return -1;
    // A closing palette is disabled and ignores scrim clicks, so *open is never written through a
    // null pointer.
    bool closing = !st->open;
    bool scrim_clicked = false;
    int32_t scrim = qel_scrim_begin(ctx, id, PALETTE_Z, 0.7f * t, &scrim_clicked);
    if (scrim_clicked && !closing) *open = 0;
    qel_vec2 display = qel_ctx_display_size(ctx);
    qel_node* s = qel_node_at(ctx, scrim);
    s->align = QEL_ALIGN_CENTER;
    s->justify = QEL_JUSTIFY_START;
    // The panel sits 14% down the display, but at least 24 px down; a display 900 px high gives
    // 126.
    s->pad_top = fmaxf(24, 0.14f * display.y);
    qel_push_disabled(ctx, closing);
    qel_push_id(ctx, "#palette");
    int32_t panel = qel_node_open(ctx, id ^ PANEL_KEY);
    qel_node* p = qel_node_at(ctx, panel);
    qel_overlay_panel_style(ctx, p, qel_theme_block_get(ctx)->radius_medium, 0.07f);
    // The width is 580 px, capped at the display width minus 32; a display 500 px wide gives 468.
    p->width = {QEL_SIZE_FIXED, fminf(display.x - 32, 580)};
    p->flags |= QEL_NODE_CLIP;
    // At t = 0 the panel is transparent, at scale 0.96 and 8 px higher; at t = 1 it is opaque,
    // full size and in place.
    p->opacity = t;
    p->scale = 0.96f + 0.04f * t;
    p->translate_y = (1 - t) * -8;
    qel_node_push(ctx, panel);
    // The query row is built before ranking, so text typed this frame is ranked at once. keys runs
    // after ranking because it needs the match count.
    query_row(ctx, st);
    ranked* matches = nullptr;
    int32_t n = rank(ctx, st->query, commands, count, &matches);
    keys(ctx, st, n);
    int32_t chosen = command_list(ctx, id, st, commands, matches, n);
    footer(ctx);
    qel_node_pop(ctx);
    qel_pop_id(ctx);
    qel_pop_disabled(ctx);
    qel_scrim_end(ctx);
    // Choosing closes the palette. The Enter press is cleared so no item built later in this frame
    // acts on the same press.
    if (chosen >= 0 && open) {
        *open = 0;
        ctx->input.key_presses[QEL_KEY_ENTER] = 0;
    }
    return chosen;
}
