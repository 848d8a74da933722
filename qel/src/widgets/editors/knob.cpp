// The knob: the value mapping, keys and wheel it shares with the fader, its vertical drag, and
// the arc, face and pointer it draws.
#include "kit/state_records.h"
#include "qel/knob.h"

#include <algorithm>
#include <cmath>

#include "core/core.h"
#include "kit/widget_nodes.h"
#include "qel/anim.h"
#include "qel/arena.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/font.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/state.h"
#include "qel/text.h"
#include "qel/text_units.h"
#include "qel/theme.h"
#include "qel/widget_feel.h"
#include "text/number_text.h"
#include "widgets/editors/knob_parts.h"

// XORed with the widget's id to derive two more ids from one label: one for the interactive knob
// item and one for the wheel hit target that qel_knob_draw registers.
static const uint32_t KNOB_ITEM_KEY = 0x4b0b, KNOB_WHEEL_KEY = 0x4b0c;
static const float KNOB_PI = 3.14159265f;

// Clamps to 0..1. The test is written as t > 0, so anything that is not above 0 (negatives
// included) takes the 0 branch.
static double unit_clamp_d(double t)
{
    return t > 0 ? std::min(t, 1.0) : 0.0;  // NaN gives 0
}

// Maps a value to a position in 0..1 along the knob's arc; qel_knob_denorm is its inverse.
double qel_knob_norm(double value, double min, double max, bool logarithmic)
{
    // The negated test also catches NaN bounds, so an empty, inverted or NaN range sits at
    // position 0.
    if (!(max > min)) return 0;
    // The log mapping is used only when min > 0, otherwise the linear one below is used. A value
    // under min is raised to min, so the log is never negative. Example: min 20, max 20000, value
    // 632 gives log(31.6)/log(1000) = 1.5/3 = 0.5.
    if (logarithmic && min > 0) return unit_clamp_d(std::log(std::max(value, min) / min) / std::log(max / min));
    return unit_clamp_d((value - min) / (max - min));
}

// A step that is not finite and above 0 is no step: an infinite one would snap every value to NaN.
static double usable_step(double step)
{
    return std::isfinite(step) && step > 0 ? step : 0;
}

// Turns a position back into a value: log or linear as in qel_knob_norm, then snapped to the step,
// then clamped.
float qel_knob_denorm(double pos, double min, double max, double step, bool logarithmic)
{
    pos = unit_clamp_d(pos);
    step = usable_step(step);
    double v = logarithmic && min > 0 && max > min ? min * std::pow(max / min, pos) : min + pos * (max - min);
    // Snapping counts steps from min, not from zero. Example: min 0.5, step 1, v 2.2 gives 0.5 +
    // round(1.7) = 2.5.
    if (step > 0) v = min + std::round((v - min) / step) * step;
    // The clamp is needed when the range is not a whole number of steps. Example: min 0, max 10,
    // step 4, v 10 gives round(2.5) = 3 steps = 12, which is clamped back to 10.
    return (float)std::clamp(v, min, max);
}

// Both presses are taken, whichever came.
static bool take_either(qel_context* ctx, int32_t a, int32_t b)
{
    // Both calls run before the || is evaluated. With a short-circuit, the second key's press
    // would stay queued for another widget.
    bool first = qel_key_take(ctx, a), second = qel_key_take(ctx, b);
    return first || second;
}

