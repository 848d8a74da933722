// The icon dock: the fitting of the tiles to the display, the bar, each tile's magnification,
// press and hover motion, and its drawing with the running dot and the count badge.
#include "kit/state_records.h"
#include "qel/icon_dock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/core.h"
#include "kit/scopes.h"
#include "kit/widget_nodes.h"
#include "qel/anim.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/layout.h"
#include "qel/state.h"
#include "qel/text.h"
#include "qel/theme.h"
#include "qel/tooltip.h"
#include "qel/widget_feel.h"

namespace {

// The dock open in this frame.
struct dock_record {
    // Id of the bar node; it also seeds every tile id and, XORed with COUNTS_KEY, keys the counts
    // record.
    uint32_t id;
    // icon is the resting tile side in pixels and magnification the peak scale under the pointer;
    // dock_fit may cut both, and may narrow gap from 8 to 4.
    float icon, magnification, gap;
    // Worked out once in begin from last frame's bar rect, so every tile in this frame agrees on
    // whether to grow.
    bool hovered;
    // Counted up as items and separators are added, then saved at end for the next frame's fit.
    int32_t items, separators;
};

}  // namespace

// What the dock remembers of the last frame, under its id XOR 0xd0c5.
struct dock_counts {
    // Read in begin before any of this frame's tiles exist, so the fit trails a change in the
    // number of tiles by one frame.
    int32_t items, separators;
};

// A tile's state under its id: the shared hover, press and focus motion, then its scale spring.
struct dock_item_state {
    qel_widget_motion motion;
    // Handed to qel_anim_spring each frame; a zero first slot is read as never set.
    float scale[2];
    float target;  // the scale aimed at in the last frame
};

// Values for dock_tile_draw, which runs after layout and gets only the node and this payload.
struct dock_tile_payload {
    qel_color fill, glyph_color;
    const char* icon;  // frame arena
    float focus, hover;
    uint8_t running;
    int32_t badge;
};

// COUNTS_KEY keeps the counts record apart from the bar's own id; ITEM_SEED is mixed into the hash
// of each tile's index.
static const uint32_t COUNTS_KEY = 0xd0c5, ITEM_SEED = 0xd0c;
static const float PI = 3.14159265f;

// Shrinks the tiles when last frame's items do not fit the display's width.
static void dock_fit(qel_context* ctx, dock_record* d, const dock_counts* last)
{
    int32_t n = last->items, m = last->separators;
    if (n < 1) return;
    // Width left after fixed margins of 32 and 16 pixels and one pixel for each separator line.
    float available = ctx->clock.display_w - 32 - 16 - (float)m;
    // Tile side with 8-pixel gaps between all n+m tiles and rules; e.g. display 400, 10 items, 1
    // separator: available 351, s = floor((351 - 80) / 10) = 27.
    float s = std::floor((available - 8 * (float)(n + m - 1)) / (float)n);
    // Under 36 the gaps narrow to 4 and s is worked again: floor((351 - 40) / 10) = 31 in the
    // example.
    if (s < 36) {
        d->gap = 4;
        s = std::floor((available - 4 * (float)(n + m - 1)) / (float)n);
    }
    // Only shrinks, never enlarges a smaller requested icon; shrunk tiles stop magnifying, and the
    // side stays at least 24 even if that overflows.
    if (d->icon > s) {
        d->magnification = 1;
        d->icon = std::max(24.0f, s);
    }
}

// The pointer over last frame's bar, widened for the tiles that grow above it.
static bool dock_hovered(qel_context* ctx, const dock_record* d)
{
    // Uses the rect from the previous layout; on the first frame it has no width, so the dock is
    // not hovered.
    qel_rect r = qel_id_rect(ctx, d->id);
    if (!(r.w > 0) || !qel_mouse_in_window(ctx)) return false;
    // Grown tiles rise above the bar, so the zone reaches up by their extra height plus 16: icon
    // 46, magnification 1.55 gives 0.55 * 46 + 16 = 41.3.
    float above = (d->magnification - 1) * d->icon + 16;
    qel_rect zone = {r.x - 8, r.y - above, r.w + 16, r.h + above + 4};
    return qel_rect_contains(zone, qel_mouse_pos(ctx));
}

