// The ruler dial (dragging with fling and overscroll, wheel and keys, the sprung ruler drawn with
// faded ticks and labels under a fixed mark) and the range histogram (bars over the basic range
// slider, coloured inside the range). Value texts go through number_text's safe formats.
#include "qel/ruler_histogram.h"

#include <cmath>

#include "core/core.h"
#include "text/number_text.h"
#include "widgets/pickers/picker_nodes.h"
#include "qel/anim.h"
#include "qel/color.h"
#include "qel/draw.h"
#include "qel/font.h"
#include "qel/arena.h"
#include "qel/id.h"
#include "qel/input.h"
#include "qel/sliders.h"
#include "qel/state.h"
#include "qel/text.h"
#include "qel/text_units.h"
#include "qel/theme.h"
#include "qel/widget_feel.h"
#include "kit/marks.h"
#include "kit/state_records.h"
#include "kit/widget_nodes.h"

// Two picker widgets built on per-id state records and draw callbacks for their leaves. The ruler
// dial keeps a spring whose position is the value drawn under a fixed mark. A press starts a
// horizontal drag that sets the spring directly, and a release throws it by the fling and snaps
// the result. Wheel and arrow keys move the value while the spring eases toward it. The range
// histogram draws bars coloured by animated range fractions, then places the basic range slider
// below them and lifts its track over the bars.
static const uint32_t RULER_KEY = 0x2017u;
static const float RULER_HEIGHT = 52.0f;
static const float OVERSCROLL_STEPS = 3.0f, FLING_STEPS = 60.0f, FLING_SECONDS = 0.18f;
static const float MIN_SPACING = 2.0f, MAX_SPACING = 1000.0f;
static const float BOUND_LIMIT = 1e30f;

// Bounds the caller gave, made usable: numbers, ordered, max above min.
static void usable_bounds(float* min, float* max)
{
    if (!std::isfinite(*min)) *min = 0;
    *min = fminf(fmaxf(*min, -BOUND_LIMIT), BOUND_LIMIT);
    if (!std::isfinite(*max) || *max <= *min) *max = *min + 1;
}

// --- Ruler dial ---

struct ruler_state {
    float spring[2];  // position (the value shown) and its velocity
    uint8_t initialised;
    qel_picker_drag drag;  // horizontal; its fling in value units per second
    float highlight;
};

// The options and bounds after setup_of has repaired them: step above 0, spacing (pixels per step)
// within 2 to 1000, and major_every at least 1.
struct ruler_setup {
    float min, max, step, spacing;
    int32_t major_every;
    const char* format;
};

// Everything ruler_draw needs. Position and bounds are doubles, so ticks far from min keep their
// place.
struct ruler_payload {
    double position, min, max, step;
    float spacing;
    int32_t major_every;
    const char* format;
    qel_color minor, major, label, mark;
    float label_size, focus;
};

// A major_every below 1 becomes 10. A non-positive or non-finite step becomes 1, and such a
// spacing becomes 9 before it is clamped.
static ruler_setup setup_of(const qel_ruler_options* o, float min, float max)
{
    ruler_setup r = {min, max, o->step, o->pixels_per_step, o->major_every < 1 ? 10 : o->major_every, o->format};
    usable_bounds(&r.min, &r.max);
    if (!(r.step > 0) || !std::isfinite(r.step)) r.step = 1;
    if (!(r.spacing > 0) || !std::isfinite(r.spacing)) r.spacing = 9;
    r.spacing = fminf(fmaxf(r.spacing, MIN_SPACING), MAX_SPACING);
    return r;
}

static float clamp_value(const ruler_setup& r, float v)
{
    return fminf(fmaxf(v, r.min), r.max);
}

// Rounds to the nearest whole step counted from min, in double, then clamps. With min 0 and step
// 0.5, v 1.3 is 2.6 steps, which rounds to 3, giving 1.5.
static float snap(const ruler_setup& r, float v)
{
    return clamp_value(r, (float)(r.min + std::round(((double)v - r.min) / r.step) * r.step));
}