// Returns the position after a reset, the keys and the wheel, clamped to 0..1. It takes the keys
// it uses out of the input, so a later call sees none of them.
double qel_knob_keys(qel_context* ctx, bool reset, bool focused, uint32_t wheel_id, double pos, double min,
                     double max, double step, double default_pos)
{
    step = usable_step(step);
    // One key unit is one step as a fraction of the range, else 1 % of the arc. Example: min 0,
    // max 200, step 5 gives 0.025.
    double unit = step > 0 && max > min ? step / (max - min) : 0.01;
    bool shift = (qel_modifiers(ctx) & QEL_MOD_SHIFT) != 0;
    // The reset comes first, so a key in the same frame moves on from the default position.
    if (reset) pos = default_pos;
    if (focused) {
        // Shift multiplies only the arrow keys. Page keys always move 10 units.
        double m = shift ? 10 : 1;
        if (take_either(ctx, QEL_KEY_UP, QEL_KEY_RIGHT)) pos += m * unit;
        if (take_either(ctx, QEL_KEY_DOWN, QEL_KEY_LEFT)) pos -= m * unit;
        if (qel_key_take(ctx, QEL_KEY_PAGE_UP)) pos += 10 * unit;
        if (qel_key_take(ctx, QEL_KEY_PAGE_DOWN)) pos -= 10 * unit;
        if (qel_key_take(ctx, QEL_KEY_HOME)) pos = 0;
        if (qel_key_take(ctx, QEL_KEY_END)) pos = 1;
        if (take_either(ctx, QEL_KEY_DELETE, QEL_KEY_BACKSPACE)) pos = default_pos;
    }
    qel_input* in = &ctx->input;
    // The wheel counts only when this knob's wheel id is the current scroll target. A purely
    // horizontal wheel moves it too, with its sign flipped.
    if (ctx->interaction.scroll_target == wheel_id && (in->wheel_x != 0 || in->wheel_y != 0)) {
        double delta = in->wheel_y != 0 ? in->wheel_y : -in->wheel_x;
        pos += unit * delta * (shift ? 0.25 : 1);
        // Clears the shared wheel deltas, so anything that reads them later in the frame sees no
        // movement.
        in->wheel_x = in->wheel_y = 0;
    }
    return unit_clamp_d(pos);
}

qel_knob_range qel_knob_range_of(float min, float max)
{
    if (!(max > min)) max = min + 1.0f;  // in float, as the caller's value: empty again from 2^24 on
    qel_knob_range r = {min, max, false};
    r.usable = std::isfinite(r.min) && std::isfinite(r.max) && r.max > r.min;
    return r;
}

// While a drag runs, the position is computed from the stored reference each frame, not added up
// frame by frame, so rounding does not build up.
double qel_knob_drag_follow(qel_context* ctx, qel_knob_drag* d, double pos, float pointer, float prev_pointer,
                            float per_unit)
{
    // Outside the window the position is returned as it is, and the drag record is left unchanged.
    if (!qel_mouse_in_window(ctx)) return pos;
    bool shift = (qel_modifiers(ctx) & QEL_MOD_SHIFT) != 0;
    if (!d->dragging) {
        *d = {pos, pointer, 1, shift};
    } else if (shift != (d->fine != 0)) {
        // Where the pointer was when Shift changed: the last frame saw it (unless it was outside).
        *d = {pos, prev_pointer > -1e5f ? prev_pointer : pointer, 1, shift};
    }
    // Example with the per_unit of -1/200 that qel_knob passes: the pointer moves 50 px up (y
    // drops by 50), giving -50 × -0.005 = +0.25, or +0.025 with fine on.
    return unit_clamp_d(d->ref_pos + (double)(pointer - d->ref_pointer) * per_unit * (d->fine ? 0.1 : 1));
}

void qel_knob_drag_anchor(qel_knob_drag* d, double pos, float pointer)
{
    // Outside a drag there is no reference to move; the next drag start takes a fresh one.
    if (!d->dragging) return;
    d->ref_pos = pos;
    d->ref_pointer = pointer;
}

float qel_knob_value_at(double pos, double entry_pos, float entry, const qel_knob_range& r, double step,
                        bool logarithmic)
{
    // A NaN entry fails the range test, so its value is computed from pos. Since qel_knob_norm
    // maps NaN to 0, that gives r.min.
    if (pos == entry_pos && usable_step(step) == 0 && entry >= r.min && entry <= r.max) return entry;
    return qel_knob_denorm(pos, r.min, r.max, step, logarithmic);
}

const char* qel_knob_value_text(qel_context* ctx, const char* format, const char* fallback, const char* unit,
                                double value)
{
    const char* text = qel_format_number(ctx, format ? format : fallback, value);
    // An empty unit string is treated like a null one, so no trailing space is added.
    return unit && *unit ? qel_arena_sprintf(ctx, "%s %s", text, unit) : text;
}