void qel_icon_dock_begin(qel_context* ctx, const char* id_label, const qel_icon_dock_options* options)
{
    const qel_icon_dock_options none = {};
    const qel_icon_dock_options* o = options ? options : &none;
    // The record stays on the scope stack so item, separator and end calls find it until end pops
    // it.
    auto* d = qel_scope_push<dock_record>(ctx);
    d->id = qel_id(ctx, id_label);
    d->icon = o->icon_size > 0 ? o->icon_size : 46;
    d->magnification = o->magnification > 0 ? o->magnification : 1.55f;
    d->gap = 8;
    // Fitting has to come before the hover test and the style, which both read the possibly
    // reduced icon and gap.
    dock_fit(ctx, d, qel_state_record_of<dock_counts>(ctx, d->id ^ COUNTS_KEY, "dock_counts"));
    d->hovered = dock_hovered(ctx, d);
    bool dark = qel_dark_mode(ctx);
    qel_style s = {};
    s.direction = QEL_DIR_ROW;
    // Tiles rest on the bar's bottom, so growing tiles extend upward.
    s.align = QEL_ALIGN_END;
    s.gap = d->gap;
    s.padding_top = s.padding_right = s.padding_left = 8;
    s.padding_bottom = 12;
    // Resting tile plus 8 top and 12 bottom padding; magnified tiles overflow this fixed height
    // upward instead of changing it.
    s.height = {QEL_SIZE_FIXED, d->icon + 20};
    s.radius = 0.5f * d->icon + 4;
    s.fill = qel_color_alpha(qel_theme_color(ctx, QEL_COLOR_ELEVATED), dark ? 0.9f : 0.82f);
    s.border = dark ? qel_color_token(QEL_COLOR_BORDER) : 0x14000000u;
    s.border_width = 1;
    s.elevation = 3;
    int32_t bar = qel_node_open(ctx, d->id);
    qel_node_apply_style(ctx, bar, &s);
    qel_node_at(ctx, bar)->align_self = QEL_ALIGN_CENTER;
    // Tiles become children of the bar and ids are scoped by the label; end undoes both in reverse
    // order.
    qel_node_push(ctx, bar);
    qel_push_id(ctx, id_label);
}

static void dock_badge(qel_context* ctx, qel_rect tile, int32_t count)
{
    char text[8];
    // Only counts of 1 or more reach here, so "%d" writes at most two digits.
    snprintf(text, sizeof text, count > 99 ? "99+" : "%d", count);
    float size = qel_scaled(ctx, 11);
    // At least 18 wide, so a single digit gives a circle with the 9-pixel radii.
    float w = std::max(18.0f, qel_text_width(ctx, QEL_FONT_MEDIUM, size, text, -1, 0) + 10);
    // Left edge 0.6 of the badge width inside the tile's right edge and 5 pixels above it, so the
    // badge overhangs the corner.
    qel_rect badge = {tile.x + tile.w - 0.6f * w, tile.y - 5, w, 18};
    const float radii[4] = {9, 9, 9, 9};
    qel_draw_rect_bordered(ctx, &badge, radii, qel_theme_color(ctx, QEL_COLOR_DANGER),
                           qel_theme_color(ctx, QEL_COLOR_ELEVATED), 1.5f);
    qel_draw_text_aligned(ctx, QEL_FONT_MEDIUM, size, badge.x + w / 2, badge.y + 9, 1, 0xFFFFFFFFu, text, 0);
}

static void dock_tile_draw(qel_context* ctx, const qel_node* node, void* user)
{
    auto* p = (const dock_tile_payload*)user;
    qel_rect r = node->rect;
    // Radius follows the drawn side, so corners grow with magnification.
    float radius = 0.26f * r.w;
    const float radii[4] = {radius, radius, radius, radius};
    qel_draw_rect(ctx, &r, radii, p->fill);
    qel_draw_top_highlight_small(ctx, &r, radii, 0.9f);
    if (p->hover > 0.01f) qel_draw_rect(ctx, &r, radii, qel_color_alpha(0xFFFFFFFFu, 0.08f * p->hover));
    qel_draw_text_in_rect(ctx, p->icon, &r, 0.48f * r.w, p->glyph_color);
    if (p->running)
        qel_draw_circle(ctx, {r.x + r.w / 2, r.y + r.h + 6}, 2, qel_theme_color(ctx, QEL_COLOR_TEXT_SECONDARY));
    if (p->badge > 0) dock_badge(ctx, r, p->badge);
    qel_draw_focus_ring(ctx, &r, radii, p->focus);
}

// The scale a tile grows to with the pointer d tile widths away from its centre.
static float dock_target_scale(qel_context* ctx, const dock_record* d, uint32_t id)
{
    qel_rect last = qel_id_rect(ctx, id);
    // Rest when the dock is not hovered or the tile has no rect from a previous layout.
    if (!d->hovered || !(last.w > 0)) return 1;
    // Offset from the tile centre in units of 2.4 resting sides; with icon 46 a tile reacts within
    // 110.4 pixels either way.
    float dist = (qel_mouse_pos(ctx).x - (last.x + last.w / 2)) / (2.4f * d->icon);
    // Negated so a NaN distance also gives rest.
    if (!(std::fabs(dist) < 1)) return 1;
    // Raised cosine: dist 0 gives the full magnification, e.g. 1.55; dist 0.5 gives 1 + 0.55 * 0.5
    // = 1.275; it meets 1 smoothly at the edge.
    return 1 + (d->magnification - 1) * (0.5f + 0.5f * std::cos(PI * dist));
}

