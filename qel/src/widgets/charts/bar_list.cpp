// The bar list: the order, each row's springs under its label's hash, the hovered row, and the
// drawing of highlight, bar, label and value. Items and colours are the chart frame's.
#include "qel/bar_list.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "widgets/charts/chart_parts.h"
#include "core/core.h"
#include "qel/anim.h"
#include "qel/arena.h"
#include "qel/chart_values.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/font.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/state.h"
#include "qel/text.h"
#include "qel/theme.h"
#include "qel/widget_feel.h"
#include "kit/widget_nodes.h"

// Lays out a ranked list of horizontal bars and returns the caller's index of a clicked row. Each
// call copies the items and orders them by value, or keeps the caller's order. It then advances
// one spring state per row, keyed by label hash, toward that row's slot and bar length. Rows that
// still need drawing go into an arena payload, which qel_bar_list_draw paints later from the
// node's rect. Rows sit 40 pixels apart with 34-pixel bars, leaving a 6-pixel gap.
static const float ROW_PITCH = 40, BAR_HEIGHT = 34;
static const uint32_t ROW_SEED = 0xB1;

// order[k] is the item shown in row k. With keep set, or fewer than two items, it is the identity;
// otherwise largest value first. At least one slot is allocated, so a zero count still yields a
// pointer.
static int32_t* list_order(qel_context* ctx, const qel_chart_item* items, int32_t count, bool keep)
{
    if (!keep && count > 1) return qel_chart_order_by_value(ctx, items, count);
    auto* order = (int32_t*)qel_arena_alloc(ctx, sizeof(int32_t) * (size_t)(count > 0 ? count : 1));
    for (int32_t i = 0; i < count; i++) order[i] = i;
    return order;
}

// Each item's row state id: its label's hash, so that a row follows its item when the order
// changes. Items whose labels hash alike (the same product listed twice) are told apart by their
// turn among them in the caller's array; the first keeps the plain hash.
static uint32_t* row_keys(qel_context* ctx, const qel_chart_item* items, int32_t count, uint32_t id)
{
    auto* keys = (uint32_t*)qel_arena_alloc(ctx, sizeof(uint32_t) * (size_t)std::max(count, 1));
    auto* by_key = (int32_t*)qel_arena_alloc(ctx, sizeof(int32_t) * (size_t)std::max(count, 1));
    for (int32_t i = 0; i < count; i++) keys[i] = qel_hash_str(items[i].label ? items[i].label : "", id ^ ROW_SEED);
    // Sorting indices by key, with ties by index, puts equal hashes side by side in array order.
    // With labels hashing to h, g, h, index 0 keeps h and index 2 becomes a hash of turn 1 seeded
    // with h.
    std::iota(by_key, by_key + count, 0);
    std::sort(by_key, by_key + count,
              [keys](int32_t a, int32_t b) { return keys[a] < keys[b] || (keys[a] == keys[b] && a < b); });
    // previous starts at the smallest key, so each key is compared with the one before it in
    // sorted order; turn resets to 0 at each new key.
    uint32_t previous = count > 0 ? keys[by_key[0]] : 0;
    for (int32_t k = 1, turn = 0; k < count; k++) {
        uint32_t key = keys[by_key[k]];
        turn = key == previous ? turn + 1 : 0;
        previous = key;
        if (turn > 0) keys[by_key[k]] = qel_hash_bytes(&turn, sizeof turn, key);
    }
    return keys;
}

static qel_color bar_color(qel_context* ctx, const qel_bar_list_options* o, const qel_chart_item& item)
{
    return qel_chart_series_color(ctx, qel_color_arg(o->color, item.color));
}

// Advances the row of position k toward its place and length; true when it is to be drawn.
static bool advance_row(qel_context* ctx, qel_bar_list_row_state* st, int32_t k, int32_t shown, float fraction,
                        bool hovered)
{
    // Rows past the shown limit aim at the slot just below the last shown one. With shown 3, row 5
    // targets y 120, beyond the 114-pixel node height, so it slides out under the clip instead of
    // vanishing.
    float target_y = (float)(k < shown ? k : shown) * ROW_PITCH;
    // A new state jumps straight to its slot, so a row seen for the first time does not fly in
    // from y 0.
    if (!st->set) {
        st->y[0] = target_y;
        st->set = 1;
    }
    qel_anim_spring(ctx, st->y, target_y, 0.4f, 0);
    qel_anim_spring(ctx, st->fraction, fraction, 0.6f, 0);
    qel_anim_exp(ctx, &st->hover, hovered ? 1.0f : 0.0f, 0.14f);
    // A hidden row stays drawn until it is within half a pixel of its target, so its exit
    // finishes.
    return k < shown || std::fabs(st->y[0] - target_y) > 0.5f;
}