// Measures the widest text the value could show, so the column does not change width while the
// knob turns. Probes are min, max, the midpoint and a point 11.1 % in. When min < 0, a fifth probe
// is added: a negative number just under the largest magnitude.
float qel_knob_value_width(qel_context* ctx, float size, const char* format, const char* unit, float min, float max)
{
    double lo = min, hi = max;
    // Example: min -12, max 6 gives probes -12, 6, -3, -10.002 and -11.988.
    double probes[5] = {lo, hi, (lo + hi) / 2, lo + 0.111 * (hi - lo), -0.999 * std::max(std::fabs(lo), std::fabs(hi))};
    float widest = 0;
    for (int32_t i = 0; i < (min < 0 ? 5 : 4); i++) {
        const char* text = qel_knob_value_text(ctx, format, "%.0f", unit, probes[i]);
        widest = std::max(widest, qel_text_width_measured(ctx, QEL_FONT_MEDIUM, size, text, -1, false));
    }
    // Rounded up to whole pixels.
    return std::ceil(widest);
}

int32_t qel_knob_caption(qel_context* ctx, const char* text, float size, qel_color color, uint32_t font)
{
    int32_t leaf = qel_text_leaf(ctx, text, -1, font, size, color, false, 1.3f);
    qel_node* n = qel_node_at(ctx, leaf);
    // The caption grows to fill the column's width.
    n->width = {QEL_SIZE_GROW, 1};
    n->content_align = 1;
    return leaf;
}

// Kept per widget id from frame to frame.
struct knob_state {
    float shown[2];  // displayed position and its spring's velocity
    float press;
    qel_knob_drag drag;
    // Zero until the first frame has set the displayed position.
    uint8_t started;
};

// Everything qel_knob_draw reads, gathered while the frame is built.
struct knob_paint {
    uint32_t wheel_id;
    uint8_t wheel;  // enabled and focused: the wheel turns it
    uint8_t dark;
    float shown, origin, hover, press, focus;
    qel_color value, track, track_hover, face, text;
};

// A round cap: a circle placed at angle on the arc's radius.
static void knob_cap(qel_context* ctx, qel_vec2 c, float radius, float angle, float cap, qel_color color)
{
    qel_draw_circle(ctx, {c.x + radius * std::cos(angle), c.y + radius * std::sin(angle)}, cap, color);
}

static void knob_arc(qel_context* ctx, qel_vec2 c, float radius, float from, float to, float width, float cap,
                     qel_color color)
{
    qel_draw_arc(ctx, c, radius, from, to, width, color);
    knob_cap(ctx, c, radius, from, cap, color);
    knob_cap(ctx, c, radius, to, cap, color);
}

// Two shadows (darker in dark mode) and a face tinted toward the text colour by at most 6.5 %
// under hover and press. The pointer line runs from 30 % of the face radius to 4 px short of its
// edge.
static void knob_face(qel_context* ctx, const knob_paint* p, qel_vec2 c, float rf, float angle)
{
    qel_rect face = {c.x - rf, c.y - rf, 2 * rf, 2 * rf};
    float radii[4] = {rf, rf, rf, rf};
    qel_color black = 0xFF000000;
    qel_draw_box_shadow(ctx, &face, radii, 2, 0, {0, 1}, qel_color_alpha(black, (p->dark ? 0x5a : 0x22) / 255.0f));
    qel_draw_box_shadow(ctx, &face, radii, 8, 0, {0, 3}, qel_color_alpha(black, (p->dark ? 60 : 18) / 255.0f));
    qel_color fill = qel_color_mix(p->face, p->text, 0.035f * p->hover + 0.03f * p->press);
    qel_draw_rect_bordered(ctx, &face, radii, fill, p->dark ? 0x14FFFFFF : 0x18000000, 1);
    qel_draw_top_highlight_small(ctx, &face, radii, 0.8f);
    qel_vec2 dir = {std::cos(angle), std::sin(angle)};
    qel_vec2 a = {c.x + dir.x * 0.3f * rf, c.y + dir.y * 0.3f * rf}, b = {c.x + dir.x * (rf - 4), c.y + dir.y * (rf - 4)};
    qel_draw_line(ctx, a, b, 2, p->text);
    qel_draw_circle(ctx, a, 1, p->text);
    qel_draw_circle(ctx, b, 1, p->text);
}