// Ticks are placed relative to the spring position, so the shown value sits at the centre x. The
// clip keeps ticks inside the leaf, while the mark and the focus ring are drawn after the clip is
// popped.
static void ruler_draw(qel_context* ctx, const qel_node* node, void* user)
{
    const auto* p = (const ruler_payload*)user;
    const qel_rect& r = node->rect;
    float cx = r.x + r.w * 0.5f, half_w = r.w * 0.5f;
    // Ticks needed on each side of centre, plus two spare. A 300-wide ruler at 9 px per step gives
    // 150 / 9 + 2, about 18.7.
    double half = half_w / p->spacing + 2;
    qel_draw_push_clip(ctx, &r);
    // Index of the first tick, counted in steps from min. At position 50 with min 0 and step 1,
    // that is floor(50 - 18.7) = 31.
    double first = std::floor((p->position - p->min) / p->step - half);
    // Counted, not stepped: far from min a step of k may fall below its precision. Only the ticks
    // in view are counted, however wide the ruler is laid out.
    double x0 = cx + (first - (p->position - p->min) / p->step) * p->spacing;
    qel_mark_run ticks = qel_marks_in_view(ctx, x0, x0 + (2 * half + 3) * p->spacing, p->spacing, false);
    // Moves the first index on by the whole number of pitches between x0 and the first position of
    // the run, keeping k in step with the ticks counted.
    first += std::round((ticks.first - x0) / p->spacing);
    for (int32_t i = 0; i < ticks.count; i++) {
        double k = first + i;
        double v = p->min + k * p->step;
        // Skips ticks beyond the bounds, with a hundredth of a step of slack so the end ticks
        // survive rounding.
        if (v < p->min - 0.01 * p->step || v > p->max + 0.01 * p->step) continue;
        float x = cx + (float)((v - p->position) / p->step) * p->spacing;
        // Fades with distance from centre: t is 1 at the mark and 0 at either edge. The smoothstep
        // a = t²(3 - 2t) gives 0.5 at t = 0.5.
        float t = 1 - fminf(fabsf(x - cx) / half_w, 1.0f);
        float a = t * t * (3 - 2 * t);
        // Major ticks fall on every major_every-th step from min and carry a label; with
        // major_every 10 they are k = 0, 10, 20.
        double major = std::fmod(k, (double)p->major_every);
        if (major == 0) {
            qel_rect tick = {x - 0.5f, r.y + 8, 1, 18};
            const float radii[4] = {0.5f, 0.5f, 0.5f, 0.5f};
            qel_draw_rect(ctx, &tick, radii, qel_color_alpha(p->major, a));
            const char* text = qel_format_number(ctx, p->format, v);
            float line = qel_line_height(ctx, QEL_FONT_BODY, p->label_size);
            qel_draw_text_aligned(ctx, QEL_FONT_BODY, p->label_size, x, r.y + 32 + line * 0.5f, 1,
                                  qel_color_alpha(p->label, a), text, 0);
        } else {
            // A tick at a multiple of half the major interval is drawn 12 tall instead of 8, such
            // as k = 5 when major_every is 10.
            bool half_major = p->major_every >= 2 && std::fmod(k, (double)(p->major_every / 2)) == 0;
            qel_rect tick = {x - 0.5f, r.y + 8, 1, half_major ? 12.0f : 8.0f};
            qel_draw_rect(ctx, &tick, nullptr, qel_color_alpha(p->minor, a));
        }
    }
    qel_draw_pop_clip(ctx);
    qel_rect bar = {cx - 1, r.y + 2, 2, 28};
    const float bar_radii[4] = {1, 1, 1, 1};
    qel_draw_rect(ctx, &bar, bar_radii, p->mark);
    const qel_vec2 triangle[3] = {{cx - 5, r.y}, {cx + 5, r.y}, {cx, r.y + 6}};
    qel_draw_convex_polygon(ctx, triangle, 3, p->mark);
    qel_draw_focus_ring(ctx, &r, node->radii, p->focus);
}

// Pointer x maps to a value at step / spacing units per pixel, so at 9 px per step of 1, each
// pixel is 1/9. The spring may overscroll three steps past either bound and follows the pointer
// with zero velocity, while the value itself is snapped inside the bounds.
static void ruler_drag(qel_context* ctx, ruler_state* s, const ruler_setup& r, float* value)
{
    float v = qel_picker_drag_move(ctx, &s->drag, qel_mouse_pos(ctx).x, r.step / r.spacing);
    v = fminf(fmaxf(v, r.min - OVERSCROLL_STEPS * r.step), r.max + OVERSCROLL_STEPS * r.step);
    s->spring[0] = v;
    s->spring[1] = 0;
    *value = snap(r, v);
}