bool qel_icon_dock_item(qel_context* ctx, const char* icon, const char* label, const qel_icon_dock_item_options* options)
{
    auto* d = qel_scope_find<dock_record>(ctx);
    if (!d) return false;
    const qel_icon_dock_item_options none = {};
    const qel_icon_dock_item_options* o = options ? options : &none;
    // Ids follow position, not label, so inserting or removing a tile moves hover and spring state
    // onto its neighbours.
    int32_t index = d->items++;
    uint32_t id = qel_hash_bytes(&index, sizeof index, d->id ^ ITEM_SEED);
    qel_interaction it = qel_interact(ctx, id, QEL_INTERACT_FOCUSABLE);
    auto* s = qel_state_record_of<dock_item_state>(ctx, id, "dock_item_state");
    // A zero scale is treated as unset and reset to rest at 1; with magnification off, every tile
    // is pinned at 1.
    if (s->scale[0] == 0 || d->magnification <= 1) s->scale[0] = 1, s->scale[1] = 0;
    float target = dock_target_scale(ctx, d, id);
    float scale = qel_anim_spring(ctx, s->scale, target, 0.28f, 0);
    // Tiles that grew move their neighbours, whose aims then follow in the next frame; once no aim
    // moves and the springs rest, a pointer held still asks for nothing.
    bool aim_moved = std::fabs(target - s->target) > 0.001f;
    s->target = target;
    qel_widget_motion motion = qel_widget_motion_update(ctx, id, &it, 0.9f);
    float side = d->icon * scale;
    // Layout uses the magnified side, so growing tiles push their neighbours aside.
    int32_t tile = qel_node_sized(ctx, id, {QEL_SIZE_FIXED, side}, {QEL_SIZE_FIXED, side});
    // Press feedback is a node scale, separate from the magnified layout size.
    qel_node_at(ctx, tile)->scale = motion.press[0];
    bool dark = qel_dark_mode(ctx);
    // A zero color argument means a theme fill and a text-coloured glyph.
    bool colored = qel_color_arg(o->color, 0) != 0;
    dock_tile_payload p = {};
    p.fill = colored ? qel_color_resolve(ctx, o->color)
                     : dark ? qel_color_mix(qel_theme_color(ctx, QEL_COLOR_ELEVATED), qel_theme_color(ctx, QEL_COLOR_TEXT), 0.1f)
                            : qel_theme_color(ctx, QEL_COLOR_SUBTLE);
    p.glyph_color = colored ? 0xFFFFFFFFu : qel_theme_color(ctx, QEL_COLOR_TEXT);
    // Copied into the frame arena so the payload does not point at the caller's string.
    p.icon = qel_arena_strdup(ctx, icon, -1);
    p.focus = motion.focus;
    p.hover = motion.hover;
    p.running = o->running;
    p.badge = o->badge;
    qel_node_draw_with(ctx, tile, dock_tile_draw, &p, sizeof p, false);
    qel_node_clickable(ctx, tile, id, false);
    qel_set_last_item(ctx, id);
    if (label) qel_tooltip(ctx, label);
    if (aim_moved) qel_request_redraw(ctx);
    return it.clicked;
}

void qel_icon_dock_separator(qel_context* ctx)
{
    auto* d = qel_scope_find<dock_record>(ctx);
    // Outside a dock the rule still appears, 30 pixels tall, but is counted nowhere.
    float height = d ? 0.7f * d->icon : 30;
    if (d) d->separators++;
    int32_t rule = qel_node_sized(ctx, 0, {QEL_SIZE_FIXED, 1}, {QEL_SIZE_FIXED, height});
    qel_node* n = qel_node_at(ctx, rule);
    n->fill = qel_color_token(QEL_COLOR_BORDER);
    n->align_self = QEL_ALIGN_CENTER;
}

void qel_icon_dock_end(qel_context* ctx)
{
    auto* d = qel_scope_find<dock_record>(ctx);
    if (!d) return;
    qel_pop_id(ctx);
    qel_node_pop(ctx);
    *qel_state_record_of<dock_counts>(ctx, d->id ^ COUNTS_KEY, "dock_counts") = {d->items, d->separators};
    qel_scope_pop<dock_record>(ctx);
    // After end the last item is the whole bar, so a following tooltip or query targets the dock.
    qel_set_last_item(ctx, d->id);
}