static void qel_knob_draw(qel_context* ctx, const qel_node* node, void* user)
{
    const auto* p = (const knob_paint*)user;
    qel_rect r = node->rect;
    // The wheel target is added only while the knob is focused, so the wheel can reach
    // qel_knob_keys only then.
    if (p->wheel) qel_hit_rect_add_clipped(ctx, p->wheel_id, r);
    qel_vec2 c = {r.x + r.w / 2, r.y + r.h / 2};
    float R = std::min(r.w, r.h) / 2 - 1;
    // Track thickness is 12 % of R, held within 2.5..4. Example: the default 48 px knob has R 23,
    // th 2.76 and cap 1.38. At R 40, th would be 4.8 and is cut to 4.
    float th = 0.12f * R, cap = th / 2;
    if (th < 2.5f) th = 2.5f, cap = 1.25f;
    if (th > 4) th = 4, cap = 2;
    // The radius is inset by the cap so the round ends stay inside the node. With y pointing down,
    // the arc starts at 135° (lower left) and sweeps 270° clockwise to the lower right, leaving
    // the gap at the bottom.
    float ra = R - cap, start = 0.75f * KNOB_PI, sweep = 1.5f * KNOB_PI;
    knob_arc(ctx, c, ra, start, start + sweep, th, cap, qel_color_mix(p->track, p->track_hover, p->hover));
    // The value arc runs from the origin (0, or 0.5 for a bipolar knob) to the displayed position.
    // Sorting the two ends lets a bipolar value below the centre draw too.
    float from = start + sweep * p->origin, to = start + sweep * p->shown;
    if (std::fabs(to - from) > 0.002f) knob_arc(ctx, c, ra, std::min(from, to), std::max(from, to), th, cap, p->value);
    // Example: the 48 px knob gives a face radius of 23 - 2.76 - 4 = 16.24. The face and its
    // pointer are left out when the radius falls below 4.
    float rf = R - th - 4;
    if (rf >= 4) knob_face(ctx, p, c, rf, to);
    float radii[4] = {R, R, R, R};
    qel_rect ring = {c.x - R, c.y - R, 2 * R, 2 * R};
    if (p->focus > 0.01f) qel_draw_focus_ring(ctx, &ring, radii, p->focus);
}

static knob_paint knob_paint_of(qel_context* ctx, const knob_state* s, const qel_widget_motion& m, uint32_t wheel_id,
                                bool wheel, const qel_knob_opts& o)
{
    knob_paint p = {};
    p.wheel_id = wheel_id;
    p.wheel = wheel;
    p.dark = qel_dark_mode(ctx);
    // The spring can overshoot 0..1, so the position is clamped before it picks an angle.
    p.shown = qel_unit_clamp(s->shown[0]);
    p.origin = o.bipolar ? 0.5f : 0;
    p.hover = m.hover;
    p.press = s->press;
    p.focus = m.focus;
    p.value = qel_color_resolve(ctx, qel_color_arg(o.color, qel_color_token(QEL_COLOR_PRIMARY)));
    p.track = qel_theme_color(ctx, QEL_COLOR_TRACK);
    p.track_hover = qel_theme_color(ctx, QEL_COLOR_TRACK_HOVER);
    p.text = qel_theme_color(ctx, QEL_COLOR_TEXT);
    qel_color elevated = qel_theme_color(ctx, QEL_COLOR_ELEVATED);
    // In dark mode the face is lifted toward the text colour so it stands out from the surface.
    p.face = p.dark ? qel_color_mix(elevated, p.text, 0.06f) : elevated;
    return p;
}