// Wheel notches (the horizontal ones when given) move at least one step each way.
static void ruler_wheel(qel_context* ctx, const ruler_setup& r, float* value)
{
    // The horizontal wheel wins; the vertical one is used only when the horizontal is zero.
    float w = ctx->input.wheel_x != 0 ? ctx->input.wheel_x : ctx->input.wheel_y;
    if (w == 0 || !std::isfinite(w)) return;
    float d = -w * r.step;
    // A notch of 0.25 would move a quarter step, so it is raised to a full step in its direction.
    if (fabsf(d) < r.step) d = d < 0 ? -r.step : r.step;
    *value = snap(r, clamp_value(r, *value + d));
    // The wheel input is consumed, so later code in this frame reads zero.
    ctx->input.wheel_x = ctx->input.wheel_y = 0;
}

static void ruler_keys(qel_context* ctx, const ruler_setup& r, float* value)
{
    // Shift moves a whole major interval, such as 10 steps, and the result is clamped to the
    // bounds.
    float amount = (qel_modifiers(ctx) & QEL_MOD_SHIFT) ? (float)r.major_every * r.step : r.step;
    if (qel_key_pressed(ctx, QEL_KEY_RIGHT) || qel_key_pressed(ctx, QEL_KEY_UP)) *value = clamp_value(r, *value + amount);
    if (qel_key_pressed(ctx, QEL_KEY_LEFT) || qel_key_pressed(ctx, QEL_KEY_DOWN)) *value = clamp_value(r, *value - amount);
}

// Builds a column holding the optional label, a row with the large formatted value and unit, and
// the fixed-height ruler leaf, whose drawing goes to ruler_draw through the payload. The leaf uses
// the same ruler id that qel_interact was given.
static void ruler_layout(qel_context* ctx, const char* label, uint32_t id, uint32_t ruler, const qel_ruler_options* o,
                         const ruler_setup& r, const ruler_state* s, float value, float focus, bool hot)
{
    int32_t column = qel_node_open(ctx, id);
    qel_node* n = qel_node_at(ctx, column);
    n->gap = 6;
    n->align = QEL_ALIGN_CENTER;
    n->width = o->width.kind ? o->width : qel_size{QEL_SIZE_GROW, 1};
    qel_node_push(ctx, column);
    const qel_theme* t = &ctx->theme.current;
    // Only the visible part of the label is shown, and no label leaf is added when nothing is
    // visible.
    int32_t visible = qel_label_visible_len(label);
    if (visible > 0)
        qel_text_leaf(ctx, label, visible, QEL_FONT_MEDIUM, qel_text_small_scaled(ctx),
                      qel_theme_color(ctx, QEL_COLOR_TEXT_SECONDARY), false, 1.3f);
    int32_t row = qel_node_open(ctx, 0);
    n = qel_node_at(ctx, row);
    n->direction = QEL_DIR_ROW;
    n->gap = 4;
    n->align = QEL_ALIGN_END;
    qel_node_push(ctx, row);
    qel_text_leaf(ctx, qel_format_number(ctx, r.format, value), -1, QEL_FONT_HEADING, qel_scaled(ctx, 30),
                  qel_theme_color(ctx, QEL_COLOR_TEXT), false, 1.1f);
    if (o->unit)
        qel_text_leaf(ctx, o->unit, -1, QEL_FONT_BODY, qel_text_body_scaled(ctx),
                      qel_theme_color(ctx, QEL_COLOR_TEXT_MUTED), false, 1.5f);
    qel_node_pop(ctx);

    int32_t leaf = qel_node_sized(ctx, ruler, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIXED, RULER_HEIGHT});
    qel_node_at(ctx, leaf)->align_self = QEL_ALIGN_STRETCH;
    qel_node_mark_interactive(ctx, leaf, QEL_INTERACT_FOCUSABLE);
    if (hot) qel_set_cursor(ctx, QEL_CURSOR_RESIZE_EW);
    ruler_payload p = {s->spring[0],
                       r.min,
                       r.max,
                       r.step,
                       r.spacing,
                       r.major_every,
                       r.format,
                       qel_field_border_color(ctx, s->highlight),
                       qel_theme_color(ctx, QEL_COLOR_TEXT_SECONDARY),
                       qel_theme_color(ctx, QEL_COLOR_TEXT_MUTED),
                       qel_picker_accent(ctx, QEL_COLOR_TEXT),
                       qel_scaled(ctx, t->text_xs),
                       focus};
    qel_node_draw_with(ctx, leaf, ruler_draw, &p, sizeof p, false);
    qel_node_pop(ctx);
}

