// The feel widgets share: per-id hover, press and focus motion, clickable nodes with their cursor
// and disabled look, and the focus ring, gloss and underline draw callbacks. Widgets decide what
// to build; the interaction itself is interact.cpp's.
#include "qel/widget_feel.h"

#include <cmath>
#include <cstring>

#include "core/core.h"
#include "qel/anim.h"
#include "qel/arena.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/frame.h"
#include "qel/state.h"
#include "qel/theme.h"

// Helpers widgets call while building nodes. They give colour and height rules from the theme and
// interaction under a disabled scope. They keep per-id motion state, kept only while the item is
// engaged, and press-repeat timing. They mark a node clickable or attach a draw callback whose
// payload is copied into the frame arena. Focus ring, gloss and underline all go through
// qel_node_draw_with, so a node keeps one callback and each call replaces the one before.
static const float EASE_SECONDS = 0.14f;
// Spring period and bounce for the press scale.
static const float PRESS_PERIOD = 0.26f, PRESS_BOUNCE = 0.12f;
static const float DISABLED_OPACITY = 0.45f;
static const float VISIBLE = 0.01f;
// A held press fires first after 0.4 s, then every 0.05 s.
static const double REPEAT_DELAY = 0.4, REPEAT_INTERVAL = 0.05;
static const uint32_t REPEAT_KEY = 0x5E9EA7u;

static float unit(float t)
{
    return fminf(fmaxf(t, 0.0f), 1.0f);  // NaN gives 0
}

// --- Colour and size rules ---

float qel_control_height(qel_context* ctx, uint32_t size)
{
    const qel_theme* t = &ctx->theme.current;
    // Size 1 is small, 2 is large, and any other value medium; the height is then multiplied by
    // ui_scale.
    float h = size == 1 ? t->control_height_small : size == 2 ? t->control_height_large : t->control_height_medium;
    return h * t->ui_scale;
}

qel_color qel_border_color(qel_context* ctx, float t)
{
    // The mix runs from 0.35 at t 0 to 1 at t 1; t outside 0..1 is clamped first.
    return qel_color_mix(qel_theme_color(ctx, QEL_COLOR_BORDER), qel_theme_color(ctx, QEL_COLOR_BORDER_STRONG),
                         0.35f + 0.65f * unit(t));
}

qel_color qel_field_border_color(qel_context* ctx, float t)
{
    // The mix toward muted text goes at most halfway: t 1 gives 0.5.
    return qel_color_mix(qel_theme_color(ctx, QEL_COLOR_BORDER_STRONG), qel_theme_color(ctx, QEL_COLOR_TEXT_MUTED),
                         0.5f * unit(t));
}

qel_color qel_focus_color(qel_context* ctx)
{
    return qel_theme_color(ctx, qel_theme_get_accent(ctx) ? QEL_COLOR_ACCENT : QEL_COLOR_TEXT_SECONDARY);
}

// --- Interaction ---

bool qel_item_disabled(qel_context* ctx, uint8_t own_disabled)
{
    // Either the item's own flag or an enclosing disabled scope disables it.
    return own_disabled || qel_is_disabled(ctx);
}

qel_interaction qel_interact_item(qel_context* ctx, uint32_t id, uint32_t interact_flags, bool disabled)
{
    // An enabled item's scope would leave the disabled count as it is, all that the interaction reads.
    if (!disabled) return qel_interact(ctx, id, interact_flags);
    qel_push_disabled(ctx, disabled);
    qel_interaction it = qel_interact(ctx, id, interact_flags);
    qel_pop_disabled(ctx);
    return it;
}

qel_widget_motion qel_widget_motion_update(qel_context* ctx, uint32_t id, const qel_interaction* it,
                                           float pressed_scale)
{
    bool engaged = it->hovered || it->held || it->focused;
    qel_widget_motion scratch = {};
    // State is created only while the item is hovered, held or focused. An idle item with no
    // stored state animates a zeroed scratch copy that is discarded.
    auto* m = (qel_widget_motion*)qel_state_find(ctx, id, sizeof(qel_widget_motion), engaged);
    if (!m) m = &scratch;
    // A zero press marks unset state, which starts at the resting scale 1.
    if (m->press[0] == 0.0f) m->press[0] = 1.0f;
    // Each primitive returns the value it stores. Taken from there rather than read back as a
    // whole record, they need not wait for the stores.
    qel_widget_motion out;
    out.hover = qel_anim_exp(ctx, &m->hover, it->hovered ? 1.0f : 0.0f, EASE_SECONDS);
    out.focus = qel_anim_exp(ctx, &m->focus, it->focused && it->focus_visible ? 1.0f : 0.0f, EASE_SECONDS);
    out.press[0] = qel_anim_spring(ctx, m->press, it->held ? pressed_scale : 1.0f, PRESS_PERIOD, PRESS_BOUNCE);
    // The second press element comes from the stored spring state, or the scratch copy.
    out.press[1] = m->press[1];
    return out;
}