// Builds a fixed-width column: the knob node, the value text unless it is hidden, then the caption
// when there is one.
static void knob_nodes(qel_context* ctx, const char* label, uint32_t item, const knob_paint& paint, float value,
                       float min, float max, const qel_knob_opts& o, float d, bool disabled)
{
    const qel_theme& t = ctx->theme.current;
    float value_size = t.text_small * t.ui_scale, caption_size = t.text_xs * t.ui_scale;
    // The caption comes from the caption option, else from the visible part of the label, else it
    // is empty and no caption node is made.
    const char* caption = o.caption ? o.caption : label ? qel_arena_strdup(ctx, label, qel_label_visible_len(label)) : "";
    float width = d;
    if (!o.hide_value) width = std::max(width, qel_knob_value_width(ctx, value_size, o.format, o.unit, min, max));
    float caption_w = qel_text_width_measured(ctx, QEL_FONT_BODY, caption_size, caption, -1, false);
    // Example: a caption 130 px wide on a 48 px knob widens the column only to 96 px.
    width = std::max(width, std::min(caption_w, 2 * d));
    qel_style col = {};
    col.width = {QEL_SIZE_FIXED, width};
    col.gap = 2;
    col.align = QEL_ALIGN_CENTER;
    col.opacity = disabled ? 0.45f : 0;
    qel_column_begin(ctx, &col);
    // The knob node takes the item id, so it is the node that qel_interact_item answered for.
    int32_t knob = qel_node_sized(ctx, item, {QEL_SIZE_FIXED, d}, {QEL_SIZE_FIXED, d});
    qel_node_mark_interactive(ctx, knob, QEL_INTERACT_FOCUSABLE);
    qel_node_draw_with(ctx, knob, qel_knob_draw, &paint, sizeof paint, false);
    if (!o.hide_value)
        qel_knob_caption(ctx, qel_knob_value_text(ctx, o.format, "%.0f", o.unit, value), value_size,
                         qel_color_token(QEL_COLOR_TEXT), QEL_FONT_MEDIUM);
    if (*caption) qel_knob_caption(ctx, caption, caption_size, qel_color_token(QEL_COLOR_TEXT_SECONDARY), QEL_FONT_BODY);
    qel_container_end(ctx);
}

// A logarithmic knob's keys move 1 % of its arc, which near its low end can fall short of half a
// step, so the step would snap the value back where it was: there an arrow or page key moves it
// by one step.
static double knob_log_keys(qel_context* ctx, const qel_interaction& it, uint32_t wheel_id, double p,
                            const qel_knob_range& r, double step, double default_pos)
{
    // Only peeks at the keys with qel_key_pressed; qel_knob_keys below is the call that takes
    // them.
    int32_t up = 0, down = 0;
    bool absolute = it.double_clicked;
    if (it.focused) {
        up = qel_key_pressed(ctx, QEL_KEY_UP) || qel_key_pressed(ctx, QEL_KEY_RIGHT) ||
             qel_key_pressed(ctx, QEL_KEY_PAGE_UP);
        down = qel_key_pressed(ctx, QEL_KEY_DOWN) || qel_key_pressed(ctx, QEL_KEY_LEFT) ||
               qel_key_pressed(ctx, QEL_KEY_PAGE_DOWN);
        absolute = absolute || qel_key_pressed(ctx, QEL_KEY_HOME) || qel_key_pressed(ctx, QEL_KEY_END) ||
                   qel_key_pressed(ctx, QEL_KEY_DELETE) || qel_key_pressed(ctx, QEL_KEY_BACKSPACE);
    }
    // Moves the position with no step, so the 1 % move is not snapped away.
    double moved = qel_knob_keys(ctx, it.double_clicked, it.focused, wheel_id, p, r.min, r.max, 0, default_pos);
    step = usable_step(step);
    float was = qel_knob_denorm(p, r.min, r.max, step, true);
    // The 1 % result is kept on a reset, Home, End or Delete, when no direction or both directions
    // were pressed (the wheel alone gives up == down), when there is no step, or when the move
    // already changed the snapped value.
    if (absolute || up == down || step == 0 || qel_knob_denorm(moved, r.min, r.max, step, true) != was) return moved;
    // Example: min 1, max 1000, step 1, value 2. A 1 % move reaches 2 × 1000^0.01 ≈ 2.14, which
    // snaps back to 2, so the value goes to 3 and is mapped back to a position. Page keys also
    // move a single step here.
    return qel_knob_norm(std::clamp((double)was + (up - down) * step, r.min, r.max), r.min, r.max, true);
}