int32_t qel_bar_list(qel_context* ctx, const char* label, const qel_chart_item* items, int32_t count,
                     const qel_bar_list_options* options)
{
    const qel_bar_list_options none = {};
    const qel_bar_list_options* o = options ? options : &none;
    // A null array or negative count is treated as empty, so every loop below runs zero times.
    if (!items || count < 0) count = 0;
    uint32_t id = qel_id(ctx, label);
    qel_interaction it = qel_interact(ctx, id, 0);
    qel_rect r = qel_id_rect(ctx, id);
    qel_chart_item* copies = qel_chart_copy_items(ctx, items, (uint32_t)count);
    int32_t* order = list_order(ctx, copies, count, o->keep_order);
    uint32_t* keys = row_keys(ctx, copies, count, id);
    // max_rows below 1 means no limit; a limit above the count is clamped to it.
    int32_t shown = o->max_rows < 1 || o->max_rows > count ? count : o->max_rows;
    float largest = 0;
    for (int32_t i = 0; i < count; i++) largest = std::fmax(largest, copies[i].value);
    // The pointer is offset by 3 and divided by the pitch. A pointer 37 pixels below the top gives
    // floor(40 / 40) = row 1, so the 6-pixel gap is split at its middle. The result is -1 when not
    // hovered or before the rect has a width.
    double row = it.hovered && r.w > 0 ? std::floor((qel_mouse_pos(ctx).y - r.y + 3) / ROW_PITCH) : -1;
    // Rows outside the shown range, including rows sliding out, never count as hovered.
    int32_t hovered = row >= 0 && row < shown ? (int32_t)row : -1;

    auto* p = (qel_bar_list_payload*)qel_arena_alloc(ctx, sizeof(qel_bar_list_payload));
    p->rows = (qel_bar_list_row*)qel_arena_alloc(ctx, sizeof(qel_bar_list_row) * (size_t)(count > 0 ? count : 1));
    float size = qel_text_small_scaled(ctx);
    for (int32_t k = 0; k < count; k++) {
        const qel_chart_item& item = copies[order[k]];
        const char* name = item.label ? item.label : "";
        auto* st = (qel_bar_list_row_state*)qel_state_get(ctx, keys[order[k]], sizeof(qel_bar_list_row_state));
        // Targets are relative to the largest value, so the largest bar fills the space; with all
        // values 0 every target is 0.
        if (!advance_row(ctx, st, k, shown, largest > 0 ? item.value / largest : 0.0f, k == hovered)) continue;
        qel_bar_list_row& out = p->rows[p->count++];
        // The fraction is clamped to 0..1.05, so a spring overshoot can stretch a bar slightly
        // past full but never below zero.
        out = {name, qel_chart_format_value(ctx, o->format, item.value), st->y[0],
               std::fmin(std::fmax(st->fraction[0], 0.0f), 1.05f), st->hover, bar_color(ctx, o, item)};
        // widest_value covers every drawn row, and the draw step reserves a right column of that
        // width for values.
        p->widest_value = std::fmax(p->widest_value, qel_text_width(ctx, QEL_FONT_MEDIUM, size, out.value_text, -1, 1));
    }
    // A fit width becomes grow with weight 1; any other width is used as given.
    qel_size width = o->width.kind != QEL_SIZE_FIT ? o->width : qel_size{QEL_SIZE_GROW, 1};
    // Height omits the gap after the last row: 3 shown rows give 3 × 40 − 6 = 114.
    float height = shown > 0 ? (float)shown * ROW_PITCH - 6 : 0;
    int32_t node = qel_node_sized(ctx, id, width, {QEL_SIZE_FIXED, height});
    qel_node_at(ctx, node)->draw = qel_bar_list_draw;
    qel_node_at(ctx, node)->draw_user = p;
    qel_node_mark_interactive(ctx, node, 0);
    qel_set_last_item(ctx, id);
    if (hovered >= 0) qel_set_cursor(ctx, QEL_CURSOR_HAND);
    // order maps the row back to the item, so the result indexes the caller's array, not the row
    // position.
    return it.clicked && hovered >= 0 ? order[hovered] : -1;
}

void qel_bar_list_draw(qel_context* ctx, const qel_node* node, void* user)
{
    auto* p = (const qel_bar_list_payload*)user;
    qel_rect r = node->rect;
    // Bars and labels share the width left after the widest value and a 16-pixel gap. A 300-wide
    // node with values up to 44 wide leaves 240, so a fraction of 0.5 draws a 120-pixel bar.
    float space = std::fmax(0.0f, r.w - p->widest_value - 16), size = qel_text_small_scaled(ctx);
    float alpha = qel_dark_mode(ctx) ? 0.26f : 0.16f;
    const float highlight_radii[4] = {10, 10, 10, 10}, bar_radii[4] = {8, 8, 8, 8};
    qel_draw_push_clip(ctx, &r);
    for (int32_t i = 0; i < p->count; i++) {
        const qel_bar_list_row& row = p->rows[i];
        float ry = r.y + row.y;
        if (row.hover > 0.01f) {
            // The highlight reaches 6 pixels past each side and 2 above the bar and is 38 tall,
            // covering part of the gaps.
            qel_rect highlight = {r.x - 6, ry - 2, r.w + 12, 38};
            qel_draw_rect(ctx, &highlight, highlight_radii,
                          qel_color_alpha(qel_theme_color(ctx, QEL_COLOR_HOVER), row.hover));
        }
        // Bars keep at least 4 pixels, so a zero value still shows a sliver.
        qel_rect bar = {r.x, ry, std::fmax(4.0f, row.fraction * space), BAR_HEIGHT};
        qel_draw_rect(ctx, &bar, bar_radii, qel_color_alpha(row.color, alpha + 0.1f * row.hover));
        qel_rect label_clip = {r.x, ry, space, BAR_HEIGHT};
        // Labels are clipped to the bar area so a long label cannot run into the value column.
        qel_draw_push_clip(ctx, &label_clip);
        qel_draw_text_aligned(ctx, QEL_FONT_MEDIUM, size, r.x + 12, ry + 17, 0, qel_theme_color(ctx, QEL_COLOR_TEXT),
                              row.label, 0);
        qel_draw_pop_clip(ctx);
        // Values are anchored at the node's right edge, outside the label clip but inside the node
        // clip.
        qel_draw_text_aligned(ctx, QEL_FONT_MEDIUM, size, r.x + r.w, ry + 17, 2,
                              qel_theme_color(ctx, QEL_COLOR_TEXT_SECONDARY), row.value_text, 1);
    }
    qel_draw_pop_clip(ctx);
}