bool qel_press_repeats(qel_context* ctx, uint32_t id, const qel_interaction* it)
{
    // A keyboard activation always fires and uses no repeat timer.
    if (it->activated_by_key) return true;
    if (!it->held || !it->hovered) return false;
    // The due time is kept per id, under the id mixed with REPEAT_KEY.
    auto* due = (double*)qel_state_get(ctx, id ^ REPEAT_KEY, sizeof(double));
    const double now = ctx->clock.time;
    // The initial press fires and sets the first repeat. Pressed at t 10, it fires again at 10.4,
    // 10.45, 10.5 and so on while held and hovered.
    bool fire = qel_mouse_pressed(ctx, 0);
    if (fire) {
        *due = now + REPEAT_DELAY;
    } else if (now >= *due) {
        fire = true;
        *due = now + REPEAT_INTERVAL;
    }
    // A redraw is requested for the due time, so repeats come even without pointer movement.
    qel_request_redraw_in(ctx, (float)(*due - now));
    return fire;
}

// --- Nodes ---

void qel_node_clickable(qel_context* ctx, int32_t node, uint32_t id, bool disabled)
{
    qel_node* n = qel_node_at(ctx, node);
    if (!n) return;
    qel_node_mark_interactive(ctx, node, QEL_INTERACT_FOCUSABLE);
    const qel_interaction_state* s = &ctx->interaction;
    // The cursor changes only when this id is hovered and no other item is active.
    bool pointer_over = s->hovered == id && (!s->active || s->active == id);
    if (disabled) n->opacity = DISABLED_OPACITY;
    if (pointer_over) qel_set_cursor(ctx, disabled ? QEL_CURSOR_NOT_ALLOWED : QEL_CURSOR_HAND);
}

void qel_node_draw_with(qel_context* ctx, int32_t node, qel_draw_fn fn, const void* payload, size_t size, bool after)
{
    qel_node* n = qel_node_at(ctx, node);
    if (!n) return;
    // Without a payload or with size 0, draw_user is null; otherwise the callback gets the arena
    // copy, not the caller's stack value.
    void* copy = payload && size ? qel_arena_alloc(ctx, size) : nullptr;
    if (copy) memcpy(copy, payload, size);
    n->draw = fn;
    n->draw_user = copy;
    // The flag is set or cleared each call, so a setting from an earlier callback does not stay.
    if (after) n->flags |= QEL_NODE_DRAW_AFTER;
    else n->flags &= ~(uint32_t)QEL_NODE_DRAW_AFTER;
}

static void focus_ring_draw(qel_context* ctx, const qel_node* node, void* user)
{
    qel_draw_focus_ring(ctx, &node->rect, node->radii, *(const float*)user);
}

void qel_focus_ring(qel_context* ctx, int32_t node, float visibility)
{
    // At visibility 0.01 or below no callback is attached, and any earlier one on the node stays.
    if (visibility > VISIBLE) qel_node_draw_with(ctx, node, focus_ring_draw, &visibility, sizeof visibility, true);
}

void qel_focus_ring_full_draw(qel_context* ctx, const qel_node* node, void*)
{
    qel_draw_focus_ring(ctx, &node->rect, node->radii, 1.0f);
}

void qel_gloss_draw(qel_context* ctx, const qel_node* node, void* user)
{
    // A null payload draws the highlight at full strength 1.0.
    qel_draw_top_highlight_small(ctx, &node->rect, node->radii, user ? *(const float*)user : 1.0f);
}

void qel_node_gloss(qel_context* ctx, int32_t node, float strength)
{
    // Gloss draws before the node's contents, since after is false.
    qel_node_draw_with(ctx, node, qel_gloss_draw, &strength, sizeof strength, false);
}

struct underline_payload {
    float amount;
    qel_color color;
    float focus;
};

static void underline_draw(qel_context* ctx, const qel_node* node, void* user)
{
    const auto* u = (const underline_payload*)user;
    const qel_rect& r = node->rect;
    if (u->amount > VISIBLE) {
        // The line sits at 0.82 of the height and spans the padded width times amount. With h 20
        // and content width 100 at amount 0.5, it is 16.4 down and 50 long.
        qel_rect line = {r.x + node->pad_left, r.y + r.h * 0.5f + 0.32f * r.h,
                         (r.w - node->pad_left - node->pad_right) * u->amount, 1.0f};
        qel_draw_rect(ctx, &line, nullptr, u->color);
    }
    // The ring is drawn with the focus amount whether or not the underline is visible.
    qel_draw_focus_ring(ctx, &r, node->radii, u->focus);
}

void qel_node_underline(qel_context* ctx, int32_t node, float amount, qel_color color, float focus)
{
    // The payload is on the stack here; qel_node_draw_with copies it into the arena.
    underline_payload u = {amount, color, focus};
    qel_node_draw_with(ctx, node, underline_draw, &u, sizeof u, true);
}