bool qel_knob(qel_context* ctx, const char* label, float* value, float min, float max, const qel_knob_opts* options)
{
    // A null value returns false and draws nothing.
    if (!value) return false;
    qel_knob_opts o = options ? *options : qel_knob_opts{};
    uint32_t w = qel_id(ctx, label ? label : "knob"), item = w ^ KNOB_ITEM_KEY;
    qel_knob_range range = qel_knob_range_of(min, max);
    // The log option is dropped unless min is above 0.
    bool logarithmic = o.logarithmic && range.min > 0, disabled = qel_item_disabled(ctx, o.disabled);
    auto* s = qel_state_record_of<knob_state>(ctx, w, "knob_state");
    // Hold-outside keeps the press, and so the drag, while the pointer leaves the knob.
    qel_interaction it = qel_interact_item(ctx, item, QEL_INTERACT_FOCUSABLE | QEL_INTERACT_HOLD_OUTSIDE, disabled);
    float entry = *value, pointer = qel_mouse_pos(ctx).y;
    double entry_pos = qel_knob_norm(entry, range.min, range.max, logarithmic), p = entry_pos;
    // On the first frame, the displayed position starts at the value instead of springing up from
    // 0.
    if (!s->started) s->shown[0] = (float)p, s->started = 1;
    bool live = !disabled && range.usable;
    // A drag needs both the held item and button 0 down. Otherwise dragging is cleared, so the
    // next press takes a fresh reference. At -1/200 per pixel, 200 px upward covers the whole arc.
    if (live && it.held && qel_mouse_down(ctx, 0))
        p = qel_knob_drag_follow(ctx, &s->drag, p, pointer, qel_mouse_prev_pos(ctx).y, -1.0f / 200);
    else
        s->drag.dragging = 0;
    if (live) {
        // The default value maps through the same scale. A default below a log knob's min clamps
        // to position 0.
        double def = qel_knob_norm(o.default_value, range.min, range.max, logarithmic), dragged = p;
        p = logarithmic ? knob_log_keys(ctx, it, w ^ KNOB_WHEEL_KEY, p, range, o.step, def)
                        : qel_knob_keys(ctx, it.double_clicked, it.focused, w ^ KNOB_WHEEL_KEY, p, range.min, range.max,
                                        o.step, def);
        // If keys, the wheel or a reset changed a dragged position, the drag is re-based there, so
        // the next frame's pointer delta does not undo it.
        if (p != dragged) qel_knob_drag_anchor(&s->drag, p, pointer);
        *value = qel_knob_value_at(p, entry_pos, entry, range, o.step, logarithmic);
    }
    // While dragging, the display follows the position at once with its velocity zeroed, so a
    // release springs from rest. Otherwise it springs toward the position of the value just
    // written.
    if (s->drag.dragging) s->shown[0] = (float)p, s->shown[1] = 0;
    else qel_anim_spring(ctx, s->shown, (float)qel_knob_norm(*value, range.min, range.max, logarithmic), 0.26f, 0);
    qel_widget_motion m = qel_widget_motion_update(ctx, item, &it, 1);
    qel_anim_exp(ctx, &s->press, it.held ? 1.0f : 0.0f, 0.18f);
    if (!disabled && (it.hovered || it.held)) qel_set_cursor(ctx, QEL_CURSOR_RESIZE_NS);
    // The wheel turns the knob only when it is enabled and focused.
    knob_paint paint = knob_paint_of(ctx, s, m, w ^ KNOB_WHEEL_KEY, !disabled && it.focused, o);
    // The raw min and max go to the width probes. The knob defaults to 48 px.
    knob_nodes(ctx, label, item, paint, *value, min, max, o, o.size > 0 ? o.size : 48, disabled);
    qel_set_last_item(ctx, item);
    // Reports a change only when the value differs. NaN to NaN counts as unchanged, and so does 0
    // to -0, since they compare equal.
    return !(*value == entry) && !(std::isnan(*value) && std::isnan(entry));
}