// Returns 1 when qel_float_changed reports that the value differs from the one passed in, whether
// by drag, fling, wheel, keys or a non-finite value replaced by min. A null value returns 0 at
// once.
int32_t qel_ruler_dial(qel_context* ctx, const char* label, float* value, float min, float max,
                       const qel_ruler_options* options)
{
    if (!value) return 0;
    const qel_ruler_options none = {};
    const qel_ruler_options* o = options ? options : &none;
    ruler_setup r = setup_of(o, min, max);
    float entry = *value;
    if (!std::isfinite(*value)) *value = r.min;
    // The ruler leaf gets an id of its own, derived from the label's id, so the column and the
    // leaf do not share one.
    uint32_t id = qel_id(ctx, label), ruler = id ^ RULER_KEY;
    auto* s = qel_state_record_of<ruler_state>(ctx, id, "ruler_state");
    // On the first call the spring starts at the value, so the ruler shows it at once rather than
    // springing to it.
    if (!s->initialised) {
        s->spring[0] = *value;
        s->initialised = 1;
    }
    qel_interaction it = qel_interact(ctx, ruler, QEL_INTERACT_FOCUSABLE | QEL_INTERACT_HOLD_OUTSIDE);
    // A press on the active ruler records the pointer x and the spring position as the drag's
    // origin.
    if (it.active && qel_mouse_pressed(ctx, 0)) qel_picker_drag_press(ctx, &s->drag, qel_mouse_pos(ctx).x, s->spring[0]);
    if (s->drag.dragging && it.active && qel_mouse_down(ctx, 0)) {
        ruler_drag(ctx, s, r, value);
    } else if (s->drag.dragging) {
        s->drag.dragging = 0;
        float f = fminf(fmaxf(s->drag.fling, -FLING_STEPS * r.step), FLING_STEPS * r.step);
        *value = snap(r, s->spring[0] + FLING_SECONDS * f);
    }
    // The wheel is ignored while dragging, so the pointer keeps sole control.
    if (it.hovered && !s->drag.dragging) ruler_wheel(ctx, r, value);
    if (it.focused) ruler_keys(ctx, r, value);
    // Outside a drag the spring eases toward the value set by release, wheel or keys; during a
    // drag, ruler_drag sets it directly.
    if (!s->drag.dragging) qel_anim_spring(ctx, s->spring, *value, 0.4f, 0);
    qel_anim_exp(ctx, &s->highlight, it.hovered || s->drag.dragging ? 1.0f : 0.0f, 0.14f);

    float focus = it.focused && it.focus_visible ? 1.0f : 0.0f;
    ruler_layout(ctx, label, id, ruler, o, r, s, *value, focus, it.hovered || s->drag.dragging);
    qel_set_last_item(ctx, ruler);
    return qel_float_changed(entry, *value) ? 1 : 0;
}

// --- Range histogram ---

static const uint32_t HISTOGRAM_KEY = 0x4156u, HISTOGRAM_COLUMN_KEY = 0x4157u;
static const float THUMB_REACH = 9.0f;

// low and high are the animated range fractions from 0 to 1; largest is the tallest finite bin, by
// which the heights are scaled.
struct histogram_payload {
    const float* bins;
    int32_t count;
    float low, high, largest;
    qel_color inside, outside;
};

// Bars span the width less THUMB_REACH on each side: at width 218 with 20 bins the pitch is 10, so
// each bar is 8 wide with 1 px on either side. Each bin is scaled by largest to at most h - 2 and
// at least 1.5, so empty, negative and non-finite bins still show as a sliver. A bar takes the
// inside colour when its centre fraction lies in the shown range; bin 0 of 20 has centre 0.025.
static void histogram_draw(qel_context* ctx, const qel_node* node, void* user)
{
    const auto* p = (const histogram_payload*)user;
    // With no bins, or no positive finite bin, the leaf is left empty.
    if (p->count < 1 || !(p->largest > 0)) return;
    const qel_rect& r = node->rect;
    float pitch = (r.w - 2 * THUMB_REACH) / (float)p->count;
    const float radii[4] = {2, 2, 0, 0};
    for (int32_t i = 0; i < p->count; i++) {
        float bin = std::isfinite(p->bins[i]) ? fmaxf(p->bins[i], 0.0f) : 0.0f;
        float h = fmaxf(fminf(bin / p->largest, 1.0f) * (r.h - 2), 1.5f);
        qel_rect bar = {r.x + THUMB_REACH + (float)i * pitch + 1, r.y + r.h - h, fmaxf(pitch - 2, 1.0f), h};
        float centre = ((float)i + 0.5f) / (float)p->count;
        qel_draw_rect(ctx, &bar, radii, p->low <= centre && centre <= p->high ? p->inside : p->outside);
    }
}

static float fraction_of(float v, float min, float max)
{
    // A non-finite fraction, as from a NaN or infinite value, becomes 0.
    float f = (v - min) / (max - min);
    return std::isfinite(f) ? f : 0.0f;
}

// Lays out a column with a header row (the label, then the low–high text) over the bar leaf and
// the range slider. The slider alone edits low and high, and its result is returned as 0 or 1. A
// null low or high returns 0 without any layout.
int32_t qel_range_histogram(qel_context* ctx, const char* label, const float* bins, int32_t count, float* low,
                            float* high, float min, float max, const qel_range_histogram_options* options)
{
    if (!low || !high) return 0;
    const qel_range_histogram_options none = {};
    const qel_range_histogram_options* o = options ? options : &none;
    usable_bounds(&min, &max);
    // Null bins or a negative count are treated as no bins.
    if (!bins || count < 0) count = 0;
    uint32_t id = qel_id(ctx, label);
    // Two floats per id hold the shown fractions by which the bars are coloured.
    auto* shown = (float*)qel_state_get(ctx, id ^ HISTOGRAM_KEY, 2 * sizeof(float));

    int32_t node = qel_node_sized(ctx, id ^ HISTOGRAM_COLUMN_KEY, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIT, 0});
    qel_node_at(ctx, node)->gap = 8;
    qel_node_push(ctx, node);
    qel_style header = {};
    header.width = {QEL_SIZE_GROW, 1};
    qel_row_begin(ctx, &header);
    qel_text_leaf(ctx, label, qel_label_visible_len(label), QEL_FONT_MEDIUM, qel_text_body_scaled(ctx),
                  qel_theme_color(ctx, QEL_COLOR_TEXT), false, 1.35f);
    qel_spacer(ctx);
    const char* range = qel_arena_sprintf(ctx, "%s \xE2\x80\x93 %s", qel_format_number(ctx, o->format, *low),
                                          qel_format_number(ctx, o->format, *high));
    qel_text_leaf(ctx, range, -1, QEL_FONT_BODY, qel_text_body_scaled(ctx),
                  qel_theme_color(ctx, QEL_COLOR_TEXT_SECONDARY), false, 1.35f);
    qel_container_end(ctx);

    // The tallest finite bin. It stays 0 when every bin is non-finite or at most 0, which leaves
    // the bars undrawn.
    float largest = 0;
    for (int32_t i = 0; i < count; i++)
        if (std::isfinite(bins[i])) largest = fmaxf(largest, bins[i]);
    float lo = fraction_of(*low, min, max), hi = fraction_of(*high, min, max);
    // Both shown fractions at 0 are taken as fresh state, so they jump to their targets instead of
    // animating up from 0.
    if (shown[0] == 0 && shown[1] == 0) {
        shown[0] = lo;
        shown[1] = hi;
    }
    qel_anim_exp(ctx, &shown[0], lo, 0.1f);
    qel_anim_exp(ctx, &shown[1], hi, 0.1f);

    // A missing, non-positive or non-finite height gives 56; larger heights are capped at 1e5.
    float height = o->height > 0 && std::isfinite(o->height) ? fminf(o->height, 1e5f) : 56.0f;
    int32_t leaf = qel_node_sized(ctx, 0, {QEL_SIZE_GROW, 1}, {QEL_SIZE_FIXED, height});
    qel_node_at(ctx, leaf)->align_self = QEL_ALIGN_STRETCH;
    // The bins are copied into the arena, so the payload points at this frame's copy rather than
    // at the caller's array.
    auto* copy = (float*)qel_arena_alloc(ctx, (size_t)count * sizeof(float));
    for (int32_t i = 0; i < count; i++) copy[i] = bins[i];
    histogram_payload p = {copy, count, shown[0], shown[1], largest, qel_picker_accent(ctx, QEL_COLOR_TEXT),
                           qel_theme_color(ctx, QEL_COLOR_TRACK)};
    qel_node_draw_with(ctx, leaf, histogram_draw, &p, sizeof p, false);

    // The header already shows the label, so the slider's own label is hidden.
    qel_range_slider_hide_next_label(ctx);
    bool changed = qel_range_slider(ctx, label, low, high, min, max);
    // The newest node after the slider is taken as its track and lifted 6 px toward the bars.
    qel_node* track = qel_node_at(ctx, ctx->tree.count - 1);
    track->translate_y = -6;
    qel_node_pop(ctx);
    return changed ? 1 : 0;
}
